// The window during runs: button states, port 0 dialogs on behalf of the
// worker, the panels reached through the bridge, fault reports and shutdown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>

#include "desktop/application.h"
#include "desktop/panels/digit_field.h"
#include "gui_test_support.h"
#include "tests/support/case_name.h"

namespace tavrin {
namespace {

using test::FakeDialogs;
using test::WaitUntil;

class RunTest : public ::testing::Test {
  protected:
    RunTest() : app(dialogs, {"tavrin"}) {
        app.Show();
        test::ProcessEvents();
    }
    Controller& Ctl() { return app.GetController(); }
    MainWindow& Window() { return app.Window(); }
    bool Enabled(WidgetId id) { return Window().WidgetById(id)->isEnabled(); }
    void Load(std::string_view source) { test::Assemble(app.Model().GetSession(), source); }
    void Run() { Window().OnWidgetEvent(ids::kRun); }
    // Until the run has ended and the window shows it.
    void WaitIdle() {
        WaitUntil([&] { return Ctl().IsRunning() == 0 && Enabled(ids::kRun); });
    }
    void Select(int panel, PortMode mode) {
        Window().Panel(panel).View()->ModeSelector().setCurrentIndex(static_cast<int>(mode));
    }

    FakeDialogs dialogs;
    Application app;
};

TEST_F(RunTest, OnlyLoadAndStopWhileRunningThenIdleAgain) {
    Load("loop:\nJMP loop\n");
    Run();
    WaitUntil([&] { return Enabled(ids::kStop); });
    EXPECT_TRUE(Enabled(ids::kLoad));
    for (const WidgetId id : {ids::kProgramm, ids::kClear, ids::kRun, ids::kReset})
        EXPECT_FALSE(Enabled(id)) << id;
    // The panels stay usable.
    EXPECT_TRUE(Window().Panel(0).View()->ModeSelector().isEnabled());
    EXPECT_TRUE(Window().Panel(0).View()->RedisplayButton().isEnabled());

    Window().OnWidgetEvent(ids::kStop);
    WaitIdle();
    EXPECT_FALSE(Enabled(ids::kStop));
    EXPECT_TRUE(dialogs.Messages().empty());
}

// The run can end while the buttons are being switched to "running": the
// switch sends events, and every event polls again. The buttons still end up
// idle.
TEST_F(RunTest, ARunEndingWhileTheButtonsSwitchLeavesThemIdle) {
    Load("loop:\nJMP loop\n");
    // Installed after the window's own filter, so it sees each event first:
    // at the first switch of "Programm" it ends the run.
    struct EndTheRunAtTheFirstSwitch final : QObject {
        Controller* controller = nullptr;
        QObject* button = nullptr;
        bool ended = false;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (!ended && watched == button && event->type() == QEvent::EnabledChange) {
                ended = true;
                controller->Stop();
                controller->Wait();
            }
            return false;
        }
    } ender;
    ender.controller = &Ctl();
    ender.button = Window().WidgetById(ids::kProgramm);
    qApp->installEventFilter(&ender);
    Run();
    qApp->removeEventFilter(&ender);
    ASSERT_TRUE(ender.ended);
    EXPECT_EQ(Ctl().IsRunning(), 0);
    for (const WidgetId id : {ids::kProgramm, ids::kClear, ids::kRun, ids::kReset})
        EXPECT_TRUE(Enabled(id)) << id;
    EXPECT_FALSE(Enabled(ids::kStop));
}

TEST_F(RunTest, CommandsThatChangeMemoryAreRefusedDuringARun) {
    Load("loop:\nJMP loop\n");
    Run();
    WaitUntil([&] { return Enabled(ids::kStop); });
    Window().OnWidgetEvent(ids::kClear);
    Window().OnWidgetEvent(ids::kReset);
    EXPECT_EQ(Ctl().State().memory.RecordAt(0)->opcode, OP_JMP);
    Window().OnWidgetEvent(ids::kStop);
    WaitIdle();
}

TEST_F(RunTest, AProgramThatStopsByItselfFreesTheButtons) {
    Load("LDAU 30\nIOPTU 32772\nOUT\nSTOP\n");
    Run();
    WaitUntil([&] { return Enabled(ids::kStop); });
    WaitIdle();
    EXPECT_TRUE(dialogs.Messages().empty());
}

TEST_F(RunTest, AFaultIsReportedOnceWithItsRecord) {
    Load("zero = 0\nLDAU 1\nDIVD zero\nSTOP\n");
    Run();
    WaitIdle();
    WaitUntil([&] { return !dialogs.Messages().empty(); });
    // Later polls of the ended run report nothing more.
    for (int i = 0; i < 3; ++i) Window().Poll();
    test::ProcessEvents();
    const auto messages = dialogs.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].icon, MessageIcon::Error);
    EXPECT_EQ(messages[0].title, "Error");
    EXPECT_TRUE(messages[0].text.contains("division by zero")) << messages[0].text.toStdString();
    EXPECT_TRUE(messages[0].text.contains("record 1")) << messages[0].text.toStdString();
}

