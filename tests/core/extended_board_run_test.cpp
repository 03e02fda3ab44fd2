// The extended board on the worker thread with the host's clock, and raises
// posted from another thread while it runs.
#include <gtest/gtest.h>

#include <thread>

#include "session/session.h"

namespace tavrin {
namespace {

// Line 0 (the timer) and line 2 count into their variables; the main
// program waits until `ticks` + `presses` reaches 3.
constexpr std::string_view kCounting = R"(
        JMP main
        JMP on_timer
        JMP on_press
ticks = 0
presses = 0
saved = 0
period = 0
on_timer:
        STAD saved ; LDAD ticks ; ADDU 1 ; STAD ticks ; LDAD saved
        RETN $FFFFFFFF
on_press:
        STAD saved ; LDAD presses ; ADDU 1 ; STAD presses ; LDAD saved
        RETN $FFFFFFFF
main:
        IOPTU 32777 ; LDAD period ; OUT   # 0: the timer stays off
wait:
        LDAD ticks ; ADDD presses ; CMPU 3 ; JN wait
        STOP
)";

class ExtendedBoardRun : public ::testing::Test {
  protected:
    void SetUp() override {
        controller().SetBoardKind(BoardKind::Extended);
        const ProgramResult program = session.Programm(kCounting);
        ASSERT_TRUE(program.Ok()) << program.ErrorReport();
        controller().Interrupts().SetVector(ports::kTimerLine, 1);
        controller().Interrupts().SetVector(2, 2);
    }
    Word Variable(std::string_view name) {
        return controller().State().memory.Get(*session.VariableAddress(name));
    }
    Controller& controller() { return session.Machine(); }
    Session session;
};

TEST_F(ExtendedBoardRun, ATimerTheProgramStartsTicksOnTheHostClockWhileTheWorkerRuns) {
    controller().State().memory.Set(*session.VariableAddress("period"), 1);
    ASSERT_EQ(controller().Run(), 0);
    controller().Wait();  // ends only after three ticks
    EXPECT_EQ(controller().LastHalt(), HaltReason::Stop);
    EXPECT_EQ(Variable("ticks"), 3);
    EXPECT_EQ(controller().Interrupts().Depth(), 0);
}

TEST_F(ExtendedBoardRun, RaisesPostedFromAnotherThreadAreEnteredDuringTheRun) {
    ASSERT_EQ(controller().Run(), 0);
    const auto presses = static_cast<std::size_t>(*session.VariableAddress("presses"));
    MachineSnapshot seen;
    for (Word press = 0; press < 3; ++press) {
        // Each press is entered before the next is posted, so none is merged
        // with a raise still pending. The worker's copy of the machine tells.
        controller().PostRaise(2);
        do {
            std::this_thread::yield();
            controller().Snapshot(seen);
        } while (controller().IsRunning() != 0 &&
                 (seen.memory.size() <= presses || seen.memory[presses].Operand() == press));
    }
    controller().Wait();
    EXPECT_EQ(controller().LastHalt(), HaltReason::Stop);
    EXPECT_EQ(Variable("presses"), 3);
}

}  // namespace
}  // namespace tavrin
