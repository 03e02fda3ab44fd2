// How port 0 talks to the person at the machine. The core has no GUI: the
// window answers with real dialogs, tavrin-run with stdin and stdout, tests
// with a script.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavrin {

class UserConsole {
public:
    virtual ~UserConsole() = default;
    // Asks for a number; nullopt when the user cancels or no answer can come.
    virtual std::optional<std::string> AskNumber(std::string_view title, std::string_view message,
                                                 std::string_view defaultText) = 0;
    // Shows a message and returns when the user has closed it.
    virtual void ShowMessage(std::string_view text) = 0;
};

}  // namespace tavrin