struct InputCase {
    QString answer;  // null: cancelled
    Word akku;
};

void PrintTo(const InputCase& c, std::ostream* os) {
    *os << (c.answer.isNull() ? std::string("cancelled") : test::Quoted(c.answer.toStdString()))
        << " -> akku " << c.akku;
}

class PortZeroInputTest : public RunTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(PortZeroInputTest, TheWorkerAsksThroughTheInputDialog) {
    dialogs.textAnswers.push_back(GetParam().answer);
    Load("IN\nSTOP\n");
    Run();
    WaitIdle();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    const auto& asked = dialogs.shown[0];
    EXPECT_EQ(asked.kind, FakeDialogs::Kind::AskText);
    EXPECT_EQ(asked.title, "Input");
    EXPECT_EQ(asked.text, "Input to Akku from Port 0 ");
    EXPECT_EQ(asked.extra, "0");
    EXPECT_EQ(Ctl().GetRegister("akku"), GetParam().akku);
}

INSTANTIATE_TEST_SUITE_P(Answers, PortZeroInputTest,
                         ::testing::Values(InputCase{QString("42"), 42},
                                           InputCase{QString("$FF"), 255},
                                           InputCase{QString("-7"), -7},
                                           InputCase{QString("  12xyz"), 12},
                                           InputCase{QString("abc"), 0}, InputCase{QString(), 0}),
                         [](const auto& info) {
                             return info.param.answer.isNull()
                                        ? std::string("cancelled")
                                        : test::CaseName(info.param.answer.toStdString());
                         });

TEST_F(RunTest, TheWorkerShowsTheOutputBox) {
    Load("LDAU $FFFFFFF9\nOUT\nLDAU 3\nOUT\nSTOP\n");
    Run();
    WaitIdle();
    const auto messages = dialogs.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].icon, MessageIcon::None);
    EXPECT_TRUE(messages[0].title.isEmpty());
    EXPECT_EQ(messages[0].text, "AKKU to Port 0: -7");
    EXPECT_EQ(messages[1].text, "AKKU to Port 0: 3");
}

TEST_F(RunTest, OutToPortASetsTheBottomRowOfToggles) {
    Load("LDAU 255\nIOPTU 65537\nOUT\nSTOP\n");
    Run();
    WaitIdle();
    PortPanelView& view = *Window().Panel(0).View();
    WaitUntil([&] { return view.Toggle(7).isChecked(); });
    for (int bit = 0; bit < 32; ++bit) EXPECT_EQ(view.Toggle(bit).isChecked(), bit < 8) << bit;
}

TEST_F(RunTest, InFromPortDReadsTheDirectField) {
    Select(3, PortMode::Direct);
    test::ProcessEvents();
    DigitField& field = Window().Panel(3).View()->Direct();
    field.setText("42");
    emit field.textEdited(field.text());
    Load("IOPTU 65540\nIN\nSTOP\n");
    Run();
    WaitIdle();
    EXPECT_EQ(Ctl().GetRegister("akku"), 42);
}

