// From raw source bytes to statements: line-end and blank normalisation, lines,
// comments and ";" separators, plus the ASCII-only text helpers the assembler
// shares. Nothing here depends on the C locale.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "parser/statement.h"

namespace tavrin {

// ASCII case folding; bytes outside A-Z / a-z are left as they are.
char AsciiLower(char c);
char AsciiUpper(char c);
std::string AsciiLower(std::string_view text);
std::string AsciiUpper(std::string_view text);
bool IsAsciiLetter(char c);
bool IsAsciiDigit(char c);
bool IsAsciiHexDigit(char c);

// Leading and trailing blanks (code 32 only) removed.
std::string_view TrimBlanks(std::string_view text);

// The source up to its first zero byte, with LF CR and CR LF turned into LF,
// one LF appended, TABs turned into blanks and runs of blanks cut to one.
std::string NormaliseSource(std::string_view source);

// The statements of a normalised text, in source order, each with its line.
std::vector<Statement> CutStatements(std::string_view normalised);

}  // namespace tavrin
