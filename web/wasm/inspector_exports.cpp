// The inspector's C interface to the browser edition's machine (board.h): a
// copy of the machine laid out flat for the worker to read from the module's
// memory, the records' sources, steps in batches (a single step, and the
// worker's pacing of a slowed run), step back and breakpoints.

#include <cstdint>
#include <string>
#include <vector>

#include "isa/disassembly.h"
#include "web/wasm/board.h"
#include "web/wasm/module_interface.h"
#include "word/register_table.h"

namespace {

using namespace tavrin;
using namespace tavrin::web;

struct Inspection {
    MachineSnapshot snapshot;
    std::vector<MemoryRecord> records;
    ArrayView<MemoryRecords, MemoryRecord> memory;
    std::vector<UsedCell> usedCells;
    ArrayView<UsedCells, UsedCell> cells;
    std::string faultReport;
    InspectorView view{};
    std::vector<InterruptLine> lines;
    ArrayView<web::InterruptView, InterruptLine> interrupts;
};

Inspection& TheInspection() {
    static Inspection inspection;
    return inspection;
}

}  // namespace

extern "C" {

int tavrin_register_count() {
    return static_cast<int>(kRegisterCount);
}

// A register's name by its index in the machine's order; null past the last.
const char* tavrin_register_name(int index) {
    static std::vector<std::string> names;
    if (names.empty()) {
        for (const RegisterInfo& info : kRegisterTable) names.emplace_back(info.name);
    }
    return index >= 0 && index < static_cast<int>(names.size())
               ? names[static_cast<std::size_t>(index)].c_str()
               : nullptr;
}

// The mnemonic of an opcode byte (0 to 255), as the listings show it.
const char* tavrin_mnemonic(int opcode) {
    static std::vector<std::string> mnemonics;
    if (mnemonics.empty()) {
        for (int byte = 0; byte < 256; ++byte) {
            mnemonics.emplace_back(MnemonicOf(static_cast<std::uint8_t>(byte)));
        }
    }
    return mnemonics[static_cast<std::size_t>(opcode & 0xFF)].c_str();
}

// Takes a copy of the machine; valid until the next call. Called between
// slices, so the copy is exact.
const InspectorView* tavrin_inspect() {
    auto& board = TheBoard();
    Controller& controller = board.session.Machine();
    Inspection& in = TheInspection();
    controller.Snapshot(in.snapshot);
    const MachineSnapshot& s = in.snapshot;
    in.records.resize(s.memory.size());
    for (std::size_t i = 0; i < s.memory.size(); ++i) {
        in.records[i] = {s.memory[i].opcode, s.memory[i].Operand()};
    }
    in.usedCells.clear();
    for (const auto& [port, value] : s.usedCells) in.usedCells.push_back({port, value});
    in.faultReport = board.session.FaultReport().value_or("");
    InspectorView& v = in.view;
    v.halt = static_cast<std::int32_t>(controller.LastHalt());
    v.selectedPort = s.selectedPort;
    v.steps = WideOf(s.steps);
    v.undoDepth = static_cast<std::uint32_t>(controller.UndoDepth());
    v.memory = AddressOf(in.memory.Lay({}, in.records));
    v.cells = AddressOf(in.cells.Lay({}, in.usedCells));
    v.faultReport = AddressOf(in.faultReport.c_str());
    for (std::size_t i = 0; i < kRegisterCount; ++i) {
        v.registers[i] = s.registers.Get(kRegisterTable[i].id);
    }
    return &v;
}

// Where each record of the last successful Programm came from: as many as
// there were records; none after a failed one and after Clear.
int tavrin_source_count() {
    return static_cast<int>(TheBoard().session.RecordSources().size());
}

int tavrin_source_line(int index) {
    const auto& sources = TheBoard().session.RecordSources();
    return index >= 0 && index < static_cast<int>(sources.size())
               ? sources[static_cast<std::size_t>(index)].line
               : 0;
}

const char* tavrin_source_text(int index) {
    const auto& sources = TheBoard().session.RecordSources();
    return index >= 0 && index < static_cast<int>(sources.size())
               ? sources[static_cast<std::size_t>(index)].text.c_str()
               : "";
}

// Runs at most count instructions, recorded for step back: a single step, or
// one batch of a slowed run that the worker paces. `continuing`: the batch
// carries on a run, so a breakpoint on its first instruction stops it (the
// first instruction of a run leaves from its breakpoint). Returns what
// tavrin_run_slice returns, with 8 when all count instructions ran.
int tavrin_run_steps(double count, int continuing) {
    auto& board = TheBoard();
    board.pending = Pending::None;
    const std::optional<HaltReason> halt =
        board.session.Machine().RunStepsHere(static_cast<std::uint64_t>(count), continuing != 0);
    if (halt == HaltReason::StepLimit && board.pending == Pending::None) return kStepsDone;
    return SliceResult(halt);
}

// The instructions run since the last Reset, for pacing.
double tavrin_steps() {
    return static_cast<double>(TheBoard().session.Machine().StepCount());
}

// Undoes the last recorded instruction; 0 when there is nothing to undo.
int tavrin_step_back() {
    return TheBoard().session.Machine().StepBack() ? 1 : 0;
}

// The interrupt lines and devices as they are now, a posted raise pending;
// valid until the next call.
const web::InterruptView* tavrin_interrupts() {
    Inspection& in = TheInspection();
    const tavrin::InterruptView view = TheBoard().session.Machine().ViewInterrupts();
    in.lines.clear();
    for (const InterruptLineState& line : view.lines) {
        in.lines.push_back({line.line, line.vector, line.pending ? 1 : 0});
    }
    web::InterruptView header{};
    header.extended = view.extended ? 1 : 0;
    header.depth = view.depth;
    header.selectedLine = view.devices.selectedLine;
    header.period = view.devices.period;
    header.timeToTick = view.timeToTick;
    return in.interrupts.Lay(header, in.lines);
}

// The inspector's "Raise": a raise from outside the program, applied before
// the next instruction and dropped there when the line is disabled.
void tavrin_raise(int line) {
    TheBoard().session.Machine().PostRaise(line);
}

void tavrin_set_breakpoint(int address, int set) {
    TheBoard().session.Machine().SetBreakpoint(address, set != 0);
}

void tavrin_clear_breakpoints() {
    TheBoard().session.Machine().ClearBreakpoints();
}

}  // extern "C"
