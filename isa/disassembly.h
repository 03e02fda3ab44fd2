// Text forms of instruction records for the runner's listing and the
// inspector: generated from kOpcodeTable.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "word/memory.h"

namespace tavrin {

// The mnemonic of an opcode byte, or "???" for the unassigned 61 to 255.
std::string_view MnemonicOf(std::uint8_t opcode);

// "LDAU 5", "STOP", or "??? 7" for an unassigned opcode: the record as source text.
std::string DisassemblyText(const Instruction& record);

// One listing line: address, opcode, mnemonic and operand in aligned columns,
// e.g. "   2   7  LDAD  1023".
std::string ListingLine(Word address, const Instruction& record);

}  // namespace tavrin
