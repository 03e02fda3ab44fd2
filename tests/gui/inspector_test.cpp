// The inspector window: the listing following cp, breakpoints set by clicking,
// stepping back, the register, stack and cell panels, and the run state shared
// with the main window.
#include <gtest/gtest.h>

#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "desktop/application.h"
#include "gui_test_support.h"
#include "isa/disassembly.h"
#include "session/shared_texts.h"

namespace tavrin {
namespace {

using test::FakeDialogs;
using test::WaitUntil;

// Record addresses in the comments; the loop runs ADDU four times.
constexpr const char* kProgram =
    "        LDAU $FFFFFFFE  # 0: -2\n"
    "        IOPTU 3     # 1\n"
    "        OUT         # 2: cell 3 := -2\n"
    "        PUSH        # 3: M[1023] := -2\n"
    "        LDAU 0      # 4\n"
    "loop:\n"
    "        ADDU 1      # 5\n"
    "        CMPU 4      # 6\n"
    "        JNZ loop    # 7\n"
    "        STOP        # 8\n";

// The order matters: a value's underlying number is the index given to RegisterDecimal and
// RegisterHex, so kAkku is index 0 and kIl index 6, and the step-back test reads the same seven
// indices 0 to 6.
enum Reg { kAkku, kResult, kCp, kSp, kBp, kWp, kIl };

// Each test gets a fresh Application that has kProgram programmed from a file named on its command
// line, with the inspector already open; FakeDialogs answers every dialog, so no test blocks on a
// modal box.
class InspectorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The file is closed before the Application is built, so its bytes are flushed when the
        // start-up argument is read.
        const QString path = dir.filePath(QStringLiteral("program.asm"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kProgram);
        file.close();
        app = std::make_unique<Application>(dialogs, QStringList{"tavrin", path});
        app->Show();
        // Programs through the main window's own handler, as a click on Programm would; if no
        // record got a source, the assertion prints the last message box, which holds the reason.
        app->Window().OnWidgetEvent(ids::kProgramm);
        ASSERT_FALSE(app->Window().RecordSources().empty())
            << dialogs.Messages().back().text.toStdString();
        // The inspector is obtained only through the main window's request signal, emitted here
        // directly; the test stops if no window resulted.
        emit app->Window().inspectorRequested();
        ASSERT_NE(app->Inspector(), nullptr);
    }
    void TearDown() override {
        // app is still null when SetUp failed before creating it.
        if (app) app->Shutdown();
    }

    InspectorWindow& Inspector() { return *app->Inspector(); }
    Controller& Machine() { return app->GetController(); }
    Word Cp() { return Machine().State().cp.Get(); }
    // Waits for the run to end and for the inspector to show its last state.
    void Settle() {
        // Events are processed while waiting, so the run's queued updates reach both windows;
        // Refresh then draws the inspector from the final state rather than from one seen during
        // the run.
        WaitUntil([&] { return Machine().IsRunning() == 0; });
        Machine().Wait();
        Inspector().Refresh();
    }
    void Step(int count = 1) {
        // Each step is a run of its own that must settle before the next, so Step(3) from cp 0
        // executes records 0, 1 and 2 one at a time.
        for (int i = 0; i < count; ++i) {
            Inspector().Step();
            Settle();
        }
    }
    QPushButton& Button(QWidget& window, const QString& text) {
        // Buttons are found by their visible text, so renaming a button breaks the lookup.
        for (QPushButton* button : window.findChildren<QPushButton*>()) {
            if (button->text() == text) return *button;
        }
        // On no match a failure is recorded and the first push button is returned, so the test
        // goes on and reports the rest.
        ADD_FAILURE() << "no button " << text.toStdString();
        return *window.findChild<QPushButton*>();
    }
    QVariant Cell(Word row, int column, int role = Qt::DisplayRole) {
        const MemoryTableModel& model = Inspector().Memory();
        // Reads the model directly, so the answer does not depend on which rows the view has
        // drawn.
        return model.data(model.index(row, column), role);
    }
    bool RowVisible(Word row) {
        QTableView& view = Inspector().MemoryView();
        // visualRect is in viewport coordinates, so a row scrolled out of view has its centre
        // outside the viewport's rect.
        const QRect rect = view.visualRect(view.model()->index(row, MemoryTableModel::kAddress));
        return rect.isValid() && view.viewport()->rect().contains(rect.center());
    }
    void DoubleClick(Word row, int column) {
        QTableView& view = Inspector().MemoryView();
        const QModelIndex index = view.model()->index(row, column);
        // Scrolls first, since a row far down has no on-screen point to click until it is in view.
        view.scrollTo(index);
        // As a real double click arrives: a click, then the double-click event.
        const QPoint at = view.visualRect(index).center();
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, at);
    }

