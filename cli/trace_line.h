// The runner's --trace: one line per executed instruction.
#pragma once

#include <string>

#include "machine/controller.h"

namespace tavrin {

// Step, cp, mnemonic, operand and the registers after it,
// e.g. "1 cp=0 LDAU 5 akku=5 result=0 sp=1023".
std::string TraceLine(const TraceEvent& event);

}  // namespace tavrin
