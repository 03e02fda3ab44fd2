// PNG decoding with libpng, for the pictures the program carries.
#pragma once

#include <QImage>
#include <cstdint>
#include <optional>
#include <span>

namespace tavrin {

// The picture as 8-bit RGBA, or nullopt when the bytes are no valid PNG.
std::optional<QImage> DecodePng(std::span<const std::uint8_t> bytes);

}  // namespace tavrin
