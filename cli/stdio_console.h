// Port 0 for the runner: IN reads a line of stdin, OUT prints a line on stdout.
#pragma once

#include <cstdio>

#include "machine/user_console.h"

namespace tavrin::cli {

// Whether standard input is a terminal. Under Node the WebAssembly build's own
// isatty() answers yes for every stream, so there Node is asked.
bool StdinIsTerminal();

class StdioConsole final : public UserConsole {
  public:
    // Prompts on stderr only when the input is a terminal, so that piped runs
    // keep their output clean.
    StdioConsole(std::FILE* in, std::FILE* out, bool prompt)
        : in_(in), out_(out), prompt_(prompt) {}

    std::optional<Word> AskNumber() override;
    void ShowNumber(Word value) override;

  private:
    std::FILE* in_;
    std::FILE* out_;
    bool prompt_;
};

}  // namespace tavrin::cli
