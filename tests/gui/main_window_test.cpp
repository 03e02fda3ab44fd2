// The main window without runs: layout, start-up argument, and the messages of
// Load, Programm, Clear and Reset.
#include <gtest/gtest.h>

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "desktop/application.h"
#include "desktop/guarded_application.h"
#include "desktop/source_file.h"
#include "gui_test_support.h"
#include "tests/support/thread_limit.h"

namespace tavrin {
namespace {

using test::FakeDialogs;

using test::WriteFile;

class MainWindowTest : public ::testing::Test {
  protected:
    // Each call builds a fresh Application, dropping the previous one; the pending events are
    // delivered so that the state after the first event is what the tests see.
    void Start(const QStringList& arguments = {"tavrin"}) {
        app = std::make_unique<Application>(dialogs, arguments);
        app->Show();
        test::ProcessEvents();
    }
    MainWindow& Window() { return app->Window(); }
    template <class W>
    W& Widget(WidgetId id) {
        // qobject_cast gives null both for a missing id and for a widget of another type; either
        // records a failure.
        W* widget = qobject_cast<W*>(Window().WidgetById(id));
        EXPECT_NE(widget, nullptr) << "id " << id;
        return *widget;
    }
    QString Label() { return Widget<QLabel>(ids::kProgrammed).text(); }
    QString Field() { return Widget<QLineEdit>(ids::kFile).text(); }
    // Chooses the file through "Load" as a user would.
    void Choose(const QString& path) {
        // The answer is queued before Load, because the dialog takes the front of fileAnswers as
        // the user's choice.
        dialogs.fileAnswers.push_back(path);
        Window().OnWidgetEvent(ids::kLoad);
    }
    void Programm() { Window().OnWidgetEvent(ids::kProgramm); }
    FakeDialogs::Shown LastMessage() {
        const auto messages = dialogs.Messages();
        EXPECT_FALSE(messages.empty());
        // With no message a failure is recorded and an empty Shown returned, so back() is never
        // called on an empty list.
        return messages.empty() ? FakeDialogs::Shown{} : messages.back();
    }
    std::uint8_t OpcodeAt(Word address) {
        return app->GetController().State().memory.RecordAt(address)->opcode;
    }

