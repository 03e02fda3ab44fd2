// Source files are 8-bit text, one byte one character, which an editor reads
// as Latin-1; the protocol carries UTF-8. Characters up to U+00FF map to one
// byte each way. A character beyond has no byte: it becomes '?' once per
// UTF-16 unit it takes, so that positions on the line still agree with the
// editor's, and its place is noted for a warning.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::lsp {

struct ForeignCharacter {
    std::size_t offset = 0;  // of its first '?' in the bytes
    char32_t codePoint = 0;
};

struct Latin1Bytes {
    std::string bytes;
    std::vector<ForeignCharacter> foreign;
};

// UTF-8 (as a JSON parser hands it over, so well-formed) to bytes. A
// malformed sequence, should one come, is taken byte by byte.
Latin1Bytes Latin1FromUtf8(std::string_view utf8);

// Bytes read as Latin-1, in UTF-8.
std::string Utf8FromLatin1(std::string_view bytes);

// The '?' bytes one character beyond U+00FF takes: its UTF-16 units.
constexpr std::size_t ReplacementLength(char32_t codePoint) {
    return codePoint > 0xFFFF ? 2 : 1;
}

}  // namespace tavrin::lsp
