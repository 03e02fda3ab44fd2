// Emulated instructions per second through the full worker loop (Run on the
// worker thread, with the interrupt check and the stop test after every
// instruction), and the cost of dispatching through the abstract interface
// instead of the final instruction set. BM_BareSwitch runs the arithmetic loop
// in the plain switch interpreter the worker is compared with. The Extended
// variants run the arithmetic loop on the extended board: with no line
// enabled, and with the timer raising line 0 every millisecond into a handler
// that saves akku, counts and returns; their rate counts the main loop's
// instructions only, the work the program gets done.
#include <benchmark/benchmark.h>

#include <vector>

#include "bare_switch.h"
#include "programs.h"

namespace tavrin::bench {
namespace {

constexpr Word kIterations = 2'000'000;

void RunOnWorker(benchmark::State& st, const Loop& loop) {
    Controller controller(1024);
    std::uint64_t executed = 0;
    for (auto _ : st) {
        st.PauseTiming();
        loop.load(controller, kIterations);
        st.ResumeTiming();
        controller.Run();
        controller.Wait();
        executed += controller.StepCount();
    }
    if (executed != loop.instructions(kIterations) * st.iterations())
        st.SkipWithError("wrong count");
    st.counters["instructions/s"] =
        benchmark::Counter(static_cast<double>(executed), benchmark::Counter::kIsRate);
}

void RunExtended(benchmark::State& st, Word timerPeriod) {
    Controller controller(1024);
    controller.SetBoardKind(BoardKind::Extended);
    std::uint64_t executed = 0;
    Word ticks = 0;
    for (auto _ : st) {
        st.PauseTiming();
        LoadArithmetic(controller, kIterations);
        if (timerPeriod > 0) StartTimer(controller, timerPeriod);
        st.ResumeTiming();
        controller.Run();
        controller.Wait();
        if (controller.LastHalt() != HaltReason::Stop) st.SkipWithError("no STOP");
        executed += ArithmeticInstructions(kIterations);
        ticks += controller.State().memory.Get(kTickCount);
    }
    st.counters["instructions/s"] =
        benchmark::Counter(static_cast<double>(executed), benchmark::Counter::kIsRate);
    st.counters["ticks"] = static_cast<double>(ticks) / static_cast<double>(st.iterations());
}

// The worker loop written out on this thread, with a chosen dispatch target.
template <class Isa>
void DispatchThrough(benchmark::State& st) {
    Controller controller(1024);
    InstructionSet concrete(controller.State());
    // Hidden from the optimiser, so the interface variant really calls through the vtable.
    Isa* hidden = &concrete;
    benchmark::DoNotOptimize(hidden);
    Isa& isa = *hidden;
    std::uint64_t executed = 0;
    for (auto _ : st) {
        st.PauseTiming();
        LoadArithmetic(controller, kIterations);
        st.ResumeTiming();
        while (controller.StepWith(isa) != 0) {
            controller.Interrupts().Service();
            ++executed;
            if (controller.StopRequested()) break;
        }
        ++executed;
    }
    st.counters["instructions/s"] =
        benchmark::Counter(static_cast<double>(executed), benchmark::Counter::kIsRate);
}

void BM_BareSwitch(benchmark::State& st) {
    Controller controller(1024);
    std::uint64_t executed = 0;
    for (auto _ : st) {
        st.PauseTiming();
        LoadArithmetic(controller, kIterations);
        std::vector<Instruction> records;
        for (Word a = 0; a < controller.MemorySize(); ++a)
            records.push_back(*controller.State().memory.RecordAt(a));
        st.ResumeTiming();
        executed += RunBareSwitch(records).steps;
    }
    if (executed != ArithmeticInstructions(kIterations) * st.iterations())
        st.SkipWithError("wrong count");
    st.counters["instructions/s"] =
        benchmark::Counter(static_cast<double>(executed), benchmark::Counter::kIsRate);
}

void BM_WorkerArithmetic(benchmark::State& st) {
    RunOnWorker(st, kLoops[0]);
}
void BM_WorkerCallRet(benchmark::State& st) {
    RunOnWorker(st, kLoops[1]);
}
void BM_WorkerBpLocals(benchmark::State& st) {
    RunOnWorker(st, kLoops[2]);
}
void BM_WorkerExtendedNoLines(benchmark::State& st) {
    RunExtended(st, 0);
}
void BM_WorkerTimerEveryMillisecond(benchmark::State& st) {
    RunExtended(st, 1);
}
void BM_DispatchFinalType(benchmark::State& st) {
    DispatchThrough<InstructionSet>(st);
}
void BM_DispatchVirtualInterface(benchmark::State& st) {
    DispatchThrough<IInstructionSet>(st);
}

BENCHMARK(BM_BareSwitch)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WorkerArithmetic)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WorkerCallRet)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WorkerBpLocals)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WorkerExtendedNoLines)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WorkerTimerEveryMillisecond)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DispatchFinalType)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DispatchVirtualInterface)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavrin::bench

BENCHMARK_MAIN();
