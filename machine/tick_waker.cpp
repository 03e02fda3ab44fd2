/*
 * A watcher thread sets bit_ in flags_ once each armed due time passes, so the polling loop learns
 * of the tick without reading the clock. Arm stores the due time under mutex_, starts the thread
 * on first use and wakes it. Disarm clears the due time, and the destructor sets stopping_ and
 * joins. due_ and stopping_ are touched only under mutex_.
 */
#include "machine/tick_waker.h"

#include <system_error>

namespace tavrin {

TickWaker::~TickWaker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

bool TickWaker::Arm(Clock::time_point due) {
    if (!kAvailable) return false;
    {
        std::lock_guard lock(mutex_);
        if (failed_) return false;
        due_ = due;
        if (!thread_.joinable()) {
            try {
                thread_ = std::thread([this] { Watch(); });
            } catch (const std::system_error&) {
                failed_.store(true);
                due_.reset();
                return false;
            }
        }
    }
    wake_.notify_all();
    return true;
}

void TickWaker::Disarm() {
    {
        std::lock_guard lock(mutex_);
        if (!due_) return;
        due_.reset();
    }
    wake_.notify_all();
}

void TickWaker::Watch() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (!due_) {
            wake_.wait(lock, [this] { return stopping_ || due_.has_value(); });
            continue;
        }
        const Clock::time_point due = *due_;
        // Woken early: armed anew, disarmed or stopping; look again.
        if (wake_.wait_until(lock, due, [this, due] { return stopping_ || due_ != due; })) continue;
        // Cleared before the bit is set, so each due time handed to Arm sets the bit at most once.
        due_.reset();
        flags_.fetch_or(bit_);
    }
}

}  // namespace tavrin
