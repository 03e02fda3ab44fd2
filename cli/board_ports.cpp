/*
 * Wraps a Board built from the initial port values and watches it, so that each write the board
 * reports to Written is printed to out as one line.
 */
#include "cli/board_ports.h"

#include <string>

#include "word/word_text.h"

namespace tavrin::cli {

BoardPorts::BoardPorts(const std::array<Word, ports::kBoardPorts>& initial, std::FILE* out)
    : board_(initial), out_(out) {
    board_.SetWatcher(this);
}

void BoardPorts::Attach(Controller& controller) {
    board_.Connect(&controller);
}

void BoardPorts::Written(std::size_t index, Word value) {
    const std::string line = BoardPortName(index) + ": " + DecimalText(value) + "\n";
    std::fwrite(line.data(), 1, line.size(), out_);
}

}  // namespace tavrin::cli
