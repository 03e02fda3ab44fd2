#include "desktop/editor_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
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
#include "desktop/check_panel.h"
#include "desktop/code_editor.h"
#include "desktop/exercise_check.h"
#include "desktop/session_model.h"
#include "desktop/source_file.h"
#include "desktop/source_lines.h"
#include "desktop/syntax_highlighter.h"
#include "exercise/exercise_file.h"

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

    checkAction_ = new QAction(QStringLiteral("Check"), this);
    checkAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    checkAction_->setToolTip(
        QStringLiteral("Run the exercise's tests on this source, saved or not (Ctrl+T)"));
    connect(checkAction_, &QAction::triggered, this, &EditorWindow::Check);
    openExerciseAction_ = new QAction(QStringLiteral("Open exercise\u2026"), this);
    openExerciseAction_->setToolTip(QStringLiteral("Choose the exercise file to check against"));
    connect(openExerciseAction_, &QAction::triggered, this, &EditorWindow::ChooseExercise);

    QToolBar* tools = addToolBar(QStringLiteral("File"));
    tools->setMovable(false);
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tools->addAction(saveAction_);
    tools->addAction(programmAction_);
    tools->addSeparator();
    tools->addAction(checkAction_);
    tools->addAction(openExerciseAction_);

    panel_ = new CheckPanel(this);
    checkDock_ = new QDockWidget(QStringLiteral("Check"), this);
    checkDock_->setObjectName(QStringLiteral("check"));
    checkDock_->setFeatures(QDockWidget::DockWidgetClosable);
    checkDock_->setWidget(panel_);
    addDockWidget(Qt::BottomDockWidgetArea, checkDock_);
    checkDock_->hide();
    connect(panel_, &CheckPanel::lineRequested, this, &EditorWindow::MarkLine);
    check_ = new ExerciseCheck(this);
    connect(check_, &ExerciseCheck::finished, this, &EditorWindow::OnChecked);

    position_ = new QLabel(this);
    statusBar()->addPermanentWidget(position_);

    QTextDocument* document = editor_->document();
    connect(document, &QTextDocument::modificationChanged, this, [this](bool modified) {
        if (!fileName_.isEmpty()) setWindowModified(modified);
    });
    connect(document, &QTextDocument::contentsChanged, this, &EditorWindow::OnContentsChanged);
    connect(document, &QTextDocument::contentsChange, this, &EditorWindow::KeepLineEnds);
    connect(editor_, &QPlainTextEdit::cursorPositionChanged, this, &EditorWindow::UpdatePosition);
    connect(&session_, &SessionModel::programmed, this, &EditorWindow::OnProgrammed);
    // Queued: the file changes in the middle of "Load", and asking about
    // unsaved changes from there would nest one modal dialog in another.
    connect(
        &session_, &SessionModel::sourceFileChanged, this,
        [this] {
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
        QPoint place(mainFrame.right() + 12, mainFrame.top());
        if (place.x() + width() > area.right()) place.setX(area.right() - width());
        if (place.y() + height() > area.bottom()) place.setY(area.bottom() - height());
        move(place.x() < area.left() ? area.left() : place.x(),
             place.y() < area.top() ? area.top() : place.y());
    }
    Load(QString());
}

EditorWindow::~EditorWindow() {
    // The text widget goes after the members its signals would reach.
    editor_->document()->disconnect(this);
    editor_->disconnect(this);
}

bool EditorWindow::IsChecking() const {
    return check_->IsRunning();
}

bool EditorWindow::IsModified() const {
    return editor_->document()->isModified();
}

int EditorWindow::MarkedLine() const {
    return editor_->MarkedLine();
}

void EditorWindow::Open() {
    FollowFileField();
    show();
    raise();
    activateWindow();
}

void EditorWindow::FollowFileField() {
    const QString field = session_.SourceFile();
    if (SameFile(field, fileName_) && !field.isEmpty()) {
        ReloadIfChangedOnDisk();
        return;
    }
    if (!ConfirmDiscard()) {
        statusBar()->showMessage(
            QStringLiteral("Kept the unsaved changes to %1; the main window names %2.")
                .arg(FilePart(fileName_),
                     field.isEmpty() ? QStringLiteral("no file") : FilePart(field)));
        return;
    }
    Load(field);
}

void EditorWindow::ReloadIfChangedOnDisk() {
    if (fileName_.isEmpty() || IsModified()) return;
    const std::optional<std::string> disk = ReadSourceFile(fileName_);
    const std::optional<QByteArray> shown = JoinSource(ShownLines());
    if (!disk || (shown && QByteArray::fromStdString(*disk) == *shown)) return;
    const QTextCursor cursor = editor_->textCursor();
    const int line = cursor.blockNumber() + 1;
    const int column = cursor.positionInBlock();
    Load(fileName_);
    editor_->GoToLine(line);
    QTextCursor back = editor_->textCursor();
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
    if (IsModified()) {
        statusBar()->showMessage(
            QStringLiteral("%1 was changed outside the editor; saving replaces those changes.")
                .arg(FilePart(fileName_)));
        return;
    }
    ReloadIfChangedOnDisk();
}

