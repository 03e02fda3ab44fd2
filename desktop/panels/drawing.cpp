#include "desktop/panels/drawing.h"

#include <QPaintDevice>
#include <QPainter>

namespace tavrin {

namespace {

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
    const geometry::Box box = geometry::SegmentBox(segment);
    return QRect(box.x, box.y, box.width, box.height);
}

QPoint LedCentre(int bit) {
    const geometry::Point centre = geometry::LedCentre(bit);
    return QPoint(centre.x, centre.y);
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
