// Word: the machine's signed 32-bit two's-complement value. All arithmetic on
// words wraps modulo 2^32; it is done in unsigned arithmetic because signed
// overflow is undefined in C++.
#pragma once

#include <cstdint>

namespace tavrin {

using Word = std::int32_t;
using UWord = std::uint32_t;

constexpr Word WrapAdd(Word a, Word b) { return static_cast<Word>(static_cast<UWord>(a) + static_cast<UWord>(b)); }
constexpr Word WrapSub(Word a, Word b) { return static_cast<Word>(static_cast<UWord>(a) - static_cast<UWord>(b)); }
constexpr Word WrapMul(Word a, Word b) { return static_cast<Word>(static_cast<UWord>(a) * static_cast<UWord>(b)); }

// Truncating division; the caller has ruled out a zero divisor. INT_MIN / -1
// wraps to INT_MIN with remainder 0, like every other overflowing operation.
constexpr Word WrapDiv(Word a, Word b) { return b == -1 ? WrapSub(0, a) : a / b; }
constexpr Word WrapMod(Word a, Word b) { return b == -1 ? 0 : a % b; }

constexpr Word ShiftLeft(Word a, Word count) {
    return static_cast<Word>(static_cast<UWord>(a) << (static_cast<UWord>(count) & 31u));
}
// Arithmetic shift: C++20 defines >> on negative values as sign-propagating.
constexpr Word ShiftRight(Word a, Word count) { return a >> (static_cast<UWord>(count) & 31u); }

}  // namespace tavrin
