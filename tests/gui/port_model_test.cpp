// The port value and its five views: pushes, pulls, view changes, "X", and the
// mends of the lastShown bookkeeping.
#include "board/port_model.h"

#include <gtest/gtest.h>

#include <climits>

#include "board/digit_patterns.h"
#include "tests/support/case_name.h"

namespace tavrin {
namespace {

// Each test gets a fresh PortModel, which starts in Taster with value 0. Select casts the mode to
// int because SelectMode takes an int, so a test can also pass numbers outside the enum.
class PortModelTest : public ::testing::Test {
  protected:
    void Select(PortMode mode) { model.SelectMode(static_cast<int>(mode)); }
    // Snapshot is taken again at each call, so every check sees the state left by the calls just
    // before it.
    PortView View() const { return model.Snapshot(); }

    PortModel model;
};

TEST_F(PortModelTest, NewPanelShowsTasterWithAllTogglesUpAndReadsZero) {
    EXPECT_EQ(View().shownMode, PortMode::Taster);
    EXPECT_EQ(View().toggles, 0u);
    EXPECT_EQ(model.GetValue(), 0);
}

// In Taster the value maps bit for bit onto the toggles: 5 sets toggles 0 and 2, and 255 sets
// toggles 0 to 7.
TEST_F(PortModelTest, OutInTasterSetsTogglesAndInReadsThemBack) {
    model.SetValue(5);
    EXPECT_EQ(View().toggles, 5u);
    EXPECT_EQ(model.GetValue(), 5);
    model.SetValue(255);
    EXPECT_EQ(View().toggles, 0xFFu);
}

// Toggle 31 alone is 0x80000000, which reads back as INT_MIN in a signed 32-bit Word.
TEST_F(PortModelTest, ToggleThirtyOneIsTheSignBit) {
    model.UserToggle(31, true);
    EXPECT_EQ(model.GetValue(), INT_MIN);
}

// IN reads the toggles as they are now, not the last value pushed. 5 is toggles 0 and 2; lifting
// toggle 0 leaves 4, and pressing toggle 4 adds 16, giving 20.
TEST_F(PortModelTest, InReadsTheTogglesAsTheyAreNow) {
    model.SetValue(5);
    model.UserToggle(0, false);
    model.UserToggle(4, true);
    EXPECT_EQ(model.GetValue(), 20);
}

// One typed text for the Direct field and the Word that IN must return for it.
struct DirectCase {
    const char* typed;
    Word value;
};

// GoogleTest calls this PrintTo when a case fails, so the case shows as its quoted text and the
// expected value.
void PrintTo(const DirectCase& c, std::ostream* os) {
    *os << test::Quoted(c.typed) << " -> " << c.value;
}

class DirectTextTest : public PortModelTest, public ::testing::WithParamInterface<DirectCase> {};

TEST_P(DirectTextTest, InReadsTheNumberInTheField) {
    Select(PortMode::Direct);
    model.UserText(GetParam().typed);
    EXPECT_EQ(model.GetValue(), GetParam().value);
}

// "4294967295" is 2^32 - 1 and reads back as -1, so the text wraps to 32 bits. An empty field
// reads 0, and leading zeros are ignored.
INSTANTIATE_TEST_SUITE_P(Texts, DirectTextTest,
                         ::testing::Values(DirectCase{"42", 42}, DirectCase{"4294967295", -1},
                                           DirectCase{"", 0}, DirectCase{"007", 7}),
                         [](const auto& info) { return test::CaseName(info.param.typed); });

// Direct shows the value as signed decimal, so INT_MIN needs all eleven characters, sign included.
TEST_F(PortModelTest, OutInDirectShowsSignedDecimal) {
    Select(PortMode::Direct);
    model.SetValue(-1);
    EXPECT_EQ(View().directText, "-1");
    EXPECT_EQ(model.GetValue(), -1);
    model.SetValue(INT_MIN);
    EXPECT_EQ(View().directText, "-2147483648");
}

// Toggle 7 is pressed after the push and before any IN. Switching to Leds pushes the port value,
// so the LEDs show 3 and IN reads 3, not 131.
TEST_F(PortModelTest, DisplayViewsDropUnreadToggles) {
    model.SetValue(3);
    model.UserToggle(7, true);  // not read by the program
    Select(PortMode::Leds);
    EXPECT_EQ(View().leds, 3);
    EXPECT_EQ(model.GetValue(), 3);
}

// 127 sets all seven low bits, so it lights every segment. 128 sets only bit 7, which leaves the
// seven segment bits clear. IN still returns the full 128.
TEST_F(PortModelTest, SevenSegmentTakesTheValueAsPattern) {
    Select(PortMode::SevenSegment);
    model.SetValue(127);
    EXPECT_EQ(View().segments, 127);
    model.SetValue(128);
    EXPECT_EQ(View().segments & 0x7F, 0);
    EXPECT_EQ(model.GetValue(), 128);
}

struct BcdCase {
    Word value;
    int digit;
};

void PrintTo(const BcdCase& c, std::ostream* os) {
    *os << "value " << c.value << " -> digit " << c.digit;
}

class Dec2BcdViewTest : public PortModelTest, public ::testing::WithParamInterface<BcdCase> {};

// The segments show DigitPatterns for the low four bits of the two's-complement value. 26 is 0x1A
// and shows 10, and -6 is 0xFFFFFFFA and also shows 10. -1 shows 15, and INT_MIN is 0x80000000 and
// shows 0. IN still returns the whole value.
TEST_P(Dec2BcdViewTest, ShowsTheLowHexDigit) {
    Select(PortMode::SevenSegmentBcd);
    model.SetValue(GetParam().value);
    EXPECT_EQ(View().segments, DigitPatterns[static_cast<std::size_t>(GetParam().digit)]);
    EXPECT_EQ(model.GetValue(), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Values, Dec2BcdViewTest,
                         ::testing::Values(BcdCase{10, 10}, BcdCase{26, 10}, BcdCase{16, 0},
                                           BcdCase{-6, 10}, BcdCase{-1, 15}, BcdCase{INT_MIN, 0}),
                         [](const auto& info) { return test::CaseName(info.param.value); });

// Generation counts view changes. Pushing a value equal to the port value leaves it unchanged, so
// a repeat OUT redraws nothing.
TEST_F(PortModelTest, TheSameValueTwiceChangesTheViewOnce) {
    Select(PortMode::Leds);
    const auto before = model.Generation();
    model.SetValue(9);
    const auto afterFirst = model.Generation();
    model.SetValue(9);
    EXPECT_GT(afterFirst, before);
    EXPECT_EQ(model.Generation(), afterFirst);
}

// Selecting Direct pushes 12 in as "12". The "99" typed there is never read, so switching back to
// Taster pushes 12 again, not 99.
TEST_F(PortModelTest, ViewChangePushesTheValueIntoTheNewView) {
    model.SetValue(12);
    Select(PortMode::Direct);
    EXPECT_EQ(View().shownMode, PortMode::Direct);
    EXPECT_EQ(View().directText, "12");
    model.UserText("99");  // unread input of the old view is dropped
    Select(PortMode::Taster);
    EXPECT_EQ(View().toggles, 12u);
    EXPECT_EQ(model.GetValue(), 12);
}

// Only 0 to 4 name a view. 5 and -1 leave both the mode and the shown view at Taster.
TEST_F(PortModelTest, ModeOutsideTheFiveViewsIsIgnored) {
    model.SelectMode(5);
    model.SelectMode(-1);
    EXPECT_EQ(model.Mode(), PortMode::Taster);
    EXPECT_EQ(View().shownMode, PortMode::Taster);
}

// Mend: a new panel starts settled, so toggles set before Run are read by the
// program's first IN instead of being wiped by a push of 0.
TEST_F(PortModelTest, TogglesSetBeforeTheFirstInAreRead) {
    // Toggle 3 is bit 3, so the first IN reads 8. This holds only because no push of 0 happens
    // between the new panel and the IN.
    model.UserToggle(3, true);
    EXPECT_EQ(model.GetValue(), 8);
}

// Mend: an OUT of a value that differs from the port value always shows.
struct PushCase {
    // Used by test::NameField as the test's name.
    const char* name;
    // When true, "X" is pressed before the OUT, so the panel starts settled on value 0 in the
    // selected view.
    bool redisplayFirst;
    PortMode mode;
    Word value;
};

void PrintTo(const PushCase& c, std::ostream* os) {
    *os << c.name << ": view " << static_cast<int>(c.mode) << ", value " << c.value
        << (c.redisplayFirst ? ", after \"X\"" : "");
}

class AlwaysPushedTest : public PortModelTest, public ::testing::WithParamInterface<PushCase> {};

// Only Taster, Leds and Direct have a view field checked here; any other mode would check IN
// alone. For -1 the toggles must be 0xFFFFFFFF, all 32 pressed.
TEST_P(AlwaysPushedTest, OutShowsTheValueAndInReturnsIt) {
    const PushCase c = GetParam();
    Select(c.mode);
    // After "X" the panel is settled on 0, so an OUT of 1 differs from the port value and must
    // still reach the view.
    if (c.redisplayFirst) model.Redisplay();
    model.SetValue(c.value);
    const PortView view = View();
    switch (c.mode) {
        case PortMode::Taster:
            EXPECT_EQ(view.toggles, static_cast<UWord>(c.value));
            break;
        case PortMode::Leds:
            EXPECT_EQ(view.leds, c.value);
            break;
        case PortMode::Direct:
            EXPECT_EQ(view.directText, std::to_string(c.value));
            break;
        default:
            break;
    }
    EXPECT_EQ(model.GetValue(), c.value);
}

INSTANTIATE_TEST_SUITE_P(Cases, AlwaysPushedTest,
                         ::testing::Values(PushCase{"MinusOneToNewTaster", false, PortMode::Taster,
                                                    -1},
                                           PushCase{"MinusOneToNewLeds", false, PortMode::Leds, -1},
                                           PushCase{"OneAfterXTaster", true, PortMode::Taster, 1},
                                           PushCase{"OneAfterXLeds", true, PortMode::Leds, 1},
                                           PushCase{"OneAfterXDirect", true, PortMode::Direct, 1}),
                         test::NameField());

// Mend: "X" pushes the value into the selected view whatever the value, and
// leaves the panel settled.
TEST_F(PortModelTest, RedisplayInDirectShowsTheValueAgain) {
    // Each pass types "123" over the pushed value, and "X" must bring back 7, then 1. The second
    // pass starts from the state the first one left.
    for (const Word value : {7, 1}) {
        Select(PortMode::Direct);
        model.SetValue(value);
        model.UserText("123");
        model.Redisplay();
        EXPECT_EQ(View().directText, std::to_string(value));
        EXPECT_EQ(View().shownMode, PortMode::Direct);
        EXPECT_EQ(model.GetValue(), value);
    }
}

// Toggle 9 (512) is pressed but never read. "X" pushes the port value back over it, so the toggles
// equal 6, then 1.
TEST_F(PortModelTest, RedisplayInTasterDropsUnreadTogglesForEveryValue) {
    for (const Word value : {6, 1}) {
        model.SetValue(value);
        model.UserToggle(9, true);
        model.Redisplay();
        EXPECT_EQ(View().toggles, static_cast<UWord>(value));
        EXPECT_EQ(model.GetValue(), value);
    }
}

// Input given after "X" counts: 2 plus toggle 4 (16) reads 18. In Direct, "77" typed after "X"
// reads 77.
TEST_F(PortModelTest, InputGivenAfterRedisplayIsNotWiped) {
    model.SetValue(2);
    model.Redisplay();
    model.UserToggle(4, true);
    EXPECT_EQ(model.GetValue(), 18);
    Select(PortMode::Direct);
    model.Redisplay();
    model.UserText("77");
    EXPECT_EQ(model.GetValue(), 77);
}

// Unlike a repeated OUT of the same value, "X" raises Generation even with the value unchanged. 11
// is 0xB, so the segments show DigitPatterns[11].
TEST_F(PortModelTest, RedisplayRedrawsADisplayViewAndKeepsTheSelectedView) {
    Select(PortMode::SevenSegmentBcd);
    model.SetValue(11);
    const auto before = model.Generation();
    model.Redisplay();
    EXPECT_GT(model.Generation(), before);
    EXPECT_EQ(model.Mode(), PortMode::SevenSegmentBcd);
    EXPECT_EQ(View().shownMode, PortMode::SevenSegmentBcd);
    EXPECT_EQ(View().segments, DigitPatterns[11]);
}

}  // namespace
}  // namespace tavrin
