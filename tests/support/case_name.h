// Readable names and values of parameterised test cases. GoogleTest takes only
// letters, digits and '_' in a case name, so other characters are spelled out;
// printed values stay on one line with control and high bytes escaped, because
// test discovery reads the test list line by line.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tavrin::test {

namespace detail {

inline bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

inline std::string Hex2(unsigned char c) {
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    return {kDigits[c >> 4], kDigits[c & 15]};
}

inline std::string SpelledOut(unsigned char c) {
    switch (c) {
        case '$':
            return "hex";
        case '%':
            return "bin";
        case '-':
            return "minus";
        case '+':
            return "plus";
        case '\t':
            return "tab";
        case '\n':
            return "lf";
        case '\r':
            return "cr";
        case '\0':
            return "nul";
        case ':':
            return "colon";
        case ';':
            return "semicolon";
        case '#':
            return "hash";
        case '=':
            return "equals";
        default: {
            // Appended rather than "x" + Hex2(c), which GCC 12 misreads as an overlapping copy.
            std::string name = "x";
            name += Hex2(c);
            return name;
        }
    }
}

}  // namespace detail

// "LDAU -7" -> "LDAU_minus_7", "$ff" -> "hex_ff", "caf\xE9" -> "caf_xE9",
// "" -> "empty". A blank becomes '_'; a spelled-out character is set off from
// its neighbours by one '_'.
inline std::string CaseName(std::string_view text) {
    if (text.empty()) return "empty";
    std::string name;
    bool afterWord = false;
    for (const char c : text) {
        if (detail::IsNameChar(c) || c == ' ') {
            if (afterWord && c != ' ') name += '_';
            name += c == ' ' ? '_' : c;
            afterWord = false;
        } else {
            if (!name.empty() && name.back() != '_') name += '_';
            name += detail::SpelledOut(static_cast<unsigned char>(c));
            afterWord = true;
        }
    }
    return name;
}

inline std::string CaseName(long long value) {
    return CaseName(std::to_string(value));
}

// Bytes in double quotes, with quotes, backslashes, control and high bytes
// escaped as in C.
inline std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte >= 0x7F) {
            out += "\\x" + detail::Hex2(byte);
        } else {
            out += c;
        }
    }
    return out + '"';
}

// The name generator for case tables whose entries carry their own `name`.
struct NameField {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return CaseName(info.param.name);
    }
};

}  // namespace tavrin::test
