// Hand-built programs for the core tests: records written at wp, as the
// assembler would, without the assembler.
#pragma once

#include <initializer_list>
#include <utility>

#include "core/controller.h"
#include "tests/support/printers.h"

namespace tavrin::test {

struct Rec {
    std::uint8_t opcode;
    Word operand = 0;
};

// Clears the controller and writes the records from address 0.
inline void Load(Controller& controller, std::initializer_list<Rec> records) {
    controller.Clear();
    for (const Rec& r : records) controller.WriteInstruction(r.opcode, r.operand);
}

// Steps until a STOP or fault ends the run, at most limit steps; returns the
// number of steps that did not end the run.
inline int StepToEnd(Controller& controller, int limit = 100000) {
    int steps = 0;
    while (steps < limit && controller.Step() != 0) ++steps;
    return steps;
}

using Registers = RegisterValues;

inline Registers Snapshot(const Controller& controller) {
    return controller.State().Registers();
}

}  // namespace tavrin::test
