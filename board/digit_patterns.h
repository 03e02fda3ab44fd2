// The seven-segment patterns of the hexadecimal digits 0 to F; bit k lights
// segment k (bit 0 = a ... bit 6 = g).
#pragma once

#include <array>

#include "word/word.h"

namespace tavrin {

// A constant table rather than one filled at start-up: it is complete before
// any thread exists and can never be read half-filled.
inline constexpr std::array<Word, 16> DigitPatterns = {
    63, 6, 91, 79, 102, 109, 125, 7, 127, 111, 119, 124, 57, 94, 121, 113,
};

// The pattern the "7 Segment + Dec2BCD Encoder" view draws for a port value:
// its low hex digit. For a negative value that is value & 15 as well, so the
// table is never indexed outside its 16 entries.
constexpr Word Dec2BcdPattern(Word value) {
    return DigitPatterns[static_cast<std::size_t>(static_cast<UWord>(value) & 15u)];
}

}  // namespace tavrin
