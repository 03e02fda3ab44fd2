// The conversion of a number text to a word, shared by the assembler, the
// port 0 input and the "Direct" view of the port panels.
#pragma once

#include <string>
#include <string_view>

#include "core/word.h"

namespace tavrin {

// Leading blanks and TABs, an optional sign, then "$" hex digits, "%" binary
// digits or decimal digits, up to the first character that does not fit. The
// value accumulates in unsigned 64-bit arithmetic with wrap-around; the low 32
// bits are the result. No digits give 0.
Word NumberValue(std::string_view text);

// Signed decimal text of a word: "-" before negative values, no leading zeros.
std::string DecimalText(Word value);

}  // namespace tavrin