    QTemporaryDir dir;
    FakeDialogs dialogs;
    std::unique_ptr<Application> app;
};

TEST_F(InspectorTest, ListsEveryRecordWithItsSource) {
    EXPECT_EQ(Inspector().windowTitle(), "Tavrin Inspector");
    EXPECT_TRUE(Inspector().isVisible());
    // One row per memory word, whether or not the program reaches it.
    EXPECT_EQ(Inspector().Memory().rowCount(), 1024);
    for (Word address = 0; address <= 8; ++address) {
        const Instruction& record = *Machine().State().memory.RecordAt(address);
        const std::string_view mnemonic = MnemonicOf(record.opcode);
        EXPECT_EQ(Cell(address, MemoryTableModel::kAddress).toInt(), address);
        EXPECT_EQ(Cell(address, MemoryTableModel::kOpcode).toInt(), record.opcode);
        EXPECT_EQ(Cell(address, MemoryTableModel::kMnemonic).toString().toStdString(), mnemonic);
        EXPECT_EQ(Cell(address, MemoryTableModel::kOperand).toInt(), record.Operand());
        // The label's line holds no record.
        EXPECT_EQ(Cell(address, MemoryTableModel::kLine).toInt(),
                  address < 5 ? address + 1 : address + 2);
        // Compared without case, since the mnemonic's spelling need not match the source text's.
        EXPECT_TRUE(Cell(address, MemoryTableModel::kSource)
                        .toString()
                        .contains(QString::fromLatin1(mnemonic.data(),
                                                      static_cast<qsizetype>(mnemonic.size())),
                                  Qt::CaseInsensitive))
            << address;
    }
    // Past the program: no source.
    EXPECT_FALSE(Cell(500, MemoryTableModel::kLine).isValid());
    EXPECT_TRUE(Cell(500, MemoryTableModel::kSource).toString().isEmpty());
    // "Clear" empties memory and the source column with it.
    app->Window().OnWidgetEvent(ids::kClear);
    // As in Settle, the inspector is refreshed by hand before its model is read.
    Inspector().Refresh();
    EXPECT_TRUE(Cell(0, MemoryTableModel::kSource).toString().isEmpty());
    EXPECT_EQ(Cell(0, MemoryTableModel::kOperand).toInt(), 0);
}

TEST_F(InspectorTest, TheTableFollowsCpAfterEveryStep) {
    // No jump runs in the first six steps (LDAU, IOPTU, OUT, PUSH, LDAU, ADDU), so after step n cp
    // is n, and only that row's source cell has a background.
    for (Word expected = 1; expected <= 6; ++expected) {
        Step();
        ASSERT_EQ(Cp(), expected);
        EXPECT_EQ(Inspector().MemoryView().currentIndex().row(), expected);
        EXPECT_EQ(Inspector().Memory().Cp(), expected);
        EXPECT_TRUE(Cell(expected, MemoryTableModel::kSource, Qt::BackgroundRole).isValid());
        EXPECT_FALSE(Cell(expected - 1, MemoryTableModel::kSource, Qt::BackgroundRole).isValid());
    }
    // A cp far down the memory is scrolled into view.
    Machine().State().cp.Set(900);
    Inspector().Refresh();
    EXPECT_EQ(Inspector().MemoryView().currentIndex().row(), 900);
    EXPECT_TRUE(RowVisible(900));
    EXPECT_FALSE(RowVisible(0));
}

