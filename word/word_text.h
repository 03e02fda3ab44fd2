// Words as text: what a number text is, its value, and a word's decimal text;
// shared by the assembler, the port 0 dialogs, the "Direct" view of the port
// panels and the runner's options.
#pragma once

#include <string>
#include <string_view>

#include "word/word.h"

namespace tavrin {

// The characters that mark number forms.
inline constexpr char kHexPrefix = '$';
inline constexpr char kBinaryPrefix = '%';
inline constexpr char kMinusSign = '-';
inline constexpr char kPlusSign = '+';

// Which number forms a text may take.
struct NumberSyntax {
    bool sign = false;     // an optional "-" or "+" first
    bool prefixes = true;  // "$" hex digits and "%" binary digits besides decimal digits
};
// The operands of instructions and CONST: "%" binary, "$" hex (the prefix alone
// counts as 0) or decimal digits, no sign.
inline constexpr NumberSyntax kOperandNumber{false, true};
// An operand number with an optional sign: a variable's start value, a port option.
inline constexpr NumberSyntax kSignedNumber{true, true};
// What the "Direct" field takes: signed decimal.
inline constexpr NumberSyntax kDecimalNumber{true, false};

// The one test of whether a whole text is a number of the given syntax.
bool IsNumberText(std::string_view text, NumberSyntax syntax = kOperandNumber);

// Leading blanks and TABs, an optional sign, then "$" hex digits, "%" binary
// digits or decimal digits, up to the first character that does not fit. The
// value accumulates in unsigned 64-bit arithmetic with wrap-around; the low 32
// bits are the result. No digits give 0.
Word NumberValue(std::string_view text);

// 8-bit text read as Latin-1, as UTF-8: one byte, one character.
std::string Latin1ToUtf8(std::string_view text);

// Signed decimal text of a word: "-" before negative values, no leading zeros.
std::string DecimalText(Word value);

}  // namespace tavrin
