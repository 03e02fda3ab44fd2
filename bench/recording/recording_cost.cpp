// One run of a loop on the worker thread, timed in the process's processor
// time, for recording_cost.sh: built against the machine of today and of a
// commit before recording, so only the Controller's oldest calls are used.
//   recording_cost arithmetic|flood TURNS
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "board/board.h"
#include "machine/controller.h"

namespace {

using tavrin::Controller;
using tavrin::Word;

// load, add, store, compare, conditional jump on a variable; 5 instructions a turn.
void LoadArithmetic(Controller& c, Word turns) {
    c.Clear();
    c.WriteInstruction(tavrin::OP_LDAD, 6);
    c.WriteInstruction(tavrin::OP_ADDU, 1);
    c.WriteInstruction(tavrin::OP_STAD, 6);
    c.WriteInstruction(tavrin::OP_CMPU, turns);
    c.WriteInstruction(tavrin::OP_JNZ, -1);
    c.WriteInstruction(tavrin::OP_STOP, 0);
    c.WriteInstruction(tavrin::OP_VAR, 0);
}

// An ever-changing value to Port A: ADDU, OUT, compare, jump; 4 instructions a turn.
void LoadFlood(Controller& c, Word turns) {
    c.Clear();
    c.WriteInstruction(tavrin::OP_IOPTU, tavrin::ports::kPortA);
    c.WriteInstruction(tavrin::OP_ADDU, 1);
    c.WriteInstruction(tavrin::OP_OUT, 0);
    c.WriteInstruction(tavrin::OP_CMPU, turns);
    c.WriteInstruction(tavrin::OP_JNZ, 0);
    c.WriteInstruction(tavrin::OP_STOP, 0);
}

double ProcessSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
    const bool flood = argc > 1 && std::strcmp(argv[1], "flood") == 0;
    const Word turns = argc > 2 ? static_cast<Word>(std::atol(argv[2])) : 20'000'000;
    Controller controller(1024);
    // The board every front end has: an OUT to Port A sets its panel's value.
    tavrin::Board board;
    controller.SetExternalPorts(&board);
    if (flood) {
        LoadFlood(controller, turns);
    } else {
        LoadArithmetic(controller, turns);
    }
    const double start = ProcessSeconds();
    controller.Run();
    controller.Wait();
    const double seconds = ProcessSeconds() - start;
    const double instructions = static_cast<double>(controller.StepCount());
    std::printf("%.1f\n", instructions / seconds / 1e6);
    return 0;
}
