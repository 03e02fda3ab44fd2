// The extended board: the interrupt devices on ports 32774 to 32777, the
// timer on the virtual clock, the return point of a handler, and step back
// across interrupts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/virtual_clock.h"
#include "session/session.h"

namespace tavrin {
namespace {

// The vector table at the start of memory, a handler for line 0 (the timer)
// that counts into `ticks`, saving akku, and a handler for line 2 that
// counts into `presses`.
constexpr std::string_view kVectorTable = R"(
        JMP main            # record 0
        JMP on_timer        # record 1: line 0's vector
        JMP on_press        # record 2: line 2's vector
ticks = 0
presses = 0
saved = 0
on_timer:
        STAD saved
        LDAD ticks ; ADDU 1 ; STAD ticks
        LDAD saved
        RETN $FFFFFFFF
on_press:
        STAD saved
        LDAD presses ; ADDU 1 ; STAD presses
        LDAD saved
        RETN $FFFFFFFF
main:
        IOPTU 32774 ; LDAU 0 ; OUT   # line 0
        IOPTU 32775 ; LDAU 1 ; OUT   # its handler: record 1
        IOPTU 32774 ; LDAU 2 ; OUT   # line 2
        IOPTU 32775 ; LDAU 2 ; OUT   # its handler: record 2
)";

class ExtendedBoard : public ::testing::Test {
  protected:
    void Programm(std::string_view source, BoardKind kind = BoardKind::Extended) {
        controller().SetBoardKind(kind);
        controller().Io().SetClock(&clock);
        const ProgramResult program = session.Programm(source);
        ASSERT_TRUE(program.Ok()) << program.ErrorReport();
    }
    std::optional<HaltReason> RunClocked(std::uint64_t limit = 1'000'000) {
        return RunOnVirtualClock(controller(), clock, limit, {});
    }
    Word Variable(std::string_view name) {
        const auto address = session.VariableAddress(name);
        EXPECT_TRUE(address) << name;
        return address ? controller().State().memory.Get(*address) : 0;
    }
    Controller& controller() { return session.Machine(); }

    Session session;
    VirtualClock clock{0};
};

// Writes then reads every device port; the seen_ variables receive what each IN gave.
constexpr std::string_view kPortRoundTrip = R"(
seen_select = 0
seen_vector = 0
seen_pending = 0
seen_timer = 0
        IOPTU 32774 ; LDAU 7 ; OUT
        LDAU 512 ; OUT          # out of range: the selection stays 7
        IN ; STAD seen_select
        IOPTU 32775 ; LDAU 40 ; OUT
        IN ; STAD seen_vector
        IOPTU 32776 ; LDAU 8 ; OUT   # line 8 is disabled: dropped
        IN ; STAD seen_pending
        IOPTU 32777 ; LDAU 250 ; OUT
        IN ; STAD seen_timer
        STOP
)";

TEST_F(ExtendedBoard, DevicePortsSelectSetRaiseAndTime) {
    Programm(kPortRoundTrip);
    ASSERT_EQ(RunClocked(), HaltReason::Stop);
    EXPECT_EQ(Variable("seen_select"), 7);
    EXPECT_EQ(Variable("seen_vector"), 40);
    EXPECT_EQ(Variable("seen_pending"), -1);
    EXPECT_EQ(Variable("seen_timer"), 250);
    const InterruptView view = controller().ViewInterrupts();
    EXPECT_TRUE(view.extended);
    EXPECT_EQ(view.devices.selectedLine, 7);
    EXPECT_EQ(view.devices.period, 250);
    EXPECT_EQ(view.timeToTick, 250);
    ASSERT_EQ(view.lines.size(), 1u);
    EXPECT_EQ(view.lines[0], (InterruptLineState{7, 40, false}));
}

