// Hand-built programs for the core tests: records written at wp, as the
// assembler would, without the assembler.
#pragma once

#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <ostream>
#include <source_location>
#include <thread>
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

// Polls until `done()` holds. The test's own timeout is the only bound, so no
// verdict depends on how fast the machine is; a long wait says where it is,
// for the log of a test that timed out.
template <class Done>
void PollUntil(Done done, std::source_location where = std::source_location::current()) {
    auto report = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (std::chrono::steady_clock::now() > report) {
            std::fprintf(stderr, "still waiting at %s:%u\n", where.file_name(),
                         static_cast<unsigned>(where.line()));
            report += std::chrono::seconds(10);
        }
    }
}

// Takes copies of a running machine until one satisfies `done`; returns it.
template <class Done>
MachineSnapshot SnapshotWhen(Controller& controller, Done done,
                             std::source_location where = std::source_location::current()) {
    MachineSnapshot snapshot;
    PollUntil(
        [&] {
            controller.Snapshot(snapshot);
            return done(snapshot);
        },
        where);
    return snapshot;
}

using Registers = RegisterValues;

inline Registers Snapshot(const Controller& controller) {
    return controller.State().Registers();
}

}  // namespace tavrin::test
