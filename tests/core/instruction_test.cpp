// The instruction set, family by family, on hand-built records.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "isa/opcodes.h"
#include "tests/support/case_name.h"
#include "tests/support/program.h"

namespace tavrin {
namespace {

using test::Load;
using test::StepToEnd;

// The program records fill addresses 0 to 2, so word 10 is data that no test instruction
// overwrites, and LEA kVar loads the address 10 itself.
constexpr Word kVar = 10;  // where the tests keep a variable's word

// Falls back to "opcode N" when FindOpcode returns null, so unassigned opcodes such as 61 still
// get a readable name and a unique case name.
std::string MnemonicOrNumber(std::uint8_t opcode) {
    const OpcodeInfo* info = FindOpcode(opcode);
    return info != nullptr ? std::string(info->mnemonic) : "opcode " + std::to_string(opcode);
}

// Runs: akku := start; <opcode operand>; STOP, with M[kVar] = var.
struct AkkuCase {
    // The akku value that LDAU loads before the instruction under test.
    Word start;
    std::uint8_t opcode;
    Word operand;
    // Stored into M[kVar] after loading; the D forms read their operand from there.
    Word var;
    Word expectedAkku;
    // The expected result register. Only the CMP forms change it here, so every other case expects
    // 0.
    Word expectedResult;
};

// Gives a one-line description of the case for gtest failure messages.
void PrintTo(const AkkuCase& c, std::ostream* os) {
    *os << "akku " << c.start << ", " << MnemonicOrNumber(c.opcode) << " " << c.operand << ", M["
        << kVar << "] " << c.var << " -> akku " << c.expectedAkku << ", result "
        << c.expectedResult;
}

// "DIVU_2_on_minus_7": the instruction, then the akku it starts from, then the
// variable's word where one is read.
std::string AkkuCaseName(const ::testing::TestParamInfo<AkkuCase>& info) {
    const AkkuCase& c = info.param;
    std::string text = MnemonicOrNumber(c.opcode) + " " + std::to_string(c.operand) + " on " +
                       std::to_string(c.start);
    // The variable is appended only when it is nonzero, so cases that read no variable keep short
    // names.
    if (c.var != 0) text += " var " + std::to_string(c.var);
    return test::CaseName(text);
}

class AkkuInstruction : public ::testing::TestWithParam<AkkuCase> {};

// Runs LDAU start, the instruction, then STOP, and checks akku, result and that cp rests on the
// STOP record.
TEST_P(AkkuInstruction, ComputesExactly) {
    const AkkuCase& c = GetParam();
    Controller controller(1024);
    Load(controller, {{OP_LDAU, c.start}, {c.opcode, c.operand}, {OP_STOP}});
    controller.State().memory.Set(kVar, c.var);
    // StepToEnd counts the instructions run before STOP. A count of 2 shows the instruction
    // neither faulted nor moved cp away from record 2.
    EXPECT_EQ(StepToEnd(controller), 2);
    EXPECT_FALSE(controller.GetFault());
    EXPECT_EQ(controller.State().akku.Get(), c.expectedAkku);
    EXPECT_EQ(controller.State().result.Get(), c.expectedResult);
    EXPECT_EQ(controller.State().cp.Get(), 2);
}

// All arithmetic wraps: INT_MAX + 1 gives INT_MIN, and 65536 * 65536 gives 0. Division truncates
// toward zero and the remainder takes the dividend's sign: -7 / 2 = -3, and -7 mod 2 = -1. INT_MIN
// / -1 gives INT_MIN with remainder 0, with no fault. Shift counts are taken modulo 32, so SHLU 32
// leaves 5 and SHLU -1 shifts by 31. SHRU keeps the sign: -8 gives -4. CMP leaves akku alone and
// sets result to akku - operand, wrapping, so 0 - INT_MIN gives INT_MIN and INT_MIN - 1 gives
// INT_MAX.
INSTANTIATE_TEST_SUITE_P(
    LoadsArithmeticLogic, AkkuInstruction,
    ::testing::Values(
        AkkuCase{0, OP_LDAU, -9, 0, -9, 0}, AkkuCase{0, OP_LDAD, kVar, 42, 42, 0},
        AkkuCase{0, OP_LEA, kVar, 42, kVar, 0}, AkkuCase{INT_MAX, OP_ADDU, 1, 0, INT_MIN, 0},
        AkkuCase{INT_MAX, OP_ADDD, kVar, 1, INT_MIN, 0},
        AkkuCase{INT_MIN, OP_SUBU, 1, 0, INT_MAX, 0}, AkkuCase{5, OP_SUBD, kVar, 7, -2, 0},
        AkkuCase{65536, OP_MULU, 65536, 0, 0, 0}, AkkuCase{-3, OP_MULD, kVar, 7, -21, 0},
        AkkuCase{7, OP_DIVU, 2, 0, 3, 0}, AkkuCase{-7, OP_DIVU, 2, 0, -3, 0},
        AkkuCase{7, OP_DIVD, kVar, -2, -3, 0}, AkkuCase{-7, OP_DIVD, kVar, -2, 3, 0},
        AkkuCase{7, OP_MODU, 2, 0, 1, 0}, AkkuCase{-7, OP_MODU, 2, 0, -1, 0},
        AkkuCase{7, OP_MODD, kVar, -2, 1, 0}, AkkuCase{-7, OP_MODD, kVar, -2, -1, 0},
        AkkuCase{123, OP_MODU, 1, 0, 0, 0}, AkkuCase{123, OP_DIVU, 1, 0, 123, 0},
        AkkuCase{INT_MIN, OP_DIVU, -1, 0, INT_MIN, 0}, AkkuCase{INT_MIN, OP_MODU, -1, 0, 0, 0},
        AkkuCase{INT_MIN, OP_DIVD, kVar, -1, INT_MIN, 0},
        AkkuCase{INT_MIN, OP_MODD, kVar, -1, 0, 0}, AkkuCase{0b1100, OP_ANDU, 0b1010, 0, 0b1000, 0},
        AkkuCase{0b1100, OP_ANDD, kVar, 0b1010, 0b1000, 0},
        AkkuCase{0b1100, OP_ORU, 0b1010, 0, 0b1110, 0},
        AkkuCase{0b1100, OP_ORD, kVar, 0b1010, 0b1110, 0},
        AkkuCase{0b1100, OP_XORU, 0b1010, 0, 0b0110, 0}, AkkuCase{-1, OP_XORD, kVar, -1, 0, 0},
        AkkuCase{0, OP_NOT, 0, 0, -1, 0}, AkkuCase{-1, OP_NOT, 0, 0, 0, 0},
        AkkuCase{1, OP_SHLU, 31, 0, INT_MIN, 0}, AkkuCase{5, OP_SHLU, 32, 0, 5, 0},
        AkkuCase{1, OP_SHLU, 33, 0, 2, 0}, AkkuCase{1, OP_SHLU, -1, 0, INT_MIN, 0},
        AkkuCase{3, OP_SHLD, kVar, 2, 12, 0}, AkkuCase{-8, OP_SHRU, 1, 0, -4, 0},
        AkkuCase{-1, OP_SHRU, 1, 0, -1, 0}, AkkuCase{-5, OP_SHRU, 31, 0, -1, 0},
        AkkuCase{5, OP_SHRU, 31, 0, 0, 0}, AkkuCase{5, OP_SHRU, 32, 0, 5, 0},
        AkkuCase{-64, OP_SHRD, kVar, 3, -8, 0}, AkkuCase{5, OP_CMPU, 5, 0, 5, 0},
        AkkuCase{0, OP_CMPU, INT_MIN, 0, 0, INT_MIN},
        AkkuCase{INT_MIN, OP_CMPU, 1, 0, INT_MIN, INT_MAX}, AkkuCase{1, OP_CMPD, kVar, 3, 1, -2},
        // Opcodes without an instruction, and VAR, pass over.
        AkkuCase{4, OP_VAR, 99, 0, 4, 0}, AkkuCase{4, 61, 99, 0, 4, 0},
        AkkuCase{4, 255, -1, 0, 4, 0}),
    AkkuCaseName);

// STAD changes only the word of record 4; that record keeps its VAR opcode, and akku still holds
// 77.
TEST(DataInstructions, StadStoresAndKeepsAkkuAndOpcode) {
    Controller controller(1024);
    Load(controller, {{OP_LDAU, 77}, {OP_STAD, 4}, {OP_LDAD, 4}, {OP_STOP}, {OP_VAR, 1}});
    StepToEnd(controller);
    EXPECT_EQ(controller.State().memory.Get(4), 77);
    EXPECT_EQ(controller.State().memory.RecordAt(4)->opcode, OP_VAR);
    EXPECT_EQ(controller.State().akku.Get(), 77);
}

TEST(DataInstructions, StoreIntoCodeChangesOnlyItsOperand) {
    // Storing 7 at the address of an LDAU whose operand is 5 makes it load 7.
    Controller controller(1024);
    // Record 2 is overwritten before it runs, so the LDAU 5 it held executes as LDAU 7.
    Load(controller, {{OP_LDAU, 7}, {OP_STAD, 2}, {OP_LDAU, 5}, {OP_STOP}});
    StepToEnd(controller);
    EXPECT_EQ(controller.State().akku.Get(), 7);
    EXPECT_EQ(controller.State().memory.RecordAt(2)->opcode, OP_LDAU);
}

// Conditional control transfers against the sign of result.
struct ConditionCase {
    // The jump or skip under test.
    std::uint8_t opcode;
    // The value the CMPU at record 0 leaves in result for the test to branch on.
    Word result;
    // True when the branch must reach record 4, which loads 2.
    bool taken;
};

void PrintTo(const ConditionCase& c, std::ostream* os) {
    *os << MnemonicOrNumber(c.opcode) << " with result " << c.result
        << (c.taken ? ": taken" : ": not taken");
}

class Condition : public ::testing::TestWithParam<ConditionCase> {};

TEST_P(Condition, JumpsExactlyWhenTheTestHolds) {
    const ConditionCase& c = GetParam();
    // A jump goes to operand + 1, so JMP 3 lands on record 4. A skip moves cp to cp + 1 + operand,
    // so IF 2 at record 1 passes records 2 and 3 and also lands on record 4.
    Controller controller(1024);
    // 0: CMPU makes result := 0 - (-result) = result; 1: jump/skip; 2: LDAU 1; 3: STOP; 4: LDAU 2;
    // 5: STOP
    const bool isSkip = c.opcode == OP_IF || c.opcode == OP_IFN;
    // akku starts at 0, so CMPU with operand 0 - result sets result to result. WrapSub keeps
    // INT_MIN exact, because 0 - INT_MIN wraps back to INT_MIN.
    Load(controller, {{OP_CMPU, WrapSub(0, c.result)},
                      {c.opcode, isSkip ? 2 : 3},
                      {OP_LDAU, 1},
                      {OP_STOP},
                      {OP_LDAU, 2},
                      {OP_STOP}});
    StepToEnd(controller);
    // Confirms the setup produced the intended result before the branch outcome is judged.
    ASSERT_EQ(controller.State().result.Get(), c.result);
    EXPECT_EQ(controller.State().akku.Get(), c.taken ? 2 : 1);
}

// Zero counts as neither positive nor negative: JP and JN are not taken on 0, while JNP and JNN
// are. IF is taken when result is 0, and IFN when it is not.
INSTANTIATE_TEST_SUITE_P(
    JumpsAndSkips, Condition,
    ::testing::Values(ConditionCase{OP_JMP, 7, true}, ConditionCase{OP_JZ, 0, true},
                      ConditionCase{OP_JNN, 0, true}, ConditionCase{OP_JNP, 0, true},
                      ConditionCase{OP_JNZ, 0, false}, ConditionCase{OP_JN, 0, false},
                      ConditionCase{OP_JP, 0, false}, ConditionCase{OP_JP, 2, true},
                      ConditionCase{OP_JNN, 2, true}, ConditionCase{OP_JNZ, 2, true},
                      ConditionCase{OP_JN, 2, false}, ConditionCase{OP_JNP, 2, false},
                      ConditionCase{OP_JZ, 2, false}, ConditionCase{OP_JN, -2, true},
                      ConditionCase{OP_JNP, -2, true}, ConditionCase{OP_JNZ, -2, true},
                      ConditionCase{OP_JP, INT_MIN, false}, ConditionCase{OP_JN, INT_MIN, true},
                      ConditionCase{OP_IF, 0, true}, ConditionCase{OP_IF, 7, false},
                      ConditionCase{OP_IFN, 7, true}, ConditionCase{OP_IFN, 0, false}),
    [](const auto& info) {
        return test::CaseName(MnemonicOrNumber(info.param.opcode) + " result " +
                              std::to_string(info.param.result));
    });

// JNZ -1 targets record 0 (operand + 1). The loop adds 1 until CMPU 3 gives 0, which leaves akku
// at 3.
TEST(ControlFlow, JumpToLabelOnRecordZeroUsesMinusOne) {
    Controller controller(1024);
    Load(controller, {{OP_ADDU, 1}, {OP_CMPU, 3}, {OP_JNZ, -1}, {OP_STOP}});
    StepToEnd(controller);
    EXPECT_EQ(controller.State().akku.Get(), 3);
    EXPECT_FALSE(controller.GetFault());
}

TEST(ControlFlow, IfWithZeroSkipsNothingAndMinusOneRepeatsItself) {
    Controller controller(1024);
    Load(controller, {{OP_IF, 0}, {OP_IFN, 0}, {OP_IF, -1}, {OP_STOP}});
    // result starts at 0, so IF 0 is taken but skips nothing and IFN 0 is not taken: both steps
    // just advance cp, to 2.
    for (int i = 0; i < 2; ++i) controller.Step();
    EXPECT_EQ(controller.State().cp.Get(), 2);
    // IF -1 sets cp to 2 + 1 - 1 = 2, so it loops on itself without faulting, and Step returns its
    // opcode each time.
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(controller.Step(), OP_IF);
    EXPECT_EQ(controller.State().cp.Get(), 2);
    EXPECT_FALSE(controller.GetFault());
}

TEST(ControlFlow, CallAndReturnVariants) {
    struct Case {
        const char* name;
        std::uint8_t returnOpcode;
        Word returnOperand;
        Word expectedSp;
        Word expectedIl;
    };
    // RETN 2 drops the two pushed words; RETN with a negative operand moves sp
    // by one only and lowers il instead.
    for (const Case& c :
         {Case{"RET", OP_RET, 0, 1021, 0}, Case{"RETN 0", OP_RETN, 0, 1021, 0},
          Case{"RETN 2", OP_RETN, 2, 1023, 0}, Case{"RETN -1", OP_RETN, -1, 1021, -1}}) {
        SCOPED_TRACE(c.name);
        Controller controller(1024);
        // Two words pushed, CALL sub, then after the return akku := akku + 100.
        Load(controller, {{OP_PUSH},                            // 0
                          {OP_PUSH},                            // 1
                          {OP_CALL, 5},                         // 2 -> record 6
                          {OP_ADDU, 100},                       // 3
                          {OP_STOP},                            // 4
                          {OP_STOP},                            // 5
                          {OP_LDAU, 1},                         // 6: sub
                          {c.returnOpcode, c.returnOperand}});  // 7
        StepToEnd(controller);
        const MachineState& s = controller.State();
        EXPECT_EQ(s.akku.Get(), 101);
        EXPECT_EQ(s.cp.Get(), 4);
        // The return goes to the saved address + 1, which is record 3, where ADDU 100 turns the
        // subroutine's 1 into 101.
        EXPECT_EQ(s.memory.Get(1021), 2);  // CALL saved its own address
        EXPECT_EQ(s.sp.Get(), c.expectedSp);
        EXPECT_EQ(s.il.Get(), c.expectedIl);
    }
}

TEST(ControlFlow, CallUsesTheOperandFetchedBeforeItOverwritesItsOwnRecord) {
    // In an 8-word memory sp starts at 7, the same record the CALL occupies.
    Controller controller(8);
    // sp = 7 designates the CALL's own record: the push overwrites its operand.
    Load(controller, {{OP_JMP, 6},
                      {OP_STOP},
                      {OP_LDAU, 9},
                      {OP_STOP},
                      {OP_STOP},
                      {OP_STOP},
                      {OP_STOP},
                      {OP_CALL, 1}});
    StepToEnd(controller);
    // akku 9 shows that CALL jumped to operand 1 + 1 = record 2, the operand it read before its
    // push wrote 7 over it. The record keeps its CALL opcode.
    EXPECT_EQ(controller.State().akku.Get(), 9);
    EXPECT_EQ(controller.State().memory.Get(7), 7);
    EXPECT_EQ(controller.State().memory.RecordAt(7)->opcode, OP_CALL);
}

TEST(ControlFlow, StopLeavesCpOnTheStopRecord) {
    Controller controller(1024);
    Load(controller, {{OP_LDAU, 1}, {OP_STOP}});
    // cp stays on STOP, and any further Step returns 0 without recording a fault.
    EXPECT_EQ(StepToEnd(controller), 1);
    EXPECT_EQ(controller.State().cp.Get(), 1);
    EXPECT_EQ(controller.Step(), 0);
    EXPECT_EQ(controller.State().cp.Get(), 1);
    EXPECT_FALSE(controller.GetFault());
}

TEST(Stack, PushPopNewbOldbResRed) {
    Controller controller(1024);
    Load(controller, {{OP_LDAU, 5}, {OP_PUSH}, {OP_LDAU, 0}, {OP_POP}, {OP_STOP}});
    StepToEnd(controller);
    const MachineState& s = controller.State();
    EXPECT_EQ(s.akku.Get(), 5);
    EXPECT_EQ(s.sp.Get(), 1023);
    EXPECT_EQ(s.memory.Get(1023), 5);  // popped words are not erased

    Load(controller, {{OP_LDAU, 3}, {OP_NEWB}, {OP_OLDB}, {OP_STOP}});
    StepToEnd(controller);
    EXPECT_EQ(test::Snapshot(controller), (test::Registers{3, 0, 3, 1023, 1023, 4, 0}));
    EXPECT_EQ(s.memory.Get(1023), 1023);  // the word NEWB wrote stays

    // RES n lowers sp by n and RED n raises it by n. Zero changes nothing and negative counts
    // reverse the direction: 1023 - 5 + 3 + 1 = 1022.
    Load(controller, {{OP_RES, 0}, {OP_RED, 0}, {OP_RES, 5}, {OP_RES, -3}, {OP_RED, 1}, {OP_STOP}});
    StepToEnd(controller);
    EXPECT_EQ(s.sp.Get(), 1023 - 5 + 3 + 1);
}

TEST(Frames, SubroutineWithArgumentsAndLocals) {
    // sum(a, b) with one local: local := a + b; akku := local * 2.
    Controller controller(1024);
    // After CALL, NEWB saves the old bp 1023 at 1020 and sets bp to 1020. That puts the return
    // address at bp + 1, 12 at bp + 2, 30 at bp + 3, and RES 1 makes room for the local at bp - 1.
    // The local receives 42, and adding it twice gives 84.
    Load(controller, {{OP_LDAU, 30},   // 0
                      {OP_PUSH},       // 1 first argument (bp + 3)
                      {OP_LDAU, 12},   // 2
                      {OP_PUSH},       // 3 last argument (bp + 2)
                      {OP_CALL, 6},    // 4 -> 7
                      {OP_STOP},       // 5
                      {OP_STOP},       // 6
                      {OP_NEWB},       // 7
                      {OP_RES, 1},     // 8
                      {OP_LDL, 3},     // 9
                      {OP_ADL, 2},     // 10
                      {OP_STL, -1},    // 11
                      {OP_LDAU, 0},    // 12
                      {OP_ADL, -1},    // 13
                      {OP_ADL, -1},    // 14
                      {OP_CPL, -1},    // 15 result := 84 - 42
                      {OP_SBL, 2},     // 16 akku := 84 - 12
                      {OP_RED, 1},     // 17
                      {OP_OLDB},       // 18
                      {OP_RETN, 2}});  // 19
    // RED, OLDB and RETN 2 undo the frame in reverse order. They restore bp 1023, return to saved
    // address 4 + 1 = 5, and drop both arguments so sp is back at 1023.
    StepToEnd(controller);
    const MachineState& s = controller.State();
    EXPECT_FALSE(controller.GetFault());
    EXPECT_EQ(s.akku.Get(), 72);
    EXPECT_EQ(s.result.Get(), 42);
    EXPECT_EQ(s.cp.Get(), 5);
    EXPECT_EQ(s.sp.Get(), 1023);
    EXPECT_EQ(s.bp.Get(), 1023);
}

TEST(Frames, IndirectFormsGoThroughTheAddressInTheLocal) {
    Controller controller(1024);
    // bp = 1023 after Reset; M[1023] holds the address 20 of a word holding 7.
    Load(controller, {{OP_LDAU, 20},
                      {OP_STL, 0},  // M[1023] := 20
                      {OP_LDAU, 0},
                      {OP_LDLI, 0},  // akku := M[20] = 7
                      {OP_ADLI, 0},  // 14
                      {OP_SBLI, 0},  // 7
                      {OP_CPLI, 0},  // result 0
                      {OP_ADDU, 1},
                      {OP_STLI, 0},  // M[20] := 8
                      {OP_LDAU, 1023},
                      {OP_STLI, 0},  // M[M[1023]] = M[20] := 1023
                      {OP_LDAU, 1023},
                      {OP_STL, 0},  // local holds its own address
                      {OP_LDAU, 55},
                      {OP_STLI, 0},  // overwrites the local itself
                      {OP_STOP}});
    // Address 20 lies past the 16 program records, so it serves as the data word the local points
    // to.
    controller.State().memory.Set(20, 7);
    StepToEnd(controller);
    const MachineState& s = controller.State();
    EXPECT_EQ(s.result.Get(), 0);
    EXPECT_EQ(s.memory.Get(20), 1023);
    // After the local at 1023 is made to hold its own address, STLI 0 writes through it onto
    // itself, so 55 replaces that address.
    EXPECT_EQ(s.memory.Get(1023), 55);
}

}  // namespace
}  // namespace tavrin
