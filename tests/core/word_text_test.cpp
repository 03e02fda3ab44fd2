/*
 * Tests the text helpers of word/word_text.h through tables of rows. NumberValue reads a text into
 * a Word, DecimalText writes a Word back, Latin1ToUtf8 widens bytes, and IsNumberText judges a
 * text against its default form and against the kSignedNumber and kDecimalNumber syntaxes. Each
 * row type has its own PrintTo and is named through test::CaseName, so a failing row is reported
 * by its quoted text rather than by an index.
 */
#include "word/word_text.h"

#include <gtest/gtest.h>

#include <climits>

#include "tests/support/case_name.h"

namespace tavrin {
namespace {

// The rows show that unreadable text gives 0, that leading blanks and tabs are skipped, and that
// reading stops at the first character outside the base, so "$1g" gives 1 and "%12" gives 1.
struct NumberCase {
    const char* text;
    Word value;
};

// Googletest finds this PrintTo by argument-dependent lookup and uses it to show the row in
// failure output. The text is quoted because rows hold blanks, tabs and high bytes.
void PrintTo(const NumberCase& c, std::ostream* os) {
    *os << test::Quoted(c.text) << " -> " << c.value;
}

class NumberValues : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberValues, Converts) {
    EXPECT_EQ(NumberValue(GetParam().text), GetParam().value) << GetParam().text;
}

// Results are kept modulo 2^32: "4294967295" is all ones and reads as -1, "4294967296" wraps to 0,
// and "$80000000" and "2147483648" both give INT_MIN. A sign must touch its digits, so "- 5" and
// "--5" give 0. The "\xB5" "5" pair is split so that the hex escape does not swallow the digit 5.
INSTANTIATE_TEST_SUITE_P(
    Texts, NumberValues,
    ::testing::Values(NumberCase{"0", 0}, NumberCase{"42", 42}, NumberCase{"$FF", 255},
                      NumberCase{"$ff", 255}, NumberCase{"%101", 5}, NumberCase{"-7", -7},
                      NumberCase{"+7", 7}, NumberCase{"  \t12xyz", 12}, NumberCase{"abc", 0},
                      NumberCase{"", 0}, NumberCase{"$", 0}, NumberCase{"%", 0}, NumberCase{"-", 0},
                      NumberCase{"4294967296", 0}, NumberCase{"4294967295", -1},
                      NumberCase{"$FFFFFFFF", -1}, NumberCase{"$80000000", INT_MIN},
                      NumberCase{"2147483648", INT_MIN}, NumberCase{"-$10", -16},
                      NumberCase{"%12", 1}, NumberCase{"$1g", 1},
                      // 64-bit accumulation wraps, it never saturates.
                      NumberCase{"99999999999999999999", 1661992959},
                      NumberCase{"$123456789ABCDEF01", static_cast<Word>(0xABCDEF01u)},
                      NumberCase{"- 5", 0}, NumberCase{"--5", 0},
                      NumberCase{"\xB5"
                                 "5",
                                 0}),
    [](const auto& info) { return test::CaseName(info.param.text); });

// Both ends of the Word range are written with every digit, and only negatives get a sign.
TEST(DecimalText, SignedWithoutLeadingZeros) {
    EXPECT_EQ(DecimalText(0), "0");
    EXPECT_EQ(DecimalText(-7), "-7");
    EXPECT_EQ(DecimalText(INT_MIN), "-2147483648");
    EXPECT_EQ(DecimalText(INT_MAX), "2147483647");
}

// Bytes below 0x80 pass unchanged, and each higher byte becomes two UTF-8 bytes: 0xB5 becomes C2
// B5 and 0xFF becomes C3 BF.
TEST(Latin1ToUtf8, OneCharacterPerByte) {
    EXPECT_EQ(Latin1ToUtf8("LDAU 5"), "LDAU 5");
    EXPECT_EQ(Latin1ToUtf8("\xB5"
                           "C \xFF\x7F"),
              "\xC2\xB5"
              "C \xC3\xBF\x7F");
    // The lengths are given explicitly so that the NUL byte is kept, since a plain char pointer
    // would end the text there.
    EXPECT_EQ(Latin1ToUtf8(std::string_view("\0\x80", 2)), std::string_view("\0\xC2\x80", 3));
}

// The default form has no sign: it is digits, $ with hex digits, or % with binary digits, and
// nothing may follow. A lone "$" or "%" still counts as valid, but an empty text does not.
struct TextRule {
    const char* text;
    bool valid;
};

void PrintTo(const TextRule& c, std::ostream* os) {
    *os << test::Quoted(c.text) << (c.valid ? " valid" : " invalid");
}

std::string RuleName(const ::testing::TestParamInfo<TextRule>& info) {
    return test::CaseName(info.param.text);
}

class NumberTexts : public ::testing::TestWithParam<TextRule> {};
TEST_P(NumberTexts, FollowTheImmediateForms) {
    EXPECT_EQ(IsNumberText(GetParam().text), GetParam().valid) << GetParam().text;
}
INSTANTIATE_TEST_SUITE_P(Texts, NumberTexts,
                         ::testing::Values(TextRule{"0", true}, TextRule{"123", true},
                                           TextRule{"$", true}, TextRule{"%", true},
                                           TextRule{"$aF09", true}, TextRule{"%0101", true},
                                           TextRule{"", false}, TextRule{"-1", false},
                                           TextRule{"+1", false}, TextRule{"%102", false},
                                           TextRule{"$g", false}, TextRule{"12ab", false},
                                           TextRule{"1 2", false}, TextRule{"$$", false}),
                         RuleName);

// Each text is checked twice. kSignedNumber takes one leading sign before any form, while
// kDecimalNumber also takes the sign but refuses the $ and % prefixes, so "%10" and "$" pass only
// the first.
struct SyntaxRule {
    const char* text;
    bool signedNumber;   // kSignedNumber
    bool decimalNumber;  // kDecimalNumber
};
void PrintTo(const SyntaxRule& c, std::ostream* os) {
    *os << test::Quoted(c.text) << (c.signedNumber ? " signed" : "")
        << (c.decimalNumber ? " decimal" : "");
}
class NumberSyntaxes : public ::testing::TestWithParam<SyntaxRule> {};
TEST_P(NumberSyntaxes, SignAndPrefixesAsTheSyntaxSays) {
    EXPECT_EQ(IsNumberText(GetParam().text, kSignedNumber), GetParam().signedNumber)
        << GetParam().text;
    EXPECT_EQ(IsNumberText(GetParam().text, kDecimalNumber), GetParam().decimalNumber)
        << GetParam().text;
}
INSTANTIATE_TEST_SUITE_P(
    Texts, NumberSyntaxes,
    ::testing::Values(SyntaxRule{"-1", true, true}, SyntaxRule{"+12", true, true},
                      SyntaxRule{"-$ff", true, false}, SyntaxRule{"%10", true, false},
                      SyntaxRule{"-", false, false}, SyntaxRule{"", false, false},
                      SyntaxRule{"--1", false, false}, SyntaxRule{"1-", false, false},
                      SyntaxRule{"$", true, false}),
    [](const ::testing::TestParamInfo<SyntaxRule>& info) {
        return test::CaseName(info.param.text);
    });

}  // namespace
}  // namespace tavrin