    QTemporaryDir dir;
    FakeDialogs dialogs;
    std::unique_ptr<Application> app;
};

TEST_F(MainWindowTest, WindowTitleSizeAndFrame) {
    Start();
    EXPECT_EQ(Window().windowTitle(), "Tavrin");
    // Minimum and maximum equal the size, so the window cannot be resized.
    EXPECT_EQ(Window().size(), QSize(615, 510));
    EXPECT_EQ(Window().minimumSize(), QSize(615, 510));
    EXPECT_EQ(Window().maximumSize(), QSize(615, 510));
    const Qt::WindowFlags flags = Window().windowFlags();
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
    EXPECT_FALSE(Window().windowIcon().isNull());
}

TEST_F(MainWindowTest, LayoutTable) {
    Start();
    struct Row {
        WidgetId id;
        QRect geometry;
        const char* text;
    };
    // A null text marks the board, a picture without text.
    const Row rows[] = {
        {ids::kBoard, {250, 100, 112, 168}, nullptr},
        {ids::kProgrammer, {10, 370, 595, 75}, "Programmer"},
        {ids::kFile, {20, 390, 490, 20}, ""},
        {ids::kLoad, {515, 390, 85, 20}, "Load"},
        {ids::kProgramm, {515, 415, 85, 20}, "Programm"},
        {ids::kClear, {470, 415, 40, 20}, "Clear"},
        {ids::kProgrammed, {20, 417, 400, 20}, "Programmed: "},
        {ids::kControl, {10, 450, 595, 50}, "Control"},
        {ids::kRun, {20, 470, 70, 20}, "Run"},
        {ids::kStop, {95, 470, 70, 20}, "Stop"},
        {ids::kReset, {170, 470, 70, 20}, "Reset"},
    };
    for (const Row& row : rows) {
        QWidget* widget = Window().WidgetById(row.id);
        ASSERT_NE(widget, nullptr) << row.id;
        EXPECT_EQ(widget->geometry(), row.geometry) << row.id;
        // The id given by the widget must agree with the id used to find it.
        EXPECT_EQ(WidgetIdOf(widget), row.id);
        if (row.text == nullptr) continue;
        QString text;
        if (auto* b = qobject_cast<QPushButton*>(widget)) text = b->text();
        if (auto* g = qobject_cast<QGroupBox*>(widget)) text = g->title();
        if (auto* l = qobject_cast<QLabel*>(widget)) text = l->text();
        if (auto* f = qobject_cast<QLineEdit*>(widget)) text = f->text();
        EXPECT_EQ(text, QString::fromUtf8(row.text)) << row.id;
    }

    const QPixmap board = Widget<QLabel>(ids::kBoard).pixmap();
    EXPECT_EQ(board.size(), QSize(112, 168));
    QLineEdit& field = Widget<QLineEdit>(ids::kFile);
    EXPECT_TRUE(field.isReadOnly());
    EXPECT_EQ(field.palette().color(QPalette::Base), QColor(255, 255, 255));
    EXPECT_TRUE(Widget<QLabel>(ids::kProgrammed).alignment().testFlag(Qt::AlignLeft));

    const QRect panels[] = {
        {10, 10, 205, 155}, {400, 10, 205, 155}, {10, 200, 205, 155}, {400, 200, 205, 155}};
    const char* titles[] = {"Port A", "Port B", "Port C", "Port D"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Window().Panel(i).View()->geometry(), panels[i]);
        EXPECT_EQ(Window().Panel(i).View()->Title().text(), titles[i]);
        // The panels' mode selectors get ids numbered after the table's last widget, kReset.
        EXPECT_GT(Window().Panel(i).GetModeSelector(), ids::kReset);
    }
}

TEST_F(MainWindowTest, WidgetsAreCreatedInTableOrder) {
    Start();
    std::vector<QObject*> expected = {Window().WidgetById(ids::kBoard)};
    for (int i = 0; i < 4; ++i) expected.push_back(Window().Panel(i).View());
    for (const WidgetId id :
         {ids::kProgrammer, ids::kFile, ids::kLoad, ids::kProgramm, ids::kClear, ids::kProgrammed,
          ids::kControl, ids::kRun, ids::kStop, ids::kReset}) {
        expected.push_back(Window().WidgetById(id));
    }
    std::vector<QObject*> created;
    // children() keeps the order in which the children were parented, so filtering it to the
    // expected widgets shows their creation order.
    for (QObject* child : Window().children()) {
        if (std::find(expected.begin(), expected.end(), child) != expected.end())
            created.push_back(child);
    }
    EXPECT_EQ(created, expected);
}

TEST_F(MainWindowTest, IdleButtonsAfterTheFirstEvent) {
    Start();
    EXPECT_TRUE(Widget<QPushButton>(ids::kLoad).isEnabled());
    EXPECT_TRUE(Widget<QPushButton>(ids::kProgramm).isEnabled());
    EXPECT_TRUE(Widget<QPushButton>(ids::kClear).isEnabled());
    EXPECT_TRUE(Widget<QPushButton>(ids::kRun).isEnabled());
    EXPECT_FALSE(Widget<QPushButton>(ids::kStop).isEnabled());
    EXPECT_TRUE(Widget<QPushButton>(ids::kReset).isEnabled());
}

TEST_F(MainWindowTest, ArgumentNamingAFileFillsTheFieldAndProgrammUsesIt) {
    const QString path = WriteFile(dir, "blink.asm", "LDAU 5\nSTOP\n");
    Start({"tavrin", path});
    EXPECT_EQ(Field(), path);
    Programm();
    EXPECT_EQ(Label(), "Programmed: blink.asm");
    EXPECT_EQ(OpcodeAt(0), OP_LDAU);
}

TEST_F(MainWindowTest, ArgumentNamingAFolderOrNothingLeavesTheFieldEmpty) {
    // A folder, a file that does not exist and an empty argument all leave the field empty, and
    // Programm then asks for a file.
    for (const QString& argument : {dir.path(), dir.filePath("missing.asm"), QString()}) {
        dialogs.shown.clear();
        Start({"tavrin", argument});
        EXPECT_TRUE(Field().isEmpty()) << argument.toStdString();
        Programm();
        const auto box = LastMessage();
        EXPECT_EQ(box.icon, MessageIcon::Error);
        EXPECT_EQ(box.title, "Error");
        EXPECT_EQ(box.text, "Please load a source file first");
    }
}

TEST_F(MainWindowTest, LoadShowsTheFileDialogAndKeepsTheFieldOnCancel) {
    const QString first = WriteFile(dir, "a.asm", "STOP\n");
    Start({"tavrin", first});
    // A null QString makes the fake answer nullopt, as for a cancelled dialog.
    dialogs.fileAnswers.push_back(QString());
    Window().OnWidgetEvent(ids::kLoad);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    const auto dialog = dialogs.shown.front();
    EXPECT_EQ(dialog.kind, FakeDialogs::Kind::OpenFile);
    EXPECT_EQ(dialog.title, "Choose Source File");
    // The dialog opens at the current file, and cancelling keeps both the field and the name
    // Programm reads.
    EXPECT_EQ(dialog.text, first);
    EXPECT_TRUE(dialog.extra.startsWith("*.TXT, *.ASM ("));
    EXPECT_EQ(Field(), first);
    EXPECT_EQ(Window().SourceFileName(), first);  // still what "Programm" reads

    const QString second = WriteFile(dir, "b.txt", "STOP\n");
    Choose(second);
    EXPECT_EQ(Field(), second);
    EXPECT_EQ(Window().SourceFileName(), second);
}

TEST(SourceFilter, ShownAsTxtAndAsmAndMatchingAnyCase) {
    const QString filter = QString::fromLatin1(kSourceFilter);
    // The name shown is the filter's text before " (".
    EXPECT_EQ(filter.left(filter.indexOf(" (")), QString::fromLatin1(kSourceFilterName));
    for (const char* name : {"a.txt", "B.TXT", "c.Asm", "d.aSM", "blink.asm"}) {
        EXPECT_TRUE(MatchesSourceFilter(QString::fromLatin1(name))) << name;
    }
    // Only a whole .txt or .asm ending matches: longer extensions, extra suffixes and names
    // without a dot are refused.
    for (const char* name : {"e.asmx", "f.txt.bak", "g.c", "txt", "asm.h"}) {
        EXPECT_FALSE(MatchesSourceFilter(QString::fromLatin1(name))) << name;
    }
}

TEST_F(MainWindowTest, ProgrammSuccessShowsTheFilePartAndTheOkBox) {
    Start();
    Choose(WriteFile(dir, "blink.asm", "loop:\nLDAU 1\nJMP loop\n"));
    Programm();
    EXPECT_EQ(Label(), "Programmed: blink.asm");
    const auto box = LastMessage();
    EXPECT_EQ(box.icon, MessageIcon::Information);
    EXPECT_EQ(box.title, "Ok");
    // \xC2\xB5 is the UTF-8 form of the micro sign.
    EXPECT_EQ(box.text, QString::fromUtf8("Source loaded and \xC2\xB5"
                                          "C programmed ;)"));
    EXPECT_EQ(OpcodeAt(0), OP_LDAU);
    EXPECT_EQ(OpcodeAt(1), OP_JMP);
}

TEST_F(MainWindowTest, ParserErrorResetsTheLabelAndQuotesTheSourceAsLatin1) {
    Start();
    Choose(WriteFile(dir, "good.asm", "LDAU 1\n"));
    Programm();
    ASSERT_EQ(Label(), "Programmed: good.asm");
    // \xE9 is not valid UTF-8 on its own; the message shows it as é (UTF-8 \xC3\xA9), so the
    // source is read as Latin-1, one character per byte.
    Choose(WriteFile(dir, "bad.asm", "LDAU 1\ncaf\xE9 5\n"));
    Programm();
    EXPECT_EQ(Label(), "Programmed: ");
    const auto box = LastMessage();
    EXPECT_EQ(box.icon, MessageIcon::Error);
    EXPECT_EQ(box.title, "Error");
    EXPECT_EQ(box.text,
              QString::fromUtf8("Parser Error: [Line: 2] Unknown command: caf\xC3\xA9 5"));
    // The failed Programm leaves the cleared memory, not the previous good program.
    EXPECT_EQ(OpcodeAt(0), OP_STOP);  // no partial program left
}

TEST_F(MainWindowTest, AZeroByteEndsTheSource) {
    Start();
    // The length 22 is given so that the zero byte and what follows it are written; the text after
    // the zero byte is never parsed, so Programm succeeds.
    Choose(WriteFile(dir, "zero.asm", QByteArray("LDAU 5\n\0garbage here\n", 22)));
    Programm();
    EXPECT_EQ(LastMessage().title, "Ok");
    EXPECT_EQ(OpcodeAt(0), OP_LDAU);
}

// Mend: a file that cannot be read whole is refused, instead of assembling a
// partial text and reporting success.
TEST_F(MainWindowTest, UnreadableFilesChangeNothing) {
    // One byte over the limit.
    QByteArray large(static_cast<qsizetype>(kMaxSourceBytes) + 1, ' ');
    const QString tooLarge = WriteFile(dir, "large.asm", large);
    Start();
    Choose(WriteFile(dir, "good.asm", "LDAU 1\nSTOP\n"));
    Programm();
    ASSERT_EQ(Label(), "Programmed: good.asm");
    for (const QString& path :
         {dir.filePath("missing.asm"), dir.path(), tooLarge, QStringLiteral("/proc/self/mem")}) {
        dialogs.shown.clear();
        Choose(path);
        Programm();
        const auto box = LastMessage();
        EXPECT_EQ(box.icon, MessageIcon::Error) << path.toStdString();
        EXPECT_EQ(box.title, "Error");
        EXPECT_EQ(box.text, "Can't open file!");
        EXPECT_EQ(Label(), "Programmed: good.asm");
        EXPECT_EQ(OpcodeAt(0), OP_LDAU);
    }
}

TEST(ReadSourceFileTest, ReadsBytesUpToTheLimit) {
    QTemporaryDir dir;
    // The explicit length keeps the zero byte; CR, \xFF and NUL come back unchanged, with no
    // line-end or text conversion.
    const QByteArray bytes("A\r\n\xFF\0B", 6);
    auto read = ReadSourceFile(WriteFile(dir, "bytes.asm", bytes));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, std::string(bytes.constData(), 6));
    read = ReadSourceFile(
        WriteFile(dir, "limit.asm", QByteArray(static_cast<qsizetype>(kMaxSourceBytes), 'x')));
    ASSERT_TRUE(read.has_value());
    // Exactly kMaxSourceBytes is still accepted.
    EXPECT_EQ(read->size(), kMaxSourceBytes);
    EXPECT_FALSE(ReadSourceFile(QStringLiteral("/proc/self/mem")).has_value());
}

