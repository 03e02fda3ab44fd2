#include "ports/drawing.h"

#include <QPaintDevice>
#include <QPainter>
#include <array>

namespace tavrin {

namespace {

constexpr int kX0 = 70;
constexpr int kY0 = 0;
constexpr int kLength = 40;
constexpr int kThick = 5;

constexpr std::array<std::array<int, 4>, 7> kSegments = {{
    {kX0 + kThick, kY0, kLength, kThick},                                   // a
    {kX0 + kThick + kLength, kY0 + kThick, kThick, kLength},                // b
    {kX0 + kThick + kLength, kY0 + 2 * kThick + kLength, kThick, kLength},  // c
    {kX0 + kThick, kY0 + 2 * kThick + 2 * kLength, kLength, kThick},        // d
    {kX0, kY0 + 2 * kThick + kLength, kThick, kLength},                     // e
    {kX0, kY0 + kThick, kThick, kLength},                                   // f
    {kX0 + kThick, kY0 + kThick + kLength, kLength, kThick},                // g
}};

bool BitSet(Word value, int bit) {
    return ((static_cast<UWord>(value) >> bit) & 1u) != 0;
}

// One-pixel black outline inside the rectangle's own width and height, the way
// the filled area and the outline cover the same pixels.
QPen OutlinePen() {
    QPen pen(kOutlineColour);
    pen.setWidth(1);
    pen.setCosmetic(true);
    return pen;
}

}  // namespace

QRect SegmentRect(int segment) {
    const auto& s = kSegments[static_cast<std::size_t>(segment)];
    return QRect(s[0], s[1], s[2], s[3]);
}

QPoint LedCentre(int bit) {
    const int i = 31 - bit;
    return QPoint(10 + 25 * (i % 8), 10 + 25 * (i / 8));
}

void DrawSevenSegment(Word pattern, QPaintDevice& canvas) {
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(0, 0, kCanvasWidth, kCanvasHeight, kPanelBlue);
    painter.setPen(OutlinePen());
    painter.setBrush(Qt::NoBrush);
    for (int k = 0; k < 7; ++k) {
        const QRect r = SegmentRect(k);
        painter.fillRect(r, BitSet(pattern, k) ? kOnColour : kOffColour);
        painter.drawRect(r.adjusted(0, 0, -1, -1));
    }
}

void DrawLeds(Word value, QPaintDevice& canvas) {
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(0, 0, kCanvasWidth, kCanvasHeight, kPanelBlue);
    painter.setPen(OutlinePen());
    for (int bit = 0; bit < 32; ++bit) {
        const QPoint c = LedCentre(bit);
        painter.setBrush(BitSet(value, bit) ? kOnColour : kOffColour);
        // The ring runs through the middle of the outermost pixels of the
        // 20 x 20 square under the toggle the LED stands for, so it stays
        // inside that square: the last column's ring is not cut off at the
        // canvas edge.
        const QRectF square(c.x() - kLedRadius, c.y() - kLedRadius, 2 * kLedRadius, 2 * kLedRadius);
        painter.drawEllipse(square.adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

}  // namespace tavrin
