// The controller's debugging interface: single steps, breakpoints, slowed runs,
// stepping back and copies of the machine taken while it runs.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "tests/support/program.h"

namespace tavrin {
namespace {

using test::Load;

void StepOnce(Controller& controller) {
    ASSERT_EQ(controller.RunSteps(1), 0);
    controller.Wait();
}

TEST(Debugging, StepExecutesExactlyOneInstruction) {
    Controller controller(1024);
    Load(controller, {{OP_LDAU, 5}, {OP_ADDU, 2}, {OP_STOP}});
    StepOnce(controller);
    EXPECT_EQ(controller.State().akku.Get(), 5);
    EXPECT_EQ(controller.State().cp.Get(), 1);
    EXPECT_EQ(controller.LastHalt(), HaltReason::StepLimit);
    EXPECT_EQ(controller.IsRunning(), 0);
    StepOnce(controller);
    EXPECT_EQ(controller.State().akku.Get(), 7);
    EXPECT_EQ(controller.StepCount(), 2u);
}

TEST(Debugging, AStepIncludesItsInterruptCheck) {
    Controller controller(1024);
    Load(controller, {{OP_ADDU, 1}, {OP_ADDU, 1}, {OP_STOP}});
    controller.State().memory.Write(10, Instruction::Make(OP_LDAU, 500));
    ASSERT_EQ(controller.Interrupts().SetVector(2, 10), 0);
    ASSERT_EQ(controller.Interrupts().Raise(2, nullptr), 0);
    StepOnce(controller);
    // The ADDU ran, then the pending line was entered before the step ended.
    EXPECT_EQ(controller.State().akku.Get(), 1);
    EXPECT_EQ(controller.State().cp.Get(), 10);
    EXPECT_EQ(controller.Interrupts().Depth(), 1);
    EXPECT_EQ(controller.StepCount(), 1u);
    StepOnce(controller);  // exactly the handler's first instruction, nothing more
    EXPECT_EQ(controller.State().akku.Get(), 500);
    EXPECT_EQ(controller.State().cp.Get(), 11);
}

TEST(Debugging, SteppingOverAStopHaltsAndStaysOnIt) {
    Controller controller(1024);
    Load(controller, {{OP_LDAU, 1}, {OP_STOP}});
    StepOnce(controller);
    StepOnce(controller);
    EXPECT_EQ(controller.LastHalt(), HaltReason::Stop);
    EXPECT_EQ(controller.State().cp.Get(), 1);
    StepOnce(controller);
    EXPECT_EQ(controller.State().cp.Get(), 1);
}

TEST(Debugging, FaultWhileSteppingIsRecordedAndStepBackClearsIt) {
    Controller controller(1024);
    Load(controller, {{OP_LDAU, 4}, {OP_DIVU, 0}, {OP_STOP}});
    StepOnce(controller);
    StepOnce(controller);
    EXPECT_EQ(controller.LastHalt(), HaltReason::Fault);
    EXPECT_EQ(controller.GetFault().kind, FaultKind::DivisionByZero);
    EXPECT_EQ(controller.State().cp.Get(), 1);
    ASSERT_TRUE(controller.StepBack());  // undoes the LDAU: the faulting DIVU changed nothing
    EXPECT_FALSE(controller.GetFault());
    EXPECT_EQ(controller.State().akku.Get(), 0);
    EXPECT_EQ(controller.State().cp.Get(), 0);
}

TEST(Debugging, BreakpointStopsBeforeItsInstructionAndRunContinuesFromIt) {
    Controller controller(1024);
    // Counts in akku; a breakpoint on the ADDU at 1.
    Load(controller, {{OP_LDAU, 0}, {OP_ADDU, 1}, {OP_CMPU, 3}, {OP_JNZ, 0}, {OP_STOP}});
    controller.SetBreakpoint(1, true);
    EXPECT_TRUE(controller.HasBreakpoint(1));
    for (Word expected = 0; expected < 3; ++expected) {
        controller.Run();
        controller.Wait();
        EXPECT_EQ(controller.LastHalt(), HaltReason::Breakpoint);
        EXPECT_EQ(controller.State().cp.Get(), 1);
        EXPECT_EQ(controller.State().akku.Get(), expected);
    }
    controller.ClearBreakpoints();
    controller.Run();
    controller.Wait();
    EXPECT_EQ(controller.LastHalt(), HaltReason::Stop);
    EXPECT_EQ(controller.State().akku.Get(), 3);
}

TEST(Debugging, StepBackRestoresRegistersMemoryPortAndCellsAcrossCallsAndReturns) {
    Controller controller(1024);
    Load(controller, {{OP_LDAU, 9},       // 0
                      {OP_IOPTU, 7},      // 1
                      {OP_OUT},           // 2 cell 7 := 9
                      {OP_STAD, 10},      // 3
                      {OP_CALL, 6},       // 4 -> 7
                      {OP_STOP},          // 5
                      {OP_STOP},          // 6
                      {OP_PUSH},          // 7
                      {OP_POP},           // 8
                      {OP_IOPTU, 65537},  // 9 ... overwritten as a variable below
                      {OP_RET}});         // 10
    // STAD 10 stores into the RET's operand: a store into code, undone like
    // any other word.
    controller.Io().SetCell(7, -1);
    struct Seen {
        test::Registers registers;
        Word port;
        Word cell;
        Word word10;
        Word word1023;
    };
    std::vector<Seen> seen;
    auto look = [&] {
        const MachineState& s = controller.State();
        return Seen{test::Snapshot(controller), controller.Io().SelectedPort(),
                    controller.Io().Cell(7), s.memory.Get(10), s.memory.Get(1023)};
    };
    seen.push_back(look());
    for (int i = 0; i < 9; ++i) {
        StepOnce(controller);
        seen.push_back(look());
    }
    ASSERT_EQ(controller.UndoDepth(), 9u);
    for (int i = 8; i >= 0; --i) {
        ASSERT_TRUE(controller.StepBack());
        const Seen now = look();
        const Seen& then = seen[static_cast<std::size_t>(i)];
        EXPECT_EQ(now.registers, then.registers) << "after undoing step " << i + 1;
        EXPECT_EQ(now.port, then.port) << i;
        EXPECT_EQ(now.cell, then.cell) << i;
        EXPECT_EQ(now.word10, then.word10) << i;
        EXPECT_EQ(now.word1023, then.word1023) << i;
    }
    EXPECT_FALSE(controller.StepBack());
    EXPECT_EQ(controller.StepCount(), 0u);
}

// Step back over one instruction of each kind that writes: the whole machine
// must be as it was before every step, in reverse order.
enum class Changes { Memory, Cell, Port, Registers };

struct UndoCase {
    const char* name;
    std::vector<test::Rec> program;  // the last record is the instruction under test
    Changes changes;                 // what that instruction must change
    std::function<void(Controller&)> prepare = nullptr;     // before the first step
    std::function<void(Controller&)> beforeLast = nullptr;  // before the last step
};

class StepBackOver : public ::testing::TestWithParam<UndoCase> {};

TEST_P(StepBackOver, RestoresTheWholeMachine) {
    const UndoCase& c = GetParam();
    Controller controller(1024);
    controller.Clear();
    for (const test::Rec& r : c.program) controller.WriteInstruction(r.opcode, r.operand);
    if (c.prepare) c.prepare(controller);
    std::vector<test::Machine> before;
    for (std::size_t i = 0; i < c.program.size(); ++i) {
        if (i + 1 == c.program.size() && c.beforeLast) c.beforeLast(controller);
        before.push_back(test::WholeMachine(controller));
        StepOnce(controller);
        ASSERT_EQ(controller.LastHalt(), HaltReason::StepLimit) << "step " << i;
    }
    const test::Machine last = test::WholeMachine(controller);
    const test::Machine& previous = before.back();
    switch (c.changes) {
        case Changes::Memory:
            ASSERT_NE(last.records, previous.records);
            break;
        case Changes::Cell:
            ASSERT_NE(last.cells, previous.cells);
            break;
        case Changes::Port:
            ASSERT_NE(last.port, previous.port);
            break;
        case Changes::Registers:
            ASSERT_NE(last.registers, previous.registers);
            break;
    }
    ASSERT_EQ(controller.UndoDepth(), c.program.size());
    for (std::size_t i = before.size(); i-- > 0;) {
        ASSERT_TRUE(controller.StepBack());
        const test::Machine now = test::WholeMachine(controller);
        EXPECT_EQ(now, before[i]) << "after undoing step " << i + 1 << ":"
                                  << test::Differences(now, before[i]);
    }
    EXPECT_FALSE(controller.StepBack());
}

void PrintTo(const UndoCase& c, std::ostream* os) {
    *os << c.name;
}

// Line 2 enters a handler at 10 (LDAU 500).
void PlaceHandler(Controller& controller) {
    controller.State().memory.Write(10, Instruction::Make(OP_LDAU, 500));
    ASSERT_EQ(controller.Interrupts().SetVector(2, 10), 0);
}
void RaiseLine2(Controller& controller) {
    ASSERT_EQ(controller.Interrupts().Raise(2, nullptr), 0);
}

INSTANTIATE_TEST_SUITE_P(
    EveryKindOfWrite, StepBackOver,
    ::testing::Values(
        UndoCase{"Stad", {{OP_LDAU, 7}, {OP_STAD, 100}}, Changes::Memory},
        UndoCase{"StadIntoItsOwnRecord", {{OP_LDAU, 7}, {OP_STAD, 1}}, Changes::Memory},
        UndoCase{"Stl", {{OP_LDAU, 5}, {OP_STL, -3}}, Changes::Memory},
        UndoCase{
            "Stli", {{OP_LDAU, 200}, {OP_STL, -2}, {OP_LDAU, 9}, {OP_STLI, -2}}, Changes::Memory},
        UndoCase{"Push", {{OP_LDAU, 3}, {OP_PUSH}}, Changes::Memory},
        UndoCase{"Call", {{OP_LDAU, 1}, {OP_CALL, 5}}, Changes::Memory},
        UndoCase{"Newb", {{OP_LDAU, 1}, {OP_NEWB}}, Changes::Memory},
        UndoCase{"OutToACell", {{OP_LDAU, 4}, {OP_IOPTU, 7}, {OP_OUT}}, Changes::Cell},
        UndoCase{"Ioptd",
                 {{OP_IOPTD, 50}},
                 Changes::Port,
                 [](Controller& c) { c.State().memory.Set(50, 33); }},
        UndoCase{"InFromACell",
                 {{OP_IOPTU, 7}, {OP_IN}},
                 Changes::Registers,
                 [](Controller& c) { c.Io().SetCell(7, 12); }},
        UndoCase{
            "PushAndPop", {{OP_LDAU, 3}, {OP_PUSH}, {OP_LDAU, 4}, {OP_POP}}, Changes::Registers},
        UndoCase{"CallAndRet", {{OP_CALL, 0}, {OP_RET}}, Changes::Registers},  // CALL 0 goes to 1
        UndoCase{"NewbAndOldb", {{OP_NEWB}, {OP_RES, 3}, {OP_OLDB}}, Changes::Registers},
        // The interrupt check after the step writes the saved cp on the stack.
        UndoCase{"InterruptEntry",
                 {{OP_LDAU, 1}, {OP_ADDU, 1}},
                 Changes::Memory,
                 PlaceHandler,
                 RaiseLine2},
        // Both the instruction and the interrupt check write the word at sp.
        UndoCase{"StoreAtSpThenInterruptEntry",
                 {{OP_LDAU, 8}, {OP_STAD, 1023}},
                 Changes::Memory,
                 [](Controller& c) {
                     c.State().memory.Set(1023, 55);
                     PlaceHandler(c);
                 },
                 RaiseLine2}),
    [](const ::testing::TestParamInfo<UndoCase>& info) { return std::string(info.param.name); });

TEST(Debugging, StepBackReachesIntoFullSpeedRunsAndResetForgetsTheRecording) {
    Controller controller(1024);
    Load(controller, {{OP_ADDU, 1}, {OP_ADDU, 1}, {OP_ADDU, 1}, {OP_STOP}});
    StepOnce(controller);
    EXPECT_EQ(controller.UndoDepth(), 1u);
    controller.Run();
    controller.Wait();
    ASSERT_EQ(controller.LastHalt(), HaltReason::Stop);
    EXPECT_EQ(controller.UndoDepth(), 4u);
    // Back over the STOP, then over each ADDU, down to the start.
    for (Word akku = 3; akku >= 0; --akku) {
        ASSERT_TRUE(controller.StepBack());
        EXPECT_EQ(controller.StepCount(), static_cast<std::uint64_t>(akku));
        EXPECT_EQ(controller.State().akku.Get(), akku);
        EXPECT_EQ(controller.State().cp.Get(), akku);
        EXPECT_EQ(controller.LastHalt(), HaltReason::None);
    }
    EXPECT_FALSE(controller.StepBack());
    StepOnce(controller);
    controller.Reset();
    EXPECT_EQ(controller.UndoDepth(), 0u);
    EXPECT_FALSE(controller.StepBack());
}

TEST(Debugging, StepBackGoesBeyondTheStepsItKeeps) {
    Controller controller(1024);
    Load(controller, {{OP_ADDU, 1}, {OP_JMP, -1}});
    const std::uint64_t steps = UndoLog::kCapacity + 50;
    controller.RunSteps(steps);
    controller.Wait();
    EXPECT_EQ(controller.UndoDepth(), steps);
    EXPECT_EQ(controller.State().akku.Get(), static_cast<Word>(steps / 2));
    for (std::uint64_t left = steps; left > 0; --left) {
        ASSERT_TRUE(controller.StepBack()) << left;
        // Every second step is an ADDU: akku counts the ADDUs run so far.
        ASSERT_EQ(controller.State().akku.Get(), static_cast<Word>(left / 2)) << left;
    }
    EXPECT_EQ(controller.StepCount(), 0u);
    EXPECT_FALSE(controller.StepBack());
}

// Waits until the run has taken `steps` steps; returns the latest snapshot.
MachineSnapshot WaitForSteps(Controller& controller, std::uint64_t steps) {
    return test::SnapshotWhen(controller,
                              [steps](const MachineSnapshot& s) { return s.steps >= steps; });
}

TEST(Debugging, SlowedRunKeepsItsRateAndCanBeSpedUp) {
    Controller controller(1024);
    Load(controller, {{OP_ADDU, 1}, {OP_JMP, -1}});
    controller.SetSpeed(100);
    const auto start = std::chrono::steady_clock::now();
    controller.Run();
    const MachineSnapshot slowed = WaitForSteps(controller, 5);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(slowed.running);
    // Never faster than the chosen rate: a loaded machine only loosens this bound.
    EXPECT_LE(slowed.steps, static_cast<std::uint64_t>(100 * seconds) + 2);

    // Full speed, during the run: a million steps, which would take almost
    // three hours at the slowed rate.
    controller.SetSpeed(0);
    EXPECT_TRUE(WaitForSteps(controller, 1000000).running);
    controller.Stop();
    controller.Wait();
}

TEST(Debugging, StepBackAfterASlowedRunWasSpedUpLandsOnTheStepBefore) {
    Controller controller(1024);
    Load(controller, {{OP_ADDU, 1}, {OP_STAD, 100}, {OP_JMP, -1}});
    controller.SetSpeed(1000);
    controller.Run();
    ASSERT_GE(WaitForSteps(controller, 3).steps, 3u);
    // The steps from here on are not kept one by one, so the records of the
    // slowed part would restore registers that do not belong to the memory.
    controller.SetSpeed(0);
    ASSERT_GE(WaitForSteps(controller, 100000).steps, 100000u);
    controller.Stop();
    controller.Wait();
    const std::uint64_t end = controller.StepCount();
    EXPECT_EQ(controller.UndoDepth(), end);
    // After k steps of ADDU, STAD, JMP: akku (k + 2) / 3, the variable (k + 1) / 3.
    for (std::uint64_t k = end - 1; k + 5 > end; --k) {
        ASSERT_TRUE(controller.StepBack());
        EXPECT_EQ(controller.StepCount(), k);
        EXPECT_EQ(controller.State().akku.Get(), static_cast<Word>((k + 2) / 3));
        EXPECT_EQ(controller.State().memory.Get(100), static_cast<Word>((k + 1) / 3));
    }
}

TEST(Debugging, SnapshotsFollowARunningProgram) {
    Controller controller(1024);
    Load(controller, {{OP_ADDU, 1}, {OP_STAD, 100}, {OP_JMP, -1}});
    controller.Run();
    MachineSnapshot first;
    controller.Snapshot(first);
    // The copy after next was certainly taken during the run.
    const MachineSnapshot later = test::SnapshotWhen(
        controller, [&](const MachineSnapshot& s) { return s.version > first.version + 1; });
    EXPECT_TRUE(later.running);
    ASSERT_EQ(later.memory.size(), 1024u);
    // A consistent copy: the stored word trails akku by at most one turn.
    const Word akku = later.registers.akku;
    const Word stored = later.memory[100].Operand();
    EXPECT_TRUE(stored == akku || stored == akku - 1) << stored << " vs " << akku;
    controller.Stop();
    controller.Wait();
    MachineSnapshot idle;
    controller.Snapshot(idle);
    EXPECT_FALSE(idle.running);
    EXPECT_EQ(idle.registers.akku, controller.State().akku.Get());
}

}  // namespace
}  // namespace tavrin
