// The extended board in the desktop application: the board choice (kept
// between sessions, named in the title, refused during a run) and the panels'
// input raising interrupt lines under a running program.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include "desktop/application.h"
#include "desktop/panels/digit_field.h"
#include "gui_test_support.h"
#include "session/shared_texts.h"

namespace tavrin {
namespace {

using test::FakeDialogs;
using test::WaitUntil;

// Port A's input (line 1) counts on Port B; Port D's (line 4) copies Port D's
// number to Port C.
constexpr const char* kInputHandlers =
    "count = 0\n"
    "        JMP main\n"
    "        JMP on_port_a       # record 1: line 1's handler\n"
    "        JMP on_port_d       # record 2: line 4's handler\n"
    "main:\n"
    "        IOPTU 32774\n"
    "        LDAU 1\n"
    "        OUT                 # select line 1\n"
    "        IOPTU 32775\n"
    "        LDAU 1\n"
    "        OUT                 # its handler is at record 1\n"
    "        IOPTU 32774\n"
    "        LDAU 4\n"
    "        OUT\n"
    "        IOPTU 32775\n"
    "        LDAU 2\n"
    "        OUT\n"
    "loop:\n"
    "        JMP loop\n"
    "on_port_a:\n"
    "        LDAD count\n"
    "        ADDU 1\n"
    "        STAD count\n"
    "        IOPTU 65538\n"
    "        OUT\n"
    "        RETN $FFFFFFFF\n"
    "on_port_d:\n"
    "        IOPTU 65540\n"
    "        IN\n"
    "        IOPTU 65539\n"
    "        OUT\n"
    "        RETN $FFFFFFFF\n";

// Builds the QString from the view's pointer and length together, so a view that is not
// null-terminated still converts exactly its bytes as UTF-8.
QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// `dialogs` is declared before `app`, so it is built first and destroyed last; `app` holds on to
// it for its whole life.
class ExtendedBoardTest : public ::testing::Test {
  protected:
    ExtendedBoardTest() : app(dialogs, {"tavrin"}) {
        app.Show();
        test::ProcessEvents();
    }
    // The board setting is written only after this test's application has shut down.
    ~ExtendedBoardTest() override {
        app.Shutdown();
        // The next application of this test process starts on the classic board.
        StoreBoard(QStringLiteral("classic"));
    }
    // Writes the "board" key that the next `Application` reads at start; an unknown name there
    // gives the classic board.
    static void StoreBoard(const QString& name) {
        QSettings(QStringLiteral("Tavrin"), QStringLiteral("Tavrin"))
            .setValue(QStringLiteral("board"), name);
    }
    Controller& Ctl() { return app.GetController(); }
    MainWindow& Window() { return app.Window(); }
    PortModel& Port(int index) { return Window().Panel(index).Model(); }
    // Calls `ShowInspector` on every use, so the returned pointer is always taken after the
    // inspector has been shown.
    InspectorWindow& Inspector() {
        app.ShowInspector();
        return *app.Inspector();
    }
    // Assembles straight into the session, with no file or dialog involved.
    void Load(std::string_view source) { test::Assemble(app.Model().GetSession(), source); }
    void Run() { Window().OnWidgetEvent(ids::kRun); }
    // Waits for `IsRunning` to report zero and then for `Wait`, so the run has ended before ports
    // or interrupt state are read.
    void Stop() {
        Window().OnWidgetEvent(ids::kStop);
        WaitUntil([&] { return Ctl().IsRunning() == 0; });
        Ctl().Wait();
    }
    // The lines the program has enabled, seen in a copy of the machine.
    std::size_t EnabledLines() {
        MachineSnapshot snapshot;
        Ctl().Snapshot(snapshot);
        return snapshot.interrupts.lines.size();
    }
    // A line missing from the list reads as not pending, the same as one that is listed but not
    // raised.
    bool Pending(Word line) {
        for (const InterruptLineState& state : Ctl().ViewInterrupts().lines) {
            if (state.line == line) return state.pending;
        }
        return false;
    }

