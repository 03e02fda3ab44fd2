/*
 * Edits one source file at a time in a CodeEditor and keeps it in step with the session's file
 * field, the disk and the controller. Load splits the file into blocks and attaches each line's
 * original line end as LineEnd user data; ShownLines and ShownBytes rebuild the bytes from those,
 * so saving keeps the file's line ends as read. A QFileSystemWatcher reloads the text when the
 * file changes outside and nothing is unsaved. Assembler errors and check failures mark a line
 * that the next edit clears, and while the text matches the programmed file, each travelled signal
 * moves the cursor to the current record's source line.
 */
#include "desktop/editor_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSaveFile>
#include <QScreen>
#include <QStatusBar>
#include <QTextBlock>
#include <QToolBar>
#include <algorithm>

#include "assembler/assembly.h"
#include "desktop/check_dock.h"
#include "desktop/check_panel.h"
#include "desktop/code_editor.h"
#include "desktop/session_model.h"
#include "desktop/source_file.h"
#include "desktop/source_lines.h"
#include "desktop/syntax_highlighter.h"
#include "session/shared_texts.h"

namespace tavrin {

namespace {

// The bytes that ended a line when it was read; a line without them (one the
// user added) ends as the file's first line did.
class LineEnd final : public QTextBlockUserData {
  public:
    explicit LineEnd(QByteArray bytes) : bytes_(std::move(bytes)) {}
    const QByteArray& Bytes() const { return bytes_; }

  private:
    QByteArray bytes_;
};

// Equal strings, including two empty ones, are the same file; an empty path never matches a
// non-empty one.
bool SameFile(const QString& a, const QString& b) {
    if (a == b) return true;
    if (a.isEmpty() || b.isEmpty()) return false;
    return QFileInfo(a) == QFileInfo(b);
}

}  // namespace

EditorWindow::EditorWindow(SessionModel& session, const QWidget& neighbour, IDialogs& dialogs)
    : session_(session), neighbour_(neighbour), dialogs_(dialogs) {
    editor_ = new CodeEditor(this);
    setCentralWidget(editor_);
    // The highlighter works on the editor's document.
    highlighter_ = new SyntaxHighlighter(editor_->document());

    saveAction_ = new QAction(QStringLiteral("Save"), this);
    saveAction_->setShortcut(QKeySequence::Save);
    saveAction_->setToolTip(QStringLiteral("Save the source file (Ctrl+S)"));
    connect(saveAction_, &QAction::triggered, this, [this] { Save(); });
    programmAction_ = new QAction(QStringLiteral("Save and Programm"), this);
    programmAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    programmAction_->setToolTip(
        QStringLiteral("Save the source file and program the controller with it (Ctrl+P)"));
    connect(programmAction_, &QAction::triggered, this, &EditorWindow::SaveAndProgramm);
    auto* closeAction = new QAction(QStringLiteral("Close"), this);
    closeAction->setShortcut(QKeySequence::Close);
    connect(closeAction, &QAction::triggered, this, &QWidget::close);
    addAction(closeAction);

    // The text handed to a check is built like the saved text; on an unencodable character the
    // error ends with this sentence.
    check_ = new CheckDock(*this, dialogs_,
                           [this] { return ShownBytes(QStringLiteral("Nothing was checked.")); });
    addDockWidget(Qt::BottomDockWidgetArea, check_);
    // Double-clicking a failing test marks and shows its line.
    connect(&check_->Results(), &CheckPanel::lineRequested, this, &EditorWindow::MarkLine);

    QToolBar* tools = addToolBar(QStringLiteral("File"));
    tools->setMovable(false);
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tools->addAction(saveAction_);
    tools->addAction(programmAction_);
    tools->addSeparator();
    tools->addAction(&check_->CheckAction());
    tools->addAction(&check_->OpenExerciseAction());

    position_ = new QLabel(this);
    statusBar()->addPermanentWidget(position_);

    QTextDocument* document = editor_->document();
    connect(document, &QTextDocument::modificationChanged, this, [this](bool modified) {
        // The modified marker is only set while a file is shown, since the title without a file
        // has no [*] placeholder.
        if (!fileName_.isEmpty()) setWindowModified(modified);
    });
    connect(document, &QTextDocument::contentsChanged, this, &EditorWindow::OnContentsChanged);
    // Gives the position and count of added characters, which KeepLineEnds needs to carry line
    // ends over split lines.
    connect(document, &QTextDocument::contentsChange, this, &EditorWindow::KeepLineEnds);
    connect(editor_, &QPlainTextEdit::cursorPositionChanged, this, &EditorWindow::UpdatePosition);
    connect(&session_, &SessionModel::programmed, this, &EditorWindow::OnProgrammed);
    connect(&session_, &SessionModel::travelled, this, &EditorWindow::FollowMachine);
    // Queued: the file changes in the middle of "Load", and asking about
    // unsaved changes from there would nest one modal dialog in another.
    connect(
        &session_, &SessionModel::sourceFileChanged, this,
        [this] {
            // A hidden editor ignores the field; Open catches up when it is shown.
            if (isVisible()) FollowFileField();
        },
        Qt::QueuedConnection);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &EditorWindow::OnFileChanged);
    connect(&session_, &SessionModel::runningChanged, this, &EditorWindow::UpdateActions);

