// Runs the tests of an exercise on a source in the background, on sessions of
// its own: the main window's controller and panels are never touched and the
// GUI thread never waits. The result comes back on the GUI thread.
#pragma once

#include <QObject>
#include <QTimer>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "exercise/checker.h"
#include "exercise/exercise.h"

namespace tavrin {

class ExerciseCheck final : public QObject {
    Q_OBJECT
  public:
    explicit ExerciseCheck(QObject* parent = nullptr);
    // Stops a check in progress and waits for its thread, which ends within a
    // slice of instructions.
    ~ExerciseCheck() override;

    // Starts checking; false (and nothing started) while a check is running or
    // when no thread could be started.
    bool Start(exercise::Exercise exercise, std::string source);
    bool IsRunning() const { return running_; }

  signals:
    void finished(const tavrin::exercise::SubmissionResult& result);

  private:
    // The GUI thread picks the result up on a timer rather than through a
    // queued call from the worker: the hand-over goes through our own mutex,
    // which the race checker sees, and Qt is never called from the worker.
    void PickUp();

    std::mutex mutex_;
    std::optional<exercise::SubmissionResult> done_;  // guarded by mutex_
    QTimer poll_;
    std::jthread thread_;
    bool running_ = false;
};

}  // namespace tavrin
