/*
 * Turns fault kinds into text and reports, and maps register ids onto MachineState's fields so
 * whole register sets can be read or written through kRegisterTable.
 */
#include "machine/machine_state.h"

namespace tavrin {

std::string_view FaultText(FaultKind kind) {
    switch (kind) {
        case FaultKind::None:
            return "none";
        case FaultKind::CodeOutsideMemory:
            return "code pointer outside memory";
        case FaultKind::DataOutsideMemory:
            return "data address outside memory";
        case FaultKind::StackOutsideMemory:
            return "stack pointer outside memory";
        case FaultKind::DivisionByZero:
            return "division by zero";
    }
    // Reached only by a value outside the listed kinds.
    return "unknown fault";
}

Register& MachineState::RegisterOf(RegisterId id) {
    switch (id) {
#define TAVRIN_REGISTER_CASE(name, named) \
    case RegisterId::name:                \
        return name;
        TAVRIN_REGISTERS(TAVRIN_REGISTER_CASE)
#undef TAVRIN_REGISTER_CASE
    }
    return akku;  // not reached: every id has its case
}

const Register& MachineState::RegisterOf(RegisterId id) const {
    // The const lookup reuses the non-const switch; it only hands back a reference.
    return const_cast<MachineState&>(*this).RegisterOf(id);
}

RegisterValues MachineState::Registers() const {
    RegisterValues values;
    for (const RegisterInfo& info : kRegisterTable) values.Set(info.id, RegisterOf(info.id).Get());
    return values;
}

void MachineState::SetRegisters(const RegisterValues& values) {
    for (const RegisterInfo& info : kRegisterTable) RegisterOf(info.id).Set(values.Get(info.id));
}

std::string FaultReport(const Fault& fault) {
    // A DataOutsideMemory fault at cp 12 on address 900 reads: data address outside memory at
    // record 12 (address 900).
    return std::string(FaultText(fault.kind)) + " at record " + std::to_string(fault.cp) +
           " (address " + std::to_string(fault.address) + ")";
}

}  // namespace tavrin