void EditorWindow::Watch() {
    if (!watcher_.files().isEmpty()) watcher_.removePaths(watcher_.files());
    if (!fileName_.isEmpty() && QFileInfo::exists(fileName_)) watcher_.addPath(fileName_);
}

void EditorWindow::Load(const QString& fileName) {
    SourceLines source;
    QString shown = fileName;
    QString note;
    if (!fileName.isEmpty()) {
        if (QFileInfo::exists(fileName)) {
            const std::optional<std::string> bytes = ReadSourceFile(fileName);
            if (bytes) {
                source = SplitSource(QByteArray::fromStdString(*bytes));
            } else {
                Error(QStringLiteral("Can't open file!\n%1").arg(fileName));
                shown.clear();
            }
        } else {
            source.lines.append(QString());
            note = QStringLiteral("New file: it is created when you save.");
        }
    }
    fileName_ = shown;
    newLineEnd_ = DefaultLineEnd(source);
    Watch();

    QTextDocument* document = editor_->document();
    editor_->SetMarkedLine(0);
    editor_->setPlainText(source.lines.join(u'\n'));
    // The document owns the user data of its blocks.
    QTextBlock block = document->begin();
    for (const QByteArray& end : source.ends) {
        if (!block.isValid()) break;
        block.setUserData(new LineEnd(end));
        block = block.next();
    }
    document->setModified(false);
    editor_->setReadOnly(fileName_.isEmpty());
    editor_->setPlaceholderText(
        fileName_.isEmpty()
            ? QStringLiteral("No source file. Choose one with \"Load\" in the main window.")
            : QString());
    statusBar()->showMessage(note);
    FindExercise();
    UpdateTitle();
    UpdateActions();
    UpdatePosition();
}

void EditorWindow::FindExercise() {
    if (exerciseOpened_) return;
    const QFileInfo source(fileName_);
    const QString beside =
        fileName_.isEmpty()
            ? QString()
            : source.dir().filePath(source.completeBaseName() + QStringLiteral(".toml"));
    exercisePath_ = !beside.isEmpty() && QFileInfo(beside).isFile() ? beside : QString();
    ShowExercise();
}

void EditorWindow::ShowExercise() {
    if (exercisePath_.isEmpty()) {
        panel_->ShowExercise(nullptr, {});
        checkDock_->hide();
        return;
    }
    const exercise::LoadedExercise loaded =
        exercise::LoadExerciseFile(QFile::encodeName(exercisePath_).toStdString());
    if (loaded.exercise) {
        panel_->ShowExercise(&*loaded.exercise, FilePart(exercisePath_));
    } else {
        panel_->ShowExercise(nullptr, {});
        panel_->ShowProblem(QString::fromStdString(loaded.error));
    }
    checkDock_->show();
}

bool EditorWindow::OpenExercise(const QString& path) {
    const exercise::LoadedExercise loaded =
        exercise::LoadExerciseFile(QFile::encodeName(path).toStdString());
    if (!loaded.exercise) {
        Error(QStringLiteral("The exercise file was refused:\n%1")
                  .arg(QString::fromStdString(loaded.error)));
        return false;
    }
    exercisePath_ = path;
    exerciseOpened_ = true;
    ShowExercise();
    UpdateActions();
    return true;
}

void EditorWindow::ChooseExercise() {
    const QString initial = !exercisePath_.isEmpty() ? exercisePath_ : QFileInfo(fileName_).path();
    const std::optional<QString> path = dialogs_.OpenFile(
        this, QStringLiteral("Open exercise"), initial, QStringLiteral("Exercises (*.toml)"));
    if (path && !path->isEmpty()) OpenExercise(*path);
}

void EditorWindow::Check() {
    if (fileName_.isEmpty() || exercisePath_.isEmpty() || check_->IsRunning()) return;
    // Read afresh: the teacher may have changed it since it was found.
    exercise::LoadedExercise loaded =
        exercise::LoadExerciseFile(QFile::encodeName(exercisePath_).toStdString());
    checkDock_->show();
    if (!loaded.exercise) {
        panel_->ShowExercise(nullptr, {});
        panel_->ShowProblem(QString::fromStdString(loaded.error));
        Error(QStringLiteral("The exercise file was refused:\n%1")
                  .arg(QString::fromStdString(loaded.error)));
        return;
    }
    Unencodable problem{};
    const std::optional<QByteArray> bytes = JoinSource(ShownLines(), &problem);
    if (!bytes) {
        editor_->GoToLine(problem.line);
        Error(QStringLiteral("Line %1, column %2 holds the character \"%3\", which a source "
                             "file cannot hold (only 8-bit characters). Nothing was checked.")
                  .arg(problem.line)
                  .arg(problem.column)
                  .arg(problem.character));
        return;
    }
    panel_->ShowExercise(&*loaded.exercise, FilePart(exercisePath_));
    panel_->ShowChecking();
    if (!check_->Start(std::move(*loaded.exercise), bytes->toStdString())) {
        panel_->ShowProblem(QStringLiteral("The check could not be started."));
        return;
    }
    UpdateActions();
}

