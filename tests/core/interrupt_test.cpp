// The interrupt controller through its own operations, as an interrupt source
// on another thread would use it.
#include <gtest/gtest.h>

#include <thread>

#include "tests/support/program.h"

namespace tavrin {
namespace {

using test::Load;

class Interrupts : public ::testing::Test {
  protected:
    // Main program: an endless ADDU 1 loop from record 0 to 1 (JMP -1).
    // Handler at 10: LDAU 500; RETN -1. Handler at 20: LDAU 600; RETN -1.
    void SetUp() override {
        controller.Clear();
        for (const test::Rec& r : std::initializer_list<test::Rec>{{OP_ADDU, 1}, {OP_JMP, -1}}) {
            controller.WriteInstruction(r.opcode, r.operand);
        }
        Place(10, {{OP_LDAU, 500}, {OP_RETN, -1}});
        Place(20, {{OP_LDAU, 600}, {OP_RETN, -1}});
    }
    void Place(Word address, std::initializer_list<test::Rec> records) {
        for (const test::Rec& r : records) {
            controller.State().memory.Write(address++, Instruction::Make(r.opcode, r.operand));
        }
    }
    // One turn of the worker loop: Step, then Service.
    void Turn(int count = 1) {
        for (int i = 0; i < count; ++i) {
            ASSERT_NE(controller.Step(), 0);
            ic().Service();
        }
    }
    InterruptController& ic() { return controller.Interrupts(); }
    const MachineState& s() { return controller.State(); }

