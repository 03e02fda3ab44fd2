/*
 * Turns a machine fault into text: the kind's description, then the record where it happened and
 * the address involved.
 */
#include "core/machine_state.h"

namespace tavrin {

std::string_view FaultText(FaultKind kind) {
    switch (kind) {
        case FaultKind::None: return "none";
        case FaultKind::CodeOutsideMemory: return "code pointer outside memory";
        case FaultKind::DataOutsideMemory: return "data address outside memory";
        case FaultKind::StackOutsideMemory: return "stack pointer outside memory";
        case FaultKind::DivisionByZero: return "division by zero";
    }
    // Reached only for a value outside the named kinds.
    return "unknown fault";
}

std::string FaultReport(const Fault& fault) {
    return std::string(FaultText(fault.kind)) + " at record " + std::to_string(fault.cp) +
           " (address " + std::to_string(fault.address) + ")";
}

}  // namespace tavrin
