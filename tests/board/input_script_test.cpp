// Scripted inputs: a press flips one toggle, a set enters a number that the
// next IN reads exactly, input not yet read survives a change of view, and
// events come due by the run's elapsed time in their order.
#include "board/input_script.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace tavrin {
namespace {

InputEvent Press(std::size_t port, int bit, std::uint64_t at = 0) {
    return {at, port, InputKind::Press, bit, 0};
}
InputEvent Set(std::size_t port, Word value, std::uint64_t at = 0) {
    return {at, port, InputKind::Set, 0, value};
}

TEST(InputScript, PressesAndSetsReachTheNextIn) {
    struct Case {
        const char* name;
        Word start;
        std::vector<InputEvent> events;
        Word read;
        PortMode mode;
    };
    const Case cases[] = {
        {"a press sets a clear bit", 5, {Press(0, 1)}, 7, PortMode::Taster},
        {"a press clears a set bit", 5, {Press(0, 0)}, 4, PortMode::Taster},
        {"two presses undo each other", 5, {Press(0, 3), Press(0, 3)}, 5, PortMode::Taster},
        {"bit 31 is the sign", 0, {Press(0, 31)}, INT32_MIN, PortMode::Taster},
        {"a set reads exactly", 3, {Set(0, 17)}, 17, PortMode::Direct},
        {"a negative set", 3, {Set(0, -5)}, -5, PortMode::Direct},
        // The set is unread when the press comes: the press flips its value,
        // not the panel's older one.
        {"a press after an unread set", 0, {Set(0, 9), Press(0, 0)}, 8, PortMode::Taster},
        {"a set after an unread press", 0, {Press(0, 4), Set(0, 2)}, 2, PortMode::Direct},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Board board({c.start, 0, 0, 0});
        for (const InputEvent& event : c.events) ApplyInputEvent(board, event);
        EXPECT_EQ(board.Panel(0).Mode(), c.mode);
        EXPECT_EQ(board.Panel(0).GetValue(), c.read);
        EXPECT_EQ(board.Panel(1).GetValue(), 0) << "another port changed";
    }
}

TEST(InputScript, AProgramsOutIsWhatAPressFlips) {
    Board board;
    board.Write(ports::kPortA + 2, 40);
    ApplyInputEvent(board, Press(2, 1));
    EXPECT_EQ(board.Panel(2).GetValue(), 42);
}

TEST(InputScript, EventsComeDueByTheTimeSinceTheFirstReading) {
    Board board;
    // Given out of order: due in time order, those of one time as given.
    ScriptedInputs inputs(board, {Set(1, 10, 5), Set(0, 1, 0), Set(1, 20, 5), Set(2, 3, 10)});
    inputs.TimeReached(1000);  // the start: elapsed 0
    EXPECT_EQ(inputs.Applied(), 1u);
    EXPECT_EQ(board.Panel(0).GetValue(), 1);
    inputs.TimeReached(1004);
    EXPECT_EQ(inputs.Applied(), 1u);
    inputs.TimeReached(1005);
    EXPECT_EQ(inputs.Applied(), 3u);
    EXPECT_EQ(board.Panel(1).GetValue(), 20);
    inputs.TimeReached(2000);
    EXPECT_EQ(inputs.Applied(), 4u);
    EXPECT_EQ(board.Panel(2).GetValue(), 3);
}

TEST(InputScript, TheClockMayWrapDuringTheRun) {
    Board board;
    ScriptedInputs inputs(board, {Set(0, 7, 10)});
    inputs.TimeReached(-2);  // 2 ms before the 32-bit clock wraps
    inputs.TimeReached(7);
    EXPECT_EQ(inputs.Applied(), 0u);
    inputs.TimeReached(8);
    EXPECT_EQ(inputs.Applied(), 1u);
}

TEST(InputScript, OnTheExtendedBoardAnInputRaisesThePortsLine) {
    for (const bool raising : {false, true}) {
        SCOPED_TRACE(raising ? "extended board" : "classic board");
        Board board;
        Controller controller(16);
        controller.SetBoardKind(raising ? BoardKind::Extended : BoardKind::Classic);
        board.Connect(&controller);
        // Line 2 (Port B) enabled with vector 5.
        controller.Clear();
        for (const auto& [opcode, operand] :
             std::vector<std::pair<Word, Word>>{{OP_LDAU, 2},
                                                {OP_IOPTU, ports::kLineSelect},
                                                {OP_OUT, 0},
                                                {OP_LDAU, 5},
                                                {OP_IOPTU, ports::kLineVector},
                                                {OP_OUT, 0},
                                                {OP_STOP, 0}}) {
            controller.WriteInstruction(opcode, operand);
        }
        ASSERT_EQ(controller.RunSlice(100), HaltReason::Stop);
        ApplyInputEvent(board, Set(1, 17));
        const InterruptView view = controller.ViewInterrupts();
        // The classic board has no line select: nothing is enabled, nothing raised.
        if (!raising) {
            EXPECT_TRUE(view.lines.empty());
            continue;
        }
        ASSERT_EQ(view.lines.size(), 1u);
        EXPECT_EQ(view.lines[0].line, 2);
        EXPECT_EQ(view.lines[0].pending, raising);
    }
}

}  // namespace
}  // namespace tavrin
