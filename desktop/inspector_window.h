// The inspector: a window of its own beside the main window that shows the
// registers, the memory listing, the stack and the internal cells, live while
// a program runs, and carries the stepping, breakpoint and speed controls.
#pragma once

#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <vector>

#include "desktop/inspector_models.h"
#include "desktop/session_model.h"
#include "machine/controller.h"
#include "session/shared_texts.h"
#include "word/register_table.h"

class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableView;

namespace tavrin {

class InspectorWindow final : public QWidget {
    Q_OBJECT
  public:
    // About one frame of a 60 Hz screen.
    static constexpr int kRefreshMilliseconds = 16;
    // The speeds offered, in instructions per second; 0 is full speed.
    static constexpr std::array<Word, 5> kSpeeds = texts::kInspectorSpeeds;

    InspectorWindow(SessionModel& session, QWidget* parent = nullptr);
    ~InspectorWindow() override;

    // The commands of the buttons and shortcuts.
    void Step();
    void StepBack();
    void RunToBreakpoint();
    void StopRun();
    void ToggleBreakpoint(Word address);
    void SelectSpeed(int index);
    // The board choice: refused while a run is in progress.
    void SelectBoard(BoardKind kind);
    // Raises an interrupt line by hand, as a port's input would; on the
    // extended board only.
    void RaiseLine(Word line);

    // Takes a copy of the machine now and shows it if it is new.
    void Refresh();
    // No more refreshes: the application is going away.
    void BeginShutdown();

    QTableView& MemoryView() const { return *memoryView_; }
    const MemoryTableModel& Memory() const { return memoryModel_; }
    const WordListModel& Stack() const { return stackModel_; }
    const WordListModel& Cells() const { return cellsModel_; }
    // The decimal and hexadecimal texts shown for a register, by index in kRegisterTable.
    QString RegisterDecimal(std::size_t index) const;
    QString RegisterHex(std::size_t index) const;
    QString StatusText() const;
    const InterruptLinesModel& InterruptLines() const { return linesModel_; }
    // The interrupt view's texts: the note above the lines (empty when lines
    // are shown), the nesting depth, the selected line and the timer.
    QString InterruptsNote() const;
    QString DepthText() const;
    QString SelectedLineText() const;
    QString TimerText() const;
    QComboBox& BoardChoice() const { return *board_; }
    QSpinBox& RaiseLineField() const { return *raiseLine_; }
    QPushButton& RaiseButton() const { return *raise_; }

  signals:
    // "Source editor" was pressed, or Ctrl+E.
    void editorRequested();
    // "Timeline" was pressed, or Ctrl+L.
    void timelineRequested();

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    // The window's parts, built once by the constructor.
    QHBoxLayout* BuildControls();
    void BuildShortcuts();
    QWidget* BuildRegisters();
    QWidget* BuildStack();
    QWidget* BuildCells();
    QWidget* BuildMemory();
    QWidget* BuildInterrupts();

    void Show(const MachineSnapshot& snapshot, bool running);
    void ShowRegisters(const RegisterValues& registers, Word selectedPort);
    void ShowStack(const MachineSnapshot& snapshot);
    void ShowStatus(const MachineSnapshot& snapshot, bool running);
    void ShowInterrupts(const InterruptView& view);
    void ShowBoardKind(BoardKind kind);
    void ApplyButtonStates(bool running);
    void FollowCp(Word cp);
    void TakeSources();
    // Gives the controller back the breakpoints and speed set aside on close.
    void Unstash();

    SessionModel& session_;
    Controller& controller_;
    MemoryTableModel memoryModel_;
    WordListModel stackModel_;
    WordListModel cellsModel_;
    InterruptLinesModel linesModel_;
    MachineSnapshot snapshot_;
    std::uint64_t shownVersion_ = 0;
    bool shownRunning_ = false;
    Word followedCp_ = -1;
    int previousButtons_ = -1;
    bool shuttingDown_ = false;
    bool stashed_ = false;
    std::vector<Word> stashedBreakpoints_;

    std::array<QLabel*, kRegisterCount> decimal_{};
    std::array<QLabel*, kRegisterCount> hex_{};
    QLabel* port_ = nullptr;
    QLabel* status_ = nullptr;
    QTableView* memoryView_ = nullptr;
    QTableView* stackView_ = nullptr;
    QTableView* cellsView_ = nullptr;
    QPushButton* step_ = nullptr;
    QPushButton* stepBack_ = nullptr;
    QPushButton* run_ = nullptr;
    QPushButton* stop_ = nullptr;
    QPushButton* editor_ = nullptr;
    QPushButton* timeline_ = nullptr;
    QComboBox* speed_ = nullptr;
    QComboBox* board_ = nullptr;
    QWidget* interruptDetails_ = nullptr;
    QLabel* linesNote_ = nullptr;
    QTableView* linesView_ = nullptr;
    QLabel* depth_ = nullptr;
    QLabel* selectedLine_ = nullptr;
    QLabel* timer_ = nullptr;
    QSpinBox* raiseLine_ = nullptr;
    QPushButton* raise_ = nullptr;
    QTimer refreshTimer_;
};

}  // namespace tavrin
