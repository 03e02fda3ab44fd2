// A port 0 partner that answers from a script and records what it was shown.
#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "machine/user_console.h"

namespace tavrin::test {

// A UserConsole whose answers are queued in order. A queued empty optional is passed on as no
// answer, and once the queue runs out every ask gets none. One mutex guards all state, so calls
// from different threads each see it whole.
class ScriptedConsole final : public UserConsole {
  public:
    explicit ScriptedConsole(std::deque<std::optional<Word>> answers = {})
        : answers_(std::move(answers)) {}

    std::optional<Word> AskNumber() override {
        std::lock_guard lock(mutex_);
        // Counted before the queue is checked, so Asked counts asks, not answers given.
        ++asked_;
        if (answers_.empty()) return std::nullopt;
        const auto answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    void ShowNumber(Word value) override {
        std::lock_guard lock(mutex_);
        shown_.push_back(value);
    }
    int Asked() const {
        std::lock_guard lock(mutex_);
        return asked_;
    }
    // Returns a copy taken under the lock.
    std::vector<Word> Shown() const {
        std::lock_guard lock(mutex_);
        return shown_;
    }

  private:
    // Mutable so the const readers can lock it.
    mutable std::mutex mutex_;
    std::deque<std::optional<Word>> answers_;
    int asked_ = 0;
    std::vector<Word> shown_;
};

}  // namespace tavrin::test
