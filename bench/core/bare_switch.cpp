/*
 * Runs records as both code and data: LDAD reads another record's operand and STAD overwrites one,
 * so the program can change itself. cp advances after every instruction, taken jumps included, so
 * a jump to n goes on at n + 1.
 */
#include "bare_switch.h"

#include "isa/opcodes.h"

namespace tavrin::bench {

BareRun RunBareSwitch(std::span<Instruction> records) {
    // Casting through UWord makes a negative address huge, so it fails the check.
    const auto inside = [&](Word address) {
        return static_cast<std::size_t>(static_cast<UWord>(address)) < records.size();
    };
    Word akku = 0;
    Word result = 0;
    Word cp = 0;
    std::uint64_t steps = 0;
    while (inside(cp)) {
        const Instruction& record = records[static_cast<std::size_t>(cp)];
        const Word operand = record.Operand();
        ++steps;
        switch (record.opcode) {
            case OP_STOP:
                return {steps, akku};
            case OP_LDAD:
                if (!inside(operand)) return {steps, akku};
                akku = records[static_cast<std::size_t>(operand)].Operand();
                break;
            case OP_ADDU:
                akku = WrapAdd(akku, operand);
                break;
            case OP_STAD:
                if (!inside(operand)) return {steps, akku};
                records[static_cast<std::size_t>(operand)].SetOperand(akku);
                break;
            case OP_CMPU:
                result = WrapSub(akku, operand);
                break;
            case OP_JNZ:
                // The increment below still runs after this jump.
                if (result != 0) cp = operand;
                break;
            // Other opcodes do nothing but still count as a step.
            default:
                break;
        }
        cp = WrapAdd(cp, 1);
    }
    return {steps, akku};
}

}  // namespace tavrin::bench
