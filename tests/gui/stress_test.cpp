// A program floods Port A with changing values while the user switches its
// views, presses "X", clicks toggles and types, a few thousand times: no
// deadlock, no crash, and afterwards the panel, its widgets and the program
// agree.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <random>
#include <thread>

#include "desktop/application.h"
#include "desktop/panels/canvas_widget.h"
#include "desktop/panels/digit_field.h"
#include "desktop/panels/drawing.h"
#include "gui_test_support.h"

namespace tavrin {
namespace {

using test::WaitUntil;

constexpr int kUserActions = 4000;

TEST(StressTest, FloodOfOutsWhileTheUserWorksThePanel) {
    test::FakeDialogs dialogs;
    Application app(dialogs, {"tavrin"});
    app.Show();
    Controller& controller = app.GetController();
    MainWindow& window = app.Window();
    PortPanel& portA = window.Panel(0);
    PortPanelView& view = *portA.View();

    // Counts up and writes every value to Port A, reads Port A back every 256
    // turns, so both directions of the bridge are busy, and ends by itself
    // once Port B reads nonzero, with the last value written in akku: a stop
    // request could land between two instructions where akku holds another.
    test::Assemble(app.Model().GetSession(),
                   "n = 0\n"
                   "loop:\n"
                   "LDAD n\nANDU 255\nCMPU 0\nJNZ count\nIOPTU 65537\nIN\n"
                   "count:\n"
                   "LDAD n\nADDU 1\nSTAD n\nIOPTU 65537\nOUT\n"
                   "IOPTU 65538\nIN\nCMPU 0\nJZ loop\n"
                   "LDAD n\nSTOP\n");
    window.OnWidgetEvent(ids::kRun);
    WaitUntil([&] { return controller.IsRunning() != 0; });

    std::mt19937 random(12345);
    for (int action = 0; action < kUserActions; ++action) {
        switch (random() % 4) {
            case 0:
                view.ModeSelector().setCurrentIndex(static_cast<int>(random() % kPortModeCount));
                break;
            case 1:
                QTest::mouseClick(&view.RedisplayButton(), Qt::LeftButton);
                break;
            case 2:
                if (view.Toggle(0).isVisible()) {
                    QTest::mouseClick(&view.Toggle(static_cast<int>(random() % 32)),
                                      Qt::LeftButton);
                }
                break;
            case 3:
                if (view.Direct().isVisible()) QTest::keyClicks(&view.Direct(), "12");
                break;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    }
    ASSERT_NE(controller.IsRunning(), 0) << "the flood ended before the user did";

    // OUT and IN never wait for the GUI thread: with no event processed here,
    // the program still goes round its loop (14 or 16 instructions) ten
    // thousand times and more.
    MachineSnapshot before;
    controller.Snapshot(before);
    for (MachineSnapshot now = before; now.steps <= before.steps + 160000;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        controller.Snapshot(now);
    }

    window.Panel(1).Model().UserToggle(0, true);  // Port B: time to end
    WaitUntil([&] { return controller.IsRunning() == 0; });
    controller.Wait();

    // The selected, shown and visible views are one and the same.
    const PortMode mode = portA.Model().Mode();
    EXPECT_EQ(static_cast<int>(mode), view.ModeSelector().currentIndex());
    EXPECT_EQ(portA.Model().Snapshot().shownMode, mode);

    // In the LED view the panel holds exactly what the program wrote last.
    view.ModeSelector().setCurrentIndex(static_cast<int>(PortMode::Leds));
    const Word last = controller.GetRegister("akku");
    EXPECT_EQ(portA.GetValue(), last);
    QImage expected(kCanvasWidth, kCanvasHeight, QImage::Format_RGB32);
    DrawLeds(last, expected);
    WaitUntil([&] { return view.LedCanvas().Image() == expected; });
    EXPECT_TRUE(view.LedCanvas().isVisible());
    EXPECT_FALSE(view.Toggle(0).isVisible());
}

}  // namespace
}  // namespace tavrin
