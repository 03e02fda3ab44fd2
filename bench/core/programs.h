// The loops the core benchmarks run, as hand-built records. Each ends with a
// STOP after `iterations` turns and reports how many instructions that takes.
#pragma once

#include <cstdint>
#include <utility>

#include "machine/controller.h"

namespace tavrin::bench {

struct Loop {
    const char* name;
    void (*load)(Controller&, Word iterations);
    std::uint64_t (*instructions)(std::uint64_t iterations);
};

// (a) load, add, store, compare, conditional jump on a variable.
inline void LoadArithmetic(Controller& c, Word iterations) {
    c.Clear();
    c.WriteInstruction(OP_LDAD, 6);           // 0
    c.WriteInstruction(OP_ADDU, 1);           // 1
    c.WriteInstruction(OP_STAD, 6);           // 2
    c.WriteInstruction(OP_CMPU, iterations);  // 3
    c.WriteInstruction(OP_JNZ, -1);           // 4 -> 0
    c.WriteInstruction(OP_STOP, 0);           // 5
    c.WriteInstruction(OP_VAR, 0);            // 6
}
inline std::uint64_t ArithmeticInstructions(std::uint64_t n) {
    return 5 * n + 1;
}

// (b) a call and a return per turn.
inline void LoadCalls(Controller& c, Word iterations) {
    c.Clear();
    c.WriteInstruction(OP_CALL, 6);           // 0 -> 7
    c.WriteInstruction(OP_ADDU, 1);           // 1
    c.WriteInstruction(OP_CMPU, iterations);  // 2
    c.WriteInstruction(OP_JNZ, -1);           // 3 -> 0
    c.WriteInstruction(OP_STOP, 0);           // 4
    c.WriteInstruction(OP_STOP, 0);           // 5
    c.WriteInstruction(OP_STOP, 0);           // 6
    c.WriteInstruction(OP_RET, 0);            // 7
}
inline std::uint64_t CallInstructions(std::uint64_t n) {
    return 5 * n + 1;
}

// (c) a frame with two locals worked on through bp.
inline void LoadLocals(Controller& c, Word iterations) {
    c.Clear();
    c.WriteInstruction(OP_NEWB, 0);           // 0
    c.WriteInstruction(OP_RES, 2);            // 1
    c.WriteInstruction(OP_LDL, -1);           // 2  loop: akku := counter
    c.WriteInstruction(OP_ADDU, 1);           // 3
    c.WriteInstruction(OP_STL, -1);           // 4
    c.WriteInstruction(OP_ADL, -2);           // 5
    c.WriteInstruction(OP_STL, -2);           // 6
    c.WriteInstruction(OP_LDL, -1);           // 7
    c.WriteInstruction(OP_CMPU, iterations);  // 8
    c.WriteInstruction(OP_JNZ, 1);            // 9 -> 2
    c.WriteInstruction(OP_RED, 2);            // 10
    c.WriteInstruction(OP_OLDB, 0);           // 11
    c.WriteInstruction(OP_STOP, 0);           // 12
}
inline std::uint64_t LocalInstructions(std::uint64_t n) {
    return 8 * n + 5;
}

inline constexpr Loop kLoops[] = {
    {"arithmetic", LoadArithmetic, ArithmeticInstructions},
    {"call_ret", LoadCalls, CallInstructions},
    {"bp_locals", LoadLocals, LocalInstructions},
};

// The extended board's timer every `period` ms into a handler at record 20
// that saves akku, counts the tick into record 31, restores akku and returns.
// Load the loop first: loading clears the lines and the devices.
inline constexpr Word kTickHandler = 20;
inline constexpr Word kTickCount = 31;
inline void StartTimer(Controller& c, Word period) {
    Memory& memory = c.State().memory;
    Word at = kTickHandler;
    for (const auto& [opcode, operand] : {std::pair{OP_STAD, 30},
                                          {OP_LDAD, kTickCount},
                                          {OP_ADDU, 1},
                                          {OP_STAD, kTickCount},
                                          {OP_LDAD, 30},
                                          {OP_RETN, -1}})
        memory.Write(at++, Instruction::Make(static_cast<std::uint8_t>(opcode), operand));
    c.Interrupts().SetVector(ports::kTimerLine, kTickHandler);
    c.Devices().Write(ports::kTimer, period, c.Io().ClockNow());
}

}  // namespace tavrin::bench
