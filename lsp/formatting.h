// "Format document": instructions indented, operands and comments in
// columns. Only blanks change, and only where the assembler reads a run of
// blanks as one (inside a statement) or not at all (around statements and
// comments), so every statement keeps its normalised text and line: the
// program assembles to the same records. Line ends stay as they are.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "lsp/protocol.h"

namespace tavrin::lsp {

// Where the columns are.
inline constexpr std::size_t kInstructionColumn = 8;
inline constexpr std::size_t kOperandColumn = 14;
inline constexpr std::size_t kCommentColumn = 32;

// One line without its end.
std::string FormatLine(std::string_view line);

struct LineEdit {
    std::size_t start = 0;  // byte offsets of the line's text
    std::size_t end = 0;
    std::string text;
};

// The edits of the lines that change. None for a source holding a zero byte,
// whose rest the assembler never reads.
std::vector<LineEdit> FormatEdits(std::string_view bytes);

// The whole source formatted.
std::string FormatSource(std::string_view bytes);

Json FormattingEdits(const TextDocument& document);

}  // namespace tavrin::lsp
