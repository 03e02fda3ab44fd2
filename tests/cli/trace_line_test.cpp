/*
 * Checks that TraceLine turns one trace event into a single text line: its fields in order, then
 * the registers akku, result and sp.
 */
#include "cli/trace_line.h"

#include <gtest/gtest.h>

#include "isa/opcodes.h"

namespace tavrin {
namespace {

TEST(Trace, OneLineWithRegistersAfterTheInstruction) {
    MachineState state(1024);
    state.akku.Set(5);
    state.result.Set(-1);
    state.sp.Set(1022);
    // The state already holds akku 5, the value LDAU 5 leaves behind.
    const TraceEvent event{7, 3, OP_LDAU, 5, state};
    EXPECT_EQ(TraceLine(event), "7 cp=3 LDAU 5 akku=5 result=-1 sp=1022");
}

}  // namespace
}  // namespace tavrin
