// Writes what an editor needs to colour and edit Tavrin sources before the
// language server answers, from the C++ that defines the language:
//   - tavrin.tmLanguage.json: a TextMate grammar that gives each word the
//     TextMate scope of its class (assembler/word_styles.h) exactly where
//     ClassifySourceLine (assembler/grammar.h) finds it;
//   - language-configuration.json: the comment character and a word pattern
//     for VS Code.
// The character sets (blanks, name and number characters) are found by asking
// the grammar's own functions about every byte, so a change of the rules
// changes the files; the punctuation, the CONST keyword and the mnemonics come
// from their constants and kOpcodeTable.
//   write_editor_language <folder>
#include <cstdio>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "assembler/grammar.h"
#include "assembler/operands.h"
#include "assembler/word_styles.h"
#include "isa/opcodes.h"
#include "word/ascii.h"
#include "word/word_text.h"

namespace {

using namespace tavrin;
using nlohmann::ordered_json;

// ---- Regular expressions (Oniguruma, as VS Code's TextMate engine reads them).

// A character for a regular expression, escaped where it is special anywhere,
// in a form both Oniguruma and JavaScript read (the word pattern is a
// JavaScript expression).
std::string Literal(char c) {
    static constexpr std::string_view kSpecial = "\\^$.|?*+()[]{}-/#&";
    if (c == '\t') return "\\t";
    if (c == '\n') return "\\n";
    if (c == '\r') return "\\r";
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F) {
        char escape[12];
        std::snprintf(escape, sizeof escape, "\\x{%02X}", byte);
        return escape;
    }
    if (kSpecial.find(c) != std::string_view::npos) return std::string("\\") + c;
    return std::string(1, c);
}

// The bytes the test picks, in ranges, for a bracket expression. A file
// decoded as Latin-1 has one character per byte, so bytes are characters.
std::string Ranges(const std::function<bool(char)>& picks) {
    std::string out;
    int byte = 0;
    while (byte < 256) {
        if (!picks(static_cast<char>(byte))) {
            ++byte;
            continue;
        }
        int last = byte;
        while (last + 1 < 256 && picks(static_cast<char>(last + 1))) ++last;
        out += Literal(static_cast<char>(byte));
        if (last > byte + 1) out += "-";
        if (last > byte) out += Literal(static_cast<char>(last));
        byte = last + 1;
    }
    return out;
}

// Every byte the test accepts.
std::string CharacterClass(const std::function<bool(char)>& accepts) {
    return "[" + Ranges(accepts) + "]";
}

// Every character but those the test rejects, so that characters beyond
// Latin-1 (a file read in another encoding) still belong to words.
std::string AllBut(const std::function<bool(char)>& rejects) {
    return "[^" + Ranges(rejects) + "]";
}

// A word matched in any ASCII letter case, as the assembler folds it (an
// "(?i)" would also fold characters beyond ASCII).
std::string AnyCase(std::string_view word) {
    std::string out;
    for (const char c : word) {
        const char upper = AsciiUpper(c);
        const char lower = AsciiLower(c);
        if (upper == lower) {
            out += Literal(c);
        } else {
            out += '[';
            out += Literal(upper);
            out += Literal(lower);
            out += ']';
        }
    }
    return out;
}

std::string Alternatives(const std::vector<std::string>& words) {
    std::string out = "(?:";
    for (std::size_t i = 0; i < words.size(); ++i) out += (i == 0 ? "" : "|") + words[i];
    return out + ")";
}

// The text "head c tail", for asking the grammar about one character.
std::string With(std::string_view head, char c, std::string_view tail = {}) {
    std::string text;
    text.reserve(head.size() + 1 + tail.size());
    text.append(head);
    text.push_back(c);
    text.append(tail);
    return text;
}

