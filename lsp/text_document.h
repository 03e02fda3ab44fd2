// An open document: its bytes as the assembler reads them, and the mapping
// between byte offsets and the editor's positions. The editor ends lines at
// LF, CR LF and a lone CR; the assembler at LF, CR LF, LF CR and CR LF CR, and
// takes a lone CR as an ordinary byte. Positions therefore go through the
// editor's lines, while the analysis goes through the assembler's; both meet
// at byte offsets. One byte is one UTF-16 unit (Latin-1 lies in the BMP).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "lsp/latin1_text.h"

namespace tavrin::lsp {

// LSP's position: 0-based line and UTF-16 unit on it.
struct Position {
    std::size_t line = 0;
    std::size_t character = 0;
    bool operator==(const Position&) const = default;
};

struct ByteRange {
    std::size_t start = 0;
    std::size_t end = 0;
};

class TextDocument {
  public:
    TextDocument() = default;
    explicit TextDocument(Latin1Bytes text);

    const std::string& Bytes() const { return bytes_; }
    // Characters beyond U+00FF, as the bytes hold them ('?').
    const std::vector<ForeignCharacter>& Foreign() const { return foreign_; }

    // The offset of a position; one past the end of its line (or of the
    // text) is clamped to that end, as the protocol asks.
    std::size_t OffsetOf(Position position) const;
    Position PositionOf(std::size_t offset) const;
    std::size_t EditorLineCount() const { return lineStarts_.size(); }
    // The editor's line of an offset, and that line's text end (before its end).
    std::size_t EditorLineOf(std::size_t offset) const;
    std::size_t EditorLineEnd(std::size_t line) const;

    // Replaces the bytes from `range.start` to `range.end` (clamped, in order).
    void Replace(ByteRange range, Latin1Bytes text);

    // The bytes this document holds on the heap, for the memory check.
    std::size_t AllocatedBytes() const;

  private:
    void IndexLines();

    std::string bytes_;
    std::vector<std::size_t> lineStarts_{0};
    std::vector<ForeignCharacter> foreign_;
};

}  // namespace tavrin::lsp
