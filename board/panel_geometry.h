// Where a port panel's parts sit and which colours its drawings use. Plain
// numbers without a toolkit, shared by the desktop's painter and the browser
// edition, which reads them from its WebAssembly module.
#pragma once

#include <array>
#include <cstdint>

#include "board/port_model.h"
#include "machine/port_map.h"

namespace tavrin::geometry {

struct Rgb {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
};

struct Box {
    int x;
    int y;
    int width;
    int height;
};

struct Point {
    int x;
    int y;
};

inline constexpr Rgb kPanelBlue{0, 80, 255};
inline constexpr Rgb kOnColour{0, 255, 0};
inline constexpr Rgb kOffColour{255, 0, 0};
inline constexpr Rgb kOutlineColour{0, 0, 0};
inline constexpr Rgb kTitleYellow{255, 255, 0};

inline constexpr int kPanelWidth = 205;
inline constexpr int kPanelHeight = 155;
inline constexpr int kCanvasWidth = 195;
inline constexpr int kCanvasHeight = 100;

// Inside the panel's container.
inline constexpr Box kModeSelectorBox{5, 110, 195, 20};
inline constexpr Box kTitleBox{0, 135, 185, 20};
inline constexpr Box kRedisplayBox{185, 135, 20, 20};
inline constexpr Box kDirectBox{5, 42, 195, 20};
inline constexpr Point kCanvasOrigin{5, 5};

// Where Port A to Port D sit in the main window.
inline constexpr std::array<Point, ports::kBoardPorts> kPanelPlaces = {{
    {10, 10},
    {400, 10},
    {10, 200},
    {400, 200},
}};

inline constexpr std::array<const char*, kPortModeCount> kModeNames = {
    "Taster", "Leds", "7 Segment", "7 Segment + Dec2BCD Encoder", "Direct"};

// The toggle of bit j: four rows of eight, bit 31 at the top left.
constexpr Box ToggleBox(int bit) {
    const int i = 31 - bit;
    return {5 + 25 * (i % 8), 5 + 25 * (i / 8), 20, 20};
}

// Segment k (0 = a ... 6 = g) on the canvas: origin (70, 0), length 40,
// thickness 5, the horizontal segments between the vertical ones.
constexpr Box SegmentBox(int segment) {
    constexpr int x0 = 70;
    constexpr int y0 = 0;
    constexpr int l = 40;
    constexpr int t = 5;
    constexpr std::array<Box, 7> segments = {{
        {x0 + t, y0, l, t},                  // a
        {x0 + t + l, y0 + t, t, l},          // b
        {x0 + t + l, y0 + 2 * t + l, t, l},  // c
        {x0 + t, y0 + 2 * t + 2 * l, l, t},  // d
        {x0, y0 + 2 * t + l, t, l},          // e
        {x0, y0 + t, t, l},                  // f
        {x0 + t, y0 + t + l, l, t},          // g
    }};
    return segments[static_cast<std::size_t>(segment)];
}

// The centre of the LED that shows bit `bit`; its toggle has the same centre.
constexpr Point LedCentre(int bit) {
    const int i = 31 - bit;
    return {10 + 25 * (i % 8), 10 + 25 * (i / 8)};
}
inline constexpr int kLedRadius = 10;

}  // namespace tavrin::geometry