// The pieces every pattern is made of.
struct Pieces {
    std::string blank;      // one blank
    std::string wordChar;   // a character of a word: no blank, separator or comment
    std::string codeChar;   // a character of a statement: no separator or comment
    std::string valueChar;  // a character of a variable's value: no "=" either
    std::string statementStart;
    std::string wordEnd;   // looks ahead at the end of a word
    std::string valueEnd;  // looks ahead at the end of a variable's value
    std::string number;    // an operand number
    std::string signedNumber;
};

bool IsStatementPunctuation(char c) {
    return c == kStatementSeparator || c == kCommentStart;
}

Pieces MakePieces() {
    Pieces p;
    p.blank = CharacterClass([](char c) { return IsBlank(c); });
    // Statements end at a separator, the comment or the end of the line.
    const auto ends = [](char c) { return IsStatementPunctuation(c) || c == kLineFeed; };
    p.codeChar = AllBut(ends);
    p.wordChar = AllBut([&](char c) { return ends(c) || IsBlank(c); });
    p.valueChar = AllBut([&](char c) { return ends(c) || c == kVariableEquals; });
    const std::string punctuation =
        CharacterClass([](char c) { return IsStatementPunctuation(c); });
    p.statementStart = "(?:^|(?<=" + Literal(kStatementSeparator) + "))" + p.blank + "*";
    p.wordEnd = "(?=" + p.blank + "|" + punctuation + "|$)";
    p.valueEnd = "(?=" + p.blank + "*(?:" + Literal(kVariableEquals) + "|" + punctuation + "|$))";

    // The digits of each form, as IsNumberText takes them after its prefix;
    // a decimal digit is a number alone and twice.
    const auto digits = [](std::string prefix) {
        return CharacterClass([prefix](char c) {
            return IsNumberText(With(prefix, c)) &&
                   (!prefix.empty() || IsNumberText(std::string(2, c)));
        });
    };
    // "$" alone is a number (0); the form takes no digits where that holds.
    const auto form = [&](char prefix) {
        const std::string_view repeat = IsNumberText(std::string(1, prefix)) ? "*" : "+";
        return Literal(prefix) + digits(std::string(1, prefix)) + std::string(repeat);
    };
    p.number = "(?:" + form(kHexPrefix) + "|" + form(kBinaryPrefix) + "|" + digits("") + "+)";
    const std::string sign = CharacterClass([](char c) {
        return IsNumberText(With("", c, "1"), kSignedNumber) && !IsNumberText(With("", c, "1"));
    });
    p.signedNumber = sign + "?" + p.number;
    return p;
}

std::string_view ScopeOf(WordClass kind) {
    return StyleOf(kind).textMateScope;
}

ordered_json Captures(const std::vector<std::pair<int, WordClass>>& groups) {
    ordered_json captures = ordered_json::object();
    for (const auto& [group, kind] : groups)
        captures[std::to_string(group)] = {{"name", ScopeOf(kind)}};
    return captures;
}

ordered_json Pattern(std::string_view comment, const std::string& match,
                     const std::vector<std::pair<int, WordClass>>& groups) {
    return {{"comment", comment}, {"match", match}, {"captures", Captures(groups)}};
}

// An instruction whose mnemonic is one of the words, then its operand (a
// number, else a name of the class), and the rest of the statement unmarked.
ordered_json InstructionPattern(std::string_view comment, const Pieces& p,
                                const std::vector<std::string>& mnemonics,
                                const WordClass* operandClass) {
    std::string match = p.statementStart + "(" + Alternatives(mnemonics) + ")" + p.wordEnd;
    std::vector<std::pair<int, WordClass>> groups = {{1, WordClass::Mnemonic}};
    if (operandClass != nullptr) {
        match +=
            "(?:" + p.blank + "+(?:(" + p.number + ")" + p.wordEnd + "|(" + p.wordChar + "+)))?";
        groups.push_back({2, WordClass::Number});
        groups.push_back({3, *operandClass});
    }
    return Pattern(comment, match + p.codeChar + "*", groups);
}

