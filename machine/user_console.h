// How port 0 talks to the person at the machine: IN asks for a number, OUT
// shows one. The machine has no texts of its own; each front end words the
// exchange with the shared texts below: the window with dialogs, tavrin-run on
// stdin and stdout, the page from its worker, an exercise from its test.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "word/word.h"

namespace tavrin {

class UserConsole {
  public:
    virtual ~UserConsole() = default;
    // IN: the number the user gives; nullopt when they cancel or no answer
    // can come, which IN reads as 0.
    virtual std::optional<Word> AskNumber() = 0;
    // OUT: shows the value and returns when the user has closed it.
    virtual void ShowNumber(Word value) = 0;
};

// The input dialog of an IN.
inline constexpr std::string_view kInputTitle = "Input";
inline constexpr std::string_view kInputMessage = "Input to Akku from Port 0 ";
inline constexpr std::string_view kInputDefault = "0";

// "AKKU to Port 0: n", the message of an OUT.
std::string OutputMessage(Word value);

// The number an answer typed into the input dialog gives, by the one number
// rule (NumberValue: "$10" is 16, "  12xyz" is 12, "abc" is 0); no answer (a
// cancelled dialog, the end of the input) stays none.
std::optional<Word> TypedAnswer(std::optional<std::string_view> typed);

}  // namespace tavrin
