// The board's port map: 65537 to 65540 reach Port A to Port D, nothing else;
// a watcher hears every OUT there, and a program reaches the panels through
// the controller.
#include "board/board.h"

#include <gtest/gtest.h>

#include <climits>
#include <utility>
#include <vector>

#include "machine/controller.h"

namespace tavrin {
namespace {

// Keeps every index and value the board reports, in the order they arrive, so a test can compare
// the whole sequence at once.
class RecordingWatcher final : public BoardWatcher {
  public:
    void Written(std::size_t index, Word value) override { written.emplace_back(index, value); }
    std::vector<std::pair<std::size_t, Word>> written;
};

TEST(Board, EachBoardPortReachesItsPanelAndItsWatcher) {
    Board board({10, 20, 30, 40});
    RecordingWatcher watcher;
    board.SetWatcher(&watcher);
    // The four board ports in order. Port i must map to panel i and start at the constructor's
    // value, 10 * (i + 1).
    const Word ports[] = {65537, 65538, 65539, 65540};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(BoardIndex(ports[i]), i);
        EXPECT_EQ(board.Read(ports[i]), static_cast<Word>(10 * (i + 1))) << "the start value";
        board.Write(ports[i], 100 + static_cast<Word>(i));
        EXPECT_EQ(board.Panel(i).Snapshot().toggles, 100 + i) << "the panel shows it";
        EXPECT_EQ(board.Read(ports[i]), 100 + static_cast<Word>(i));
    }
    EXPECT_EQ(board.Values(), (std::array<Word, 4>{100, 101, 102, 103}));
    EXPECT_EQ(watcher.written,
              (std::vector<std::pair<std::size_t, Word>>{{0, 100}, {1, 101}, {2, 102}, {3, 103}}));
}

TEST(Board, OtherPortsAreIgnoredAndReadZero) {
    Board board({1, 2, 3, 4});
    RecordingWatcher watcher;
    board.SetWatcher(&watcher);
    // The neighbours just outside 65537 to 65540, zero, negatives and the Word extremes. None may
    // map to a panel, reach the watcher, change a start value or read anything but 0.
    for (const Word port : {65536, 65541, 70000, 0, -1, -65537, -65536, INT_MIN, INT_MAX}) {
        EXPECT_EQ(BoardIndex(port), std::nullopt) << port;
        board.Write(port, 5);
        EXPECT_EQ(board.Read(port), 0) << port;
    }
    EXPECT_TRUE(watcher.written.empty());
    EXPECT_EQ(board.Values(), (std::array<Word, 4>{1, 2, 3, 4}));
}

TEST(Board, InReadsThePanelAsItsViewGivesIt) {
    Board board;
    board.Write(65538, 5);
    board.Panel(1).UserToggle(4, true);  // the user presses a toggle
    // The program wrote 5 (binary 101) and the press sets bit 4 (16), so IN reads 5 + 16 = 21.
    EXPECT_EQ(board.Read(65538), 21);
}

TEST(Board, PortNamesFollowTheIndex) {
    EXPECT_EQ(BoardPortName(0), "Port A");
    EXPECT_EQ(BoardPortName(3), "Port D");
}

TEST(Board, ProgramsReachThePanelsThroughTheController) {
    Board board({0, 0, 0, 42});
    Controller controller(16);
    controller.SetExternalPorts(&board);
    controller.Clear();
    // 255 goes out on Port A. IN from Port D then loads the 42 given at construction into akku,
    // which shows that both directions pass through the controller's external ports.
    controller.WriteInstruction(OP_LDAU, 255);
    controller.WriteInstruction(OP_IOPTU, 65537);
    controller.WriteInstruction(OP_OUT, 0);
    controller.WriteInstruction(OP_IOPTU, 65540);
    controller.WriteInstruction(OP_IN, 0);
    controller.WriteInstruction(OP_STOP, 0);
    // Run returning 0 and Wait returning are both needed before the panel and the register are
    // read.
    ASSERT_EQ(controller.Run(), 0);
    controller.Wait();
    EXPECT_EQ(board.Panel(0).Snapshot().toggles, 255u);
    EXPECT_EQ(controller.GetRegister("akku"), 42);
}

}  // namespace
}  // namespace tavrin
