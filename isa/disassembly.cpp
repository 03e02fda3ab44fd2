#include "isa/disassembly.h"

#include <cinttypes>
#include <cstdio>

#include "isa/opcodes.h"

namespace tavrin {

std::string_view MnemonicOf(std::uint8_t opcode) {
    const OpcodeInfo* info = FindOpcode(opcode);
    return info == nullptr ? std::string_view("???") : info->mnemonic;
}

std::string DisassemblyText(const Instruction& record) {
    const OpcodeInfo* info = FindOpcode(record.opcode);
    std::string text(MnemonicOf(record.opcode));
    // An operand-less instruction shows its operand only when it is not the 0
    // that the assembler writes, so that patched records stay visible.
    if (info == nullptr || info->kind != OperandKind::None || record.Operand() != 0) {
        text += ' ';
        text += std::to_string(record.Operand());
    }
    return text;
}

std::string ListingLine(Word address, const Instruction& record) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%4" PRId32 "  %3u  %-5.*s %11" PRId32, address,
                  static_cast<unsigned>(record.opcode),
                  static_cast<int>(MnemonicOf(record.opcode).size()),
                  MnemonicOf(record.opcode).data(), record.Operand());
    return buffer;
}

}  // namespace tavrin
