// A plain executable for instruction counting under callgrind and for one-run
// speed comparisons: runs one of the benchmark loops and prints what it did.
//   core_loop [arithmetic|call_ret|bp_locals] [iterations]
//   [worker|virtual|bare|compare|boards|timer]
// "worker" (the default) runs through Controller::Run on the worker thread;
// "virtual" runs the same loop on this thread dispatching through the abstract
// IInstructionSet, to count what the final type saves; "bare" runs the
// arithmetic loop in the plain switch interpreter of bare_switch.cpp;
// "compare" times the worker against the bare switch, alternating, and prints
// the ratio of their rates; "boards" times the worker on the classic board,
// on the extended board with no line enabled, and with the timer raising line
// 0 every millisecond into a short handler, alternating, and prints each
// extended rate (of the loop's own instructions) as a share of the classic one;
// "timer" runs the loop once with that timer, for counting under callgrind.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "bare_switch.h"
#include "programs.h"

namespace {

using namespace tavrin;

// Kept out of line and opaque, so the calls below stay virtual.
[[gnu::noinline]] IInstructionSet& Opaque(InstructionSet& isa) {
    asm volatile("" : : "r"(&isa) : "memory");
    return isa;
}

std::uint64_t RunThroughInterface(Controller& controller) {
    InstructionSet concrete(controller.State());
    IInstructionSet& isa = Opaque(concrete);
    std::uint64_t steps = 1;
    while (controller.StepWith(isa) != 0) {
        controller.Interrupts().Service();
        ++steps;
        if (controller.StopRequested()) break;
    }
    return steps;
}

std::vector<Instruction> RecordsOf(const Controller& controller) {
    std::vector<Instruction> records;
    for (Word a = 0; a < controller.MemorySize(); ++a) {
        records.push_back(*controller.State().memory.RecordAt(a));
    }
    return records;
}

std::uint64_t RunOnWorker(Controller& controller) {
    controller.Run();
    controller.Wait();
    return controller.StepCount();
}

// Processor time of the whole process (the worker's included): on a shared
// machine the wall clock also counts the time other processes had the core.
double CpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double Seconds(auto&& run) {
    const double start = CpuSeconds();
    run();
    return CpuSeconds() - start;
}

// Best of several alternating rounds, so that a busy moment of the machine
// hurts neither side more than the other.
int Compare(const bench::Loop& loop, Word iterations) {
    constexpr int kRounds = 15;
    const std::uint64_t expected = loop.instructions(static_cast<std::uint64_t>(iterations));
    Controller controller(1024);
    double bare = 1e30;
    double worker = 1e30;
    for (int round = 0; round < kRounds; ++round) {
        loop.load(controller, iterations);
        std::vector<Instruction> records = RecordsOf(controller);
        bench::BareRun bareRun{};
        bare = std::min(bare, Seconds([&] { bareRun = bench::RunBareSwitch(records); }));
        std::uint64_t steps = 0;
        worker = std::min(worker, Seconds([&] { steps = RunOnWorker(controller); }));
        if (bareRun.steps != expected || steps != expected) {
            std::fprintf(stderr, "wrong count: bare %llu, worker %llu, expected %llu\n",
                         static_cast<unsigned long long>(bareRun.steps),
                         static_cast<unsigned long long>(steps),
                         static_cast<unsigned long long>(expected));
            return 1;
        }
    }
    const double n = static_cast<double>(expected);
    std::printf("bare switch: %.1f M instructions/s\n", n / bare / 1e6);
    std::printf("controller:  %.1f M instructions/s\n", n / worker / 1e6);
    std::printf("controller / bare switch: %.2fx\n", bare / worker);
    return 0;
}

// The worker's processor time for the loop on the given board; timerPeriod 0: no timer.
double BoardSeconds(Controller& controller, const bench::Loop& loop, Word iterations,
                    BoardKind board, Word timerPeriod, std::uint64_t& ticks) {
    controller.SetBoardKind(board);
    loop.load(controller, iterations);
    if (timerPeriod > 0) bench::StartTimer(controller, timerPeriod);
    const double seconds = Seconds([&] { RunOnWorker(controller); });
    ticks = timerPeriod > 0
                ? static_cast<std::uint64_t>(controller.State().memory.Get(bench::kTickCount))
                : 0;
    return seconds;
}

int CompareBoards(const bench::Loop& loop, Word iterations) {
    constexpr int kRounds = 15;
    Controller controller(1024);
    double classic = 1e30, extended = 1e30, timer = 1e30;
    std::uint64_t ticks = 0;
    for (int round = 0; round < kRounds; ++round) {
        std::uint64_t unused = 0;
        classic = std::min(
            classic, BoardSeconds(controller, loop, iterations, BoardKind::Classic, 0, unused));
        extended = std::min(
            extended, BoardSeconds(controller, loop, iterations, BoardKind::Extended, 0, unused));
        timer = std::min(timer,
                         BoardSeconds(controller, loop, iterations, BoardKind::Extended, 1, ticks));
    }
    const double n = static_cast<double>(loop.instructions(static_cast<std::uint64_t>(iterations)));
    std::printf("classic board:              %.1f M instructions/s\n", n / classic / 1e6);
    std::printf("extended, no line enabled:  %.1f M instructions/s (%.1f %%)\n", n / extended / 1e6,
                100 * classic / extended);
    std::printf("extended, 1 ms timer:       %.1f M instructions/s (%.1f %%), %llu ticks\n",
                n / timer / 1e6, 100 * classic / timer, static_cast<unsigned long long>(ticks));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const char* name = argc > 1 ? argv[1] : "arithmetic";
    const Word iterations = argc > 2 ? static_cast<Word>(std::atol(argv[2])) : 1'000'000;
    const char* mode = argc > 3 ? argv[3] : "worker";
    for (const bench::Loop& loop : bench::kLoops) {
        if (std::strcmp(loop.name, name) != 0) continue;
        const bool bareMode = std::strcmp(mode, "bare") == 0 || std::strcmp(mode, "compare") == 0;
        if (bareMode && loop.load != bench::LoadArithmetic) {
            std::fprintf(stderr, "the bare switch knows only the arithmetic loop\n");
            return 2;
        }
        if (std::strcmp(mode, "compare") == 0) return Compare(loop, iterations);
        if (std::strcmp(mode, "boards") == 0) return CompareBoards(loop, iterations);
        Controller controller(1024);
        loop.load(controller, iterations);
        std::uint64_t steps = 0;
        if (std::strcmp(mode, "virtual") == 0) {
            steps = RunThroughInterface(controller);
        } else if (std::strcmp(mode, "timer") == 0) {
            controller.SetBoardKind(BoardKind::Extended);
            loop.load(controller, iterations);
            bench::StartTimer(controller, 1);
            steps =
                RunOnWorker(controller) -
                6 * static_cast<std::uint64_t>(controller.State().memory.Get(bench::kTickCount));
        } else if (bareMode) {
            std::vector<Instruction> records = RecordsOf(controller);
            steps = bench::RunBareSwitch(records).steps;
        } else {
            steps = RunOnWorker(controller);
        }
        std::printf("%s: %llu instructions\n", loop.name, static_cast<unsigned long long>(steps));
        return steps == loop.instructions(static_cast<std::uint64_t>(iterations)) ? 0 : 1;
    }
    std::fprintf(stderr, "unknown loop %s\n", name);
    return 2;
}
