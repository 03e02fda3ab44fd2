// Pixel checks of the seven-segment digit and the LED rows.
#include "desktop/panels/drawing.h"

#include <gtest/gtest.h>

#include <QImage>
#include <climits>

#include "board/digit_patterns.h"
#include "tests/gui/qt_printers.h"
#include "tests/support/case_name.h"

namespace tavrin {
namespace {

QImage Canvas() {
    QImage image(kCanvasWidth, kCanvasHeight, QImage::Format_RGB32);
    image.fill(Qt::white);  // anything the routine leaves unpainted shows as white
    return image;
}

QColor At(const QImage& image, int x, int y) {
    return image.pixelColor(x, y);
}

struct SegmentCase {
    Word pattern;
    int litSegments;  // bit k: segment k green
};

void PrintTo(const SegmentCase& c, std::ostream* os) {
    *os << "pattern " << c.pattern << ", lit segments " << c.litSegments;
}

class SevenSegmentTest : public ::testing::TestWithParam<SegmentCase> {};

TEST_P(SevenSegmentTest, SegmentsAreGreenOrRedWithBlackOutlinesOnBlue) {
    const SegmentCase c = GetParam();
    QImage image = Canvas();
    DrawSevenSegment(c.pattern, image);
    for (int k = 0; k < 7; ++k) {
        const QRect r = SegmentRect(k);
        const QColor fill = ((c.litSegments >> k) & 1) != 0 ? kOnColour : kOffColour;
        EXPECT_EQ(At(image, r.center().x(), r.center().y()), fill) << "segment " << k;
        EXPECT_EQ(At(image, r.left(), r.top()), kOutlineColour) << "segment " << k;
        EXPECT_EQ(At(image, r.right(), r.bottom()), kOutlineColour) << "segment " << k;
    }
    // Around and inside the digit, the background.
    for (const QPoint p : {QPoint(0, 0), QPoint(69, 50), QPoint(120, 50), QPoint(95, 25),
                           QPoint(95, 95), QPoint(194, 99)}) {
        EXPECT_EQ(At(image, p.x(), p.y()), kPanelBlue) << p.x() << "," << p.y();
    }
}

INSTANTIATE_TEST_SUITE_P(Patterns, SevenSegmentTest,
                         ::testing::Values(SegmentCase{0, 0}, SegmentCase{127, 0x7F},
                                           SegmentCase{255, 0x7F}, SegmentCase{-1, 0x7F},
                                           SegmentCase{128, 0}, SegmentCase{1, 0x01},
                                           SegmentCase{64, 0x40},
                                           SegmentCase{DigitPatterns[11], 0x7C}),  // "b": c d e f g
                         [](const auto& info) { return test::CaseName(info.param.pattern); });

TEST(SevenSegmentGeometry, SegmentsSitAtTheirPlaces) {
    // Top, upper right and middle segments by their corners.
    EXPECT_EQ(SegmentRect(0), QRect(75, 0, 40, 5));
    EXPECT_EQ(SegmentRect(2), QRect(115, 50, 5, 40));
    EXPECT_EQ(SegmentRect(6), QRect(75, 45, 40, 5));
    QImage image = Canvas();
    DrawSevenSegment(127, image);
    EXPECT_EQ(At(image, 119, 60), kOutlineColour);  // right edge of c
    EXPECT_EQ(At(image, 70, 60), kOutlineColour);   // left edge of e
    EXPECT_EQ(At(image, 90, 94), kOutlineColour);   // bottom edge of d
}

TEST(DigitPatternsTest, Dec2BcdUsesTheLowFourBitsOfAnyValue) {
    EXPECT_EQ(Dec2BcdPattern(10), DigitPatterns[10]);
    EXPECT_EQ(Dec2BcdPattern(26), DigitPatterns[10]);
    EXPECT_EQ(Dec2BcdPattern(16), DigitPatterns[0]);
    // Negative values: value & 15, never an index outside the table.
    EXPECT_EQ(Dec2BcdPattern(-6), DigitPatterns[10]);
    EXPECT_EQ(Dec2BcdPattern(-1), DigitPatterns[15]);
    EXPECT_EQ(Dec2BcdPattern(INT_MIN), DigitPatterns[0]);
}

struct LedCase {
    Word value;
    unsigned lit;  // bit k: the LED of bit k green
};

void PrintTo(const LedCase& c, std::ostream* os) {
    *os << "value " << c.value << ", lit bits 0x" << std::hex << c.lit << std::dec;
}

class LedsTest : public ::testing::TestWithParam<LedCase> {};

TEST_P(LedsTest, EachLedShowsItsBit) {
    const LedCase c = GetParam();
    QImage image = Canvas();
    DrawLeds(c.value, image);
    for (int bit = 0; bit < 32; ++bit) {
        const QPoint centre = LedCentre(bit);
        const QColor fill = ((c.lit >> bit) & 1u) != 0 ? kOnColour : kOffColour;
        EXPECT_EQ(At(image, centre.x(), centre.y()), fill) << "bit " << bit;
        EXPECT_EQ(At(image, centre.x(), centre.y() - kLedRadius), kOutlineColour) << "bit " << bit;
        // Between neighbours: the background, the LEDs do not touch. The
        // last column and row have their neighbour on the other side.
        const int dx = centre.x() + 12 < kCanvasWidth ? 12 : -13;
        const int dy = centre.y() + 12 < kCanvasHeight ? 12 : -13;
        EXPECT_EQ(At(image, centre.x() + dx, centre.y()), kPanelBlue) << "bit " << bit;
        EXPECT_EQ(At(image, centre.x(), centre.y() + dy), kPanelBlue) << "bit " << bit;
    }
}

INSTANTIATE_TEST_SUITE_P(Values, LedsTest,
                         ::testing::Values(LedCase{0, 0u}, LedCase{1, 1u},
                                           LedCase{-2147483647, 0x80000001u},
                                           LedCase{-1, 0xFFFFFFFFu},
                                           LedCase{0x00FF0000, 0x00FF0000u}),
                         [](const auto& info) { return test::CaseName(info.param.value); });

// From the centre outwards in each direction, the fill gives way to the
// outline before the canvas ends: no LED is open on any side.
TEST(LedOutline, EveryLedIsRingedInsideTheCanvas) {
    QImage image = Canvas();
    DrawLeds(0x0F0F0F0F, image);
    for (int bit = 0; bit < 32; ++bit) {
        const QPoint centre = LedCentre(bit);
        const QColor fill = image.pixelColor(centre);
        for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
            QPoint p = centre;
            while (image.valid(p + step) && image.pixelColor(p) == fill) p += step;
            EXPECT_EQ(image.pixelColor(p), kOutlineColour)
                << "bit " << bit << " towards " << step.x() << "," << step.y();
        }
    }
}

TEST(LedOutline, RightmostColumnKeepsItsOutlineOnTheCanvasEdge) {
    QImage image = Canvas();
    DrawLeds(0, image);
    const int lastColumn = kCanvasWidth - 1;
    for (const int bit : {24, 16, 8, 0}) {
        const QPoint centre = LedCentre(bit);
        EXPECT_EQ(image.pixelColor(lastColumn, centre.y()), kOutlineColour) << "bit " << bit;
    }
}

TEST(LedGeometry, BitThirtyOneTopLeftBitZeroBottomRight) {
    EXPECT_EQ(LedCentre(31), QPoint(10, 10));
    EXPECT_EQ(LedCentre(24), QPoint(185, 10));
    EXPECT_EQ(LedCentre(7), QPoint(10, 85));
    EXPECT_EQ(LedCentre(0), QPoint(185, 85));
}

}  // namespace
}  // namespace tavrin
