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

#include "app/dialogs.h"
#include "core/controller.h"
#include "parser/parser.h"
#include "ports/bridge.h"
#include "ports/port_panel.h"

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

    // Creates the window hidden with all its widgets; `onClose` runs when the
    // window is closed, before it goes away.
    MainWindow(Controller& controller, IDialogs& dialogs, const QString& sourceFileName,
               const QImage& board, std::function<void()> onClose);
    ~MainWindow() override;

    std::array<IPortPanel*, kPanelCount> Panels() const;
    PortPanel& Panel(int index) const { return *panels_[static_cast<std::size_t>(index)]; }
    // One of the window's own widgets (ids 0 to 10), or null.
    QWidget* WidgetById(WidgetId id) const;
    const QString& SourceFileName() const { return sourceFileName_; }
    // The path in the file field now.
    QString FileFieldText() const;
    // Where each record of the last successful "Programm" came from; empty
    // after a failed one and after "Clear".
    const std::vector<Parser::RecordSource>& RecordSources() const { return recordSources_; }

    // A widget raised an event (a click, a selection): routes it as the event
    // loop does.
    void OnWidgetEvent(WidgetId id);
    // Compares the running state with the last poll and applies the buttons.
    void Poll();
    // From here on no polling and no message boxes: the window is going away.
    void BeginShutdown();

  signals:
    // After every assembly that reached the parser: ok, or the error's line and
    // text. The window's own message box follows.
    void programmed(bool ok, int errorLine, const QString& errorText);
    // "Clear" emptied the memory.
    void cleared();
    // The running state changed (the buttons have just followed it).
    void runningChanged(bool running);
    // The user asked for the debugger window (Ctrl+I, double-click on the
    // board) or the source editor (Ctrl+E).
    void inspectorRequested();
    void editorRequested();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void Load();
    void Programm();
    void ClearCommand();
    void RunCommand();
    void ApplyButtonStates(bool running);
    void ReportRunEnd();
    void Message(MessageIcon icon, const QString& title, const QString& text);
    template <class W>
    W* Add(WidgetId id, W* widget, int x, int y, int width, int height);

    Controller& controller_;
    IDialogs& dialogs_;
    std::function<void()> onClose_;
    QString sourceFileName_;
    Word previousRunning_ = -1;
    // A run was started and its end has not been reported yet.
    bool runUnreported_ = false;
    bool shuttingDown_ = false;
    bool polling_ = false;

    std::vector<Parser::RecordSource> recordSources_;
    std::map<WidgetId, QWidget*> widgets_;
    std::array<std::unique_ptr<PortPanel>, kPanelCount> panels_;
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