    resize(720, 640);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Right of the main window, moved left as far as the screen needs.
        const QRect area = screen->availableGeometry();
        const QRect mainFrame = neighbour_.frameGeometry();
        // Twelve pixels right of the main window. With the screen's right edge at 1919 and the
        // main frame's at 1500, x starts at 1512; 1512 + 720 passes the edge, so x becomes 1199.
        QPoint place(mainFrame.right() + 12, mainFrame.top());
        if (place.x() + width() > area.right()) place.setX(area.right() - width());
        if (place.y() + height() > area.bottom()) place.setY(area.bottom() - height());
        move(place.x() < area.left() ? area.left() : place.x(),
             place.y() < area.top() ? area.top() : place.y());
    }
    // Starts with no file: empty and read-only.
    Load(QString());
}

EditorWindow::~EditorWindow() {
    // The text widget goes after the members its signals would reach.
    editor_->document()->disconnect(this);
    editor_->disconnect(this);
}

bool EditorWindow::IsModified() const {
    return editor_->document()->isModified();
}

int EditorWindow::MarkedLine() const {
    return editor_->MarkedLine();
}

void EditorWindow::Open() {
    // Runs before showing, so any unsaved-changes question comes first.
    FollowFileField();
    show();
    raise();
    activateWindow();
}

void EditorWindow::FollowFileField() {
    const QString field = session_.SourceFile();
    // The same non-empty file is not loaded again; it is only read again if the disk differs.
    if (SameFile(field, fileName_) && !field.isEmpty()) {
        ReloadIfChangedOnDisk();
        return;
    }
    // On Cancel the old text stays, and the status bar says which file was kept and which was not
    // loaded.
    if (!ConfirmDiscard()) {
        statusBar()->showMessage(QString::fromUtf8(texts::kKeptUnsavedChanges)
                                     .arg(FilePart(fileName_), field.isEmpty()
                                                                   ? QStringLiteral("no file")
                                                                   : FilePart(field)));
        return;
    }
    Load(field);
}

void EditorWindow::ReloadIfChangedOnDisk() {
    // Unsaved edits are never replaced by the disk's text.
    if (fileName_.isEmpty() || IsModified()) return;
    const std::optional<std::string> disk = ReadSourceFile(fileName_);
    const std::optional<QByteArray> shown = JoinSource(ShownLines());
    // Nothing happens when the disk cannot be read or already holds exactly the shown bytes.
    if (!disk || (shown && QByteArray::fromStdString(*disk) == *shown)) return;
    const QTextCursor cursor = editor_->textCursor();
    // The cursor's 1-based line and column are kept so the reload can put it back.
    const int line = cursor.blockNumber() + 1;
    const int column = cursor.positionInBlock();
    Load(fileName_);
    editor_->GoToLine(line);
    QTextCursor back = editor_->textCursor();
    // The column is clamped to the new line's length; block length counts the line separator,
    // hence the minus one.
    back.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor,
                      std::min(column, back.block().length() - 1));
    editor_->setTextCursor(back);
    statusBar()->showMessage(QStringLiteral("Read again: the file was changed outside the editor."),
                             5000);
}