    FakeDialogs dialogs;
    Application app;
};

TEST_F(ExtendedBoardTest, TheChoiceIsKeptBetweenSessionsAndNamedInTheTitle) {
    EXPECT_EQ(Window().windowTitle(), "Tavrin");
    EXPECT_EQ(Ctl().GetBoardKind(), BoardKind::Classic);
    // At start, with the classic board stored by the previous fixture's destructor.
    EXPECT_EQ(Inspector().BoardChoice().currentText(), Text(texts::kClassicBoard));
    EXPECT_EQ(Inspector().BoardChoice().toolTip(), Text(texts::kBoardChoiceTip));

    Inspector().SelectBoard(BoardKind::Extended);
    EXPECT_EQ(Window().windowTitle(), Text(texts::kExtendedBoardTitle));
    EXPECT_EQ(Ctl().GetBoardKind(), BoardKind::Extended);
    EXPECT_EQ(Inspector().BoardChoice().currentText(), Text(texts::kExtendedBoard));
    // Shut down so the stored choice is what the next application finds.
    app.Shutdown();

    {
        FakeDialogs moreDialogs;
        Application next(moreDialogs, {"tavrin"});
        EXPECT_EQ(next.Window().windowTitle(), Text(texts::kExtendedBoardTitle));
        EXPECT_EQ(next.GetController().GetBoardKind(), BoardKind::Extended);
        next.ShowInspector();
        EXPECT_EQ(next.Inspector()->BoardChoice().currentText(), Text(texts::kExtendedBoard));
        // Chosen in the list, as the user does.
        QComboBox& choice = next.Inspector()->BoardChoice();
        const int classic = choice.findText(Text(texts::kClassicBoard));
        choice.setCurrentIndex(classic);
        emit choice.activated(classic);
        EXPECT_EQ(next.Window().windowTitle(), "Tavrin");
        EXPECT_EQ(next.GetController().GetBoardKind(), BoardKind::Classic);
        next.Shutdown();
    }
    {
        FakeDialogs moreDialogs;
        Application next(moreDialogs, {"tavrin"});
        EXPECT_EQ(next.Window().windowTitle(), "Tavrin");
        EXPECT_EQ(next.GetController().GetBoardKind(), BoardKind::Classic);
        next.Shutdown();
    }
    // A kept value that names no board: the classic board.
    StoreBoard(QStringLiteral("Extended board"));
    FakeDialogs moreDialogs;
    Application next(moreDialogs, {"tavrin"});
    EXPECT_EQ(next.GetController().GetBoardKind(), BoardKind::Classic);
    next.Shutdown();
}

TEST_F(ExtendedBoardTest, TheChoiceIsRefusedDuringARun) {
    Load("loop:\nJMP loop\n");
    QComboBox& choice = Inspector().BoardChoice();
    Run();
    // The combo box's enabled state follows `Refresh`, so each poll refreshes the inspector before
    // reading it.
    WaitUntil([&] {
        Inspector().Refresh();
        return !choice.isEnabled();
    });
    // Refused while the loop runs: board, list and title all stay classic.
    Inspector().SelectBoard(BoardKind::Extended);
    EXPECT_EQ(Ctl().GetBoardKind(), BoardKind::Classic);
    EXPECT_EQ(choice.currentText(), Text(texts::kClassicBoard));
    EXPECT_EQ(Window().windowTitle(), "Tavrin");
    Stop();
    WaitUntil([&] {
        Inspector().Refresh();
        return choice.isEnabled();
    });
    Inspector().SelectBoard(BoardKind::Extended);
    EXPECT_EQ(Ctl().GetBoardKind(), BoardKind::Extended);
}

TEST_F(ExtendedBoardTest, AToggleClickedDuringARunEntersPortAsHandler) {
    Inspector().SelectBoard(BoardKind::Extended);
    Load(kInputHandlers);
    Run();
    WaitUntil([&] { return EnabledLines() == 2; });

    QPushButton& toggle = Window().Panel(0).View()->Toggle(3);
    QTest::mouseClick(&toggle, Qt::LeftButton);
    WaitUntil([&] { return Port(1).GetValue() == 1; });
    EXPECT_TRUE(toggle.isChecked());
    // Releasing it is a change too.
    QTest::mouseClick(&toggle, Qt::LeftButton);
    // The second click makes `count` 2, which shows the release raised the line again.
    WaitUntil([&] { return Port(1).GetValue() == 2; });
    EXPECT_TRUE(Ctl().IsRunning() != 0);
    Stop();
    EXPECT_EQ(Port(2).GetValue(), 0);  // Port D's line was never raised
    EXPECT_TRUE(dialogs.Messages().empty());
}

TEST_F(ExtendedBoardTest, ANumberEnteredInDirectRaisesPortDsLineAndTypingAloneDoesNot) {
    Inspector().SelectBoard(BoardKind::Extended);
    Load(kInputHandlers);
    Run();
    WaitUntil([&] { return EnabledLines() == 2; });
    // Stopped with the lines enabled: a raise waits for the next run, seen
    // as pending.
    Stop();
    PortPanelView& portD = *Window().Panel(3).View();
    portD.ModeSelector().setCurrentIndex(static_cast<int>(PortMode::Direct));
    test::ProcessEvents();
    DigitField& field = portD.Direct();
    field.setFocus();
    QTest::keyClicks(&field, "17");
    EXPECT_FALSE(Pending(4));
    // Return enters the number 17; the keystrokes before it raised nothing.
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_TRUE(Pending(4));

    Run();
    WaitUntil([&] { return Port(2).GetValue() == 17; });
    Stop();
    EXPECT_FALSE(Pending(4));
    EXPECT_EQ(Port(1).GetValue(), 0);  // Port A's line was never raised
}

TEST_F(ExtendedBoardTest, LeavingTheDirectFieldAfterTypingEntersTheNumber) {
    Inspector().SelectBoard(BoardKind::Extended);
    Load(kInputHandlers);
    Run();
    WaitUntil([&] { return EnabledLines() == 2; });
    Stop();
    PortPanelView& portD = *Window().Panel(3).View();
    portD.ModeSelector().setCurrentIndex(static_cast<int>(PortMode::Direct));
    test::ProcessEvents();
    DigitField& field = portD.Direct();
    // Focus moves inside a widget only while its window is active, so the window is activated and
    // each focus change is waited for.
    Window().activateWindow();
    WaitUntil([&] { return Window().isActiveWindow(); });
    field.setFocus();
    WaitUntil([&] { return field.hasFocus(); });
    QTest::keyClicks(&field, "5");
    EXPECT_FALSE(Pending(4));
    portD.ModeSelector().setFocus();
    WaitUntil([&] { return !field.hasFocus(); });
    EXPECT_TRUE(Pending(4));
}

}  // namespace
}  // namespace tavrin
