// Travel through a recorded run: any step of it is the state a fresh run has
// after as many instructions, whatever loop ran it and however the copies of
// the machine were spread; a cut recording says where it begins; a live
// input after travel ends the recording there; the events tell what happened.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include "machine/controller.h"
#include "machine/virtual_clock.h"
#include "tests/support/program.h"

namespace tavrin {
namespace {

using test::Load;
using test::Rec;
using test::WholeMachine;

// A loop that writes two variables and calls a subroutine, so that memory,
// the stack and every register keep changing.
const std::initializer_list<Rec> kBusyLoop = {
    {OP_LDAD, 20}, {OP_ADDU, 3}, {OP_STAD, 20}, {OP_MULU, 7},      {OP_STAD, 21}, {OP_CALL, 8},
    {OP_JMP, -1},  {OP_STOP},    {OP_LDAD, 21}, {OP_XORU, 0x5A5A}, {OP_STAD, 22}, {OP_RET, 0},
    {OP_STOP},     {OP_STOP},    {OP_STOP},     {OP_STOP},         {OP_STOP},     {OP_STOP},
    {OP_STOP},     {OP_STOP},    {OP_VAR, 1},   {OP_VAR, 0},       {OP_VAR, 0}};

test::Machine FreshRunTo(std::uint64_t steps) {
    Controller fresh(1024);
    Load(fresh, kBusyLoop);
    if (steps > 0) {
        EXPECT_EQ(fresh.RunSlice(steps), std::nullopt);
    }
    return WholeMachine(fresh);
}

struct Spacing {
    const char* name;
    std::uint64_t interval;  // between the first copies of the machine
    std::uint64_t kept;      // steps a travel keeps for step back
};

class TravelSpacing : public ::testing::TestWithParam<Spacing> {};

TEST_P(TravelSpacing, AnyStepOfAFullSpeedRunIsAFreshRunToIt) {
    Controller controller(1024);
    controller.TuneRecording(GetParam().interval, GetParam().kept);
    Load(controller, kBusyLoop);
    constexpr std::uint64_t kEnd = 200000;
    ASSERT_EQ(controller.RunSlice(kEnd), std::nullopt);
    EXPECT_EQ(controller.RecordedSteps(), kEnd);
    std::vector<std::uint64_t> steps = {0, 1, 2, 63, 64, 65, 9999, 10001, kEnd - 1, kEnd};
    std::mt19937 random(7);
    for (int i = 0; i < 6; ++i) steps.push_back(random() % kEnd);
    // Back and forth: from copies, and from here when here is on the way.
    std::shuffle(steps.begin(), steps.end(), random);
    for (const std::uint64_t step : steps) {
        SCOPED_TRACE(step);
        ASSERT_EQ(controller.Travel(step).outcome, TravelOutcome::Done);
        EXPECT_EQ(controller.StepCount(), step);
        const test::Machine expected = FreshRunTo(step);
        const test::Machine travelled = WholeMachine(controller);
        EXPECT_EQ(travelled, expected) << test::Differences(travelled, expected);
    }
    // Forward from a travel goes the recorded way to the end, and on past it.
    ASSERT_EQ(controller.Travel(kEnd / 3).outcome, TravelOutcome::Done);
    ASSERT_EQ(controller.RunSlice(kEnd - kEnd / 3 + 500), std::nullopt);
    EXPECT_EQ(WholeMachine(controller), FreshRunTo(kEnd + 500));
    EXPECT_EQ(controller.RecordedSteps(), kEnd + 500);
}

INSTANTIATE_TEST_SUITE_P(
    Recording, TravelSpacing,
    ::testing::Values(Spacing{"CopiesSeldomStepsKept", 65536, 10000},
                      // 1024 copies are reached many times over: thinned out again and again.
                      Spacing{"CopiesOftenThinnedOut", 16, 100}, Spacing{"NoStepsKept", 1000, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Travel, StepBackAfterAFullSpeedRunAndForwardAgain) {
    Controller controller(1024);
    Load(controller, kBusyLoop);
    ASSERT_EQ(controller.RunSlice(50000), std::nullopt);
    for (std::uint64_t step = 49999; step >= 49990; --step) {
        ASSERT_TRUE(controller.StepBack());
        ASSERT_EQ(controller.StepCount(), step);
    }
    EXPECT_EQ(WholeMachine(controller), FreshRunTo(49990));
    ASSERT_EQ(controller.RunStepsHere(10), HaltReason::StepLimit);
    EXPECT_EQ(WholeMachine(controller), FreshRunTo(50000));
}

TEST(Travel, IsRefusedWhileRunningAndBeyondTheEnd) {
    Controller controller(1024);
    Load(controller, {{OP_ADDU, 1}, {OP_JMP, -1}});
    ASSERT_EQ(controller.Run(), 0);
    EXPECT_EQ(controller.Travel(0).outcome, TravelOutcome::Running);
    controller.Stop();
    controller.Wait();
    const std::uint64_t end = controller.RecordedSteps();
    EXPECT_EQ(end, controller.StepCount());
    const TravelResult beyond = controller.Travel(end + 1);
    EXPECT_EQ(beyond.outcome, TravelOutcome::BeyondEnd);
    EXPECT_EQ(beyond.limit, end);
    EXPECT_EQ(controller.StepCount(), end);  // nothing moved
}

// Port 0 answers a new number each time: every IN is an entry of the log.
class CountingConsole final : public UserConsole {
  public:
    std::optional<Word> AskNumber() override { return next_++; }
    void ShowNumber(Word) override {}

  private:
    Word next_ = 0;
};

TEST(Travel, ACutRecordingSaysWhereItBeginsAndReadsTheSameAfterIt) {
    Controller controller(1024);
    controller.TuneRecording(4096, 100);
    CountingConsole console;
    controller.Io().SetConsole(&console);
    Load(controller, {{OP_IN}, {OP_JMP, -1}});
    // Two steps an IN: more answers than the log keeps.
    const std::uint64_t end = 2 * (kMaxInputs + 1000);
    ASSERT_EQ(controller.RunSlice(end), std::nullopt);
    const std::uint64_t earliest = controller.EarliestStep();
    ASSERT_GT(earliest, 0u);
    const TravelResult refused = controller.Travel(earliest - 1);
    EXPECT_EQ(refused.outcome, TravelOutcome::BeforeEarliest);
    EXPECT_EQ(refused.limit, earliest);
    // After s steps, (s + 1) / 2 INs have read 0, 1, 2, ...
    for (const std::uint64_t step :
         {earliest, earliest + 1, earliest + 2, (earliest + end) / 2, end}) {
        SCOPED_TRACE(step);
        ASSERT_EQ(controller.Travel(step).outcome, TravelOutcome::Done);
        EXPECT_EQ(controller.State().akku.Get(), static_cast<Word>((step + 1) / 2) - 1);
    }
}

// Line 0's vector is 9, the timer ticks every millisecond, the main program
// loops at 7 and the handler is one RETN.
const std::initializer_list<Rec> kTicking = {{OP_LDAU, 0},
                                             {OP_IOPTU, ports::kLineSelect},
                                             {OP_OUT},
                                             {OP_LDAU, 9},
                                             {OP_IOPTU, ports::kLineVector},
                                             {OP_OUT},
                                             {OP_LDAU, 1},
                                             {OP_IOPTU, ports::kTimer},
                                             {OP_OUT},
                                             {OP_JMP, 8},
                                             {OP_RETN, -1}};

TEST(RunEvents, TicksEntriesAndReturnsWithTheirDepthOnTheVirtualClock) {
    Controller controller(1024);
    controller.SetBoardKind(BoardKind::Extended);
    VirtualClock clock(0);
    controller.Io().SetClock(&clock);
    Load(controller, kTicking);
    ASSERT_EQ(RunOnVirtualClock(controller, clock, 5500, nullptr), HaltReason::StepLimit);
    std::vector<RunEvent> events;
    controller.Events().CopyFrom(0, events);
    std::vector<std::uint64_t> ticks;
    int depth = 0;
    for (const RunEvent& event : events) {
        // One microsecond per instruction, nothing else on this clock.
        EXPECT_EQ(event.timeUs, static_cast<std::int64_t>(event.step));
        if (event.kind == RunEventKind::Tick) ticks.push_back(event.step);
        if (event.kind == RunEventKind::Enter) {
            EXPECT_EQ(event.subject, ports::kTimerLine);
            EXPECT_EQ(event.value, ++depth);
        }
        if (event.kind == RunEventKind::Return) {
            EXPECT_EQ(event.subject, ports::kTimerLine);
            EXPECT_EQ(event.value, --depth);
        }
    }
    EXPECT_EQ(ticks, (std::vector<std::uint64_t>{1000, 2000, 3000, 4000, 5000}));
    EXPECT_TRUE(
        std::is_sorted(events.begin(), events.end(),
                       [](const RunEvent& a, const RunEvent& b) { return a.step < b.step; }));
    // Travel shows the timer as it was: no tick yet before the first.
    ASSERT_EQ(controller.Travel(999).outcome, TravelOutcome::Done);
    EXPECT_EQ(controller.ViewInterrupts().depth, 0);
    EXPECT_EQ(controller.Devices().State().remaining, 1);
    // Travel added no event, and going on past the end records new ones.
    std::vector<RunEvent> again;
    controller.Events().CopyFrom(0, again);
    EXPECT_EQ(again, events);
}

TEST(RunEvents, TheHostsClockCountsOnlyTheTimeOfRuns) {
    Controller controller(1024);
    Load(controller, {{OP_IOPTU, ports::kPortA}, {OP_OUT}, {OP_STOP}});
    // Copies taken while halted, before the run and after it, move nothing.
    MachineSnapshot copy;
    controller.Snapshot(copy);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    controller.Snapshot(copy);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(controller.Run(), 0);
    controller.Wait();
    const auto ran = std::chrono::duration_cast<std::chrono::microseconds>(
                         std::chrono::steady_clock::now() - start)
                         .count();
    const std::int64_t atStop = controller.RunTimeUs();
    EXPECT_LE(atStop, ran);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    controller.Snapshot(copy);
    EXPECT_EQ(controller.RunTimeUs(), atStop);
    std::vector<RunEvent> events;
    controller.Events().CopyFrom(0, events);
    ASSERT_FALSE(events.empty());
    for (const RunEvent& event : events) EXPECT_LE(event.timeUs, atStop);
}

TEST(RunEvents, TimeWaitedBetweenSlicesOfARunFallsBeforeItsNextStep) {
    Controller controller(1024);
    Load(controller, {{OP_IOPTU, ports::kPortA}, {OP_OUT}, {OP_OUT}, {OP_STOP}});
    ASSERT_EQ(controller.RunSlice(2), std::nullopt);
    // The host waits within the run, as the page waits for a delay.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ASSERT_EQ(controller.RunSlice(10), HaltReason::Stop);
    std::vector<RunEvent> writes;
    std::vector<RunEvent> events;
    controller.Events().CopyFrom(0, events);
    for (const RunEvent& event : events)
        if (event.kind == RunEventKind::PortWrite) writes.push_back(event);
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_GE(writes[1].timeUs - writes[0].timeUs, 30000);
}

}  // namespace
}  // namespace tavrin