void EditorWindow::OnFileChanged(const QString& path) {
    // A file replaced by a rename (as our own save does) is no longer watched.
    if (!watcher_.files().contains(path) && QFileInfo::exists(path)) watcher_.addPath(path);
    if (!SameFile(path, fileName_)) return;
    // Unsaved edits win: the user is only warned.
    if (IsModified()) {
        statusBar()->showMessage(
            QStringLiteral("%1 was changed outside the editor; saving replaces those changes.")
                .arg(FilePart(fileName_)));
        return;
    }
    ReloadIfChangedOnDisk();
}

void EditorWindow::Watch() {
    // Only the current file is ever watched.
    if (!watcher_.files().isEmpty()) watcher_.removePaths(watcher_.files());
    // A new file not yet on disk is watched after its first save, which calls Watch again.
    if (!fileName_.isEmpty() && QFileInfo::exists(fileName_)) watcher_.addPath(fileName_);
}

void EditorWindow::Load(const QString& fileName) {
    SourceLines source;
    QString shown = fileName;
    QString note;
    // An empty name gives an empty read-only editor; an existing file that cannot be read reports
    // an error and shows no file; a missing file gives one empty line and keeps its name.
    if (!fileName.isEmpty()) {
        if (QFileInfo::exists(fileName)) {
            const std::optional<std::string> bytes = ReadSourceFile(fileName);
            if (bytes) {
                source = SplitSource(QByteArray::fromStdString(*bytes));
            } else {
                Error(QString::fromUtf8(texts::kCantOpenFile) + QStringLiteral("\n") + fileName);
                shown.clear();
            }
        } else {
            source.lines.append(QString());
            note = QStringLiteral("New file: it is created when you save.");
        }
    }
    fileName_ = shown;
    // The end given to lines that carry none, in ShownLines and KeepLineEnds.
    newLineEnd_ = DefaultLineEnd(source);
    Watch();

    QTextDocument* document = editor_->document();
    // The old mark is cleared before its line numbers lose their meaning.
    editor_->SetMarkedLine(0);
    // Joined with plain newlines so each source line becomes one block; the real ends are attached
    // below.
    editor_->setPlainText(source.lines.join(u'\n'));
    // The document owns the user data of its blocks.
    QTextBlock block = document->begin();
    // One end per line except the last; the validity check stops if there are more ends than
    // blocks.
    for (const QByteArray& end : source.ends) {
        if (!block.isValid()) break;
        block.setUserData(new LineEnd(end));
        block = block.next();
    }
    // Cleared after setPlainText so that loading does not count as an edit.
    document->setModified(false);
    editor_->setReadOnly(fileName_.isEmpty());
    editor_->setPlaceholderText(
        fileName_.isEmpty()
            ? QStringLiteral("No source file. Choose one with \"Load\" in the main window.")
            : QString());
    statusBar()->showMessage(note);
    // The check dock follows the file actually shown, so an unreadable file leaves it without one.
    check_->FollowSource(fileName_);
    UpdateTitle();
    UpdateActions();
    UpdatePosition();
}

void EditorWindow::MarkLine(int line) {
    // Lines outside the text are ignored.
    if (line <= 0 || line > editor_->blockCount()) return;
    editor_->SetMarkedLine(line);
    editor_->GoToLine(line);
    // The revision at marking time; OnContentsChanged clears the mark once a later edit changes
    // it.
    markRevision_ = editor_->document()->revision();
    activateWindow();
    editor_->setFocus();
}