TEST(FilePartTest, TextAfterTheLastSeparatorWithoutQuotes) {
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\work\\blink.asm", "blink.asm"},
        {"\"C:\\work\\blink.asm\"", "blink.asm"},
        {"/home/ann/lights.txt", "lights.txt"},
        {"mixed/dir\\name.asm", "name.asm"},
        {"plain.asm", "plain.asm"},
    };
    // The part after the last separator, whether / or \, with surrounding quotes removed.
    for (const auto& [name, part] : cases)
        EXPECT_EQ(FilePart(QString::fromLatin1(name)), part) << name;
}

TEST_F(MainWindowTest, ClearEmptiesMemoryAndLabelResetKeepsThem) {
    Start();
    Choose(WriteFile(dir, "p.asm", "LDAU 7\nSTOP\n"));
    Programm();
    app->GetController().State().cp.Set(1);
    // Reset puts cp back to 0 but keeps the program and the label.
    Window().OnWidgetEvent(ids::kReset);
    EXPECT_EQ(app->GetController().State().cp.Get(), 0);
    EXPECT_EQ(Label(), "Programmed: p.asm");
    EXPECT_EQ(OpcodeAt(0), OP_LDAU);
    // Clear empties both: record 0 reads as STOP and word 0 as 0.
    Window().OnWidgetEvent(ids::kClear);
    EXPECT_EQ(Label(), "Programmed: ");
    EXPECT_EQ(OpcodeAt(0), OP_STOP);
    EXPECT_EQ(app->GetController().State().memory.Get(0), 0);
}

