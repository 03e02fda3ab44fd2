// A plain executable for instruction counting under callgrind and for one-run
// speed comparisons: runs one of the benchmark loops and prints what it did.
//   core_loop [arithmetic|call_ret|bp_locals] [iterations] [worker|virtual|bare|compare]
// "worker" (the default) runs through Controller::Run on the worker thread;
// "virtual" runs the same loop on this thread dispatching through the abstract
// IInstructionSet, to count what the final type saves; "bare" runs the
// arithmetic loop in the plain switch interpreter of bare_switch.cpp;
// "compare" times the worker against the bare switch, alternating, and prints
// the ratio of their rates.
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
        Controller controller(1024);
        loop.load(controller, iterations);
        std::uint64_t steps = 0;
        if (std::strcmp(mode, "virtual") == 0) {
            steps = RunThroughInterface(controller);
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
