// A port 0 partner that answers from a script and records what it was shown.
#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "machine/user_console.h"

namespace tavrin::test {

class ScriptedConsole final : public UserConsole {
  public:
    explicit ScriptedConsole(std::deque<std::optional<std::string>> answers = {})
        : answers_(std::move(answers)) {}

    std::optional<std::string> AskNumber(std::string_view title, std::string_view message,
                                         std::string_view defaultText) override {
        std::lock_guard lock(mutex_);
        asked_.push_back(std::string(title) + "|" + std::string(message) + "|" +
                         std::string(defaultText));
        if (answers_.empty()) return std::nullopt;
        auto answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    void ShowMessage(std::string_view text) override {
        std::lock_guard lock(mutex_);
        shown_.emplace_back(text);
    }
    std::vector<std::string> Asked() const {
        std::lock_guard lock(mutex_);
        return asked_;
    }
    std::vector<std::string> Shown() const {
        std::lock_guard lock(mutex_);
        return shown_;
    }

  private:
    mutable std::mutex mutex_;
    std::deque<std::optional<std::string>> answers_;
    std::vector<std::string> asked_;
    std::vector<std::string> shown_;
};

}  // namespace tavrin::test