TEST_F(ExtendedBoard, OnTheClassicBoardTheDevicePortsReadZeroAndDoNothing) {
    Programm(kPortRoundTrip, BoardKind::Classic);
    ASSERT_EQ(RunClocked(), HaltReason::Stop);
    for (const char* name : {"seen_select", "seen_vector", "seen_pending", "seen_timer"})
        EXPECT_EQ(Variable(name), 0) << name;
    const InterruptView view = controller().ViewInterrupts();
    EXPECT_FALSE(view.extended);
    EXPECT_TRUE(view.lines.empty());
    EXPECT_EQ(view.devices.period, 0);
}

TEST_F(ExtendedBoard, TheTimerTicksOncePerPeriodOnTheVirtualClock) {
    Programm(std::string(kVectorTable) + R"(
now = 0
        IOPTU 32777 ; LDAU 2 ; OUT   # every 2 ms
wait:
        LDAD ticks ; CMPU 5 ; JN wait
        IOPTU 32770 ; IN ; STAD now
        IOPTU 32777 ; IN ; STAD ticks_period
        LDAU 0 ; OUT                 # stop the timer
        STOP
ticks_period = 0
)");
    ASSERT_EQ(RunClocked(), HaltReason::Stop);
    EXPECT_EQ(Variable("ticks"), 5);
    EXPECT_EQ(Variable("now"), 10);  // the fifth tick falls at 10 ms
    EXPECT_EQ(Variable("ticks_period"), 2);
    EXPECT_EQ(controller().ViewInterrupts().devices.period, 0);
}

TEST_F(ExtendedBoard, ATickInsideADelayIsRaisedWhenTheDelayEnds) {
    Programm(std::string(kVectorTable) + R"(
after = 0
        IOPTU 32777 ; LDAU 10 ; OUT
        IOPTU 32772 ; LDAU 25 ; OUT  # two periods pass inside: one tick
        LDAD ticks ; STAD after
        STOP
)");
    ASSERT_EQ(RunClocked(), HaltReason::Stop);
    EXPECT_EQ(Variable("after"), 1);
    const InterruptView view = controller().ViewInterrupts();
    EXPECT_EQ(view.timeToTick, 10);  // the next one period after the delay
}

TEST_F(ExtendedBoard, ResetStopsTheTimerDisablesTheLinesAndSelectsLineZero) {
    Programm(std::string(kVectorTable) + R"(
        IOPTU 32777 ; LDAU 3 ; OUT
        IOPTU 32774 ; LDAU 9 ; OUT
        IOPTU 32776 ; LDAU 2 ; OUT
        STOP
)");
    ASSERT_EQ(RunClocked(), HaltReason::Stop);
    controller().Reset();
    const InterruptView view = controller().ViewInterrupts();
    EXPECT_TRUE(view.lines.empty());
    EXPECT_EQ(view.depth, 0);
    EXPECT_EQ(view.devices, DeviceState{});
    EXPECT_TRUE(view.extended);
}

TEST_F(ExtendedBoard, APostedRaiseIsShownPendingAndEnteredBeforeTheNextInstructionEnds) {
    Programm(std::string(kVectorTable) + R"(
wait:
        LDAD presses ; CMPU 1 ; JN wait
        STOP
)");
    ASSERT_EQ(controller().RunStepsHere(13), HaltReason::StepLimit);  // the vectors are set
    controller().PostRaise(2);
    const InterruptView view = controller().ViewInterrupts();
    ASSERT_EQ(view.lines.size(), 2u);
    EXPECT_TRUE(view.lines[1].pending);
    ASSERT_EQ(controller().RunStepsHere(1), HaltReason::StepLimit);
    EXPECT_EQ(controller().State().cp.Get(), 2);  // in line 2's vector
    EXPECT_EQ(RunClocked(), HaltReason::Stop);
    EXPECT_EQ(Variable("presses"), 1);
}

// A main program with every kind of instruction that decides what runs next,
// run once undisturbed and once with an interrupt taken after each of its
// instructions in turn: the main program must run the same records in the
// same order and end with the same registers and variables.
constexpr std::string_view kEveryKind = R"(
        JMP main        # record 0
        JMP handler     # record 1: line 5's vector
