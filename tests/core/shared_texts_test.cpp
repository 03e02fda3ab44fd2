#include "session/shared_texts.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string_view>

namespace tavrin::texts {
namespace {

TEST(SharedTexts, FillInPutsEachValueInItsPlaceOnce) {
    struct Case {
        std::string_view text;
        std::initializer_list<std::string_view> values;
        std::string_view filled;
    };
    const Case cases[] = {
        {"Saved %1", {"a.asm"}, "Saved a.asm"},
        {"%2 before %1", {"one", "two"}, "two before one"},
        // A value is not read again: a file named "%2" stays as it is.
        {"%1 and %2", {"%2", "x"}, "%2 and x"},
        // A place without a value, and what is no place, stay.
        {"%1 %3 %0 100%", {"v"}, "v %3 %0 100%"},
        {"", {"v"}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(FillIn(c.text, c.values), c.filled) << c.text;
}

TEST(SharedTexts, GroupsDigitsByThree) {
    EXPECT_EQ(GroupedDigits(0), "0");
    EXPECT_EQ(GroupedDigits(999), "999");
    EXPECT_EQ(GroupedDigits(1000), "1 000");
    EXPECT_EQ(GroupedDigits(1234567), "1 234 567");
}

TEST(SharedTexts, HaltTextsNameTheRecordOrTheFault) {
    EXPECT_EQ(HaltText(HaltReason::None, "", 0), "Ready; next is record 0");
    EXPECT_EQ(HaltText(HaltReason::Breakpoint, "", 17), "Breakpoint before record 17");
    EXPECT_EQ(HaltText(HaltReason::Fault, "division by zero in record 3", 3),
              "Machine fault: division by zero in record 3");
}

}  // namespace
}  // namespace tavrin::texts
