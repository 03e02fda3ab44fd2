// The PNG files of resources/, compiled into the program.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace tavrin {

std::span<const std::uint8_t> BoardPng();

struct IconPng {
    int size;
    std::span<const std::uint8_t> bytes;
};
// From 16 x 16 up to 256 x 256.
std::span<const IconPng> IconPngs();

}  // namespace tavrin
