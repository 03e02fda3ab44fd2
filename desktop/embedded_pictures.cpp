/*
 * Hands out the PNG bytes compiled into the program: the board picture as one span, and the seven
 * icons as a table that pairs each pixel size with its bytes, in ascending order from 16 to 256.
 */
#include "desktop/embedded_pictures.h"

namespace tavrin {

namespace embedded {
// Defined in the files generated from resources/ at build time.
extern const std::span<const std::uint8_t> board;
extern const std::span<const std::uint8_t> icon16;
extern const std::span<const std::uint8_t> icon24;
extern const std::span<const std::uint8_t> icon32;
extern const std::span<const std::uint8_t> icon48;
extern const std::span<const std::uint8_t> icon64;
extern const std::span<const std::uint8_t> icon128;
extern const std::span<const std::uint8_t> icon256;
}  // namespace embedded

std::span<const std::uint8_t> BoardPng() {
    return embedded::board;
}

std::span<const IconPng> IconPngs() {
    // Built once, on the first call, as a function-local static, so the span returned keeps
    // pointing at live storage for the rest of the program.
    static const std::array<IconPng, 7> icons = {{
        {16, embedded::icon16},
        {24, embedded::icon24},
        {32, embedded::icon32},
        {48, embedded::icon48},
        {64, embedded::icon64},
        {128, embedded::icon128},
        {256, embedded::icon256},
    }};
    return icons;
}

}  // namespace tavrin