TEST_F(InspectorTest, RegistersStackAndCellsInDecimalAndHex) {
    // After these four, akku holds -2, whose 32-bit two's complement is $FFFFFFFE, and PUSH has
    // moved sp from 1023 to 1022, shown in hex as $000003FE.
    Step(4);  // LDAU -2; IOPTU 3; OUT; PUSH
    struct Shown {
        Reg reg;
        const char* decimal;
        const char* hex;
    };
    for (const Shown& s : std::initializer_list<Shown>{{kAkku, "-2", "$FFFFFFFE"},
                                                       {kResult, "0", "$00000000"},
                                                       {kCp, "4", "$00000004"},
                                                       {kSp, "1022", "$000003FE"},
                                                       {kBp, "1023", "$000003FF"},
                                                       {kWp, "9", "$00000009"},
                                                       {kIl, "0", "$00000000"}}) {
        // The enumerator's number is the register's index in the panel.
        const auto index = static_cast<std::size_t>(s.reg);
        EXPECT_EQ(Inspector().RegisterDecimal(index), s.decimal) << s.reg;
        EXPECT_EQ(Inspector().RegisterHex(index), s.hex) << s.reg;
    }
    // From the free cell at sp to the top of memory.
    using Rows = std::vector<WordListModel::Row>;
    // Two rows: the free cell at sp (1022, still 0) and the pushed -2 at 1023; the cells panel
    // lists only cell 3, the one OUT wrote.
    EXPECT_EQ(Inspector().Stack().Rows(), (Rows{{1022, 0}, {1023, -2}}));
    EXPECT_EQ(Inspector().Cells().Rows(), (Rows{{3, -2}}));
    const WordListModel& stack = Inspector().Stack();
    // Column 2 is the hex form; column 3 names the registers that point at the row, sp on the
    // first and bp on the second.
    EXPECT_EQ(stack.data(stack.index(1, 2), Qt::DisplayRole).toString(), "$FFFFFFFE");
    EXPECT_TRUE(stack.data(stack.index(0, 3), Qt::DisplayRole).toString().contains("sp"));
    EXPECT_TRUE(stack.data(stack.index(1, 3), Qt::DisplayRole).toString().contains("bp"));
}

TEST_F(InspectorTest, StepBackRestoresWhatTheStepsChanged) {
    QPushButton& stepBack = Button(Inspector(), QStringLiteral("Step back"));
    // Disabled before any step, since there is nothing to undo yet.
    EXPECT_FALSE(stepBack.isEnabled());
    std::vector<std::array<QString, 7>> seen;
    auto look = [&] {
        std::array<QString, 7> texts;
        for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = Inspector().RegisterDecimal(i);
        return texts;
    };
    seen.push_back(look());
    // Seven steps (records 0 to 6, up to the CMPU) give eight snapshots: seen[0] is the start and
    // seen[n] the state after step n.
    for (int i = 0; i < 7; ++i) {
        Step();
        seen.push_back(look());
    }
    EXPECT_TRUE(stepBack.isEnabled());
    EXPECT_EQ(Inspector().Cells().Rows().size(), 1u);
    for (int i = 6; i >= 0; --i) {
        // The state is read right after the click and Refresh, with no wait as Step has; undoing
        // step i + 1 must give back seen[i].
        stepBack.click();
        Inspector().Refresh();
        EXPECT_EQ(look(), seen[static_cast<std::size_t>(i)]) << "after undoing step " << i + 1;
        EXPECT_EQ(Inspector().MemoryView().currentIndex().row(), Cp());
    }
    EXPECT_FALSE(stepBack.isEnabled());
    // Undo restores memory and the port's cell too, not only registers: the PUSH's word and the
    // OUT's cell 3 are 0 again.
    EXPECT_EQ(Machine().State().memory.Get(1023), 0);
    EXPECT_EQ(Machine().Io().Cell(3), 0);
}

