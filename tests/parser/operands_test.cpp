/*
 * Checks two operand helpers against fixed expectations: IsName against a table of texts, and
 * LookUpMnemonic against the opcode table. The name cases accept a letter or underscore followed
 * by letters, digits and underscores, and reject empty text, a leading digit, blanks, punctuation
 * and any byte outside ASCII.
 */
#include "assembler/operands.h"

#include <gtest/gtest.h>

#include "tests/support/case_name.h"

namespace tavrin {
namespace {

struct TextRule {
    const char* text;
    bool valid;
};

// Lets gtest print a case as its quoted text and verdict, instead of raw bytes.
void PrintTo(const TextRule& c, std::ostream* os) {
    *os << test::Quoted(c.text) << (c.valid ? " valid" : " invalid");
}

class Names : public ::testing::TestWithParam<TextRule> {};
TEST_P(Names, FollowTheNameRule) {
    EXPECT_EQ(IsName(GetParam().text), GetParam().valid) << GetParam().text;
}
INSTANTIATE_TEST_SUITE_P(Texts, Names,
                         ::testing::Values(TextRule{"a", true}, TextRule{"_", true},
                                           TextRule{"_a9_Z", true}, TextRule{"", false},
                                           TextRule{"9a", false}, TextRule{"a-b", false},
                                           TextRule{"a b", false}, TextRule{"caf\xE9", false},
                                           TextRule{"\xC4\xB1", false}, TextRule{"a$", false}),
                         [](const ::testing::TestParamInfo<TextRule>& info) {
                             // Each instance is named from its text through CaseName, so a failing
                             // case is named after its input.
                             return test::CaseName(info.param.text);
                         });

TEST(Mnemonics, EveryTableEntryIsFoundAndNothingElse) {
    for (const OpcodeInfo& info : kOpcodeTable) {
        // The result must be the table entry's own address, not merely an equal entry.
        ASSERT_EQ(LookUpMnemonic(info.mnemonic), &info) << info.mnemonic;
    }
    // The lookup matches only the exact upper-case spelling: "ldau" fails here, so case folding
    // must happen before it is called.
    EXPECT_EQ(LookUpMnemonic("ldau"), nullptr);
    EXPECT_EQ(LookUpMnemonic("CONST"), nullptr);
    EXPECT_EQ(LookUpMnemonic("LDAU5"), nullptr);
    EXPECT_EQ(LookUpMnemonic(""), nullptr);
}

}  // namespace
}  // namespace tavrin
