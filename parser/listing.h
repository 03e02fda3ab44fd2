// Text forms of instruction records for the runner's listing and trace and for
// any inspector: generated from kOpcodeTable.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/controller.h"
#include "core/memory.h"

namespace tavrin {

// The mnemonic of an opcode byte, or "???" for the unassigned 61 to 255.
std::string_view MnemonicOf(std::uint8_t opcode);

// "LDAU 5", "STOP", or "??? 7" for an unassigned opcode: the record as source text.
std::string DisassemblyText(const Instruction& record);

// One listing line: address, opcode, mnemonic and operand in aligned columns,
// e.g. "   2   7  LDAD  1023".
std::string ListingLine(Word address, const Instruction& record);

// One trace line: step, cp, mnemonic, operand and the registers after it,
// e.g. "1 cp=0 LDAU 5 akku=5 result=0 sp=1023".
std::string TraceLine(const TraceEvent& event);

}  // namespace tavrin