TEST_F(MainWindowTest, ARunThatCannotStartShowsAnErrorAndStaysIdle) {
    if (test::kSanitized) GTEST_SKIP() << "sanitizer runtimes need a large address space";
    // The threadsafe style runs the block in a fresh run of the test binary, so the starved
    // address space cannot reach the process running the other tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child ends through std::_Exit, skipping destructors, and its exit code is 0 only if
    // exactly one error box was shown and the buttons are idle again.
    EXPECT_EXIT(
        {
            Start();
            Choose(WriteFile(dir, "p.asm", "loop:\nJMP loop\n"));
            Programm();
            dialogs.shown.clear();
            test::LeaveNoRoomForAThreadStack();
            Window().OnWidgetEvent(ids::kRun);
            Window().Poll();
            const auto messages = dialogs.Messages();
            const bool reported = messages.size() == 1 && messages[0].title == "Error" &&
                                  messages[0].icon == MessageIcon::Error &&
                                  !messages[0].text.isEmpty();
            const bool idle = app->GetController().IsRunning() == 0 &&
                              Widget<QPushButton>(ids::kRun).isEnabled() &&
                              !Widget<QPushButton>(ids::kStop).isEnabled();
            std::_Exit(reported && idle ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(BoardPictureTest, DecodedWithAlphaAtItsSize) {
    const QImage board = BoardPicture();
    // The same size as the board label's geometry in the layout table.
    ASSERT_EQ(board.size(), QSize(112, 168));
    EXPECT_TRUE(board.hasAlphaChannel());
    EXPECT_EQ(board.pixelColor(0, 0).alpha(), 0);           // transparent corner
    EXPECT_EQ(board.pixelColor(56, 150), QColor(0, 0, 0));  // the black body
}

// An exception from an event handler is reported and the application goes
// on delivering events.
class Throwing final : public QObject {
  public:
    int delivered = 0;
    bool event(QEvent* event) override {
        if (event->type() != QEvent::User) return QObject::event(event);
        // Only the first User event throws; later ones are accepted, so the test can see whether
        // delivery goes on after the exception.
        if (++delivered == 1) throw std::runtime_error("boom");
        return true;
    }
};

TEST(LastHandler, ReportsAnEscapedExceptionAndKeepsDelivering) {
    // The application built in main is a GuardedApplication, so this cast holds for every test in
    // the process.
    auto& app = static_cast<GuardedApplication&>(*QCoreApplication::instance());
    QStringList reports;
    app.SetReporter([&](const QString& what) { reports << what; });
    Throwing target;
    QEvent first(QEvent::User);
    // The delivery that threw reports false; the next one still reaches the object.
    EXPECT_FALSE(QCoreApplication::sendEvent(&target, &first));
    QEvent second(QEvent::User);
    EXPECT_TRUE(QCoreApplication::sendEvent(&target, &second));
    // The reporter is cleared before reports goes out of scope, so a later exception cannot write
    // to it.
    app.SetReporter({});
    EXPECT_EQ(reports, QStringList{QStringLiteral("boom")});
    EXPECT_EQ(target.delivered, 2);
}

TEST(LastHandler, AnythingThrownIsReported) {
    QString seen;
    // Something not derived from std::exception is still caught and reported as "unknown
    // exception", and the delivery reports false.
    EXPECT_FALSE(DeliverGuarded([]() -> bool { throw 42; }, [&](const QString& w) { seen = w; }));
    EXPECT_EQ(seen, QStringLiteral("unknown exception"));
    // The reporter would clear seen if called; seen unchanged shows it is never called when
    // nothing is thrown.
    EXPECT_TRUE(DeliverGuarded([] { return true; }, [&](const QString&) { seen.clear(); }));
    EXPECT_EQ(seen, QStringLiteral("unknown exception"));  // no report without an exception
}

}  // namespace
}  // namespace tavrin
