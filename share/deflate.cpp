/*
 * Compresses bytes into one final DEFLATE block that uses the fixed Huffman code. Deflate walks
 * the input greedily. At each position it follows hash chains of earlier positions with the same
 * 3-byte hash and emits the longest match through Match, or else a literal through Symbol. Every
 * position it passes is added to the chains. BitWriter packs header fields and extra bits least
 * significant bit first and Huffman codes most significant bit first, as DEFLATE requires.
 */
#include "share/deflate.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace tavrin::share {

namespace {

constexpr std::size_t kMinMatch = 3;
constexpr std::size_t kMaxMatch = 258;
// DEFLATE's largest distance; the last distance code, base 24577 with 13 extra bits, reaches
// exactly 32768.
constexpr std::size_t kWindow = 32768;
// 2^15 hash buckets, one chain head each.
constexpr unsigned kHashBits = 15;
// Enough candidates for text; a bound so that long runs of equal bytes stay fast.
constexpr int kMaxProbes = 64;
// Marks an empty bucket or the end of a chain.
constexpr std::uint32_t kNone = 0xffffffffu;

// Length codes 257 to 285: a length is its entry's base plus that many extra bits, and 258 has a
// code of its own with none.
constexpr std::array<std::uint16_t, 29> kLengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                       15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                       67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint16_t, 30> kDistanceBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, 30> kDistanceExtra = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                         4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                         9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Bits go out least significant first; Huffman codes most significant first.
class BitWriter {
  public:
    void Bits(std::uint32_t value, unsigned count) {
        for (unsigned i = 0; i < count; ++i) Bit((value >> i) & 1u);
    }
    void Code(std::uint32_t code, unsigned length) {
        for (unsigned i = length; i-- > 0;) Bit((code >> i) & 1u);
    }
    // A partial last byte is kept with its unused high bits zero.
    std::vector<std::uint8_t> Finish() {
        if (used_ > 0) bytes_.push_back(current_);
        return std::move(bytes_);
    }

  private:
    void Bit(std::uint32_t bit) {
        current_ = static_cast<std::uint8_t>(current_ | (bit << used_));
        if (++used_ == 8) {
            bytes_.push_back(current_);
            current_ = 0;
            used_ = 0;
        }
    }
    std::vector<std::uint8_t> bytes_;
    std::uint8_t current_ = 0;
    unsigned used_ = 0;
};

// The fixed literal/length code of a symbol from 0 to 287.
void Symbol(BitWriter& out, unsigned symbol) {
    // Fixed code ranges: 0 to 143 are 8 bits from 0x30, 144 to 255 are 9 bits from 0x190, 256 to
    // 279 are 7 bits from 0, and 280 to 287 are 8 bits from 0xc0; 'A' (65) goes out as 0x71 in 8
    // bits.
    if (symbol < 144) {
        out.Code(0x30 + symbol, 8);
    } else if (symbol < 256) {
        out.Code(0x190 + (symbol - 144), 9);
    } else if (symbol < 280) {
        out.Code(symbol - 256, 7);
    } else {
        out.Code(0xc0 + (symbol - 280), 8);
    }
}

void Match(BitWriter& out, std::size_t length, std::size_t distance) {
    // upper_bound minus one is the last base not above the length: length 12 finds 13 at index 9,
    // so it gets code 8 (base 11), symbol 265 and one extra bit of value 1.
    std::size_t code =
        std::upper_bound(kLengthBase.begin(), kLengthBase.end(), length) - kLengthBase.begin() - 1;
    Symbol(out, static_cast<unsigned>(257 + code));
    out.Bits(static_cast<std::uint32_t>(length - kLengthBase[code]), kLengthExtra[code]);
    code = std::upper_bound(kDistanceBase.begin(), kDistanceBase.end(), distance) -
           kDistanceBase.begin() - 1;
    // Distance codes are plain 5-bit codes in a fixed block; distance 6 takes code 4 (base 5) and
    // one extra bit of value 1.
    out.Code(static_cast<std::uint32_t>(code), 5);
    out.Bits(static_cast<std::uint32_t>(distance - kDistanceBase[code]), kDistanceExtra[code]);
}

// Needs three bytes from at; the top 15 bits of a multiplicative hash of the 24-bit key pick the
// bucket.
std::uint32_t Hash(std::span<const std::uint8_t> input, std::size_t at) {
    const std::uint32_t key = std::uint32_t{input[at]} << 16 | std::uint32_t{input[at + 1]} << 8 |
                              std::uint32_t{input[at + 2]};
    return (key * 2654435761u) >> (32 - kHashBits);
}

}  // namespace

std::vector<std::uint8_t> Deflate(std::span<const std::uint8_t> input) {
    BitWriter out;
    out.Bits(1, 1);  // the final block
    // BTYPE 01 is sent as the value 1 in two bits, least significant bit first.
    out.Bits(1, 2);  // of fixed Huffman codes
    // head: the latest position of each hash; previous: the one before each position.
    std::vector<std::uint32_t> head(std::size_t{1} << kHashBits, kNone);
    std::vector<std::uint32_t> previous(input.size(), kNone);
    const auto insert = [&](std::size_t at) {
        // The last two positions have no three bytes to hash and never join a chain.
        if (at + kMinMatch > input.size()) return;
        const std::uint32_t hash = Hash(input, at);
        previous[at] = head[hash];
        head[hash] = static_cast<std::uint32_t>(at);
    };
    std::size_t at = 0;
    while (at < input.size()) {
        std::size_t bestLength = 0;
        std::size_t bestDistance = 0;
        if (at + kMinMatch <= input.size()) {
            const std::size_t limit = std::min(kMaxMatch, input.size() - at);
            std::uint32_t candidate = head[Hash(input, at)];
            for (int probe = 0; probe < kMaxProbes && candidate != kNone; ++probe) {
                // Chains run from newest to oldest, so once one candidate is too far away every
                // later one is too.
                if (at - candidate > kWindow) break;
                std::size_t length = 0;
                while (length < limit && input[candidate + length] == input[at + length]) ++length;
                // Only a strictly longer match replaces the best, so a tie keeps the nearer
                // candidate that was found first.
                if (length > bestLength) {
                    bestLength = length;
                    bestDistance = at - candidate;
                    // No later candidate can beat the limit.
                    if (length == limit) break;
                }
                candidate = previous[candidate];
            }
        }
        // Shorter finds, lengths 1 and 2 included, go out as literals.
        if (bestLength >= kMinMatch) {
            Match(out, bestLength, bestDistance);
            // Each covered position joins the chains, so later matches can start inside this one.
            for (std::size_t i = 0; i < bestLength; ++i) insert(at + i);
            at += bestLength;
        } else {
            Symbol(out, input[at]);
            insert(at);
            ++at;
        }
    }
    Symbol(out, 256);  // end of block
    return out.Finish();
}

}  // namespace tavrin::share
