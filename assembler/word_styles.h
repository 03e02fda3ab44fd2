// How the editors show each word class: one table, read by the desktop's
// highlighter, through the WebAssembly module by the browser's editor, and by
// the language server and the VS Code extension's grammar.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "assembler/grammar.h"

namespace tavrin {

struct WordStyle {
    WordClass kind;
    std::string_view name;  // lower case, for style class names
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
    bool bold;
    bool italic;
    // For other editors: the standard semantic token type of the Language
    // Server Protocol, and the TextMate scope before the server answers.
    std::string_view tokenType;
    std::string_view textMateScope;
};

// Indexed by WordClass.
inline constexpr std::array<WordStyle, kWordClassCount> kWordStyles = {{
    {WordClass::Mnemonic, "mnemonic", 0, 0, 170, true, false, "keyword",
     "keyword.other.mnemonic.tavrin"},
    {WordClass::Keyword, "keyword", 120, 0, 140, true, false, "macro", "storage.type.tavrin"},
    {WordClass::Number, "number", 175, 85, 0, false, false, "number", "constant.numeric.tavrin"},
    {WordClass::Name, "name", 0, 115, 115, false, false, "variable", "variable.other.tavrin"},
    {WordClass::Label, "label", 170, 0, 0, true, false, "function",
     "entity.name.function.label.tavrin"},
    {WordClass::Comment, "comment", 110, 120, 110, false, true, "comment", "comment.line.tavrin"},
}};

constexpr const WordStyle& StyleOf(WordClass kind) {
    return kWordStyles[static_cast<std::size_t>(kind)];
}

static_assert([] {
    for (std::size_t i = 0; i < kWordStyles.size(); ++i)
        if (static_cast<std::size_t>(kWordStyles[i].kind) != i) return false;
    return true;
}());

}  // namespace tavrin
