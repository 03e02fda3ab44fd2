// From raw source bytes to the assembler's statements, through the grammar's
// line and statement splitting.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "assembler/statement.h"
#include "word/ascii.h"

namespace tavrin {

// The most bytes a source may have; no classroom program comes near this.
// Every front end refuses a larger one, with this reason.
inline constexpr std::size_t kMaxSourceBytes = std::size_t{16} * 1024 * 1024;
inline constexpr std::string_view kSourceTooLarge = "larger than 16 MiB";

// Leading and trailing blanks (code 32 only) removed.
std::string_view TrimBlanks(std::string_view text);

// A statement's normalised text: TABs made blanks, runs of blanks cut to one.
std::string NormaliseBlanks(std::string_view text);

// The statements of a source, in source order, each with its 1-based line and
// its normalised text (TABs made blanks, runs of blanks cut to one). The
// source ends at its first zero byte; lines end as SplitSourceLines says.
std::vector<Statement> CutStatements(std::string_view source);

}  // namespace tavrin