TEST_F(InspectorTest, ABreakpointSetByDoubleClickStopsTheRunBeforeItsRecord) {
    // On the record's row, and on its source text.
    DoubleClick(6, MemoryTableModel::kAddress);
    EXPECT_TRUE(Machine().HasBreakpoint(6));
    EXPECT_FALSE(Cell(6, MemoryTableModel::kBreak).toString().isEmpty());
    DoubleClick(8, MemoryTableModel::kSource);
    EXPECT_TRUE(Machine().HasBreakpoint(8));

    // The first run executes records 0 to 5 and halts before CMPU with akku 1; each later run
    // leaves the breakpoint at cp, then CMPU, JNZ back and ADDU bring it round to record 6 with
    // akku one higher, so round r ends with akku r.
    for (Word round = 1; round <= 4; ++round) {
        Inspector().RunToBreakpoint();
        Settle();
        EXPECT_EQ(Machine().LastHalt(), HaltReason::Breakpoint);
        EXPECT_EQ(Cp(), 6);
        EXPECT_EQ(Machine().State().akku.Get(), round);  // the ADDU ran, the CMPU not yet
        EXPECT_EQ(Inspector().MemoryView().currentIndex().row(), 6);
        EXPECT_TRUE(Inspector().StatusText().contains("Breakpoint"))
            << Inspector().StatusText().toStdString();
    }
    // With akku 4, CMPU 4 gives zero, JNZ falls through, and the breakpoint at 8 halts the run
    // before STOP.
    Inspector().RunToBreakpoint();
    Settle();
    EXPECT_EQ(Cp(), 8);  // before the STOP

    // A second double-click clears it.
    DoubleClick(6, MemoryTableModel::kMnemonic);
    EXPECT_FALSE(Machine().HasBreakpoint(6));
    EXPECT_TRUE(Cell(6, MemoryTableModel::kBreak).toString().isEmpty());
}

TEST_F(InspectorTest, ClosingSetsBreakpointsAndSpeedAsideUntilItOpensAgain) {
    DoubleClick(6, MemoryTableModel::kAddress);
    Inspector().SelectSpeed(2);
    Inspector().close();
    // Closing removes the inspector's breakpoints and speed from the controller.
    EXPECT_FALSE(Machine().HasBreakpoint(6));
    EXPECT_EQ(Machine().Speed(), 0);
    // The main window's Run now goes to the end unhindered.
    app->Window().OnWidgetEvent(ids::kRun);
    WaitUntil([&] { return Machine().IsRunning() == 0; });
    Machine().Wait();
    EXPECT_EQ(Machine().LastHalt(), HaltReason::Stop);

    emit app->Window().inspectorRequested();
    // Opening again puts back the same breakpoint and the speed of index 2, and the listing marks
    // the breakpoint.
    EXPECT_TRUE(Machine().HasBreakpoint(6));
    EXPECT_EQ(Machine().Speed(), InspectorWindow::kSpeeds[2]);
    EXPECT_FALSE(Cell(6, MemoryTableModel::kBreak).toString().isEmpty());
}

TEST_F(InspectorTest, ButtonsOfBothWindowsFollowASlowedRun) {
    QPushButton& run = Button(Inspector(), QStringLiteral("Run to breakpoint"));
    QPushButton& stop = Button(Inspector(), QStringLiteral("Stop"));
    QPushButton& step = Button(Inspector(), QStringLiteral("Step"));
    QWidget& mainRun = *app->Window().WidgetById(ids::kRun);
    QWidget& mainStop = *app->Window().WidgetById(ids::kStop);
    QWidget& programm = *app->Window().WidgetById(ids::kProgramm);

    Inspector().SelectSpeed(1);  // 1 instruction a second: still running when looked at
    EXPECT_EQ(Machine().Speed(), InspectorWindow::kSpeeds[1]);
    run.click();
    // Waits for the run to be seen in both windows: the two Stop buttons enabled.
    WaitUntil([&] { return stop.isEnabled() && mainStop.isEnabled(); });
    EXPECT_FALSE(run.isEnabled());
    EXPECT_FALSE(step.isEnabled());
    // The main window's Run and Programm stay disabled while the inspector's run goes on.
    EXPECT_FALSE(mainRun.isEnabled());
    EXPECT_FALSE(programm.isEnabled());
    EXPECT_TRUE(Inspector().StatusText().startsWith("Running"))
        << Inspector().StatusText().toStdString();

    stop.click();
    WaitUntil([&] { return run.isEnabled() && mainRun.isEnabled(); });
    EXPECT_TRUE(step.isEnabled());
    EXPECT_FALSE(stop.isEnabled());
    EXPECT_FALSE(mainStop.isEnabled());
    EXPECT_TRUE(programm.isEnabled());
    // The halt is recorded as a request, not a STOP or fault.
    EXPECT_EQ(Machine().LastHalt(), HaltReason::Request);
    // Slowed instructions can be undone.
    EXPECT_GT(Machine().UndoDepth(), 0u);
    // Speed 0 is restored before the fixture's TearDown.
    Inspector().SelectSpeed(0);
    EXPECT_EQ(Machine().Speed(), 0);
}