TEST_F(RunTest, OtherExternalPortsChangeNothingAndReadZero) {
    Load(
        "below = -5\nLDAU 9\nIOPTU 65541\nOUT\nIN\nSTAD a\nLDAU 9\nIOPTD below\nIN\nSTOP\na = 1\n");
    Run();
    WaitIdle();
    EXPECT_EQ(Ctl().GetRegister("akku"), 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Window().Panel(i).Model().GetValue(), 0);
}

// An OUT is complete before the next instruction: an IN right after it
// returns the written value, in every view.
TEST_F(RunTest, InRightAfterOutReturnsTheWrittenValue) {
    for (int mode = 0; mode < kPortModeCount; ++mode) {
        Select(1, static_cast<PortMode>(mode));
        Load(
            "n = 0\nbad = 0\nIOPTU 65538\nloop:\nLDAD n\nADDU 1\nSTAD n\nOUT\nIN\nCMPD n\nJZ same\n"
            "LDAD bad\nADDU 1\nSTAD bad\nsame:\nLDAD n\nCMPU 2000\nJNZ loop\nLDAD bad\nSTOP\n");
        Run();
        WaitIdle();
        EXPECT_EQ(Ctl().GetRegister("akku"), 0) << "mismatches in view " << mode;
    }
}

// Shutdown while the worker runs, sleeps on the delay port (for more than a
// day) or waits for a port 0 dialog: the close ends the run and the worker; a
// run that went on would outlast the test's timeout.
struct ShutdownCase {
    const char* name;
    const char* source;
    bool holdDialog;
};

void PrintTo(const ShutdownCase& c, std::ostream* os) {
    *os << c.name << ": " << test::Quoted(c.source)
        << (c.holdDialog ? ", the input dialog held open" : "");
}

class ShutdownTest : public RunTest, public ::testing::WithParamInterface<ShutdownCase> {};

TEST_P(ShutdownTest, ClosingTheWindowEndsTheRunAtOnce) {
    const bool holdDialog = GetParam().holdDialog;
    dialogs.holdAskOpen = holdDialog;
    Load(GetParam().source);
    Run();

    // Everything from here runs inside the application's event loop, as for
    // the user: a held dialog runs its own nested loop, where this timer still
    // fires. The window is closed once the run is under way (and the dialog
    // open), and the loop's end is the process's exit code.
    int ticks = 0;
    QTimer closer;
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, &Window(), [&] {
        const bool ready = Enabled(ids::kStop) && (!holdDialog || dialogs.openNow == 1);
        if (!ready || ++ticks < 10) return;
        closer.stop();
        Window().close();
    });
    closer.start();
    const int exitCode = QApplication::exec();
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(ticks, 10);
    EXPECT_EQ(Ctl().IsRunning(), 0);
    EXPECT_EQ(dialogs.openNow, 0);
    EXPECT_TRUE(dialogs.Messages().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShutdownTest,
    ::testing::Values(ShutdownCase{"TightLoop", "IOPTU 65537\nloop:\nADDU 1\nOUT\nJMP loop\n",
                                   false},
                      ShutdownCase{"LongDelay", "LDAU 100000000\nIOPTU 32772\nOUT\nSTOP\n", false},
                      ShutdownCase{"InputDialogOpen", "IN\nloop:\nJMP loop\n", true}),
    test::NameField());

// The run begins with the OUT to the delay port (more than a day), so the
// stop lands in its wait or just before it; either way the wait ends, the OUT
// completes and the STOP after it does not run.
TEST_F(RunTest, StopEndsALongDelayAtOnce) {
    Load("OUT\nSTOP\n");
    Ctl().State().akku.Set(100000000);
    Ctl().Io().SelectPort(32772);
    Run();
    WaitUntil([&] { return Enabled(ids::kStop); });
    Window().OnWidgetEvent(ids::kStop);
    WaitIdle();
    EXPECT_EQ(Ctl().LastHalt(), HaltReason::Request);
    EXPECT_EQ(Ctl().State().cp.Get(), 1);
}

}  // namespace
}  // namespace tavrin
