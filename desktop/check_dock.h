// The editor's exercise checking, a dock of the editor window: the exercise
// beside the source shown (same name, .toml) unless one was opened, "Check"
// running its tests on the editor's text in the background, and the results.
// The editor window hosts it: it places the dock and the two actions, says
// which file it shows, and gives its text when a check asks for it.
#pragma once

#include <QByteArray>
#include <QDockWidget>
#include <QString>
#include <functional>
#include <optional>

#include "desktop/dialogs.h"
#include "desktop/exercise_check.h"
#include "exercise/checker.h"

class QAction;
class QMainWindow;

namespace tavrin {

class CheckPanel;

class CheckDock final : public QDockWidget {
    Q_OBJECT
  public:
    // The editor's text as the file would hold it; none, after telling the
    // user why, when the file could not hold it.
    using ShownBytes = std::function<std::optional<QByteArray>()>;

    CheckDock(QMainWindow& window, IDialogs& dialogs, ShownBytes shownBytes);

    // The editor shows this file now (empty: none); the exercise beside it is
    // used, unless one was opened.
    void FollowSource(const QString& fileName);
    // Runs the exercise's tests on the text shown (saved or not); the results
    // appear in the panel when done. Does nothing while a check runs.
    void Check();
    // Uses this exercise file for the following checks, whatever the source;
    // false (after an error message) when the file is refused.
    bool OpenExercise(const QString& path);
    // Asks for an exercise file and opens it.
    void ChooseExercise();

    QAction& CheckAction() const { return *checkAction_; }
    QAction& OpenExerciseAction() const { return *openExerciseAction_; }
    CheckPanel& Results() const { return *panel_; }
    bool IsChecking() const { return check_.IsRunning(); }
    // The exercise file the next check uses, or empty.
    const QString& ExerciseFile() const { return exercisePath_; }

  private:
    void ShowExercise();
    void OnChecked(const exercise::SubmissionResult& result);
    void UpdateAction();
    void Error(const QString& text);

    QMainWindow& window_;
    IDialogs& dialogs_;
    ShownBytes shownBytes_;
    QAction* checkAction_ = nullptr;
    QAction* openExerciseAction_ = nullptr;
    CheckPanel* panel_ = nullptr;
    ExerciseCheck check_;
    QString sourceFile_;
    QString exercisePath_;
    bool exerciseOpened_ = false;  // chosen with "Open exercise...", not found beside the file
};

}  // namespace tavrin
