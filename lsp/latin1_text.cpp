/*
 * Converts between the protocol's UTF-8 and the source's one-byte-per-character text.
 * Latin1FromUtf8 decodes each sequence, keeps code points up to U+00FF as a single byte, and
 * writes '?' placeholders for the rest while recording where they went. Utf8FromLatin1 goes the
 * other way, expanding every byte from 0x80 upward into two UTF-8 bytes.
 */
#include "lsp/latin1_text.h"

namespace tavrin::lsp {

Latin1Bytes Latin1FromUtf8(std::string_view utf8) {
    Latin1Bytes out;
    out.bytes.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        std::size_t length = 1;
        char32_t code = lead;
        // The lead byte fixes the sequence length. Bytes 0x80 to 0xC1 and 0xF5 upward keep length
        // 1 and pass through as themselves.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
        }
        // A sequence that runs past the end, or whose follower lacks the 10xxxxxx prefix, falls
        // back to the lead byte alone. Its following bytes are then taken on later passes.
        bool wellFormed = length == 1 || i + length <= utf8.size();
        for (std::size_t k = 1; wellFormed && k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0) != 0x80) wellFormed = false;
            code = (code << 6) | (next & 0x3F);
        }
        if (!wellFormed) {
            length = 1;
            code = lead;
        }
        if (code <= 0xFF) {
            out.bytes.push_back(static_cast<char>(code));
        } else {
            // The offset is taken before the placeholders are appended, so it points at the first
            // '?'. For example, U+1F600 at byte 7 is noted at 7 and takes bytes 7 and 8.
            out.foreign.push_back({out.bytes.size(), code});
            out.bytes.append(ReplacementLength(code), '?');
        }
        i += length;
    }
    return out;
}

std::string Utf8FromLatin1(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out.push_back(c);
        } else {
            // For example, 0xE9 becomes C3 A9.
            out.push_back(static_cast<char>(0xC0 | (byte >> 6)));
            out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        }
    }
    return out;
}

}  // namespace tavrin::lsp