// The statement forms in RecogniseStatement's order: where two match the
// same statement, TextMate takes the first of the list, as the grammar does.
ordered_json Grammar() {
    const Pieces p = MakePieces();
    ordered_json patterns = ordered_json::array();
    patterns.push_back(Pattern("A label definition: the statement ends in the label mark.",
                               p.statementStart + "(" + p.codeChar + "*" + Literal(kLabelEnd) +
                                   ")" + p.blank + "*(?=" + CharacterClass(IsStatementPunctuation) +
                                   "|$)",
                               {{1, WordClass::Label}}));
    patterns.push_back(Pattern(
        "A variable: its name before the first equals sign, its start value up to the next.",
        p.statementStart + "(" + p.valueChar + "*?)" + p.blank + "*" + Literal(kVariableEquals) +
            "(?:" + p.blank + "*(" + p.signedNumber + ")" + p.valueEnd + ")?" + p.codeChar + "*",
        {{1, WordClass::Name}, {2, WordClass::Number}}));
    patterns.push_back(Pattern("A constant: the keyword, its name and its value.",
                               p.statementStart + "(" + AnyCase(kConstKeyword) + ")" + p.wordEnd +
                                   "(?:" + p.blank + "+(" + p.wordChar + "+)(?:" + p.blank +
                                   "+(?:(" + p.number + ")" + p.wordEnd + "|(" + p.wordChar +
                                   "+)))?)?" + p.codeChar + "*",
                               {{1, WordClass::Keyword},
                                {2, WordClass::Name},
                                {3, WordClass::Number},
                                {4, WordClass::Name}}));

    std::vector<std::string> bare, valued, jumps;
    for (const OpcodeInfo& info : kOpcodeTable) {
        switch (info.kind) {
            case OperandKind::None:
                bare.push_back(AnyCase(info.mnemonic));
                break;
            case OperandKind::Immediate:  // a number or a constant's name
            case OperandKind::Variable:
                valued.push_back(AnyCase(info.mnemonic));
                break;
            case OperandKind::Label:
                jumps.push_back(AnyCase(info.mnemonic));
                break;
        }
    }
    static constexpr WordClass kName = WordClass::Name;
    static constexpr WordClass kLabel = WordClass::Label;
    patterns.push_back(InstructionPattern("An instruction without an operand.", p, bare, nullptr));
    patterns.push_back(InstructionPattern("An instruction on a number, a constant or a variable.",
                                          p, valued, &kName));
    patterns.push_back(InstructionPattern("A jump or call to a label.", p, jumps, &kLabel));
    patterns.push_back({{"comment", "The comment, to the end of the line."},
                        {"match", Literal(kCommentStart) + ".*"},
                        {"name", ScopeOf(WordClass::Comment)}});

    return {{"comment", "Written by the build (editors/write_editor_language.cpp): do not edit."},
            {"name", "Tavrin"},
            {"scopeName", "source.tavrin"},
            {"patterns", patterns}};
}

ordered_json LanguageConfiguration() {
    const Pieces p = MakePieces();
    // A name, or a number with its prefix and sign: what a double click
    // selects and what completion replaces.
    const std::string nameStart = CharacterClass([](char c) { return IsName(std::string(1, c)); });
    const std::string nameChar = CharacterClass([](char c) { return IsName(With("_", c)); });
    return {{"comments", {{"lineComment", std::string(1, kCommentStart)}}},
            {"wordPattern", nameStart + nameChar + "*|" + p.signedNumber},
            {"brackets", ordered_json::array()},
            {"autoClosingPairs", ordered_json::array()},
            {"surroundingPairs", ordered_json::array()}};
}

// Written whole or not at all: the build must not go on with half a file.
bool WriteFile(const std::string& path, const ordered_json& json) {
    std::ofstream file(path, std::ios::binary);
    file << json.dump(2) << "\n";
    file.close();
    if (!file) std::fprintf(stderr, "write_editor_language: cannot write %s\n", path.c_str());
    return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    const bool written = WriteFile(folder + "tavrin.tmLanguage.json", Grammar()) &&
                         WriteFile(folder + "language-configuration.json", LanguageConfiguration());
    return written ? 0 : 1;
}
