/*
 * Runs an exercise's tests against the editor's current text and shows the outcome in a CheckPanel
 * held by the dock. The exercise path comes from a .toml file beside the followed source, or, once
 * OpenExercise succeeds, from the chosen file, which then stays for every later source. Check
 * reads the exercise again, asks the host's ShownBytes callback for the text and hands both to
 * ExerciseCheck, whose finished signal reaches OnChecked. UpdateAction runs after each change of
 * source, exercise or running state, so the Check action is enabled only when all three allow it.
 */
#include "desktop/check_dock.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QStatusBar>

#include "desktop/check_panel.h"
#include "desktop/source_file.h"
#include "exercise/exercise_file.h"
#include "session/shared_texts.h"

namespace tavrin {

CheckDock::CheckDock(QMainWindow& window, IDialogs& dialogs, ShownBytes shownBytes)
    : QDockWidget(QStringLiteral("Check"), &window),
      window_(window),
      dialogs_(dialogs),
      shownBytes_(std::move(shownBytes)) {
    // Both actions are children of the dock; the editor window places them in its toolbar.
    checkAction_ = new QAction(QStringLiteral("Check"), this);
    checkAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    checkAction_->setToolTip(QString::fromUtf8(texts::kCheckTip));
    connect(checkAction_, &QAction::triggered, this, &CheckDock::Check);
    openExerciseAction_ = new QAction(QStringLiteral("Open exercise\u2026"), this);
    openExerciseAction_->setToolTip(QString::fromUtf8(texts::kOpenExerciseTip));
    connect(openExerciseAction_, &QAction::triggered, this, &CheckDock::ChooseExercise);

    panel_ = new CheckPanel(this);
    setObjectName(QStringLiteral("check"));
    // The dock can be closed by the user but not moved or floated.
    setFeatures(QDockWidget::DockWidgetClosable);
    setWidget(panel_);
    // Made once here: every check started later reports through this connection.
    connect(&check_, &ExerciseCheck::finished, this, &CheckDock::OnChecked);
    // Both paths are still empty, so Check starts disabled.
    UpdateAction();
}

void CheckDock::FollowSource(const QString& fileName) {
    sourceFile_ = fileName;
    // An exercise chosen with "Open exercise..." is kept whatever source follows; the action is
    // still updated because the source path changed.
    if (!exerciseOpened_) {
        const QFileInfo source(fileName);
        // The name is built from completeBaseName, which keeps everything before the last dot:
        // /work/a.b.asm gives /work/a.b.toml.
        const QString beside =
            fileName.isEmpty()
                ? QString()
                : source.dir().filePath(source.completeBaseName() + QStringLiteral(".toml"));
        // A missing file or a directory leaves the path empty, which hides the dock.
        exercisePath_ = !beside.isEmpty() && QFileInfo(beside).isFile() ? beside : QString();
        ShowExercise();
    }
    UpdateAction();
}

void CheckDock::ShowExercise() {
    if (exercisePath_.isEmpty()) {
        panel_->ShowExercise(nullptr, {});
        hide();
        return;
    }
    // The file is parsed when shown, so a broken exercise keeps the dock visible with its load
    // error instead of hiding it.
    const exercise::LoadedExercise loaded =
        exercise::LoadExerciseFile(QFile::encodeName(exercisePath_).toStdString());
    if (loaded.exercise) {
        panel_->ShowExercise(&*loaded.exercise, FilePart(exercisePath_));
    } else {
        panel_->ShowExercise(nullptr, {});
        panel_->ShowProblem(QString::fromStdString(loaded.error));
    }
    show();
}

// The file is parsed here only to accept or refuse it; ShowExercise parses it again for display. A
// refused file leaves the current exercise and the sticky flag untouched.
bool CheckDock::OpenExercise(const QString& path) {
    const exercise::LoadedExercise loaded =
        exercise::LoadExerciseFile(QFile::encodeName(path).toStdString());
    if (!loaded.exercise) {
        Error(QString::fromUtf8(texts::kExerciseRefused).arg(QString::fromStdString(loaded.error)));
        return false;
    }
    exercisePath_ = path;
    // From now on FollowSource no longer looks beside the source.
    exerciseOpened_ = true;
    ShowExercise();
    UpdateAction();
    return true;
}

void CheckDock::ChooseExercise() {
    // The dialog starts at the current exercise if there is one, else in the source's folder.
    const QString initial =
        !exercisePath_.isEmpty() ? exercisePath_ : QFileInfo(sourceFile_).path();
    const std::optional<QString> path = dialogs_.OpenFile(
        &window_, QStringLiteral("Open exercise"), initial, QStringLiteral("Exercises (*.toml)"));
    // A cancelled dialog or an empty answer changes nothing.
    if (path && !path->isEmpty()) OpenExercise(*path);
}

void CheckDock::Check() {
    // The same conditions that enable the action; they are checked again because Check is public
    // and may be called with the action disabled.
    if (sourceFile_.isEmpty() || exercisePath_.isEmpty() || check_.IsRunning()) return;
    // Read afresh: the teacher may have changed it since it was found.
    exercise::LoadedExercise loaded =
        exercise::LoadExerciseFile(QFile::encodeName(exercisePath_).toStdString());
    // Shown before any outcome so that a load error or the results are visible even if the dock
    // was hidden.
    show();
    if (!loaded.exercise) {
        panel_->ShowExercise(nullptr, {});
        panel_->ShowProblem(QString::fromStdString(loaded.error));
        Error(QString::fromUtf8(texts::kExerciseRefused).arg(QString::fromStdString(loaded.error)));
        return;
    }
    const std::optional<QByteArray> bytes = shownBytes_();
    // No bytes means the callback has already told the user why; the panel keeps what it showed.
    if (!bytes) return;
    panel_->ShowExercise(&*loaded.exercise, FilePart(exercisePath_));
    panel_->ShowChecking();
    // The freshly loaded exercise is moved into the check, and the bytes go as a std::string.
    if (!check_.Start(std::move(*loaded.exercise), bytes->toStdString())) {
        panel_->ShowProblem(QStringLiteral("The check could not be started."));
        return;
    }
    // A started check disables the action until OnChecked.
    UpdateAction();
}

void CheckDock::OnChecked(const exercise::SubmissionResult& result) {
    panel_->ShowResult(result);
    // The status bar repeats the panel's summary for five seconds.
    window_.statusBar()->showMessage(QStringLiteral("Checked: %1").arg(panel_->Summary()), 5000);
    UpdateAction();
}

void CheckDock::UpdateAction() {
    checkAction_->setEnabled(!sourceFile_.isEmpty() && !exercisePath_.isEmpty() &&
                             !check_.IsRunning());
}

void CheckDock::Error(const QString& text) {
    dialogs_.Message(&window_, MessageIcon::Error, QStringLiteral("Error"), text);
}

}  // namespace tavrin
