// Wakes the worker's full-speed loop when the timer's next tick is due on the
// host's clock, so that the loop need not look at the clock between
// instructions. Leaving and entering the loop again every few thousand
// instructions to read the clock cost it a quarter of its speed and more.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "word/word.h"

namespace tavrin {

class TickWaker {
  public:
    using Clock = std::chrono::steady_clock;

    // At each due time the waker sets `bit` in `flags`.
    TickWaker(std::atomic<Word>& flags, Word bit) : flags_(flags), bit_(bit) {}
    ~TickWaker();
    TickWaker(const TickWaker&) = delete;
    TickWaker& operator=(const TickWaker&) = delete;

    // Sets the bit once at `due` (at once when it has passed), in place of any
    // earlier due time. Starts the waker's thread on first use; false when no
    // thread could be started, and then for good.
    bool Arm(Clock::time_point due);
    void Disarm();
    bool Usable() const { return kAvailable && !failed_.load(); }
    // Whether a thread can be had here: the browser build has none to spare.
    static constexpr bool kAvailable =
#ifdef __EMSCRIPTEN__
        false;
#else
        true;
#endif

  private:
    void Watch();

    std::atomic<Word>& flags_;
    Word bit_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Clock::time_point> due_;
    bool stopping_ = false;
    std::atomic<bool> failed_{false};
    std::thread thread_;
};

}  // namespace tavrin
