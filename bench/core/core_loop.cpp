// A plain executable for instruction counting under callgrind: runs one of the
// benchmark loops once and prints what it did.
//   core_loop [arithmetic|call_ret|bp_locals] [iterations] [worker|virtual]
// "worker" (the default) runs through Controller::Run on the worker thread;
// "virtual" runs the same loop on this thread dispatching through the abstract
// IInstructionSet, to count what the final type saves.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "programs.h"

namespace {

// Kept out of line and opaque, so the calls below stay virtual.
[[gnu::noinline]] tavrin::IInstructionSet& Opaque(tavrin::InstructionSet& isa) {
    asm volatile("" : : "r"(&isa) : "memory");
    return isa;
}

std::uint64_t RunThroughInterface(tavrin::Controller& controller) {
    tavrin::InstructionSet concrete(controller.State());
    tavrin::IInstructionSet& isa = Opaque(concrete);
    std::uint64_t steps = 1;
    while (controller.StepWith(isa) != 0) {
        controller.Interrupts().Service();
        ++steps;
        if (controller.StopRequested()) break;
    }
    return steps;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tavrin;
    const char* name = argc > 1 ? argv[1] : "arithmetic";
    const Word iterations = argc > 2 ? static_cast<Word>(std::atol(argv[2])) : 1'000'000;
    const bool virtualDispatch = argc > 3 && std::strcmp(argv[3], "virtual") == 0;
    for (const bench::Loop& loop : bench::kLoops) {
        if (std::strcmp(loop.name, name) != 0) continue;
        Controller controller(1024);
        loop.load(controller, iterations);
        std::uint64_t steps = 0;
        if (virtualDispatch) {
            steps = RunThroughInterface(controller);
        } else {
            controller.Run();
            controller.Wait();
            steps = controller.StepCount();
        }
        std::printf("%s: %llu instructions\n", loop.name, static_cast<unsigned long long>(steps));
        return steps == loop.instructions(static_cast<std::uint64_t>(iterations)) ? 0 : 1;
    }
    std::fprintf(stderr, "unknown loop %s\n", name);
    return 2;
}