kept = 0
handler:
        STAD kept
        LDAU 99         # the handler uses akku and restores it
        LDAD kept
        RETN $FFFFFFFF
sub:
        LDAU 4 ; STAD y
        RET
sub2:
        RETN 1          # drops the argument
main:
        IOPTU 32774 ; LDAU 5 ; OUT
        IOPTU 32775 ; LDAU 1 ; OUT
        LDAU 3 ; CMPU 3   # result 0
        IF 1              # a skip
        LDAU 50
        JZ on             # a conditional jump
        LDAU 60
on:
        STAD y            # a store
        CALL sub          # a call, a return
        PUSH
        CALL sub2         # a return that drops an argument
        JMP done          # a jump
        LDAU 70
done:
        ADDD y
        STOP
y = 0
)";

// The records the main program runs, in order, with line 5 raised by hand
// before the main program's instruction number `raiseBefore` (counted from 0).
std::vector<Word> MainRecords(Controller& controller, std::optional<std::size_t> raiseBefore) {
    // Record 1 (the vector's JMP) and records 2 to 5 are the handler; the
    // variables are placed after the code.
    const auto inHandler = [](Word cp) { return cp >= 1 && cp <= 5; };
    std::vector<Word> seen;
    for (int turn = 0; turn < 2000; ++turn) {
        const Word cp = controller.State().cp.Get();
        if (!inHandler(cp)) {
            if (raiseBefore == seen.size()) controller.PostRaise(5);
            seen.push_back(cp);
        }
        if (controller.RunStepsHere(1) != HaltReason::StepLimit) break;
    }
    return seen;
}

TEST_F(ExtendedBoard, AHandlerResumesAtTheInstructionThatWasDueAfterEveryKindOfInstruction) {
    Programm(kEveryKind);
    const std::vector<Word> undisturbed = MainRecords(controller(), std::nullopt);
    ASSERT_EQ(controller().LastHalt(), HaltReason::Stop);
    const RegisterValues endRegisters = controller().State().Registers();
    const Word endY = Variable("y");
    ASSERT_GT(undisturbed.size(), 20u);

    // Line 5 is enabled by the main program's 7th instruction.
    for (std::size_t step = 7; step + 1 < undisturbed.size(); ++step) {
        SCOPED_TRACE("interrupt after main instruction " + std::to_string(step));
        Programm(kEveryKind);
        const std::uint64_t before = controller().StepCount();
        EXPECT_EQ(MainRecords(controller(), step), undisturbed);
        EXPECT_EQ(controller().LastHalt(), HaltReason::Stop);
        EXPECT_GT(controller().StepCount() - before, undisturbed.size());  // the handler ran
        EXPECT_EQ(controller().State().Registers(), endRegisters);
        EXPECT_EQ(Variable("y"), endY);
        EXPECT_EQ(controller().Interrupts().Depth(), 0);
    }
}

// Everything step back is to restore, in one comparable value.
struct MachinePoint {
    RegisterValues registers;
    std::vector<Word> memory;
    InterruptState lines;
    DeviceState devices;
    bool operator==(const MachinePoint&) const = default;
};

MachinePoint PointOf(Controller& controller) {
    MachinePoint point{controller.State().Registers(),
                       {},
                       controller.Interrupts().Capture(),
                       controller.Devices().State()};
    for (Word a = 0; a < controller.MemorySize(); ++a)
        point.memory.push_back(controller.State().memory.Get(a));
    return point;
}

