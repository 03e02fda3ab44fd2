/*
 * Holds a document's bytes, the start offset of each editor line, and the placed foreign
 * characters, and converts between byte offsets and line-and-character positions. Every edit goes
 * through Replace, which moves the foreign-character offsets, splices the bytes and rebuilds the
 * line table from scratch. Lookups therefore always see the current text. Offsets and positions
 * beyond the text are clamped rather than refused.
 */
#include "lsp/text_document.h"

#include <algorithm>

namespace tavrin::lsp {

TextDocument::TextDocument(Latin1Bytes text)
    : bytes_(std::move(text.bytes)), foreign_(std::move(text.foreign)) {
    IndexLines();
}

void TextDocument::IndexLines() {
    lineStarts_.clear();
    lineStarts_.push_back(0);
    // CR LF counts as one break, and a lone CR or a lone LF as one each. For example, "a\r\nb\rc"
    // gives line starts 0, 3 and 5.
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
        if (bytes_[i] == '\r') {
            if (i + 1 < bytes_.size() && bytes_[i + 1] == '\n') ++i;
            lineStarts_.push_back(i + 1);
        } else if (bytes_[i] == '\n') {
            lineStarts_.push_back(i + 1);
        }
    }
}

std::size_t TextDocument::EditorLineEnd(std::size_t line) const {
    // The last line has no terminator, so it ends at the end of the text.
    if (line + 1 >= lineStarts_.size()) return bytes_.size();
    std::size_t end = lineStarts_[line + 1];
    // LF is stripped before CR, so LF, CR LF and a lone CR all come off. The guards keep an empty
    // line from reaching back into the line before it.
    if (end > lineStarts_[line] && bytes_[end - 1] == '\n') --end;
    if (end > lineStarts_[line] && bytes_[end - 1] == '\r') --end;
    return end;
}

std::size_t TextDocument::OffsetOf(Position position) const {
    if (position.line >= lineStarts_.size()) return bytes_.size();
    const std::size_t start = lineStarts_[position.line];
    // A character past the line's end is clamped to it. On a line "ab" starting at 0, character 9
    // gives offset 2.
    return start + std::min(position.character, EditorLineEnd(position.line) - start);
}

std::size_t TextDocument::EditorLineOf(std::size_t offset) const {
    offset = std::min(offset, bytes_.size());
    // upper_bound finds the first start greater than the offset, and the line is the one before
    // it. lineStarts_ always begins with 0, so the result never underflows.
    const auto after = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset);
    return static_cast<std::size_t>(after - lineStarts_.begin()) - 1;
}

Position TextDocument::PositionOf(std::size_t offset) const {
    offset = std::min(offset, bytes_.size());
    const std::size_t line = EditorLineOf(offset);
    // An offset inside a CR LF belongs to the line's end.
    return {line, std::min(offset, EditorLineEnd(line)) - lineStarts_[line]};
}

void TextDocument::Replace(ByteRange range, Latin1Bytes text) {
    const std::size_t start = std::min(range.start, bytes_.size());
    const std::size_t end = std::clamp(range.end, start, bytes_.size());
    const std::ptrdiff_t shift =
        static_cast<std::ptrdiff_t>(text.bytes.size()) - static_cast<std::ptrdiff_t>(end - start);
    std::vector<ForeignCharacter> kept;
    kept.reserve(foreign_.size() + text.foreign.size());
    // Foreign characters inside the replaced range are dropped, the new ones are placed at start,
    // and those after the range move by shift. Appending in these three passes keeps the list in
    // offset order as long as each part already was.
    for (const ForeignCharacter& character : foreign_) {
        if (character.offset < start) kept.push_back(character);
    }
    for (ForeignCharacter character : text.foreign) {
        character.offset += start;
        kept.push_back(character);
    }
    for (ForeignCharacter character : foreign_) {
        if (character.offset >= end) {
            character.offset =
                static_cast<std::size_t>(static_cast<std::ptrdiff_t>(character.offset) + shift);
            kept.push_back(character);
        }
    }
    foreign_ = std::move(kept);
    bytes_.replace(start, end - start, text.bytes);
    // A text that shrank much gives its room back, so that memory follows it.
    if (bytes_.capacity() > 2 * bytes_.size() + 4096) bytes_.shrink_to_fit();
    IndexLines();
}

// Capacities are counted rather than sizes, because capacity is what the heap actually holds.
std::size_t TextDocument::AllocatedBytes() const {
    return bytes_.capacity() + lineStarts_.capacity() * sizeof(std::size_t) +
           foreign_.capacity() * sizeof(ForeignCharacter);
}

}  // namespace tavrin::lsp
