// A small raw DEFLATE encoder (one block of fixed Huffman codes over LZ77
// matches): the same input always gives the same bytes, on every build, so
// that a link made anywhere is the same link.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tavrin::share {

// Raw DEFLATE data (no zlib or gzip wrapper) that inflates to `input`.
std::vector<std::uint8_t> Deflate(std::span<const std::uint8_t> input);

}  // namespace tavrin::share
