// The memory and the seven registers, owned by the Controller and lent to the
// instruction set, the I/O unit and the interrupt controller. The fault record
// lives here too, so that whichever part meets a bad access can record it.
#pragma once

#include <string>
#include <string_view>

#include "word/memory.h"
#include "word/register.h"
#include "word/register_table.h"

namespace tavrin {

enum class FaultKind : std::uint8_t {
    None,
    CodeOutsideMemory,   // cp left the memory
    DataOutsideMemory,   // a variable, bp-relative or indirect address outside the memory
    StackOutsideMemory,  // a push or pop past either end of the memory
    DivisionByZero,
};

std::string_view FaultText(FaultKind kind);

// What ended a run abnormally: the kind, the record address cp of the faulting
// instruction and the address that could not be accessed (the divisor's record
// address, or cp, where no data address is involved).
struct Fault {
    FaultKind kind = FaultKind::None;
    Word cp = 0;
    Word address = 0;

    explicit operator bool() const { return kind != FaultKind::None; }
};

// "division by zero at record 1 (address 1)": the fault as the window, the
// inspector and the runner report it.
std::string FaultReport(const Fault& fault);

struct MachineState {
    explicit MachineState(Word memorySize) : memory(WrapMul(memorySize > 0 ? memorySize : 0, 5)) {}

    Memory memory;
#define TAVRIN_REGISTER_FIELD(name, named) Register name;
    TAVRIN_REGISTERS(TAVRIN_REGISTER_FIELD)
#undef TAVRIN_REGISTER_FIELD
    Fault fault;

    Register& RegisterOf(RegisterId id);
    const Register& RegisterOf(RegisterId id) const;
    RegisterValues Registers() const;
    void SetRegisters(const RegisterValues& values);
};

// Executors return kDone when the instruction completed and kFaulted after
// recording a fault; a faulting instruction changes nothing.
inline constexpr Word kDone = 0;
inline constexpr Word kFaulted = 1;

// For the machine's state, or a LiveState standing in for it.
template <class State>
Word RecordFault(State& state, FaultKind kind, Word address) {
    state.fault = Fault{kind, state.cp.Get(), address};
    return kFaulted;
}

}  // namespace tavrin
