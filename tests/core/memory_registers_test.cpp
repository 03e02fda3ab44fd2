/*
 * Tests memory as an array of 5-byte records, each an opcode byte followed by a little-endian
 * 32-bit operand, as seen through Memory, Register and Controller. Memory sizes are in bytes, so a
 * buffer of 5120 bytes holds 1024 records. The controller tests check the start values that Reset
 * sets, what Reset and Clear each keep, how WriteInstruction advances wp, and name lookup of
 * registers. The last test ties the register table, the state's fields and the RegisterValues
 * copies together.
 */
#include <gtest/gtest.h>

#include <climits>

#include "tests/support/program.h"
#include "word/ascii.h"

namespace tavrin {
namespace {

using test::Load;
using test::Registers;
using test::Snapshot;

TEST(Memory, NewAndClearedMemoryReadsEmptyRecords) {
    Memory memory(1024 * 5);
    EXPECT_EQ(memory.Size(), 5120);
    EXPECT_EQ(memory.RecordCount(), 1024);
    // A new memory's records read as opcode 0; Clear must bring back the same state after both
    // Write and Set.
    for (Word a = 0; a < 1024; ++a) ASSERT_EQ(memory.RecordAt(a)->opcode, 0);
    memory.Write(7, Instruction::Make(9, -5));
    memory.Set(1023, 77);
    memory.Clear();
    for (Word a = 0; a < 1024; ++a) {
        ASSERT_EQ(memory.RecordAt(a)->opcode, 0);
        ASSERT_EQ(memory.Get(a), 0);
    }
}

TEST(Memory, RecordsArePackedLittleEndianWhateverTheHost) {
    Memory memory(3 * 5);
    memory.Write(1, Instruction::Make(0xAB, 0x12345678));
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(memory.RecordAt(0));
    // Record 0 is bytes 0 to 4 and record 1 is bytes 5 to 9: opcode 0xAB first, then 0x12345678
    // lowest byte first.
    const std::uint8_t expected[] = {0, 0, 0, 0, 0, 0xAB, 0x78, 0x56, 0x34, 0x12, 0, 0, 0, 0, 0};
    for (int i = 0; i < 15; ++i) EXPECT_EQ(bytes[i], expected[i]) << "byte " << i;
}

TEST(Memory, SetChangesTheOperandAndKeepsTheOpcode) {
    Memory memory(4 * 5);
    memory.Write(2, Instruction::Make(6, 5));
    memory.Set(2, -7);
    EXPECT_EQ(memory.RecordAt(2)->opcode, 6);
    EXPECT_EQ(memory.Get(2), -7);
}

TEST(Memory, AddressesOutsideTheRecordsNeverReachTheBuffer) {
    Memory memory(4 * 5);
    // Each address is either negative or at least the record count of 4; the extremes check
    // addresses far beyond the buffer.
    for (Word bad : {-1, 4, 5, INT_MIN, INT_MAX}) {
        memory.Set(bad, 99);
        memory.Write(bad, Instruction::Make(3, 3));
        EXPECT_EQ(memory.Get(bad), 0);
        // RecordAt never yields null here: an address outside the records still gives a record
        // with opcode 0.
        EXPECT_EQ(memory.RecordAt(bad)->opcode, 0);
    }
    // The refused writes must not have landed on any valid record either.
    for (Word a = 0; a < 4; ++a) EXPECT_EQ(memory.Get(a), 0);
}

TEST(Register, IncAndDecWrap) {
    Register r;
    // Inc from INT_MAX wraps to INT_MIN, and Dec wraps back.
    r.Set(INT_MAX);
    r.Inc();
    EXPECT_EQ(r.Get(), INT_MIN);
    r.Dec();
    EXPECT_EQ(r.Get(), INT_MAX);
}

TEST(Controller, ResetSetsStartValuesAndKeepsMemory) {
    Controller controller(1024);
    // sp and bp start at 1023, the last record of a 1024-record memory.
    EXPECT_EQ(Snapshot(controller), (Registers{0, 0, 0, 1023, 1023, 0, 0}));
    Load(controller, {{OP_LDAU, 5}, {OP_PUSH}, {OP_CMPU, 1}, {OP_STOP}});
    test::StepToEnd(controller);
    controller.Io().SelectPort(65537);
    controller.Reset();
    EXPECT_EQ(Snapshot(controller), (Registers{0, 0, 0, 1023, 1023, 0, 0}));
    EXPECT_EQ(controller.Io().SelectedPort(), 0);
    EXPECT_EQ(controller.State().memory.RecordAt(0)->opcode, OP_LDAU);
    EXPECT_EQ(controller.State().memory.Get(1023), 5);  // the pushed word survives
    controller.Clear();
    // Clear, unlike Reset, also wipes memory, including the word pushed at 1023.
    EXPECT_EQ(controller.State().memory.RecordAt(0)->opcode, OP_STOP);
    EXPECT_EQ(controller.State().memory.Get(1023), 0);
}

TEST(Controller, WriteInstructionFillsRecordsAtWp) {
    Controller controller(1024);
    controller.WriteInstruction(OP_LDAU, 1);
    controller.WriteInstruction(0x100 + OP_ADDU, -2);  // only the low 8 bits count
    controller.WriteInstruction(OP_STOP, 0);
    const MachineState& s = controller.State();
    // Each WriteInstruction advances wp by one and leaves cp at 0.
    EXPECT_EQ(s.wp.Get(), 3);
    EXPECT_EQ(s.cp.Get(), 0);
    EXPECT_EQ(s.memory.RecordAt(1)->opcode, OP_ADDU);
    EXPECT_EQ(s.memory.Get(1), -2);
}

TEST(Controller, WriteInstructionPastTheLastRecordIsRefused) {
    Controller controller(4);
    for (int i = 0; i < 4; ++i) ASSERT_EQ(controller.WriteInstruction(OP_LDAU, i), 0);
    // With 4 records wp reaches 4 after four writes; the fifth is refused, and wp and the stored
    // records stay as they were.
    EXPECT_EQ(controller.WriteInstruction(OP_LDAU, 9), Controller::kWriteRefused);
    EXPECT_EQ(controller.State().wp.Get(), 4);
    for (Word a = 0; a < 4; ++a) EXPECT_EQ(controller.State().memory.Get(a), a);
}

TEST(Controller, GetRegisterByName) {
    Controller controller(1024);
    Load(controller, {{OP_LDAU, 42}, {OP_CMPU, 40}, {OP_STOP}});
    test::StepToEnd(controller);
    struct Case {
        const char* name;
        Word expected;
    };
    // Matching ignores case but not spaces; an unknown or empty name, or one with extra spaces,
    // reads 0.
    for (const Case& c : {Case{"akku", 42},
                          {"AkKu", 42},
                          {"result", 2},
                          {"RESULT", 2},
                          {"cp", 2},
                          {"sp", 1023},
                          {"bp", 1023},
                          {"pc", 0},
                          {"wp", 0},
                          {"il", 0},
                          {" sp", 0},
                          {"", 0},
                          {"akku ", 0}}) {
        EXPECT_EQ(controller.GetRegister(c.name), c.expected) << '"' << c.name << '"';
    }
}

// The table, the machine state's fields and the copies agree register by
// register: each gets its own distinct value through each path.
TEST(RegisterTable, EachEntryIsItsOwnRegister) {
    MachineState state(16);
    RegisterValues values;
    Word next = 100;
    // Values 100, 101, … follow the table's order, so a mix-up between two entries shows as a
    // wrong number.
    for (const RegisterInfo& info : kRegisterTable) values.Set(info.id, next++);
    state.SetRegisters(values);
    next = 100;
    for (const RegisterInfo& info : kRegisterTable) {
        EXPECT_EQ(state.RegisterOf(info.id).Get(), next) << info.name;
        // FindRegister is given the upper-cased name and must return this very table entry.
        EXPECT_EQ(FindRegister(AsciiUpper(info.name)), &info);
        ++next;
    }
    EXPECT_EQ(state.Registers(), values);
    EXPECT_EQ(state.akku.Get(), 100);  // the machine's order: akku first, il last
    EXPECT_EQ(state.il.Get(), 106);
    EXPECT_EQ(FindRegister("pc"), nullptr);
}

}  // namespace
}  // namespace tavrin
