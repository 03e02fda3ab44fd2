/*
 * Serves Port 0 on standard streams: IN reads one line and turns it into a number, OUT writes the
 * formatted value as a line, and StdinIsTerminal decides whether a prompt is shown.
 */
#include "cli/stdio_console.h"

#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>

EM_JS(int, tavrin_stdin_is_terminal, (), { return require("tty").isatty(0) ? 1 : 0; });
#endif

namespace tavrin::cli {

bool StdinIsTerminal() {
#ifdef __EMSCRIPTEN__
    return tavrin_stdin_is_terminal() != 0;
#else
    return isatty(STDIN_FILENO) != 0;
#endif
}

std::optional<Word> StdioConsole::AskNumber() {
    if (prompt_) {
        std::fwrite(kInputMessage.data(), 1, kInputMessage.size(), stderr);
        std::fflush(stderr);
    }
    // Earlier output is flushed so it appears before the program blocks on input.
    std::fflush(out_);
    std::string line;
    int c = 0;
    bool readAny = false;
    while ((c = std::fgetc(in_)) != EOF) {
        readAny = true;
        if (c == '\n') break;
        line.push_back(static_cast<char>(c));
    }
    // Only end of input with nothing read gives no number; a last line without '\n' still counts,
    // and a CRLF's '\r' is dropped.
    if (!readAny) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return TypedAnswer(line);
}

void StdioConsole::ShowNumber(Word value) {
    const std::string text = OutputMessage(value);
    std::fwrite(text.data(), 1, text.size(), out_);
    std::fputc('\n', out_);
}

}  // namespace tavrin::cli
