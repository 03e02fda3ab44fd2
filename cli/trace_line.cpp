/*
 * Formats one --trace line from a TraceEvent: the step, cp, mnemonic and operand, then akku,
 * result and sp as they stand after the instruction.
 */
#include "cli/trace_line.h"

#include <array>

#include "isa/disassembly.h"

namespace tavrin {

namespace {
// The registers a trace line shows, in this order.
constexpr std::array<RegisterId, 3> kTracedRegisters = {RegisterId::akku, RegisterId::result,
                                                        RegisterId::sp};
}  // namespace

std::string TraceLine(const TraceEvent& event) {
    std::string line = std::to_string(event.step) + " cp=" + std::to_string(event.cp) + ' ' +
                       std::string(MnemonicOf(event.opcode)) + ' ' + std::to_string(event.operand);
    for (const RegisterId id : kTracedRegisters) {
        line += ' ';
        // Names come from kRegisterTable, indexed by the enum's value.
        line += kRegisterTable[static_cast<std::size_t>(id)].name;
        line += '=';
        line += std::to_string(event.after.RegisterOf(id).Get());
    }
    return line;
}

}  // namespace tavrin