TEST_F(InspectorTest, AStepThatFaultsSaysSo) {
    // LDAD from a wild address faults: write such a record over record 4.
    Machine().State().memory.Write(4, Instruction::Make(OP_LDAD, 5000));
    Step(5);
    EXPECT_EQ(Machine().LastHalt(), HaltReason::Fault);
    EXPECT_TRUE(Inspector().StatusText().contains("fault"))
        << Inspector().StatusText().toStdString();
    // After the fault the listing stays on the faulting record 4.
    EXPECT_EQ(Inspector().MemoryView().currentIndex().row(), 4);
}

TEST_F(InspectorTest, KeysStepAndStepBack) {
    Inspector().activateWindow();
    // The window is made active first, as the keys below are sent to it, and waiting keeps the
    // result from depending on when the window system activates it.
    WaitUntil([&] { return Inspector().isActiveWindow(); });
    QTest::keyClick(&Inspector(), Qt::Key_F10);
    Settle();
    QTest::keyClick(&Inspector(), Qt::Key_F10);
    Settle();
    // Two F10 presses run records 0 and 1; Shift+F10 undoes the IOPTU, and akku keeps the -2 that
    // record 0 loaded.
    EXPECT_EQ(Cp(), 2);
    QTest::keyClick(&Inspector(), Qt::Key_F10, Qt::ShiftModifier);
    Settle();
    EXPECT_EQ(Cp(), 1);
    EXPECT_EQ(Machine().State().akku.Get(), -2);
}

