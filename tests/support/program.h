// Hand-built programs for the core tests: records written at wp, as the
// assembler would, without the assembler.
#pragma once

#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <ostream>
#include <source_location>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "machine/controller.h"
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

// Everything an instruction can change: registers, every record, the selected
// port, every internal cell and the fault.
struct Machine {
    Registers registers;
    std::vector<std::pair<std::uint8_t, Word>> records;
    Word port;
    std::vector<Word> cells;
    FaultKind fault;
    bool operator==(const Machine&) const = default;
};

inline Machine WholeMachine(Controller& controller) {
    Machine m{
        Snapshot(controller), {}, controller.Io().SelectedPort(), {}, controller.GetFault().kind};
    for (Word a = 0; a < controller.MemorySize(); ++a) {
        const Instruction& r = *controller.State().memory.RecordAt(a);
        m.records.emplace_back(r.opcode, r.Operand());
    }
    for (Word port = ports::kFirstCell; port <= ports::kLastCell; ++port) {
        m.cells.push_back(controller.Io().Cell(port));
    }
    return m;
}

// Names only what differs, so that a failure does not print 33 000 words.
inline void PrintTo(const Machine& m, std::ostream* os) {
    PrintTo(m.registers, os);
    *os << ", port " << m.port << ", fault " << static_cast<int>(m.fault) << ", "
        << m.records.size() << " records, " << m.cells.size() << " cells";
}

// The addresses of the records, and the ports of the cells, that differ.
inline std::string Differences(const Machine& a, const Machine& b) {
    std::string text;
    for (std::size_t i = 0; i < a.records.size() && i < b.records.size(); ++i) {
        if (a.records[i] != b.records[i]) text += " record " + std::to_string(i);
    }
    for (std::size_t i = 0; i < a.cells.size() && i < b.cells.size(); ++i) {
        if (a.cells[i] != b.cells[i]) text += " cell " + std::to_string(i + ports::kFirstCell);
    }
    return text;
}

}  // namespace tavrin::test
