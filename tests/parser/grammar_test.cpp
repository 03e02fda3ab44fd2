/*
 * Tests the assembler's grammar helpers against tables of exact expected spans: SplitSourceLines
 * cuts raw bytes into lines with their terminators, SplitLine cuts one line into semicolon
 * statements and a comment, and ClassifySourceLine marks words with their classes. The
 * classification must agree with what the assembler accepts, so words the assembler would reject
 * get no span at all, and every mnemonic of the opcode table must be recognised in lower case.
 */
#include "assembler/grammar.h"

#include <gtest/gtest.h>

#include <string>

#include "isa/opcodes.h"
#include "word/ascii.h"

namespace tavrin {
namespace {

using T = WordClass;

// A LineSpan is written {start, text length, terminator length}: "a\r\n\rb" gives {0, 1, 3} for
// "a" and its three-byte ending, then {4, 1, 0}.
struct SplitCase {
    const char* name;
    std::string bytes;
    std::vector<LineSpan> lines;
};

TEST(Grammar, LinesEndWhereTheAssemblerEndsThem) {
    // An empty source still has one empty line, and a final LF leaves an empty last line behind
    // it; a lone CR stays inside the line's text.
    const std::vector<SplitCase> cases = {
        {"empty", "", {{0, 0, 0}}},
        {"lf", "a\nb", {{0, 1, 1}, {2, 1, 0}}},
        {"crlf", "a\r\nb", {{0, 1, 2}, {3, 1, 0}}},
        {"lfcr", "a\n\rb", {{0, 1, 2}, {3, 1, 0}}},
        {"crlfcr", "a\r\n\rb", {{0, 1, 3}, {4, 1, 0}}},
        {"lone cr is text", "a\rb", {{0, 3, 0}}},
        {"lfcr then crlf", "\n\r\r\n", {{0, 0, 2}, {2, 0, 2}, {4, 0, 0}}},
        {"trailing lf", "a\n", {{0, 1, 1}, {2, 0, 0}}},
    };
    // The case name is streamed so that a failure says which split went wrong.
    for (const SplitCase& c : cases) EXPECT_EQ(SplitSourceLines(c.bytes), c.lines) << c.name;
}

TEST(Grammar, StatementsAndCommentOfALine) {
    // Spans are {start, length}: " a " trims to {1, 1} and " b c " to {7, 3}; the blank statement
    // "\t" between the semicolons is dropped, and the ';' after '#' belongs to the comment "#x;y"
    // at 11.
    const LinePieces pieces = SplitLine(" a ;\t; b c #x;y");
    EXPECT_EQ(pieces.statements, (std::vector<TextSpan>{{1, 1}, {7, 3}}));
    ASSERT_TRUE(pieces.hasComment);
    EXPECT_EQ(pieces.comment, (TextSpan{11, 4}));
    EXPECT_FALSE(SplitLine("ldau 5").hasComment);
}

// The expected WordSpans are {start, length, class}, in line order.
struct LineCase {
    const char* line;
    std::vector<WordSpan> spans;
};

TEST(Grammar, ClassifiesLikeTheAssembler) {
    const std::vector<LineCase> cases = {
        {"loop:", {{0, 5, T::Label}}},
        {"stop:", {{0, 5, T::Label}}},  // a label may be spelled like a mnemonic
        {"  LDAU 5 ; ADDU $FF # add",
         {{2, 4, T::Mnemonic},
          {7, 1, T::Number},
          {11, 4, T::Mnemonic},
          {16, 3, T::Number},
          {20, 5, T::Comment}}},
        {"\tout", {{1, 3, T::Mnemonic}}},
        {"LDAU 5#3", {{0, 4, T::Mnemonic}, {5, 1, T::Number}, {6, 2, T::Comment}}},
        {"count = -7", {{0, 5, T::Name}, {8, 2, T::Number}}},
        {"count = 12xyz", {{0, 5, T::Name}}},  // not a number: NumberValue would read 12 of it
        {"x = abc", {{0, 1, T::Name}}},
        {"CONST ten %1010", {{0, 5, T::Keyword}, {6, 3, T::Name}, {10, 5, T::Number}}},
        {"const k ten", {{0, 5, T::Keyword}, {6, 1, T::Name}, {8, 3, T::Name}}},
        {"jnz loop", {{0, 3, T::Mnemonic}, {4, 4, T::Label}}},
        {"STAD total", {{0, 4, T::Mnemonic}, {5, 5, T::Name}}},
        {"Ldau TEN", {{0, 4, T::Mnemonic}, {5, 3, T::Name}}},
        {"loop:;RET", {{0, 5, T::Label}, {6, 3, T::Mnemonic}}},
        // What the assembler rejects stays plain: an unknown first word, a
        // label with an instruction behind it, a letter outside ASCII.
        {"FOO 5 # x", {{6, 3, T::Comment}}},
        {"loop: LDAU 5", {}},
        {"LD\xC4U 5", {}},
        {"# only a comment", {{0, 16, T::Comment}}},
        {"   ", {}},
    };
    // The line itself is streamed, as the cases have no names.
    for (const LineCase& c : cases) {
        EXPECT_EQ(ClassifySourceLine(c.line), c.spans) << c.line;
    }
}

// Lower-casing each mnemonic checks that recognition ignores case; the span must cover the whole
// line, so "out" gives {0, 3, Mnemonic}.
TEST(Grammar, EveryMnemonicOfTheTableIsRecognised) {
    for (const OpcodeInfo& info : kOpcodeTable) {
        const std::string line = AsciiLower(info.mnemonic);
        const auto spans = ClassifySourceLine(line);
        ASSERT_FALSE(spans.empty()) << line;
        EXPECT_EQ(spans.front(), (WordSpan{0, line.size(), T::Mnemonic}));
    }
}

}  // namespace
}  // namespace tavrin
