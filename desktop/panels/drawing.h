// The two display views of a port panel: one seven-segment digit, or 32 LEDs in
// four rows of eight. Both repaint the whole 195 x 100 canvas and keep no state.
#pragma once

#include <QColor>
#include <QRect>

#include "board/panel_geometry.h"
#include "word/word.h"

class QPaintDevice;

namespace tavrin {

using geometry::kCanvasHeight;
using geometry::kCanvasWidth;

inline QColor ToQColor(geometry::Rgb rgb) {
    return QColor(rgb.red, rgb.green, rgb.blue);
}
inline const QColor kPanelBlue = ToQColor(geometry::kPanelBlue);
inline const QColor kOnColour = ToQColor(geometry::kOnColour);
inline const QColor kOffColour = ToQColor(geometry::kOffColour);
inline const QColor kOutlineColour = ToQColor(geometry::kOutlineColour);

// The rectangle (x, y, width, height) of segment k, 0 = a ... 6 = g.
QRect SegmentRect(int segment);
// The centre of the LED that shows bit `bit` of the value.
QPoint LedCentre(int bit);
using geometry::kLedRadius;

// Bits 0 to 6 of the pattern light segments a to g; the others are ignored.
void DrawSevenSegment(Word pattern, QPaintDevice& canvas);
// Bit 31 is the top-left LED, bit 0 the bottom-right one.
void DrawLeds(Word value, QPaintDevice& canvas);

}  // namespace tavrin
