/*
 * Converts bytes to and from unpadded base64url through a bit accumulator: encoding takes in 8
 * bits per byte and emits one character for every 6, and decoding does the reverse and refuses
 * text that no encoder makes.
 */
#include "share/base64url.h"

#include <cstdint>

namespace tavrin::share {

namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

int ValueOf(char c) {
    const std::size_t at = kAlphabet.find(c);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

}  // namespace

std::string EncodeBase64Url(std::string_view bytes) {
    std::string text;
    // ceil(4n/3) characters: one byte needs two, three bytes need four.
    text.reserve((bytes.size() * 4 + 2) / 3);
    std::uint32_t bits = 0;
    unsigned count = 0;
    for (const char c : bytes) {
        bits = (bits << 8) | static_cast<unsigned char>(c);
        count += 8;
        while (count >= 6) {
            count -= 6;
            text += kAlphabet[(bits >> count) & 63u];
        }
    }
    // Leftover bits are padded with zeros: "M" (01001101) gives 010011, which is 'T', then 01
    // shifted to 010000, which is 'Q'.
    if (count > 0) text += kAlphabet[(bits << (6 - count)) & 63u];
    return text;
}

std::optional<std::string> DecodeBase64Url(std::string_view text) {
    // One leftover character carries only 6 bits, too few for a byte.
    if (text.size() % 4 == 1) return std::nullopt;
    std::string bytes;
    bytes.reserve(text.size() * 3 / 4);
    std::uint32_t bits = 0;
    unsigned count = 0;
    for (const char c : text) {
        const int value = ValueOf(c);
        if (value < 0) return std::nullopt;
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes += static_cast<char>((bits >> count) & 0xffu);
        }
    }
    // Unused bits must be zero: "TR" yields "M" but leaves 0001, so it is refused.
    if ((bits & ((1u << count) - 1u)) != 0) return std::nullopt;
    return bytes;
}

}  // namespace tavrin::share
