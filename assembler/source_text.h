// From raw source bytes to the assembler's statements, through the grammar's
// line and statement splitting.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "assembler/statement.h"
#include "word/ascii.h"

namespace tavrin {

// Leading and trailing blanks (code 32 only) removed.
std::string_view TrimBlanks(std::string_view text);

// The statements of a source, in source order, each with its 1-based line and
// its normalised text (TABs made blanks, runs of blanks cut to one). The
// source ends at its first zero byte; lines end as SplitSourceLines says.
std::vector<Statement> CutStatements(std::string_view source);

}  // namespace tavrin
