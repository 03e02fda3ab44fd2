/*
 * Checks and reads the number texts of word_text.h, and re-encodes Latin-1 text as UTF-8.
 * IsNumberText judges a whole text against a NumberSyntax. NumberValue instead reads leniently,
 * stopping at the first character that does not fit. The two share the sign and prefix characters
 * but no code.
 */
#include "word/word_text.h"

#include <algorithm>
#include <cstdint>

#include "word/ascii.h"

namespace tavrin {

namespace {
// Digit value of an ASCII character in a base, or -1. Locale-independent.
int DigitValue(unsigned char c, int base) {
    int value = -1;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    // A digit counts only below the base: '9' in base 2 and 'f' in base 10 both give -1.
    return value < base ? value : -1;
}
}  // namespace

bool IsNumberText(std::string_view text, NumberSyntax syntax) {
    if (syntax.sign && !text.empty() && (text.front() == kMinusSign || text.front() == kPlusSign))
        text.remove_prefix(1);
    if (text.empty()) return false;
    // For a prefix alone, `rest` is empty and all_of is true, so "$" passes. A sign alone leaves
    // `text` empty and fails the check above.
    const std::string_view rest = text.substr(1);
    if (syntax.prefixes && text.front() == kBinaryPrefix)
        return std::all_of(rest.begin(), rest.end(), [](char c) { return c == '0' || c == '1'; });
    if (syntax.prefixes && text.front() == kHexPrefix)
        return std::all_of(rest.begin(), rest.end(), [](char c) { return IsAsciiHexDigit(c); });
    // With prefixes off, "$1" fails here because '$' is not a decimal digit.
    return std::all_of(text.begin(), text.end(), [](char c) { return IsAsciiDigit(c); });
}

Word NumberValue(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == kMinusSign || text[i] == kPlusSign)) {
        negative = text[i] == kMinusSign;
        ++i;
    }
    int base = 10;
    if (i < text.size() && text[i] == kHexPrefix) {
        base = 16;
        ++i;
    } else if (i < text.size() && text[i] == kBinaryPrefix) {
        base = 2;
        ++i;
    }
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const int digit = DigitValue(static_cast<unsigned char>(text[i]), base);
        if (digit < 0) break;
        // Overflow wraps in 64 bits. "$FFFFFFFF" gives 4294967295, whose low 32 bits read as -1.
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    }
    // The negation is unsigned: "-5" gives 2^64 - 5, whose low 32 bits are -5.
    if (negative) value = 0 - value;
    return static_cast<Word>(static_cast<UWord>(value));
}

std::string Latin1ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 0x80 up become two bytes: 0xE9 becomes 0xC3 0xA9.
        if (byte < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

std::string DecimalText(Word value) {
    return std::to_string(value);
}

}  // namespace tavrin
