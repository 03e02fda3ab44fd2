// The source editor: a window of its own beside the main window that shows the
// file named in the main window's file field, saves it, and programs it through
// the main window's "Programm". It changes a file only when the user saves, and
// asks before unsaved changes would be lost. It hosts the exercise checking of
// the text shown (CheckDock).
#pragma once

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QMainWindow>
#include <QString>
#include <optional>

#include "desktop/dialogs.h"
#include "desktop/source_lines.h"
#include "machine/controller.h"

class QAction;
class QLabel;

namespace tavrin {

class CheckDock;
class CodeEditor;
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

    const QString& FileName() const { return fileName_; }
    bool IsModified() const;
    CodeEditor& Editor() const { return *editor_; }
    QAction& SaveAction() const { return *saveAction_; }
    QAction& SaveAndProgrammAction() const { return *programmAction_; }
    CheckDock& Checking() const { return *check_; }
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
    // The document as the file would hold it; none, after telling the user
    // where and that `nothingDone` (a sentence), when it cannot.
    std::optional<QByteArray> ShownBytes(const QString& nothingDone);
    void FollowFileField();
    // Reads the file again when it changed on disk and nothing is unsaved here.
    void ReloadIfChangedOnDisk();
    void OnFileChanged(const QString& path);
    // Watches the file shown, afresh after each load and save.
    void Watch();
    void OnProgrammed(bool ok, int errorLine, const QString& errorText);
    // Puts the cursor on the line of the record the machine is at, after travel.
    void FollowMachine();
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
    CheckDock* check_ = nullptr;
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
