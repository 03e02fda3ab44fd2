// The timeline window: a window of its own beside the main window that draws
// the run over time (TimelineCanvas), follows a live run frame by frame,
// travels to a moment clicked while the machine is halted, lists the events
// around its cursor for screen readers, and saves the run as a value change
// dump.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "desktop/dialogs.h"
#include "desktop/session_model.h"
#include "desktop/timeline/timeline_canvas.h"
#include "desktop/timeline/timeline_feed.h"
#include "machine/debugging.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace tavrin {

class TimelineWindow final : public QWidget {
    Q_OBJECT
  public:
    // About one frame of a 60 Hz screen.
    static constexpr int kFrameMilliseconds = 16;
    // The events listed on each side of the cursor.
    static constexpr std::size_t kEventsAround = 8;
    // While a run goes on, the list changes at most this often: a screen
    // reader could not read it at frame rate.
    static constexpr int kListMilliseconds = 250;

    TimelineWindow(SessionModel& session, IDialogs& dialogs, QWidget* parent = nullptr);
    ~TimelineWindow() override;

    // One frame: copies the events new since the last, follows the machine's
    // step and repaints what changed. The window's timer calls it while shown.
    void Update();
    // Travels to the moment (a click on it, or Enter): refused, with a message
    // in the window, while a run is in progress or where the recording no
    // longer reaches.
    void TravelTo(std::int64_t timeUs);
    // Asks for a file and writes the run up to where it got to; a failure is
    // reported with the system's reason.
    void SaveVcd();
    // No more frames: the application is going away.
    void BeginShutdown();

    TimelineCanvas& Canvas() const { return *canvas_; }
    const Timeline& Model() const { return feed_.Model(); }
    QListWidget& EventList() const { return *events_; }
    QPushButton& FitButton() const { return *fit_; }
    QPushButton& SaveButton() const { return *save_; }
    // The message line: a refused travel, a saved file; empty for none.
    QString MessageText() const;

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void ShowEventsAround();
    void Say(const QString& text, bool problem);

    SessionModel& session_;
    IDialogs& dialogs_;
    TimelineFeed feed_;
    MachineSnapshot snapshot_;
    bool running_ = false;
    bool shuttingDown_ = false;
    bool sayingRunning_ = false;  // the message is the refusal during a run
    std::vector<std::string> shownEvents_;
    QElapsedTimer listShown_;
    bool listDue_ = false;
    QString savedPath_;

    TimelineCanvas* canvas_ = nullptr;
    QListWidget* events_ = nullptr;
    QPushButton* fit_ = nullptr;
    QPushButton* save_ = nullptr;
    QLabel* message_ = nullptr;
    QTimer frameTimer_;
};

}  // namespace tavrin
