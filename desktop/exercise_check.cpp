/*
 * Runs an exercise check on a std::jthread and hands its result to the GUI thread. Start launches
 * the worker, which stores its SubmissionResult in done_ under mutex_. A 10 ms timer then calls
 * PickUp, which swaps the result out, stops polling, clears running_ and emits finished. Only one
 * check runs at a time, and the destructor requests a stop and joins.
 */
#include "desktop/exercise_check.h"

#include <exception>
#include <system_error>

namespace tavrin {

namespace {
constexpr int kPollMilliseconds = 10;
}  // namespace

ExerciseCheck::ExerciseCheck(QObject* parent) : QObject(parent) {
    poll_.setInterval(kPollMilliseconds);
    connect(&poll_, &QTimer::timeout, this, &ExerciseCheck::PickUp);
}

ExerciseCheck::~ExerciseCheck() {
    // A result posted before the join is dropped with this object's events.
    thread_.request_stop();
    if (thread_.joinable()) thread_.join();
}

bool ExerciseCheck::Start(exercise::Exercise exercise, std::string source) {
    if (running_) return false;
    if (thread_.joinable()) thread_.join();  // the last check's thread, already done
    try {
        thread_ = std::jthread([this, exercise = std::move(exercise),
                                source = std::move(source)](std::stop_token stop) {
            exercise::SubmissionResult result;
            try {
                result = exercise::CheckSource(exercise, source, stop);
            } catch (const std::exception& error) {
                // Nothing may escape a thread; the student sees what went wrong.
                result = exercise::FailEveryTest(exercise,
                                                 std::string("internal error: ") + error.what());
            }
            // A check stopped by the destructor stores nothing; one that gets past this test still
            // finishes before the destructor's join returns.
            if (stop.stop_requested()) return;
            std::lock_guard lock(mutex_);
            done_ = std::move(result);
        });
    } catch (const std::system_error&) {
        // running_ stays false and the timer is not started, so a later Start can try again.
        return false;
    }
    running_ = true;
    poll_.start();
    return true;
}

void ExerciseCheck::PickUp() {
    std::optional<exercise::SubmissionResult> result;
    {
        std::lock_guard lock(mutex_);
        result.swap(done_);
    }
    // No result yet: the timer keeps polling.
    if (!result) return;
    poll_.stop();
    running_ = false;
    emit finished(*result);
}

}  // namespace tavrin
