/*
 * Checks that CutStatements splits assembler source into statements, each paired with its 1-based
 * line number, and that AsciiUpper and AsciiLower fold only ASCII letters. CutOf flattens each
 * result into (line, text) pairs, so a whole expected list compares in one EXPECT_EQ. Each CutCase
 * is run as one parameterised case, named by its name field through test::NameField.
 */
#include "assembler/source_text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/case_name.h"

namespace tavrin {
namespace {

using Cut = std::vector<std::pair<Word, std::string>>;

// Only the line and text of each Statement are kept, so these tests compare nothing else about it.
Cut CutOf(std::string_view source) {
    Cut out;
    for (const Statement& s : CutStatements(source)) out.emplace_back(s.line, s.text);
    return out;
}

struct CutCase {
    const char* name;
    std::string source;
    Cut expected;
};

// gtest finds this PrintTo by argument-dependent lookup and uses it to print a failing parameter,
// showing the source and every expected pair.
void PrintTo(const CutCase& c, std::ostream* os) {
    *os << c.name << ": " << test::Quoted(c.source) << " ->";
    for (const auto& [line, text] : c.expected) *os << " " << line << ":" << test::Quoted(text);
}

class Cutting : public ::testing::TestWithParam<CutCase> {};

TEST_P(Cutting, YieldsStatementsWithTheirLines) {
    EXPECT_EQ(CutOf(GetParam().source), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, Cutting,
    ::testing::Values(
        CutCase{"Empty", "", {}},
        CutCase{"BlankLinesAndComments", "\n  \n# note\n\t# tab note\n ; ; \n", {}},
        CutCase{"SemicolonsAndComment", "LDAU 5 ; ADDU 3 # add", {{1, "LDAU 5"}, {1, "ADDU 3"}}},
        CutCase{"LabelThenInstructionOnOneLine", "loop:;LDAU 5", {{1, "loop:"}, {1, "LDAU 5"}}},
        CutCase{"BlanksAndTabsCollapse", "  ldau\t\t7  # seven", {{1, "ldau 7"}}},
        CutCase{"HashInsideAWord", "LDAU 5#3", {{1, "LDAU 5"}}},
        CutCase{"BlankLinesCount", "\n\nLDAU 1\n\nSTOP", {{3, "LDAU 1"}, {5, "STOP"}}},
        CutCase{"CrLfLikeLf", "\r\n\r\nLDAU 1\r\n\r\nSTOP\r\n", {{3, "LDAU 1"}, {5, "STOP"}}},
        CutCase{"LfCrLikeLf", "\n\r\n\rLDAU 1\n\rSTOP", {{3, "LDAU 1"}, {4, "STOP"}}},
        CutCase{"CrAloneIsNoLineEnd", "LDAU 1\rSTOP\rX", {{1, "LDAU 1\rSTOP\rX"}}},
        // A final CR meets the LF appended at the end and becomes the line end.
        CutCase{"FinalCrJoinsTheAppendedLf", "LDAU 1\rSTOP\r", {{1, "LDAU 1\rSTOP"}}},
        // Mixed pairs: each LF CR or CR LF pair is one line end.
        CutCase{"CrLfCr", "A\r\n\rB", {{1, "A"}, {2, "B"}}},
        CutCase{"LfCrLf", "A\n\r\nB", {{1, "A"}, {3, "B"}}},
        CutCase{"ZeroByteEndsTheSource",
                std::string("LDAU 1\nSTOP\0FOO\n", 16),
                {{1, "LDAU 1"}, {2, "STOP"}}},
        CutCase{"EmptyPiecesDropped", ";;a;;b;", {{1, "a"}, {1, "b"}}},
        CutCase{"BlankBeforeColonKept", "loop :", {{1, "loop :"}}},
        CutCase{"HighBytesAreOrdinary", "\xC4\xB0 \xFF", {{1, "\xC4\xB0 \xFF"}}}),
    test::NameField());

// Digits and the underscore pass through both functions unchanged.
TEST(AsciiCase, FoldsOnlyAsciiLetters) {
    EXPECT_EQ(AsciiUpper("ldau_x9"), "LDAU_X9");
    EXPECT_EQ(AsciiLower("LDAU_X9"), "ldau_x9");
    // Bytes of 0x80 and above pass unchanged (no locale-dependent folding).
    EXPECT_EQ(AsciiUpper("\xE9\xFF\xB5i"), "\xE9\xFF\xB5I");
    EXPECT_EQ(AsciiLower("\xC9\xDDI"), "\xC9\xDDi");
}

}  // namespace
}  // namespace tavrin
