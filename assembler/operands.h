// The rules for names, number operands and mnemonics.
#pragma once

#include <string_view>

#include "isa/opcodes.h"
#include "word/word_text.h"

namespace tavrin {

// Not empty, an ASCII letter or "_" first, then ASCII letters, digits or "_".
bool IsName(std::string_view text);

// The instruction of an upper-case mnemonic, or nullptr. A hash lookup built
// once from kOpcodeTable.
const OpcodeInfo* LookUpMnemonic(std::string_view upperCase);

}  // namespace tavrin
