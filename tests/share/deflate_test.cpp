/*
 * Checks the DEFLATE encoder against zlib's inflate. Each input is compressed through Deflated and
 * must inflate back to exactly the same bytes. The inputs are fixed edge cases plus every file
 * under the TAVRIN_EXAMPLES directory. Repeated text must also come out smaller. Deflated only
 * changes the view of the bytes between char and std::uint8_t on the way in and out.
 */
#include "share/deflate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "tests/share/inflate.h"

namespace {

namespace fs = std::filesystem;

std::string Deflated(const std::string& input) {
    const std::vector<std::uint8_t> out = tavrin::share::Deflate(
        std::span(reinterpret_cast<const std::uint8_t*>(input.data()), input.size()));
    return {reinterpret_cast<const char*>(out.data()), out.size()};
}

// A fixed seed gives the same bytes on every run, so a failure can be reproduced. Each byte is the
// low 8 bits of one 32-bit draw.
std::string RandomBytes(std::size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i) bytes += static_cast<char>(random() & 0xffu);
    return bytes;
}

struct Input {
    std::string name;
    std::string bytes;
};

std::vector<Input> Inputs() {
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    // At 40000 bytes, the block is long enough for the 32769-byte prefix used below.
    const std::string block = RandomBytes(40000, 1);
    // The run of 262 bytes is 3 + 258 + 1. The 258 is DEFLATE's longest match, so one run needs
    // more than a single match. The two window cases start a 1000-byte repeat exactly 32768 bytes
    // back, the largest DEFLATE distance, and one byte further back, where no match may reach.
    std::vector<Input> inputs = {
        {"empty", ""},
        {"one byte", "x"},
        {"all 256 byte values", all},
        {"all byte values four times", all + all + all + all},
        {"a long run of one byte", std::string(100000, 'a')},
        {"a run just past the longest match", std::string(3 + 258 + 1, '\0')},
        {"a short repeat", "abcabcabcabcabcabcabcab"},
        // Repeats from near the window's far edge, and from beyond it.
        {"a repeat 32768 bytes back", block.substr(0, 32768) + block.substr(0, 1000)},
        {"a repeat 32769 bytes back", block.substr(0, 32769) + block.substr(0, 1000)},
        {"random bytes", RandomBytes(70000, 2)},
        {"every line end", "LDAU 1\r\nSTOP\n\rLDAU 2\rNOP\r\n\r# \xe9\xff\x80\n"},
    };
    // Files are read in binary, so CR bytes and high bytes reach the encoder unchanged. Only the
    // file name is kept as the case name.
    for (const auto& entry : fs::recursive_directory_iterator(TAVRIN_EXAMPLES)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        inputs.push_back({entry.path().filename().string(),
                          {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}});
    }
    return inputs;
}

TEST(Deflate, ZlibInflatesItToTheInput) {
    for (const Input& input : Inputs()) {
        const std::string deflated = Deflated(input.bytes);
        // Inflate returns nothing when zlib refuses the data, finds it unfinished or finds more
        // after it, so each of these fails the comparison.
        EXPECT_EQ(tavrin::test::Inflate(deflated), input.bytes) << input.name;
    }
}

// Matches must be found: text shrinks, a run of one byte to almost nothing.
TEST(Deflate, RepeatsShrink) {
    // 100000 bytes of 'a' must deflate to under 1000 bytes.
    EXPECT_LT(Deflated(std::string(100000, 'a')).size(), 1000u);
    for (const Input& input : Inputs()) {
        // Only text examples are held to the bound. For example, a 4000-byte .asm file must
        // deflate to under 3000 bytes.
        if (input.name.ends_with(".asm") || input.name.ends_with(".toml")) {
            EXPECT_LT(Deflated(input.bytes).size(), input.bytes.size() * 3 / 4) << input.name;
        }
    }
}

}  // namespace
