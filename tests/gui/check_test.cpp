// "Check" in the editor: the exercise beside the source or opened, the tests
// run in the background on the text shown without touching the main window's
// machine, the results panel, and a double-click on a parser error.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTreeWidget>

#include "desktop/application.h"
#include "desktop/check_dock.h"
#include "desktop/check_panel.h"
#include "desktop/code_editor.h"
#include "desktop/editor_window.h"
#include "editor_fixture.h"
#include "gui_test_support.h"

namespace tavrin {
namespace {

using test::FakeDialogs;

const QByteArray kCountDown =
    "title = \"Count down\"\n"
    "[[test]]\nname = \"from 3\"\ninput = [3]\npoints = 2\n[test.expect]\nA = [3, 2, 1, 0]\n"
    "[[test]]\nname = \"from 0\"\ninput = [0]\n[test.expect]\nA = [0]\n";
// Ends one value early: "from 3" fails, "from 0" passes.
const QByteArray kOffByOne = "IN\nIOPTU 65537\nloop:\nOUT\nSUBU 1\nCMPU 0\nJP loop\n";

class CheckTest : public test::EditorFixture {
  protected:
    QTreeWidget& Rows() { return Dock().Results().Results(); }
    // Runs a check to its end, as Ctrl+T does.
    void CheckAndWait() {
        Dock().CheckAction().trigger();
        test::WaitUntil([&] { return !Dock().IsChecking(); });
    }
    QString Cell(int row, int column) { return Rows().topLevelItem(row)->text(column); }
    CheckDock& Dock() { return Editor().Checking(); }
    void ReplaceText(const QString& text) {
        QTextCursor cursor(Editor().Editor().document());
        cursor.select(QTextCursor::Document);
        cursor.insertText(text);
    }
};

TEST_F(CheckTest, ChecksTheShownTextAgainstTheExerciseBesideIt) {
    const QString exercise = Write("count.toml", kCountDown);
    const QString source = Write("count.asm", kOffByOne);
    EditorWindow& editor = Start(source);
    EXPECT_EQ(Dock().ExerciseFile(), exercise);
    ASSERT_TRUE(Dock().CheckAction().isEnabled());
    EXPECT_EQ(Dock().CheckAction().shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));

    // The main window's machine holds its own program and keeps it.
    app->Window().OnWidgetEvent(ids::kProgramm);
    const MachineState& state = app->GetController().State();
    const Word wp = state.wp.Get();
    const Instruction first = *state.memory.RecordAt(0);

    CheckAndWait();
    EXPECT_EQ(editor.statusBar()->currentMessage(), "Checked: 1/3 points");
    ASSERT_EQ(Rows().topLevelItemCount(), 2);
    EXPECT_EQ(Cell(0, CheckPanel::kTest), "from 3");
    EXPECT_EQ(Cell(0, CheckPanel::kResult), "FAIL");
    EXPECT_EQ(Cell(0, CheckPanel::kMessage), "Port A: expected 3 2 1 0, got 3 2 1");
    EXPECT_EQ(Cell(1, CheckPanel::kResult), "PASS");
    EXPECT_EQ(Dock().Results().Summary(), "1/3 points");

    // Fixed but not saved: the check runs on what the editor shows.
    ReplaceText(QString::fromLatin1(kOffByOne).replace("JP loop", "JNN loop"));
    CheckAndWait();
    EXPECT_EQ(Cell(0, CheckPanel::kResult), "PASS");
    EXPECT_EQ(Dock().Results().Summary(), "3/3 points");
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), kOffByOne);

    EXPECT_EQ(state.wp.Get(), wp);
    EXPECT_EQ(state.memory.RecordAt(0)->opcode, first.opcode);
    EXPECT_EQ(state.memory.RecordAt(0)->Operand(), first.Operand());
    EXPECT_FALSE(app->GetController().IsRunning());
}

// Check returns at once; the result arrives through the event loop.
TEST_F(CheckTest, RunsInTheBackground) {
    Write("spin.toml",
          "title = \"t\"\nsteps = 200000\n[[test]]\nname = \"a\"\n[[test]]\nname = \"b\"\n");
    Start(Write("spin.asm", "loop:\nJMP loop\n"));
    Dock().CheckAction().trigger();
    EXPECT_TRUE(Dock().IsChecking());
    EXPECT_FALSE(Dock().CheckAction().isEnabled());
    EXPECT_EQ(Dock().Results().Summary(), "Checking...");
    // Asking again while it runs starts nothing new.
    Dock().Check();
    test::WaitUntil([&] { return !Dock().IsChecking(); });
    EXPECT_TRUE(Dock().CheckAction().isEnabled());
    ASSERT_EQ(Rows().topLevelItemCount(), 2);
    EXPECT_EQ(Cell(1, CheckPanel::kMessage), "halt: expected stop, got limit after 200000 steps");
}

