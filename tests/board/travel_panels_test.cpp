// The board through travel: the panels show a moment's values, the user's
// input recorded with the run comes again when going forward, and a new input
// after travel ends the recording there.
#include <gtest/gtest.h>

#include <vector>

#include "board/board.h"
#include "tests/support/program.h"

namespace tavrin {
namespace {

using test::Load;

// Port B := Port A, over and over: 5 steps a round.
void LoadCopier(Controller& controller) {
    Load(controller, {{OP_IOPTU, ports::kPortA},
                      {OP_IN},
                      {OP_IOPTU, ports::kPortA + 1},
                      {OP_OUT},
                      {OP_JMP, -1}});
}

std::vector<RunEvent> EventsOf(const Controller& controller, RunEventKind kind) {
    std::vector<RunEvent> all;
    controller.Events().CopyFrom(0, all);
    std::vector<RunEvent> chosen;
    for (const RunEvent& event : all)
        if (event.kind == kind) chosen.push_back(event);
    return chosen;
}

class TravelPanels : public ::testing::Test {
  protected:
    void SetUp() override {
        board_.Connect(&controller_);
        LoadCopier(controller_);
        // Toggle 0 after 10 steps, toggle 1 after 20, then 10 more.
        ASSERT_EQ(controller_.RunStepsHere(10), HaltReason::StepLimit);
        board_.UserToggle(0, 0, true);
        ASSERT_EQ(controller_.RunStepsHere(10), HaltReason::StepLimit);
        board_.UserToggle(0, 1, true);
        ASSERT_EQ(controller_.RunStepsHere(10), HaltReason::StepLimit);
        ASSERT_EQ(board_.Panel(1).Value(), 3);
    }
    Word Shown(std::size_t panel) { return board_.Panel(panel).Value(); }

    Controller controller_{1024};
    Board board_;
};

TEST_F(TravelPanels, ShowTheMomentsValues) {
    struct Moment {
        std::uint64_t step;
        Word portA;
        Word portB;
    };
    // Port A changes before the 11th and the 21st step; B at the next OUT (step 4 of a round).
    for (const Moment& moment :
         {Moment{5, 0, 0}, Moment{10, 0, 0}, Moment{11, 1, 0}, Moment{14, 1, 1}, Moment{21, 3, 1},
          Moment{24, 3, 3}, Moment{0, 0, 0}, Moment{30, 3, 3}}) {
        SCOPED_TRACE(moment.step);
        ASSERT_EQ(controller_.Travel(moment.step).outcome, TravelOutcome::Done);
        EXPECT_EQ(Shown(0), moment.portA);
        EXPECT_EQ(Shown(1), moment.portB);
    }
    const std::vector<RunEvent> inputs = EventsOf(controller_, RunEventKind::PortInput);
    ASSERT_EQ(inputs.size(), 2u);
    EXPECT_EQ(inputs[0].subject, ports::kPortA);
    EXPECT_EQ(inputs[0].value, 1);
    EXPECT_EQ(inputs[1].value, 3);
}

TEST_F(TravelPanels, TakeTheRecordedInputAgainGoingForward) {
    ASSERT_EQ(controller_.Travel(5).outcome, TravelOutcome::Done);
    ASSERT_EQ(controller_.RunStepsHere(25), HaltReason::StepLimit);
    EXPECT_EQ(Shown(0), 3);
    EXPECT_EQ(Shown(1), 3);
    EXPECT_EQ(controller_.RecordedSteps(), 30u);
    // Going over the run again wrote nothing twice.
    EXPECT_EQ(EventsOf(controller_, RunEventKind::PortWrite).size(), 6u);
}

TEST_F(TravelPanels, ANewInputAfterTravelEndsTheRecordingThere) {
    ASSERT_EQ(controller_.Travel(15).outcome, TravelOutcome::Done);
    board_.UserToggle(0, 4, true);  // Port A is 1 + 16 from here
    ASSERT_EQ(controller_.RunStepsHere(10), HaltReason::StepLimit);
    EXPECT_EQ(controller_.RecordedSteps(), 25u);
    EXPECT_EQ(Shown(1), 17);
    // What the old run did after step 15 is gone from the record.
    std::vector<Word> written;
    for (const RunEvent& event : EventsOf(controller_, RunEventKind::PortWrite))
        written.push_back(event.value);
    EXPECT_EQ(written, (std::vector<Word>{0, 0, 1, 17, 17}));
    EXPECT_EQ(controller_.Travel(26).outcome, TravelOutcome::BeyondEnd);
}

}  // namespace
}  // namespace tavrin
