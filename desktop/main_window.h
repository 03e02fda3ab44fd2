// The main window: the fixed layout, the six commands, and the button states
// that follow the controller's running state.
#pragma once

#include <QImage>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "board/board.h"
#include "desktop/dialogs.h"
#include "desktop/panels/port_panel.h"
#include "desktop/session_model.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tavrin {

// The ids of the window's own widgets.
namespace ids {
inline constexpr WidgetId kBoard = 0;
inline constexpr WidgetId kProgrammer = 1;
inline constexpr WidgetId kControl = 2;
inline constexpr WidgetId kProgrammed = 3;
inline constexpr WidgetId kFile = 4;
inline constexpr WidgetId kLoad = 5;
inline constexpr WidgetId kProgramm = 6;
inline constexpr WidgetId kClear = 7;
inline constexpr WidgetId kRun = 8;
inline constexpr WidgetId kStop = 9;
inline constexpr WidgetId kReset = 10;
}  // namespace ids

inline constexpr int kClientWidth = 615;
inline constexpr int kClientHeight = 510;
inline constexpr const char* kProgrammedPrefix = "Programmed: ";

class MainWindow final : public QWidget {
    Q_OBJECT
  public:
    // How often the running state is polled besides every event.
    static constexpr int kPollMilliseconds = 50;

    // Creates the window hidden with all its widgets over the session, and
    // the port panels over the board's; the file field shows the session's
    // source file. `onClose` runs when the window is closed, before it goes
    // away.
    MainWindow(SessionModel& session, Board& board, IDialogs& dialogs, const QImage& picture,
               std::function<void()> onClose);
    ~MainWindow() override;

    PortPanel& Panel(int index) const { return *panels_[static_cast<std::size_t>(index)]; }
    // One of the window's own widgets (ids 0 to 10), or null.
    QWidget* WidgetById(WidgetId id) const;
    QString SourceFileName() const { return session_.SourceFile(); }
    const std::vector<RecordSource>& RecordSources() const {
        return session_.GetSession().RecordSources();
    }

    // A widget raised an event (a click, a selection): routes it as the event
    // loop does.
    void OnWidgetEvent(WidgetId id);
    // Compares the running state with the last poll and applies the buttons.
    void Poll() {
        if (!shuttingDown_) session_.Poll();
    }
    // From here on no polling and no message boxes: the window is going away.
    void BeginShutdown();

  signals:
    // The user asked for the debugger window (Ctrl+I, double-click on the
    // board), the source editor (Ctrl+E) or the timeline (Ctrl+L).
    void inspectorRequested();
    void editorRequested();
    void timelineRequested();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void Load();
    void ReportProgramm(const ProgramResult& result);
    void ApplyButtonStates(bool running);
    void ShowBoardKind(BoardKind kind);
    void ReportRunEnd();
    void Message(MessageIcon icon, const QString& title, const QString& text);
    template <class W>
    W* Add(WidgetId id, W* widget, int x, int y, int width, int height);

    SessionModel& session_;
    IDialogs& dialogs_;
    std::function<void()> onClose_;
    bool shuttingDown_ = false;

    std::map<WidgetId, QWidget*> widgets_;
    std::array<std::unique_ptr<PortPanel>, ports::kBoardPorts> panels_;
    QLineEdit* fileField_ = nullptr;
    QLabel* programmed_ = nullptr;
    QPushButton* load_ = nullptr;
    QPushButton* programm_ = nullptr;
    QPushButton* clear_ = nullptr;
    QPushButton* run_ = nullptr;
    QPushButton* stop_ = nullptr;
    QPushButton* reset_ = nullptr;
    QTimer pollTimer_;
};

}  // namespace tavrin
