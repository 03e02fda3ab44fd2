#include "cli/board_ports.h"

#include <string>

#include "word/word_text.h"

namespace tavrin::cli {

namespace {
// The panel index of a port, or -1. Unsigned arithmetic keeps negative ports out.
int PanelOf(Word port) {
    const UWord offset = static_cast<UWord>(port) - static_cast<UWord>(kPortA);
    return offset < 4 ? static_cast<int>(offset) : -1;
}
}  // namespace

void BoardPorts::Attach(Controller& controller) {
    controller.SetIoCallbacks(
        [this](Controller&, Word port, Word value) { return Write(port, value); },
        [this](Controller&, Word port, Word) { return Read(port); });
}

Word BoardPorts::Write(Word port, Word value) {
    const int panel = PanelOf(port);
    if (panel < 0) return 0;
    values_[static_cast<std::size_t>(panel)] = value;
    const std::string line =
        std::string("Port ") + static_cast<char>('A' + panel) + ": " + DecimalText(value) + "\n";
    std::fwrite(line.data(), 1, line.size(), out_);
    return 0;
}

Word BoardPorts::Read(Word port) const {
    const int panel = PanelOf(port);
    return panel < 0 ? 0 : values_[static_cast<std::size_t>(panel)];
}

}  // namespace tavrin::cli
