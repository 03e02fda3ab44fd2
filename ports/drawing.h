// The two display views of a port panel: one seven-segment digit, or 32 LEDs in
// four rows of eight. Both repaint the whole 195 x 100 canvas and keep no state.
#pragma once

#include <QColor>
#include <QRect>

#include "core/word.h"

class QPaintDevice;

namespace tavrin {

inline constexpr int kCanvasWidth = 195;
inline constexpr int kCanvasHeight = 100;

inline const QColor kPanelBlue{0, 80, 255};
inline const QColor kOnColour{0, 255, 0};
inline const QColor kOffColour{255, 0, 0};
inline const QColor kOutlineColour{0, 0, 0};

// The rectangle (x, y, width, height) of segment k, 0 = a ... 6 = g.
QRect SegmentRect(int segment);
// The centre of the LED that shows bit `bit` of the value.
QPoint LedCentre(int bit);
inline constexpr int kLedRadius = 10;

// Bits 0 to 6 of the pattern light segments a to g; the others are ignored.
void DrawSevenSegment(Word pattern, QPaintDevice& canvas);
// Bit 31 is the top-left LED, bit 0 the bottom-right one.
void DrawLeds(Word value, QPaintDevice& canvas);

}  // namespace tavrin
