// The source editor: a window of its own beside the main window that shows the
// file named in the main window's file field, saves it, and programs it through
// the main window's "Programm". It changes a file only when the user saves, and
// asks before unsaved changes would be lost. With an exercise (beside the source
// with the same name and .toml, or opened), "Check" runs its tests on the text
// shown, in the background, and lists the results.
#pragma once

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QMainWindow>
#include <QString>

#include "desktop/dialogs.h"
#include "desktop/source_lines.h"
#include "exercise/checker.h"
#include "machine/controller.h"

class QAction;
class QDockWidget;
class QLabel;

namespace tavrin {

class CheckPanel;
class CodeEditor;
class ExerciseCheck;
class SessionModel;
class SyntaxHighlighter;

class EditorWindow final : public QMainWindow {
    Q_OBJECT
  public:
    static constexpr const char* kTitle = "Tavrin Editor";

    // Placed beside `neighbour` (the main window); follows the session's
    // source file.
    EditorWindow(SessionModel& session, const QWidget& neighbour, IDialogs& dialogs);
    ~EditorWindow() override;

    // Shows and raises the window with the file of the main window's field
    // (after asking about unsaved changes to another file).
    void Open();
    // Writes the text to the file; false (after an error message) when it
    // could not be written, and then nothing is lost.
    bool Save();
    // Saves, then programs exactly as the main window's button; refused while
    // a program runs.
    void SaveAndProgramm();
    // Unsaved changes are saved or discarded as the user answers; false when
    // the user cancels or the save fails.
    bool ConfirmDiscard();
    // Runs the exercise's tests on the text shown (saved or not); the results
    // appear in the check panel when done. Does nothing while a check runs.
    void Check();
    // Uses this exercise file for the following checks, whatever the source;
    // false (after an error message) when the file is refused.
    bool OpenExercise(const QString& path);
    // Asks for an exercise file and opens it.
    void ChooseExercise();

    const QString& FileName() const { return fileName_; }
    bool IsModified() const;
    CodeEditor& Editor() const { return *editor_; }
    QAction& SaveAction() const { return *saveAction_; }
    QAction& SaveAndProgrammAction() const { return *programmAction_; }
    QAction& CheckAction() const { return *checkAction_; }
    QAction& OpenExerciseAction() const { return *openExerciseAction_; }
    CheckPanel& Results() const { return *panel_; }
    bool IsChecking() const;
    // The exercise file the next check uses, or empty.
    const QString& ExerciseFile() const { return exercisePath_; }
    // The 1-based line of the last assembler error shown, or 0.
    int MarkedLine() const;

  protected:
    void closeEvent(QCloseEvent* event) override;
    // Watches the main window: closing it with unsaved changes asks first.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Load(const QString& fileName);
    // The document's lines with the ends they will be saved with.
    SourceLines ShownLines() const;
    void FollowFileField();
    // Reads the file again when it changed on disk and nothing is unsaved here.
    void ReloadIfChangedOnDisk();
    void OnFileChanged(const QString& path);
    // Watches the file shown, afresh after each load and save.
    void Watch();
    void OnProgrammed(bool ok, int errorLine, const QString& errorText);
    // The exercise beside the file shown, unless one was opened; shows it.
    void FindExercise();
    void ShowExercise();
    void OnChecked(const exercise::SubmissionResult& result);
    // Marks the 1-based line as the assembler's errors are marked, and shows it.
    void MarkLine(int line);
    void OnContentsChanged();
    void KeepLineEnds(int position, int removed, int added);
    void UpdateTitle();
    void UpdateActions();
    void UpdatePosition();
    void Error(const QString& text);

    SessionModel& session_;
    const QWidget& neighbour_;
    IDialogs& dialogs_;
    CodeEditor* editor_ = nullptr;
    SyntaxHighlighter* highlighter_ = nullptr;
    QAction* saveAction_ = nullptr;
    QAction* programmAction_ = nullptr;
    QAction* checkAction_ = nullptr;
    QAction* openExerciseAction_ = nullptr;
    QDockWidget* checkDock_ = nullptr;
    CheckPanel* panel_ = nullptr;
    ExerciseCheck* check_ = nullptr;
    QString exercisePath_;
    bool exerciseOpened_ = false;  // chosen with "Open exercise...", not found beside the file
    QLabel* position_ = nullptr;
    QFileSystemWatcher watcher_;
    // The file shown; empty when there is none (the field is empty, or the
    // file could not be read).
    QString fileName_;
    // The line end of lines that the user adds.
    QByteArray newLineEnd_ = "\n";
    // The document's revision when the error mark was set.
    int markRevision_ = -1;
};

}  // namespace tavrin
