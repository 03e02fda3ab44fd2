// Accesses outside the memory and division by zero end the run before the
// access, leave everything as it was, and are recorded.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "tests/support/case_name.h"
#include "tests/support/program.h"

namespace tavrin {
namespace {

using test::Load;

// One faulting program, loaded from address 0 into a 16-word memory. faultCp is the cp the test
// steps to before the step that must fail, and address is what the fault records. For code faults
// faultCp is itself outside memory: JMP 40 sets cp to 41, so the fault comes on the following
// step, with cp and address both 41.
struct FaultCase {
    const char* name;
    std::vector<test::Rec> program;
    FaultKind kind;
    Word faultCp;
    Word address;
};

// gtest prints a parameter through this overload in failure messages, giving the case's name, its
// record count, the fault text, the cp and the address.
void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name << ": " << c.program.size() << " records, " << FaultText(c.kind) << " at cp "
        << c.faultCp << ", address " << c.address;
}

class Faults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(Faults, EndTheRunBeforeTheAccessAndChangeNothing) {
    const FaultCase& c = GetParam();
    // With 16 words, 16 is the first address outside memory, and sp and bp start at 15. The stack
    // cases rely on this: POP with sp 15 reads address 16.
    Controller controller(16);
    controller.Clear();
    for (const test::Rec& r : c.program) controller.WriteInstruction(r.opcode, r.operand);

    // Step up to the faulting instruction, then compare before and after it.
    int guard = 0;
    // The guard caps the approach at 100 steps. Every step before the fault must return nonzero,
    // because Step returns 0 once the run ends, so an early stop or fault fails here.
    while (controller.State().cp.Get() != c.faultCp && guard++ < 100)
        ASSERT_NE(controller.Step(), 0);
    const test::Registers before = test::Snapshot(controller);
    std::vector<Word> memoryBefore;
    for (Word a = 0; a < 16; ++a) memoryBefore.push_back(controller.State().memory.Get(a));

    // The faulting step returns 0 and must leave the registers and all 16 words equal to what was
    // captured just before it.
    EXPECT_EQ(controller.Step(), 0);
    const Fault& fault = controller.GetFault();
    EXPECT_EQ(fault.kind, c.kind);
    EXPECT_EQ(fault.cp, c.faultCp);
    EXPECT_EQ(fault.address, c.address);
    EXPECT_EQ(test::Snapshot(controller), before);
    for (Word a = 0; a < 16; ++a) EXPECT_EQ(controller.State().memory.Get(a), memoryBefore[a]) << a;

    // Reset has to clear the recorded fault, or a later run would still report it.
    controller.Reset();
    EXPECT_FALSE(controller.GetFault());
}

// The addresses follow from sp and bp being 15. LDL 1 reads bp + 1 = 16. STL INT_MIN wraps 15 +
// INT_MIN. CPLI 5 reads bp + 5 = 20. RES 16 leaves sp at -1, so PUSH and CALL fail at -1, and RES
// 100 leaves -85. DIVU and MODU record the instruction's own address, while DIVD and MODD record
// the divisor's address.
INSTANTIATE_TEST_SUITE_P(
    OutsideMemory, Faults,
    ::testing::Values(
        FaultCase{"LdadPastEnd", {{OP_LDAD, 16}}, FaultKind::DataOutsideMemory, 0, 16},
        FaultCase{
            "StadNegative", {{OP_LDAU, 3}, {OP_STAD, -1}}, FaultKind::DataOutsideMemory, 1, -1},
        FaultCase{"AdddHuge", {{OP_ADDD, INT_MAX}}, FaultKind::DataOutsideMemory, 0, INT_MAX},
        FaultCase{"CmpdMin", {{OP_CMPD, INT_MIN}}, FaultKind::DataOutsideMemory, 0, INT_MIN},
        FaultCase{"IoptdPastEnd", {{OP_IOPTD, 99}}, FaultKind::DataOutsideMemory, 0, 99},
        FaultCase{"LdlBpPlusN", {{OP_LDL, 1}}, FaultKind::DataOutsideMemory, 0, 16},
        FaultCase{"StlWrapsBelowZero",
                  {{OP_STL, INT_MIN}},
                  FaultKind::DataOutsideMemory,
                  0,
                  WrapAdd(15, INT_MIN)},
        FaultCase{"LdliIndirect",
                  {{OP_LDAU, 500}, {OP_STL, 0}, {OP_LDLI, 0}},
                  FaultKind::DataOutsideMemory,
                  2,
                  500},
        FaultCase{"StliIndirect",
                  {{OP_LDAU, -2}, {OP_STL, 0}, {OP_STLI, 0}},
                  FaultKind::DataOutsideMemory,
                  2,
                  -2},
        FaultCase{"CpliFirstLevel", {{OP_CPLI, 5}}, FaultKind::DataOutsideMemory, 0, 20},
        FaultCase{"PopEmptyStack", {{OP_POP}}, FaultKind::StackOutsideMemory, 0, 16},
        FaultCase{"RetEmptyStack", {{OP_RET}}, FaultKind::StackOutsideMemory, 0, 16},
        FaultCase{"RetnEmptyStack", {{OP_RETN, -1}}, FaultKind::StackOutsideMemory, 0, 16},
        FaultCase{"OldbEmptyStack", {{OP_OLDB}}, FaultKind::StackOutsideMemory, 0, 16},
        FaultCase{"PushBelowZero", {{OP_RES, 16}, {OP_PUSH}}, FaultKind::StackOutsideMemory, 1, -1},
        FaultCase{
            "CallBelowZero", {{OP_RES, 16}, {OP_CALL, 5}}, FaultKind::StackOutsideMemory, 1, -1},
        FaultCase{
            "NewbBelowZero", {{OP_RES, 100}, {OP_NEWB}}, FaultKind::StackOutsideMemory, 1, -85},
        FaultCase{"JumpOutside", {{OP_JMP, 40}}, FaultKind::CodeOutsideMemory, 41, 41},
        FaultCase{"JumpBelowZero", {{OP_JMP, -2}}, FaultKind::CodeOutsideMemory, -1, -1},
        FaultCase{"IfOutside", {{OP_IF, 100}}, FaultKind::CodeOutsideMemory, 101, 101},
        FaultCase{"RunOffTheEnd", std::vector<test::Rec>(16, test::Rec{OP_VAR, 0}),
                  FaultKind::CodeOutsideMemory, 16, 16},
        FaultCase{"DivuByZero", {{OP_LDAU, 7}, {OP_DIVU, 0}}, FaultKind::DivisionByZero, 1, 1},
        FaultCase{"ModuByZero", {{OP_MODU, 0}}, FaultKind::DivisionByZero, 0, 0},
        FaultCase{"DivdByZero", {{OP_DIVD, 5}}, FaultKind::DivisionByZero, 0, 5},
        FaultCase{"ModdByZero", {{OP_LDAU, 1}, {OP_MODD, 6}}, FaultKind::DivisionByZero, 1, 6}),
    test::NameField());

// Each kind must map to exactly this text.
TEST(FaultText, NamesEveryKind) {
    EXPECT_EQ(FaultText(FaultKind::DivisionByZero), "division by zero");
    EXPECT_EQ(FaultText(FaultKind::CodeOutsideMemory), "code pointer outside memory");
    EXPECT_EQ(FaultText(FaultKind::DataOutsideMemory), "data address outside memory");
    EXPECT_EQ(FaultText(FaultKind::StackOutsideMemory), "stack pointer outside memory");
}

}  // namespace
}  // namespace tavrin