SourceLines EditorWindow::ShownLines() const {
    SourceLines source;
    const QTextDocument* document = editor_->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        source.lines.append(block.text());
        // The last block gets no end, so there is always one end fewer than lines.
        if (block.next().isValid()) {
            const auto* end = static_cast<const LineEnd*>(block.userData());
            // Lines the user typed carry no data and get newLineEnd_.
            source.ends.push_back(end != nullptr ? end->Bytes() : newLineEnd_);
        }
    }
    return source;
}

std::optional<QByteArray> EditorWindow::ShownBytes(const QString& nothingDone) {
    Unencodable problem{};
    std::optional<QByteArray> bytes = JoinSource(ShownLines(), &problem);
    if (!bytes) {
        // Shows the offending line before the message about it.
        editor_->GoToLine(problem.line);
        Error(QStringLiteral("Line %1, column %2 holds the character \"%3\", which a source "
                             "file cannot hold (only 8-bit characters). %4")
                  .arg(QString::number(problem.line), QString::number(problem.column),
                       QString(problem.character), nothingDone));
    }
    return bytes;
}

bool EditorWindow::Save() {
    if (fileName_.isEmpty()) return false;
    const std::optional<QByteArray> bytes = ShownBytes(QStringLiteral("Nothing was saved."));
    if (!bytes) return false;
    // Written beside the file and renamed over it, so that a failed write
    // leaves the old file whole.
    QSaveFile file(fileName_);
    // A short write fails too; without commit the temporary file is dropped and the old file
    // stays.
    if (!file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size() || !file.commit()) {
        Error(QString::fromUtf8(texts::kCantSaveFile) +
              QStringLiteral("\n%1\n%2").arg(fileName_, file.errorString()));
        return false;
    }
    editor_->document()->setModified(false);
    // Watch again, since the renamed-in file is no longer the one watched.
    Watch();
    statusBar()->showMessage(QString::fromUtf8(texts::kSaved).arg(FilePart(fileName_)), 3000);
    return true;
}

void EditorWindow::SaveAndProgramm() {
    if (fileName_.isEmpty()) return;
    // Programming is refused while a program runs.
    if (session_.IsRunning()) {
        statusBar()->showMessage(QStringLiteral("A program is running: stop it first."), 5000);
        return;
    }
    // Only the file in the main window's field can be programmed from here.
    if (!SameFile(fileName_, session_.SourceFile())) {
        Error(QStringLiteral("The main window programs %1, not %2. Load %2 there first.")
                  .arg(session_.SourceFile().isEmpty() ? QStringLiteral("no file")
                                                       : FilePart(session_.SourceFile()),
                       FilePart(fileName_)));
        return;
    }
    // A failed save stops the programming.
    if (!Save()) return;
    session_.Programm();
}

bool EditorWindow::ConfirmDiscard() {
    // Without unsaved changes nothing is asked.
    if (!IsModified()) return true;
    raise();
    switch (dialogs_.AskSave(this, QString::fromLatin1(kTitle),
                             QString::fromUtf8(texts::kUnsavedChanges).arg(FilePart(fileName_)))) {
        case SaveChoice::Save:
            // A failed save counts as Cancel.
            return Save();
        case SaveChoice::Discard:
            return true;
        case SaveChoice::Cancel:
            break;
    }
    // Cancel, including a dialog ended by shutdown.
    return false;
}

void EditorWindow::closeEvent(QCloseEvent* event) {
    if (!ConfirmDiscard()) {
        event->ignore();
        return;
    }
    // Discarded: the text goes back to what the file holds.
    if (IsModified()) Load(fileName_);
    event->accept();
}

