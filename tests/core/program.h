// Hand-built programs for the core tests: records written at wp, as the
// assembler would, without the assembler.
#pragma once

#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/controller.h"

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

struct Registers {
    Word akku, result, cp, sp, bp, wp, il;
    bool operator==(const Registers&) const = default;
};

inline Registers Snapshot(const Controller& controller) {
    const MachineState& s = controller.State();
    return {s.akku.Get(), s.result.Get(), s.cp.Get(), s.sp.Get(), s.bp.Get(), s.wp.Get(), s.il.Get()};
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
    const Registers& r = m.registers;
    *os << "akku " << r.akku << " result " << r.result << " cp " << r.cp << " sp " << r.sp << " bp "
        << r.bp << " wp " << r.wp << " il " << r.il << ", port " << m.port << ", fault "
        << static_cast<int>(m.fault) << ", " << m.records.size() << " records, " << m.cells.size()
        << " cells";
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