    Controller controller{1024};
};

TEST_F(Interrupts, WithNoLineEnabledServiceChangesNothing) {
    controller.State().il.Set(5);
    Turn(3);
    EXPECT_EQ(s().il.Get(), 5);
    EXPECT_EQ(s().sp.Get(), 1023);
    EXPECT_EQ(ic().Depth(), 0);
}

TEST_F(Interrupts, EntryPushesTheAddressBeforeTheNextInstructionAndReturnResumesThere) {
    ASSERT_EQ(ic().SetVector(3, 10), 0);
    Turn();  // ADDU at 0 ran; cp = 1
    ASSERT_EQ(ic().Raise(3, nullptr), 0);
    EXPECT_TRUE(ic().IsPending(3));
    Turn();  // JMP at 1 ran, cp = 0; entry
    EXPECT_EQ(s().cp.Get(), 10);
    EXPECT_EQ(s().memory.Get(1023), -1);  // cp - 1: the RETN and the advance resume at 0
    EXPECT_EQ(s().sp.Get(), 1022);
    EXPECT_EQ(s().il.Get(), 1);
    EXPECT_EQ(ic().Depth(), 1);
    EXPECT_FALSE(ic().IsPending(3));
    Turn(2);  // LDAU 500; RETN -1
    EXPECT_EQ(s().cp.Get(), 0);
    EXPECT_EQ(s().sp.Get(), 1023);
    EXPECT_EQ(s().il.Get(), 0);
    EXPECT_EQ(ic().Depth(), 0);
    EXPECT_EQ(s().akku.Get(), 500);
    Turn();  // the instruction that was next runs: nothing lost
    EXPECT_EQ(s().akku.Get(), 501);
}

TEST_F(Interrupts, TheSavedAddressOfTheWorkedExample) {
    // sp at 1023 and cp at 17 after the step: record 1023 receives 16.
    controller.State().memory.Write(16, Instruction::Make(OP_VAR, 0));
    controller.State().cp.Set(16);
    ic().SetVector(0, 10);
    ic().Raise(0, nullptr);
    Turn();
    EXPECT_EQ(s().memory.Get(1023), 16);
    EXPECT_EQ(s().cp.Get(), 10);
}

TEST_F(Interrupts, LowerLineWinsAndHandlersNest) {
    ic().SetVector(3, 10);
    ic().SetVector(5, 20);
    ic().Raise(5, nullptr);
    ic().Raise(3, nullptr);
    Turn();
    EXPECT_EQ(s().cp.Get(), 10);
    EXPECT_TRUE(ic().IsPending(5));
    Turn();  // one instruction of handler 3, then line 5 nests inside it
    EXPECT_EQ(s().cp.Get(), 20);
    EXPECT_EQ(ic().Depth(), 2);
    EXPECT_EQ(s().il.Get(), 2);
    Turn(2);  // handler 5 returns into handler 3
    EXPECT_EQ(ic().Depth(), 1);
    EXPECT_EQ(s().cp.Get(), 11);
    Turn();  // handler 3 returns
    EXPECT_EQ(ic().Depth(), 0);
    EXPECT_EQ(s().il.Get(), 0);
    EXPECT_EQ(s().sp.Get(), 1023);
}

TEST_F(Interrupts, RefusedRequestsAreReportedAndChangeNothing) {
    InterruptSemaphore semaphore(0);
    EXPECT_NE(ic().Raise(7, &semaphore), 0);  // disabled line
    EXPECT_NE(ic().Raise(-1, &semaphore), 0);
    EXPECT_NE(ic().Raise(512, &semaphore), 0);
    EXPECT_NE(ic().SetVector(512, 10), 0);
    EXPECT_NE(ic().SetVector(-1, 10), 0);
    EXPECT_FALSE(ic().IsPending(7));
    Turn(2);
    EXPECT_EQ(ic().Depth(), 0);
    ic().Reset();
    EXPECT_FALSE(semaphore.try_acquire());  // never stored, so never released
}

TEST_F(Interrupts, DisabledPendingLineWaitsUntilEnabledAgain) {
    ic().SetVector(2, 10);
    ic().Raise(2, nullptr);
    ic().SetVector(2, 0);
    ic().SetVector(4, 20);  // another line enabled: still no entry at address 0
    Turn(3);
    EXPECT_TRUE(ic().IsPending(2));
    EXPECT_EQ(ic().Depth(), 0);
    EXPECT_EQ(s().sp.Get(), 1023);
    ic().SetVector(2, 10);
    Turn();
    EXPECT_EQ(s().cp.Get(), 10);
}

TEST_F(Interrupts, EverySourceOfOneHandlerRunIsReleasedWhenItReturns) {
    InterruptSemaphore first(0), second(0);
    ic().SetVector(1, 10);
    ic().Raise(1, &first);
    ic().Raise(1, &second);  // still pending: served by the same handler run
    Turn();
    EXPECT_EQ(s().cp.Get(), 10);
    EXPECT_FALSE(first.try_acquire());
    Turn(2);  // LDAU, RETN
    EXPECT_TRUE(first.try_acquire());
    EXPECT_TRUE(second.try_acquire());
}

TEST_F(Interrupts, ResetReleasesWaitingAndPendingSources) {
    InterruptSemaphore entered(0), pending(0), disabledPending(0);
    ic().SetVector(1, 10);
    ic().SetVector(2, 20);
    ic().SetVector(3, 20);
    ic().Raise(1, &entered);
    ic().Raise(2, &pending);
    ic().Raise(3, &disabledPending);
    ic().SetVector(3, 0);
    Turn();
    ASSERT_EQ(ic().Depth(), 1);
    controller.Reset();
    EXPECT_TRUE(entered.try_acquire());
    EXPECT_TRUE(pending.try_acquire());
    EXPECT_TRUE(disabledPending.try_acquire());
    EXPECT_EQ(ic().Depth(), 0);
    EXPECT_EQ(ic().Vector(1), 0);
    EXPECT_NE(ic().Raise(1, nullptr), 0);  // lines must be enabled again
    // A later Reset still clears what was set after the first one.
    ic().SetVector(5, 30);
    controller.Reset();
    EXPECT_EQ(ic().Vector(5), 0);
}

TEST_F(Interrupts, ReturnAtDepthZeroAndLaterEntriesAreNotConfused) {
    // A RETN -1 with no handler open: il becomes -1 and nothing is released.
    Place(30, {{OP_LDAU, -1}, {OP_PUSH}, {OP_RETN, -1}});  // "returns" to record 0
    controller.State().cp.Set(30);
    Turn(3);
    EXPECT_EQ(s().il.Get(), -1);
    EXPECT_EQ(ic().Depth(), 0);
    // A handler entered afterwards is not taken for returned at once.
    InterruptSemaphore semaphore(0);
    ic().SetVector(0, 10);
    ic().Raise(0, &semaphore);
    Turn();  // entry: il 0
    EXPECT_EQ(ic().Depth(), 1);
    Turn();  // LDAU 500 inside the handler
    EXPECT_EQ(ic().Depth(), 1);
    EXPECT_FALSE(semaphore.try_acquire());
    Turn();  // RETN -1
    EXPECT_EQ(ic().Depth(), 0);
    EXPECT_TRUE(semaphore.try_acquire());
}

TEST_F(Interrupts, NestingIsBoundedAndExtraLinesStayPending) {
    // Handler at 40 does nothing but loop, so every Service may nest another line.
    Place(40, {{OP_JMP, 39}});
    for (Word line = 0; line < 512; ++line) ic().SetVector(line, 40);
    for (Word line = 0; line < 512; ++line) ic().Raise(line, nullptr);
    Turn(512);
    EXPECT_EQ(ic().Depth(), 512);
    ic().SetVector(0, 40);
    ic().Raise(0, nullptr);
    Turn(5);
    EXPECT_EQ(ic().Depth(), 512);
    EXPECT_TRUE(ic().IsPending(0));
}

TEST_F(Interrupts, RaisedFromAnotherThreadDuringARun) {
    ic().SetVector(9, 10);
    controller.Run();
    // Raised once the main loop is under way.
    test::SnapshotWhen(controller, [](const MachineSnapshot& m) { return m.registers.akku > 0; });
    InterruptSemaphore done(0);
    std::thread source([&] {
        ic().Raise(9, &done);
        done.acquire();  // released when the handler returns
    });
    source.join();
    controller.Stop();
    controller.Wait();
    EXPECT_EQ(ic().Depth(), 0);
    EXPECT_FALSE(controller.GetFault());
    EXPECT_GE(s().akku.Get(), 500);  // the handler's LDAU 500, counted on from there
}

}  // namespace
}  // namespace tavrin