bool EditorWindow::eventFilter(QObject* watched, QEvent* event) {
    // A close of the neighbour window is vetoed when the user cancels the unsaved-changes
    // question.
    if (watched == &neighbour_ && event->type() == QEvent::Close && !ConfirmDiscard()) {
        event->ignore();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void EditorWindow::OnProgrammed(bool ok, int errorLine, const QString& errorText) {
    // Success clears the mark and the last error message.
    if (ok) {
        editor_->SetMarkedLine(0);
        statusBar()->clearMessage();
        return;
    }
    // Errors of another file, or while hidden, are not shown here.
    if (!isVisible() || !SameFile(session_.SourceFile(), fileName_)) return;
    // Source bytes are shown one byte, one character, as in the main window.
    const std::string bytes = ParserErrorReport(errorLine, errorText.toLatin1().toStdString());
    const QString report = QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // With unsaved changes the lines may have moved since the file was read.
    if (IsModified() || errorLine <= 0 || errorLine > editor_->blockCount()) {
        statusBar()->showMessage(report);
        return;
    }
    editor_->SetMarkedLine(errorLine);
    editor_->GoToLine(errorLine);
    // Recorded so that the mark lasts until the next edit.
    markRevision_ = editor_->document()->revision();
    statusBar()->showMessage(report);
}

void EditorWindow::FollowMachine() {
    // Only where the text is the one programmed: otherwise the lines may not
    // be the records' lines.
    if (!isVisible() || IsModified() || !SameFile(session_.SourceFile(), fileName_)) return;
    // One entry per record, indexed by the controller's cp.
    const std::vector<RecordSource>& sources = session_.GetSession().RecordSources();
    const Word cp = session_.Machine().State().cp.Get();
    // A cp outside the known records moves nothing.
    if (cp < 0 || static_cast<std::size_t>(cp) >= sources.size()) return;
    const Word line = sources[static_cast<std::size_t>(cp)].line;
    if (line > 0 && line <= editor_->blockCount()) editor_->GoToLine(line);
}

// A line broken in two keeps its data in the first half, but the old line end
// now ends the second half; the first half gets the end of new lines.
void EditorWindow::KeepLineEnds(int position, int /*removed*/, int added) {
    // Example: a line with CRLF data split by Enter; the first block keeps CRLF, the new last
    // block has none, so last gets CRLF and first gets newLineEnd_. Blocks pasted in between keep
    // no data and take newLineEnd_ in ShownLines.
    QTextDocument* document = editor_->document();
    QTextBlock first = document->findBlock(position);
    QTextBlock last = document->findBlock(position + added);
    if (!first.isValid() || !last.isValid() || first == last) return;
    const auto* end = static_cast<const LineEnd*>(first.userData());
    // Nothing moves when the first block has no end or the last already has one.
    if (end == nullptr || last.userData() != nullptr) return;
    // The document owns the user data of its blocks.
    last.setUserData(new LineEnd(end->Bytes()));
    first.setUserData(new LineEnd(newLineEnd_));
}

void EditorWindow::OnContentsChanged() {
    // The mark survives until the first edit after it was set.
    if (editor_->MarkedLine() == 0 || editor_->document()->revision() == markRevision_) return;
    editor_->SetMarkedLine(0);
    statusBar()->clearMessage();
}

void EditorWindow::UpdateTitle() {
    const QString title = QString::fromLatin1(kTitle);
    if (fileName_.isEmpty()) {
        // setWindowModified is only called while the old title still has the [*] placeholder.
        if (windowTitle().contains(QStringLiteral("[*]"))) setWindowModified(false);
        setWindowTitle(title);
        return;
    }
    setWindowTitle(QStringLiteral("%1 - %2[*]").arg(title, FilePart(fileName_)));
    setWindowModified(IsModified());
}

void EditorWindow::UpdateActions() {
    const bool hasFile = !fileName_.isEmpty();
    saveAction_->setEnabled(hasFile);
    // Programming also needs no program to be running.
    programmAction_->setEnabled(hasFile && !session_.IsRunning());
}

void EditorWindow::UpdatePosition() {
    const QTextCursor cursor = editor_->textCursor();
    // Both numbers are shown 1-based.
    position_->setText(QStringLiteral("Line %1, Column %2")
                           .arg(cursor.blockNumber() + 1)
                           .arg(cursor.positionInBlock() + 1));
}

void EditorWindow::Error(const QString& text) {
    dialogs_.Message(this, MessageIcon::Error, QStringLiteral("Error"), text);
}

}  // namespace tavrin
