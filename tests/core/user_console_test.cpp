// Port 0's shared texts: the message of an OUT, and what a typed answer gives
// by the one number rule.
#include "machine/user_console.h"

#include <gtest/gtest.h>

#include <climits>

namespace tavrin {
namespace {

TEST(UserConsole, TheOutputMessageShowsTheSignedValue) {
    EXPECT_EQ(OutputMessage(0), "AKKU to Port 0: 0");
    EXPECT_EQ(OutputMessage(-7), "AKKU to Port 0: -7");
    EXPECT_EQ(OutputMessage(INT_MIN), "AKKU to Port 0: -2147483648");
    EXPECT_EQ(OutputMessage(INT_MAX), "AKKU to Port 0: 2147483647");
}

TEST(UserConsole, ATypedAnswerReadsAsTheNumberRuleSays) {
    struct Case {
        std::optional<std::string_view> typed;
        std::optional<Word> expected;
    };
    const Case cases[] = {
        {"42", 42}, {"$FF", 255}, {"%101", 5}, {"-7", -7},         {"  12xyz", 12},
        {"abc", 0}, {"", 0},      {"\t+9", 9}, {"4294967295", -1}, {std::nullopt, std::nullopt}};
    for (const Case& c : cases) {
        EXPECT_EQ(TypedAnswer(c.typed), c.expected) << (c.typed ? *c.typed : "<cancel>");
    }
}

}  // namespace
}  // namespace tavrin