TEST_F(InspectorTest, SourceEditorButtonAndCtrlEOpenTheEditor) {
    QSignalSpy requested(&Inspector(), &InspectorWindow::editorRequested);
    Button(Inspector(), QStringLiteral("Source editor")).click();
    EXPECT_EQ(requested.count(), 1);
    ASSERT_NE(app->Editor(), nullptr);
    EXPECT_TRUE(app->Editor()->isVisible());
    // Hidden between the two requests, so the shortcut's effect of showing it again can be seen.
    app->Editor()->hide();
    Inspector().activateWindow();
    WaitUntil([&] { return Inspector().isActiveWindow(); });
    QTest::keyClick(&Inspector(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(requested.count(), 2);
    EXPECT_TRUE(app->Editor()->isVisible());
}

TEST_F(InspectorTest, ShutdownHidesItAndAnotherRequestDoesNotReopenIt) {
    InspectorWindow* first = app->Inspector();
    emit app->Window().inspectorRequested();
    // A second request returns the same window instead of creating another.
    EXPECT_EQ(app->Inspector(), first);  // created once
    app->Shutdown();
    EXPECT_FALSE(Inspector().isVisible());
    emit app->Window().inspectorRequested();
    // After Shutdown a request leaves the window hidden.
    EXPECT_FALSE(Inspector().isVisible());
}

// The interrupt view on the extended board. Record numbers in the comments.
constexpr const char* kInterruptProgram =
    "        JMP main            # 0\n"
    "        JMP on_timer        # 1: line 0's handler\n"
    "        JMP on_line3        # 2: line 3's handler\n"
    "main:\n"
    "        IOPTU 32774         # 3\n"
    "        LDAU 3\n"
    "        OUT                 # select line 3\n"
    "        IOPTU 32775\n"
    "        LDAU 2\n"
    "        OUT                 # its handler: record 2\n"
    "        IOPTU 32774\n"
    "        LDAU 0\n"
    "        OUT\n"
    "        IOPTU 32775\n"
    "        LDAU 1\n"
    "        OUT                 # the timer's line: record 1\n"
    "        IOPTU 32777\n"
    "        LDAU 1000000\n"
    "        OUT                 # 17: a tick in 1000 s, none during the test\n"
    "loop:\n"
    "        JMP loop            # 18\n"
    "on_timer:\n"
    "        RETN $FFFFFFFF      # 19\n"
    "on_line3:\n"
    "        LDAU 7              # 20\n"
    "        IOPTU 65538\n"
    "        OUT\n"
    "        RETN $FFFFFFFF      # 23\n";
// The JMP loop record where the program spins once both lines and the timer are set.
constexpr Word kLoop = 18;
constexpr Word kLine3Vector = 2;
constexpr Word kLine3Handler = 20;

// Runs the same fixture, then switches to the extended board and programs kInterruptProgram
// through the session, replacing the fixture's program.
class InterruptViewTest : public InspectorTest {
  protected:
    void SetUp() override {
        InspectorTest::SetUp();
        // A failed base SetUp may have left app null, so nothing below may run.
        if (HasFatalFailure()) return;
        Inspector().SelectBoard(BoardKind::Extended);
        // The program is replaced through the session, without a file or the main window's
        // Programm.
        test::Assemble(app->Model().GetSession(), kInterruptProgram);
        Inspector().Refresh();
    }
    void TearDown() override {
        // Kept in the settings of this test process: the next test starts classic.
        if (app) Inspector().SelectBoard(BoardKind::Classic);
        InspectorTest::TearDown();
    }
    // Line, vector, pending of each row shown.
    std::vector<InterruptLineState> Lines() { return Inspector().InterruptLines().Lines(); }
    QString Shown(int row, int column) {
        const InterruptLinesModel& model = Inspector().InterruptLines();
        return model.data(model.index(row, column), Qt::DisplayRole).toString();
    }
    // Until the running program has enabled its two lines.
    void WaitForTheLines() {
        WaitUntil([&] {
            // Reads the controller's snapshot, not the inspector, so it works while the run is
            // going on.
            MachineSnapshot snapshot;
            Machine().Snapshot(snapshot);
            // Two lines exist once the OUT at record 14 has run, so the loop and the timer set-up
            // are close behind.
            return snapshot.interrupts.lines.size() == 2;
        });
    }
    static QString Text(std::string_view text) {
        // A string_view need not end in a zero byte, so its size is passed explicitly.
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
};

TEST_F(InterruptViewTest, ClassicBoardHasNoLinesAndNoRaise) {
    Inspector().SelectBoard(BoardKind::Classic);
    // The program runs just as on the extended board; only its writes to the device ports have no
    // effect here.
    Step(kLoop);  // the device ports ignore the program's writes
    EXPECT_EQ(Inspector().InterruptsNote(), Text(texts::kClassicBoardLines));
    EXPECT_TRUE(Lines().empty());
    EXPECT_FALSE(Inspector().RaiseButton().isVisibleTo(&Inspector()));
    Inspector().SelectBoard(BoardKind::Extended);
    EXPECT_TRUE(Inspector().RaiseButton().isVisibleTo(&Inspector()));
    // Switching back shows the raise button, and no lines, since the writes made under the classic
    // board were ignored.
    EXPECT_EQ(Inspector().InterruptsNote(), Text(texts::kNoInterruptLines));
}

TEST_F(InterruptViewTest, ShowsTheLinesTheSelectedLineAndTheTimer) {
    EXPECT_EQ(Inspector().InterruptsNote(), Text(texts::kNoInterruptLines));
    EXPECT_EQ(Inspector().TimerText(), Text(texts::kTimerStopped));
    EXPECT_EQ(Inspector().SelectedLineText(), "Selected line: 0");
    EXPECT_EQ(Inspector().DepthText(), "Nesting depth: 0");

    Step(7);  // line 3 enabled and still selected
    EXPECT_EQ((Lines()), (std::vector<InterruptLineState>{{3, 2, false}}));
    EXPECT_EQ(Inspector().SelectedLineText(), "Selected line: 3");
    EXPECT_TRUE(Inspector().InterruptsNote().isEmpty());

    Step(kLoop - 7);
    ASSERT_EQ(Cp(), kLoop);
    EXPECT_EQ((Lines()), (std::vector<InterruptLineState>{{0, 1, false}, {3, 2, false}}));
    EXPECT_EQ(Shown(1, InterruptLinesModel::kLine), "3");
    EXPECT_EQ(Shown(1, InterruptLinesModel::kVector), "2");
    // An empty pending cell means the line has no raise waiting.
    EXPECT_EQ(Shown(1, InterruptLinesModel::kPending), "");
    EXPECT_EQ(Inspector().SelectedLineText(), "Selected line: 0");
    const QString timer = Inspector().TimerText();
    const QString prefix = QStringLiteral("Timer: every 1000000 ms, next tick in ");
    ASSERT_TRUE(timer.startsWith(prefix)) << timer.toStdString();
    ASSERT_TRUE(timer.endsWith(QStringLiteral(" ms"))) << timer.toStdString();
    bool number = false;
    // chopped(3) removes the trailing " ms", leaving the time to the next tick, which must be
    // above 0 and no more than the period.
    const int toTick = timer.mid(prefix.size()).chopped(3).toInt(&number);
    EXPECT_TRUE(number && toTick > 0 && toTick <= 1000000) << timer.toStdString();
}

TEST_F(InterruptViewTest, RaiseByHandThenStepIntoTheHandlerBackAndForth) {
    Step(kLoop);
    Inspector().RaiseLineField().setValue(3);
    Inspector().RaiseButton().click();
    EXPECT_EQ((Lines()), (std::vector<InterruptLineState>{{0, 1, false}, {3, 2, true}}));
    EXPECT_EQ(Shown(1, InterruptLinesModel::kPending), Text(texts::kLinePending));

    Step();  // enters the handler: the entry is a step of its own
    const Word entered = Cp();
    EXPECT_EQ(entered, kLine3Vector);
    EXPECT_EQ(Inspector().DepthText(), "Nesting depth: 1");
    EXPECT_EQ((Lines()), (std::vector<InterruptLineState>{{0, 1, false}, {3, 2, false}}));

    // Back to before the entry, the raise pending again; forward again the same way.
    Inspector().StepBack();
    Settle();
    EXPECT_EQ(Cp(), kLoop);
    EXPECT_EQ(Inspector().DepthText(), "Nesting depth: 0");
    EXPECT_EQ((Lines()), (std::vector<InterruptLineState>{{0, 1, false}, {3, 2, true}}));
    Step();
    EXPECT_EQ(Cp(), entered);
    EXPECT_EQ(Inspector().DepthText(), "Nesting depth: 1");

    Step(5);  // JMP on_line3, LDAU 7, IOPTU, OUT, RETN: back in the loop
    EXPECT_EQ(Cp(), kLoop);
    EXPECT_EQ(Inspector().DepthText(), "Nesting depth: 0");
    // The handler's OUT writes 7, which the main window's second panel shows.
    EXPECT_EQ(app->Window().Panel(1).GetValue(), 7);

    // A line nobody enabled drops the raise.
    Inspector().RaiseLine(5);
    Step();
    EXPECT_EQ(Cp(), kLoop);
    EXPECT_EQ(Inspector().DepthText(), "Nesting depth: 0");
}

TEST_F(InterruptViewTest, ARaiseDuringARunStopsAtABreakpointInTheHandler) {
    // The breakpoint sits on the handler's first record, not on the vector.
    Inspector().ToggleBreakpoint(kLine3Handler);
    Inspector().RunToBreakpoint();
    WaitForTheLines();
    // Raised while the run goes on: the run enters vector 2, jumps to record 20 and halts before
    // it.
    Inspector().RaiseLine(3);
    Settle();
    EXPECT_EQ(Machine().LastHalt(), HaltReason::Breakpoint);
    EXPECT_EQ(Cp(), kLine3Handler);
    EXPECT_EQ(Inspector().DepthText(), "Nesting depth: 1");
    EXPECT_EQ(Inspector().MemoryView().currentIndex().row(), kLine3Handler);
}

TEST_F(InterruptViewTest, ASlowedRunShowsTheHandlerBeingEntered) {
    // The first run, at full speed, is only to reach the loop with both lines enabled.
    Inspector().RunToBreakpoint();
    WaitForTheLines();
    Inspector().StopRun();
    Settle();
    // Slowed to 10 instructions a second, the handler's records are still being run when the
    // inspector is looked at.
    Inspector().SelectSpeed(2);  // 10 instructions a second
    Inspector().RunToBreakpoint();
    Inspector().RaiseLine(3);
    // The listing follows cp into the handler while the run goes on.
    WaitUntil([&] {
        // Refreshed on each poll, since nothing else redraws the inspector inside this wait.
        Inspector().Refresh();
        const Word cp = Inspector().Memory().Cp();
        return cp >= kLine3Handler && cp <= kLine3Handler + 3 &&
               Inspector().DepthText() == "Nesting depth: 1";
    });
    // The run is still going, so the listing followed cp during the run, not only after it ended.
    EXPECT_NE(Machine().IsRunning(), 0);
    Inspector().StopRun();
    Settle();
}

}  // namespace
}  // namespace tavrin
