#include "parser/listing.h"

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
    // Columns: address right-aligned in 4, opcode in 3, mnemonic left-aligned in 5 and operand in
    // 11. The mnemonic is passed with its length because a string_view need not end in a zero
    // byte, and snprintf cuts anything past the 64-byte buffer.
    std::snprintf(buffer, sizeof buffer, "%4" PRId32 "  %3u  %-5.*s %11" PRId32, address,
                  static_cast<unsigned>(record.opcode),
                  static_cast<int>(MnemonicOf(record.opcode).size()),
                  MnemonicOf(record.opcode).data(), record.Operand());
    return buffer;
}

std::string TraceLine(const TraceEvent& event) {
    char buffer[160];
    const std::string_view mnemonic = MnemonicOf(event.opcode);
    std::snprintf(buffer, sizeof buffer,
                  "%" PRIu64 " cp=%" PRId32 " %.*s %" PRId32 " akku=%" PRId32 " result=%" PRId32
                  " sp=%" PRId32,
                  event.step, event.cp, static_cast<int>(mnemonic.size()), mnemonic.data(),
                  event.operand, event.after.akku.Get(), event.after.result.Get(),
                  event.after.sp.Get());
    return buffer;
}

}  // namespace tavrin