TEST_F(CheckTest, DoubleClickOnAParserErrorMarksItsLine) {
    Write("bad.toml", kCountDown);
    EditorWindow& editor = Start(Write("bad.asm", "IN\n\nJMP nowhere\nSTOP\n"));
    CheckAndWait();
    ASSERT_EQ(Rows().topLevelItemCount(), 2);
    EXPECT_EQ(Cell(1, CheckPanel::kMessage),
              "Parser Error: [Line: 3] Label not found: JMP nowhere");
    EXPECT_EQ(editor.MarkedLine(), 0);

    QTreeWidgetItem* item = Rows().topLevelItem(1);
    const QRect rect = Rows().visualItemRect(item);
    // As a real double click arrives: a click, then the double-click event.
    QTest::mouseClick(Rows().viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(editor.MarkedLine(), 0);
    QTest::mouseDClick(Rows().viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(editor.MarkedLine(), 3);
    EXPECT_EQ(editor.Editor().textCursor().blockNumber(), 2);
}

TEST_F(CheckTest, AnExerciseCanBeOpenedAndARefusedOneIsTold) {
    EditorWindow& editor = Start(Write("count.asm", kOffByOne));
    EXPECT_TRUE(Dock().ExerciseFile().isEmpty());
    EXPECT_FALSE(Dock().CheckAction().isEnabled());
    EXPECT_FALSE(Dock().isVisible());

    const QString refused =
        Write("broken.toml", "title = \"t\"\n[[test]]\nname = \"a\"\nseed = -1\n");
    dialogs.fileAnswers = {refused};
    Dock().OpenExerciseAction().trigger();
    EXPECT_TRUE(Dock().ExerciseFile().isEmpty());
    ASSERT_FALSE(dialogs.Messages().empty());
    EXPECT_TRUE(dialogs.Messages().back().text.contains(
        refused + ":4: test.seed: expected an integer from 0 to 4294967295, not -1"))
        << dialogs.Messages().back().text.toStdString();

    const QString exercise = Write("elsewhere.toml", kCountDown);
    dialogs.fileAnswers = {exercise};
    Dock().OpenExerciseAction().trigger();
    EXPECT_EQ(Dock().ExerciseFile(), exercise);
    EXPECT_TRUE(Dock().isVisible());
    CheckAndWait();
    EXPECT_EQ(Dock().Results().Summary(), "1/3 points");

    // An opened exercise stays for the next source.
    const QString other = Write("other.asm", kOffByOne);
    dialogs.fileAnswers = {other};
    app->Window().OnWidgetEvent(ids::kLoad);
    test::WaitUntil([&] { return editor.FileName() == other; });
    EXPECT_EQ(Dock().ExerciseFile(), exercise);
    EXPECT_TRUE(Dock().CheckAction().isEnabled());
}

// The exercise is read again for each check: one broken since it was found is
// told then, before the text is looked at.
TEST_F(CheckTest, AnExerciseBrokenSinceItWasFoundIsToldAtTheCheck) {
    const QString exercise = Write("count.toml", kCountDown);
    Start(Write("count.asm", kOffByOne));
    ASSERT_TRUE(Dock().CheckAction().isEnabled());
    Write("count.toml", "title = \"t\"\n[[test]]\nname = \"a\"\nseed = -1\n");
    ReplaceText(QStringLiteral("IN\nOUT \u2014\n"));
    Dock().CheckAction().trigger();
    EXPECT_FALSE(Dock().IsChecking());
    const QString reason =
        exercise + ":4: test.seed: expected an integer from 0 to 4294967295, not -1";
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages().back().text, "The exercise file was refused:\n" + reason);
    EXPECT_EQ(Dock().Results().Summary(), reason);
    EXPECT_EQ(Rows().topLevelItemCount(), 0);
}

// A character that no byte stands for is found before anything runs.
TEST_F(CheckTest, TextAFileCannotHoldIsNotChecked) {
    Write("count.toml", kCountDown);
    EditorWindow& editor = Start(Write("count.asm", kOffByOne));
    ReplaceText(QStringLiteral("IN\nOUT \u2014\n"));
    Dock().CheckAction().trigger();
    EXPECT_FALSE(Dock().IsChecking());
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages().back().text,
              QStringLiteral("Line 2, column 5 holds the character \"\u2014\", which a source "
                             "file cannot hold (only 8-bit characters). Nothing was checked."));
    EXPECT_EQ(editor.Editor().textCursor().blockNumber(), 1);
    EXPECT_EQ(Rows().topLevelItemCount(), 0);
    EXPECT_EQ(Dock().Results().Summary(), "Check (Ctrl+T) runs its 2 tests.");
}

// Closing with a check in progress stops it instead of waiting for its end.
TEST_F(CheckTest, ShutdownDuringACheck) {
    Write("long.toml", "title = \"t\"\nsteps = 1000000000000\n[[test]]\nname = \"a\"\n");
    Start(Write("long.asm", "loop:\nJMP loop\n"));
    Dock().CheckAction().trigger();
    ASSERT_TRUE(Dock().IsChecking());
    app->Shutdown();
    app.reset();
}

}  // namespace
}  // namespace tavrin