void EditorWindow::OnChecked(const exercise::SubmissionResult& result) {
    panel_->ShowResult(result);
    statusBar()->showMessage(QStringLiteral("Checked: %1").arg(panel_->Summary()), 5000);
    UpdateActions();
}

void EditorWindow::MarkLine(int line) {
    if (line <= 0 || line > editor_->blockCount()) return;
    editor_->SetMarkedLine(line);
    editor_->GoToLine(line);
    markRevision_ = editor_->document()->revision();
    activateWindow();
    editor_->setFocus();
}

SourceLines EditorWindow::ShownLines() const {
    SourceLines source;
    const QTextDocument* document = editor_->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        source.lines.append(block.text());
        if (block.next().isValid()) {
            const auto* end = static_cast<const LineEnd*>(block.userData());
            source.ends.push_back(end != nullptr ? end->Bytes() : newLineEnd_);
        }
    }
    return source;
}

bool EditorWindow::Save() {
    if (fileName_.isEmpty()) return false;
    Unencodable problem{};
    const std::optional<QByteArray> bytes = JoinSource(ShownLines(), &problem);
    if (!bytes) {
        editor_->GoToLine(problem.line);
        Error(QStringLiteral("Line %1, column %2 holds the character \"%3\", which a source "
                             "file cannot hold (only 8-bit characters). Nothing was saved.")
                  .arg(problem.line)
                  .arg(problem.column)
                  .arg(problem.character));
        return false;
    }
    // Written beside the file and renamed over it, so that a failed write
    // leaves the old file whole.
    QSaveFile file(fileName_);
    if (!file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size() || !file.commit()) {
        Error(QStringLiteral("Can't save file!\n%1\n%2").arg(fileName_, file.errorString()));
        return false;
    }
    editor_->document()->setModified(false);
    Watch();
    statusBar()->showMessage(QStringLiteral("Saved %1").arg(FilePart(fileName_)), 3000);
    return true;
}

void EditorWindow::SaveAndProgramm() {
    if (fileName_.isEmpty()) return;
    if (session_.IsRunning()) {
        statusBar()->showMessage(QStringLiteral("A program is running: stop it first."), 5000);
        return;
    }
    if (!SameFile(fileName_, session_.SourceFile())) {
        Error(QStringLiteral("The main window programs %1, not %2. Load %2 there first.")
                  .arg(session_.SourceFile().isEmpty() ? QStringLiteral("no file")
                                                       : FilePart(session_.SourceFile()),
                       FilePart(fileName_)));
        return;
    }
    if (!Save()) return;
    session_.Programm();
}

bool EditorWindow::ConfirmDiscard() {
    if (!IsModified()) return true;
    raise();
    switch (dialogs_.AskSave(this, QString::fromLatin1(kTitle),
                             QStringLiteral("%1 has unsaved changes.\nDo you want to save them?")
                                 .arg(FilePart(fileName_)))) {
        case SaveChoice::Save:
            return Save();
        case SaveChoice::Discard:
            return true;
        case SaveChoice::Cancel:
            break;
    }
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
    if (watched == &neighbour_ && event->type() == QEvent::Close && !ConfirmDiscard()) {
        event->ignore();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void EditorWindow::OnProgrammed(bool ok, int errorLine, const QString& errorText) {
    if (ok) {
        editor_->SetMarkedLine(0);
        statusBar()->clearMessage();
        return;
    }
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
    markRevision_ = editor_->document()->revision();
    statusBar()->showMessage(report);
}

// A line broken in two keeps its data in the first half, but the old line end
// now ends the second half; the first half gets the end of new lines.
void EditorWindow::KeepLineEnds(int position, int /*removed*/, int added) {
    QTextDocument* document = editor_->document();
    QTextBlock first = document->findBlock(position);
    QTextBlock last = document->findBlock(position + added);
    if (!first.isValid() || !last.isValid() || first == last) return;
    const auto* end = static_cast<const LineEnd*>(first.userData());
    if (end == nullptr || last.userData() != nullptr) return;
    // The document owns the user data of its blocks.
    last.setUserData(new LineEnd(end->Bytes()));
    first.setUserData(new LineEnd(newLineEnd_));
}

void EditorWindow::OnContentsChanged() {
    if (editor_->MarkedLine() == 0 || editor_->document()->revision() == markRevision_) return;
    editor_->SetMarkedLine(0);
    statusBar()->clearMessage();
}

void EditorWindow::UpdateTitle() {
    const QString title = QString::fromLatin1(kTitle);
    if (fileName_.isEmpty()) {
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
    programmAction_->setEnabled(hasFile && !session_.IsRunning());
    checkAction_->setEnabled(hasFile && !exercisePath_.isEmpty() && !check_->IsRunning());
}

void EditorWindow::UpdatePosition() {
    const QTextCursor cursor = editor_->textCursor();
    position_->setText(QStringLiteral("Line %1, Column %2")
                           .arg(cursor.blockNumber() + 1)
                           .arg(cursor.positionInBlock() + 1));
}

void EditorWindow::Error(const QString& text) {
    dialogs_.Message(this, MessageIcon::Error, QStringLiteral("Error"), text);
}

}  // namespace tavrin
