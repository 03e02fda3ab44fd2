// The source editor: highlighting, line ends and 8-bit bytes kept exactly,
// the parser error mark, unsaved changes never lost, and "Save and Programm".
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include "desktop/application.h"
#include "desktop/code_editor.h"
#include "desktop/editor_window.h"
#include "desktop/source_lines.h"
#include "desktop/syntax_highlighter.h"
#include "editor_fixture.h"
#include "gui_test_support.h"
#include "isa/opcodes.h"

namespace tavrin {
namespace {

using test::FakeDialogs;
using T = WordClass;

// --- Highlighting -----------------------------------------------------------

// The formats land in the document's layout at the classified positions.
TEST(SyntaxHighlighterTest, FormatsTheDocument) {
    QTextDocument document;
    SyntaxHighlighter highlighter(&document);
    document.setPlainText(QStringLiteral("start:\n  LDAU 5 # five"));
    highlighter.rehighlight();

    auto formatAt = [&](int blockNumber, int column) {
        const QTextBlock block = document.findBlockByNumber(blockNumber);
        for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
            if (column >= range.start && column < range.start + range.length) return range.format;
        }
        return QTextCharFormat();
    };
    EXPECT_EQ(formatAt(0, 0), highlighter.Format(T::Label));
    EXPECT_EQ(formatAt(1, 3), highlighter.Format(T::Mnemonic));
    EXPECT_EQ(formatAt(1, 7), highlighter.Format(T::Number));
    EXPECT_EQ(formatAt(1, 10), highlighter.Format(T::Comment));
    EXPECT_EQ(formatAt(1, 0), QTextCharFormat());  // the indent stays plain
    EXPECT_NE(highlighter.Format(T::Mnemonic), highlighter.Format(T::Number));
}

// --- Lines and bytes --------------------------------------------------------

TEST(SourceLinesTest, CutsLinesWhereTheAssemblerDoes) {
    struct Case {
        QByteArray bytes;
        QStringList lines;
        std::vector<QByteArray> ends;
    };
    const QString cr{QChar(kLoneCarriageReturn)};
    const std::vector<Case> cases = {
        {"", {""}, {}},
        {"a\nb\n", {"a", "b", ""}, {"\n", "\n"}},
        {"a\r\nb", {"a", "b"}, {"\r\n"}},
        {"a\n\rb", {"a", "b"}, {"\n\r"}},
        // CR LF CR is one line end; LF CR then LF are two.
        {"a\r\n\rb", {"a", "b"}, {"\r\n\r"}},
        {"a\n\r\nb", {"a", "", "b"}, {"\n\r", "\n"}},
        // A CR on its own ends no line.
        {"a\rb\r\r\nc", {QString("a") + cr + "b" + cr, "c"}, {"\r\n"}},
    };
    for (const Case& c : cases) {
        const SourceLines source = SplitSource(c.bytes);
        EXPECT_EQ(source.lines, c.lines) << c.bytes.toStdString();
        EXPECT_EQ(source.ends, c.ends) << c.bytes.toStdString();
        EXPECT_EQ(JoinSource(source), c.bytes);
    }
}

TEST(SourceLinesTest, RefusesCharactersAboveEightBits) {
    SourceLines source{{"LDAU 5", "OUT \u2014 x"}, {"\n"}};
    Unencodable problem{};
    EXPECT_FALSE(JoinSource(source, &problem));
    EXPECT_EQ(problem.line, 2);
    EXPECT_EQ(problem.column, 5);
    EXPECT_EQ(problem.character, QChar(0x2014));
}

// --- The editor window ------------------------------------------------------

class EditorTest : public test::EditorFixture {
  protected:
    static QByteArray Read(const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return "<unreadable>";
        return file.readAll();
    }
    QTextDocument& Document() { return *Editor().Editor().document(); }
    // Types at the start of the 1-based line as a user would.
    void TypeAt(int line, const QString& text) {
        QTextCursor cursor(Document().findBlockByNumber(line - 1));
        Editor().Editor().setTextCursor(cursor);
        Editor().Editor().insertPlainText(text);
    }
    int Asked() const {
        int n = 0;
        for (const auto& s : dialogs.shown) n += s.kind == FakeDialogs::Kind::AskSave ? 1 : 0;
        return n;
    }
    std::vector<FakeDialogs::Shown> Errors() const {
        std::vector<FakeDialogs::Shown> errors;
        for (const auto& m : dialogs.Messages()) {
            if (m.icon == MessageIcon::Error) errors.push_back(m);
        }
        return errors;
    }
    Instruction Record(Word address) {
        return *app->GetController().State().memory.RecordAt(address);
    }
};

TEST_F(EditorTest, ShowsTheFileOfTheFileField) {
    const QString path = Write("count.asm", "LDAU 1\nOUT\n");
    EditorWindow& editor = Start(path);
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(editor.FileName(), path);
    EXPECT_EQ(Document().toPlainText(), "LDAU 1\nOUT\n");
    EXPECT_EQ(editor.windowTitle(), "Tavrin Editor - count.asm[*]");
    EXPECT_FALSE(editor.isWindowModified());
    TypeAt(1, "x");
    EXPECT_TRUE(editor.isWindowModified());
}

// Shift+Return would break a line inside one text block, unseen by the line
// numbers; it must start a real line.
TEST_F(EditorTest, ShiftReturnStartsARealLine) {
    const QString path = Write("keys.asm", "LDAU 1\n");
    EditorWindow& editor = Start(path);
    QTest::keyClick(&editor.Editor(), Qt::Key_End);
    QTest::keyClick(&editor.Editor(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(&editor.Editor(), "OUT");
    EXPECT_EQ(Document().blockCount(), 3);
    ASSERT_TRUE(editor.Save());
    EXPECT_EQ(Read(path), "LDAU 1\nOUT\n");
}

TEST_F(EditorTest, WithoutAFileTheEditorIsReadOnlyAndFollowsLoad) {
    EditorWindow& editor = Start(QString());
    EXPECT_TRUE(editor.FileName().isEmpty());
    EXPECT_TRUE(editor.Editor().isReadOnly());
    EXPECT_FALSE(editor.SaveAction().isEnabled());
    EXPECT_FALSE(editor.SaveAndProgrammAction().isEnabled());

    const QString path = Write("later.asm", "STOP\n");
    dialogs.fileAnswers.push_back(path);
    app->Window().OnWidgetEvent(ids::kLoad);
    test::WaitUntil([&] { return editor.FileName() == path; });
    EXPECT_FALSE(editor.Editor().isReadOnly());
    EXPECT_EQ(Document().toPlainText(), "STOP\n");
}

// Every byte but LF and CR inside lines, and all four kinds of line end,
// come back unchanged: saved as loaded, and around an added line.
TEST_F(EditorTest, SavingKeepsEveryByteAndLineEnd) {
    QByteArray high;
    for (int b = 0x80; b <= 0xFF; ++b) high.append(static_cast<char>(b));
    QByteArray low;
    for (int b = 0x01; b < 0x20; ++b) {
        if (b != '\n' && b != '\r') low.append(static_cast<char>(b));
    }
    const QByteArray original =
        "# " + high + "\r\nLDAU 5 # " + low + " \xA0nbsp\n\rOUT\r\n\rlone\rCR\nSTOP\r\n";
    const QString path = Write("bytes.asm", original);
    EditorWindow& editor = Start(path);
    EXPECT_EQ(Document().blockCount(), 6);  // five line ends

    TypeAt(1, "x");
    Editor().Editor().textCursor().deletePreviousChar();
    QTextCursor cursor(Document().findBlockByNumber(0));
    cursor.deleteChar();
    cursor.insertText("#");
    ASSERT_TRUE(editor.IsModified());
    ASSERT_TRUE(editor.Save());
    EXPECT_EQ(Read(path), original);
    EXPECT_FALSE(editor.IsModified());
    EXPECT_FALSE(editor.isWindowModified());

    // A new line takes the file's first line end; the others keep theirs.
    TypeAt(3, "NOT\n");
    ASSERT_TRUE(editor.Save());
    EXPECT_EQ(Read(path), "# " + high + "\r\nLDAU 5 # " + low +
                              " \xA0nbsp\n\rNOT\r\nOUT\r\n\rlone\rCR\nSTOP\r\n");
}

TEST_F(EditorTest, ParserErrorMarksTheLineUntilEdited) {
    // CR LF ends and an empty line: the mark must still land on line 4.
    const QString path = Write("error.asm", "LDAU 1\r\n\r\nOUT\r\nJMP nowhere\r\nSTOP\r\n");
    EditorWindow& editor = Start(path);
    editor.SaveAndProgramm();
    EXPECT_EQ(editor.MarkedLine(), 4);
    EXPECT_EQ(editor.Editor().textCursor().blockNumber(), 3);
    bool red = false;
    for (const QTextEdit::ExtraSelection& s : editor.Editor().extraSelections()) {
        if (s.cursor.blockNumber() == 3 &&
            s.format.background().color() == CodeEditor::MarkColour())
            red = true;
    }
    EXPECT_TRUE(red);
    test::ProcessEvents();  // highlighting and repaints do not count as edits
    EXPECT_EQ(editor.MarkedLine(), 4);

    TypeAt(4, "#");
    EXPECT_EQ(editor.MarkedLine(), 0);

    // Fixed and programmed: no mark after a success either.
    editor.SaveAndProgramm();
    EXPECT_EQ(editor.MarkedLine(), 0);
    EXPECT_EQ(Record(0).opcode, OP_LDAU);
}

TEST_F(EditorTest, SuccessfulProgrammClearsTheMark) {
    const QString path = Write("fix.asm", "FOO\n");
    EditorWindow& editor = Start(path);
    app->Window().OnWidgetEvent(ids::kProgramm);  // the main window's button
    EXPECT_EQ(editor.MarkedLine(), 1);
    Write("fix.asm", "STOP\n");  // fixed elsewhere
    app->Window().OnWidgetEvent(ids::kProgramm);
    EXPECT_EQ(editor.MarkedLine(), 0);
}

TEST_F(EditorTest, SaveAndProgrammProgramsTheSavedText) {
    const QString path = Write("prog.asm", "LDAU 1\nOUT\n");
    EditorWindow& editor = Start(path);
    QTextCursor cursor(&Document());
    cursor.select(QTextCursor::Document);
    cursor.insertText("LDAU 42\nSTAD answer\n");
    editor.SaveAndProgramm();
    EXPECT_EQ(Read(path), "LDAU 42\nSTAD answer\n");
    EXPECT_FALSE(editor.IsModified());
    EXPECT_EQ(Record(0).opcode, OP_LDAU);
    EXPECT_EQ(Record(0).Operand(), 42);
    EXPECT_EQ(Record(1).opcode, OP_STAD);
    ASSERT_FALSE(dialogs.Messages().empty());
    EXPECT_EQ(dialogs.Messages().back().title, "Ok");
}

TEST_F(EditorTest, SaveAndProgrammIsRefusedWhileAProgramRuns) {
    const QString path = Write("loop.asm", "loop:\nJMP loop\n");
    EditorWindow& editor = Start(path);
    app->Window().OnWidgetEvent(ids::kProgramm);
    app->Window().OnWidgetEvent(ids::kRun);
    test::WaitUntil([&] { return !editor.SaveAndProgrammAction().isEnabled(); });

    TypeAt(1, "STOP\n");
    editor.SaveAndProgramm();
    EXPECT_EQ(Read(path), "loop:\nJMP loop\n");  // not even saved
    EXPECT_TRUE(editor.IsModified());

    app->Window().OnWidgetEvent(ids::kStop);
    app->GetController().Wait();
    test::WaitUntil([&] { return editor.SaveAndProgrammAction().isEnabled(); });
    editor.SaveAndProgramm();
    EXPECT_EQ(Record(0).opcode, OP_STOP);
    EXPECT_EQ(Record(1).opcode, OP_JMP);
}

// Changed by another program: read again while nothing is unsaved here,
// never over unsaved changes; and still watched after our own save.
TEST_F(EditorTest, FollowsTheFileOnDiskUnlessEdited) {
    const QString path = Write("disk.asm", "OUT\n");
    EditorWindow& editor = Start(path);
    Write("disk.asm", "NOT\nOUT\n");
    test::WaitUntil([&] { return Document().toPlainText() == "NOT\nOUT\n"; });
    EXPECT_FALSE(editor.IsModified());

    TypeAt(1, "STOP\n");
    Write("disk.asm", "RET\n");
    test::WaitUntil([&] {
        return editor.statusBar()->currentMessage().contains("was changed outside the editor");
    });
    EXPECT_EQ(Document().toPlainText(), "STOP\nNOT\nOUT\n");
    ASSERT_TRUE(editor.Save());
    EXPECT_EQ(Read(path), "STOP\nNOT\nOUT\n");

    Write("disk.asm", "RET\n");
    test::WaitUntil([&] { return Document().toPlainText() == "RET\n"; });
}

// Closing the editor, following another file and closing the application
// each ask first; the answer decides, and nothing is lost on Cancel.
TEST_F(EditorTest, ClosingTheEditorAsks) {
    struct Case {
        SaveChoice answer;
        bool closes;
        QByteArray fileAfter;
    };
    const std::vector<Case> cases = {
        {SaveChoice::Cancel, false, "OUT\n"},
        {SaveChoice::Save, true, "NOT\nOUT\n"},
        {SaveChoice::Discard, true, "OUT\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        const QString path = Write("close.asm", "OUT\n");
        EditorWindow& editor = Start(path);
        TypeAt(1, "NOT\n");
        dialogs.saveAnswers = {c.answer};
        const int before = Asked();
        editor.close();
        EXPECT_EQ(Asked(), before + 1);
        EXPECT_EQ(editor.isVisible(), !c.closes);
        EXPECT_EQ(Read(path), c.fileAfter);
        if (c.closes) {
            // Opened again, it shows the file.
            emit app->Window().editorRequested();
            EXPECT_EQ(Document().toPlainText().toLatin1(), c.fileAfter);
            EXPECT_FALSE(editor.IsModified());
        } else {
            EXPECT_EQ(Document().toPlainText(), "NOT\nOUT\n");
            EXPECT_TRUE(editor.IsModified());
        }
        app->Shutdown();
        app.reset();
    }
}

TEST_F(EditorTest, ClosingTheMainWindowAsksAndCancelKeepsTheApplication) {
    const QString path = Write("main.asm", "OUT\n");
    EditorWindow& editor = Start(path);
    TypeAt(1, "NOT\n");

    dialogs.saveAnswers = {SaveChoice::Cancel};
    app->Window().close();
    EXPECT_EQ(Asked(), 1);
    EXPECT_TRUE(app->Window().isVisible());
    EXPECT_FALSE(dialogs.closedAll);  // no shutdown began
    EXPECT_TRUE(editor.IsModified());

    dialogs.saveAnswers = {SaveChoice::Save};
    app->Window().close();
    EXPECT_EQ(Asked(), 2);
    EXPECT_FALSE(app->Window().isVisible());
    EXPECT_FALSE(editor.isVisible());
    EXPECT_TRUE(dialogs.closedAll);
    EXPECT_EQ(Read(path), "NOT\nOUT\n");
}

TEST_F(EditorTest, LoadingAnotherFileAsksAboutTheChanges) {
    const QString first = Write("first.asm", "OUT\n");
    const QString second = Write("second.asm", "STOP\n");
    EditorWindow& editor = Start(first);
    TypeAt(1, "NOT\n");

    dialogs.saveAnswers = {SaveChoice::Cancel};
    dialogs.fileAnswers.push_back(second);
    app->Window().OnWidgetEvent(ids::kLoad);
    test::WaitUntil([&] { return Asked() == 1; });
    test::ProcessEvents();
    EXPECT_EQ(editor.FileName(), first);
    EXPECT_EQ(Document().toPlainText(), "NOT\nOUT\n");
    // It would program the other file: refused, and nothing saved.
    editor.SaveAndProgramm();
    EXPECT_EQ(Read(first), "OUT\n");
    ASSERT_EQ(Errors().size(), 1u);

    // Asked again when opened again with the other file still in the field.
    dialogs.saveAnswers = {SaveChoice::Discard};
    emit app->Window().editorRequested();
    EXPECT_EQ(Asked(), 2);
    EXPECT_EQ(editor.FileName(), second);
    EXPECT_EQ(Document().toPlainText(), "STOP\n");
    EXPECT_EQ(Read(first), "OUT\n");
}

// A save that fails says so, keeps the text and refuses the close.
TEST_F(EditorTest, FailedSaveLosesNothing) {
    const QString path = QDir(dir.path()).filePath("no/such/folder/new.asm");
    EditorWindow& editor = Start(QString());
    dialogs.fileAnswers.push_back(path);
    app->Window().OnWidgetEvent(
        ids::kLoad);  // the file dialog would not allow it, a typed path may
    test::WaitUntil([&] { return editor.FileName() == path; });
    TypeAt(1, "OUT");

    dialogs.saveAnswers = {SaveChoice::Save};
    editor.close();
    EXPECT_TRUE(editor.isVisible());
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors().front().title, "Error");
    EXPECT_TRUE(Errors().front().text.startsWith("Can't save file!"));
    EXPECT_EQ(Document().toPlainText(), "OUT");
    EXPECT_TRUE(editor.IsModified());

    // A character that no byte stands for is refused before anything is written.
    const QString real = Write("real.asm", "OUT\n");
    dialogs.saveAnswers = {SaveChoice::Discard};
    dialogs.fileAnswers.push_back(real);
    app->Window().OnWidgetEvent(ids::kLoad);
    test::WaitUntil([&] { return editor.FileName() == real; });
    TypeAt(1, QStringLiteral("# \u03C0\n"));
    EXPECT_FALSE(editor.Save());
    ASSERT_EQ(Errors().size(), 2u);
    EXPECT_EQ(Errors().back().text,
              QStringLiteral("Line 1, column 3 holds the character \"\u03C0\", which a source "
                             "file cannot hold (only 8-bit characters). Nothing was saved."));
    EXPECT_EQ(Read(real), "OUT\n");
}

}  // namespace
}  // namespace tavrin
