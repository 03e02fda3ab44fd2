// The floor the Controller is measured against: the counting loop run by a
// plain switch over the five opcodes it uses, registers in locals, with only
// the address checks any safe interpreter needs. Built with -O2.
#pragma once

#include <cstdint>
#include <span>

#include "word/memory.h"

namespace tavrin::bench {

struct BareRun {
    std::uint64_t steps;  // instructions executed, the final STOP included
    Word akku;
};

// Runs the records from address 0 until a STOP, or until cp or a data address
// leaves the records.
BareRun RunBareSwitch(std::span<Instruction> records);

}  // namespace tavrin::bench
