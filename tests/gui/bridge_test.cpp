// The bridge's port map: 65537 to 65540 reach Port A to Port D, nothing else.
#include "desktop/panels/bridge.h"

#include <gtest/gtest.h>

#include <climits>

namespace tavrin {
namespace {

// Records every value written to it and counts reads while always returning the value it was built
// with. Its other members do nothing.
class RecordingPanel final : public IPortPanel {
  public:
    explicit RecordingPanel(Word value) : value_(value) {}
    void SetValue(Word v) override { written.push_back(v); }
    Word GetValue() override {
        ++reads;
        return value_;
    }
    void OnModeSelected() override {}
    WidgetId GetModeSelector() const override { return kNoWidget; }
    WidgetId GetRedisplayButton() const override { return kNoWidget; }
    void Redisplay() override {}

    std::vector<Word> written;
    int reads = 0;

  private:
    Word value_;
};

class BridgeTest : public ::testing::Test {
  protected:
    // The panels are attached in the order A, B, C, D, which decides which panel each port
    // reaches.
    BridgeTest() { bridge.Attach({&a, &b, &c, &d}); }

    Controller controller{16};
    RecordingPanel a{10}, b{20}, c{30}, d{40};
    PortBridge bridge;
};

TEST_F(BridgeTest, EachPanelPortReachesItsPanel) {
    const Word ports[] = {65537, 65538, 65539, 65540};
    RecordingPanel* panels[] = {&a, &b, &c, &d};
    for (int i = 0; i < 4; ++i) {
        // An output to a panel port returns 0 and hands the value to that panel only. An input
        // returns that panel's fixed value, 10 * (i + 1).
        EXPECT_EQ(bridge.ExternalOutput(controller, ports[i], 100 + i), 0);
        EXPECT_EQ(panels[i]->written, std::vector<Word>{100 + i});
        EXPECT_EQ(bridge.ExternalInput(controller, ports[i], 0), 10 * (i + 1));
        EXPECT_EQ(panels[i]->reads, 1);
    }
}

TEST_F(BridgeTest, OtherPortsAreIgnoredAndReadZero) {
    // The cases include the ports just outside 65537 to 65540, zero, negative ports and the int
    // limits. None of them may touch a panel.
    for (const Word port : {65536, 65541, 70000, 0, -1, -65537, INT_MIN, INT_MAX}) {
        EXPECT_EQ(bridge.ExternalOutput(controller, port, 5), 0);
        EXPECT_EQ(bridge.ExternalInput(controller, port, 0), 0) << port;
    }
    for (const RecordingPanel* panel : {&a, &b, &c, &d}) {
        EXPECT_TRUE(panel->written.empty());
        EXPECT_EQ(panel->reads, 0);
    }
}

// Install hooks the bridge into the controller, so a running program's port accesses reach the
// panels attached after it.
TEST(BridgeInstallTest, ProgramsReachThePanelsThroughTheController) {
    Controller controller(16);
    RecordingPanel a{0}, b{0}, c{0}, d{42};
    PortBridge bridge;
    bridge.Install(controller);
    bridge.Attach({&a, &b, &c, &d});
    controller.Clear();
    // The program loads 255, selects port 65537 and writes the value to Port A. It then selects
    // port 65540 and reads Port D's value, 42, into akku.
    controller.WriteInstruction(OP_LDAU, 255);
    controller.WriteInstruction(OP_IOPTU, 65537);
    controller.WriteInstruction(OP_OUT, 0);
    controller.WriteInstruction(OP_IOPTU, 65540);
    controller.WriteInstruction(OP_IN, 0);
    controller.WriteInstruction(OP_STOP, 0);
    // Run returning 0 is taken as success, and the results are read only after Wait.
    ASSERT_EQ(controller.Run(), 0);
    controller.Wait();
    EXPECT_EQ(a.written, std::vector<Word>{255});
    EXPECT_EQ(controller.GetRegister("akku"), 42);
}

}  // namespace
}  // namespace tavrin