TEST_F(ExtendedBoard, StepBackAcrossTicksPressesEntriesAndReturnsAndForwardAgainRepeatsTheRun) {
    Programm(std::string(kVectorTable) + R"(
        IOPTU 32777 ; LDAU 2 ; OUT
loop:
        LDAD ticks ; ADDD presses ; CMPU 1000 ; JN loop
        STOP
)");
    constexpr int kSteps = 400;
    std::vector<MachinePoint> forward{PointOf(controller())};
    // Each step continues the run, so the time between two counts for the timer.
    for (int step = 1; step <= kSteps; ++step) {
        if (step % 7 == 0) clock.Advance(1);
        if (step % 45 == 0) controller().PostRaise(2);
        ASSERT_EQ(controller().RunStepsHere(1, true), HaltReason::StepLimit);
        forward.push_back(PointOf(controller()));
    }
    ASSERT_GT(Variable("ticks"), 5);
    ASSERT_GT(Variable("presses"), 3);

    for (int step = kSteps; step > 0; --step) {
        ASSERT_TRUE(controller().StepBack());
        ASSERT_EQ(PointOf(controller()), forward[static_cast<std::size_t>(step - 1)])
            << "after stepping back over step " << step;
    }
    // Forward again with the clock going on: the same inputs at the same steps.
    for (int step = 1; step <= kSteps; ++step) {
        if (step % 7 == 0) clock.Advance(1);
        ASSERT_EQ(controller().RunStepsHere(1, true), HaltReason::StepLimit);
        ASSERT_EQ(PointOf(controller()), forward[static_cast<std::size_t>(step)])
            << "stepping forward again, step " << step;
    }
}

TEST_F(ExtendedBoard, TheTimerStandsStillWhileTheMachineIsHaltedBetweenSteps) {
    Programm(std::string(kVectorTable) + R"(
        IOPTU 32777 ; LDAU 5 ; OUT
loop:
        JMP loop
)");
    ASSERT_EQ(controller().RunStepsHere(16), HaltReason::StepLimit);  // the timer is set
    ASSERT_EQ(controller().ViewInterrupts().timeToTick, 5);
    for (int step = 0; step < 20; ++step) {
        clock.Advance(3);  // time passes between the steps, not in them
        ASSERT_EQ(controller().RunStepsHere(1), HaltReason::StepLimit);
    }
    EXPECT_EQ(Variable("ticks"), 0);
    EXPECT_EQ(controller().ViewInterrupts().timeToTick, 5);
    // Running on, the time counts again.
    clock.Advance(5);
    ASSERT_EQ(controller().RunStepsHere(1, true), HaltReason::StepLimit);
    EXPECT_EQ(controller().Interrupts().Depth(), 1);
}

// The full-speed loop keeps the registers apart while it runs; an entry made
// between two slices must be what the next slice starts from.
TEST_F(ExtendedBoard, ARaiseByTheLastInstructionOfASliceIsEnteredBeforeTheSliceReturns) {
    Programm(std::string(kVectorTable) + "        IOPTU 32776 ; LDAU 2 ; OUT\n        STOP\n");
    // JMP main, the twelve instructions that set the vectors, then the raise.
    ASSERT_EQ(controller().RunSlice(16), std::nullopt);
    EXPECT_EQ(controller().Interrupts().Depth(), 1);
    EXPECT_EQ(controller().State().cp.Get(), 2);  // line 2's vector
    ASSERT_EQ(controller().RunSlice(1000), HaltReason::Stop);
    EXPECT_EQ(Variable("presses"), 1);
    EXPECT_EQ(controller().Interrupts().Depth(), 0);
}

TEST_F(ExtendedBoard, ChangingTheBoardResetsTheLines) {
    Programm(std::string(kVectorTable) + "        IOPTU 32777 ; LDAU 5 ; OUT\n        STOP\n");
    ASSERT_EQ(RunClocked(), HaltReason::Stop);
    ASSERT_FALSE(controller().ViewInterrupts().lines.empty());
    controller().SetBoardKind(BoardKind::Classic);
    const InterruptView view = controller().ViewInterrupts();
    EXPECT_TRUE(view.lines.empty());
    EXPECT_EQ(view.devices.period, 0);
}

}  // namespace
}  // namespace tavrin
