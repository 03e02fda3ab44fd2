#include "board/board.h"

namespace tavrin {

std::string BoardPortName(std::size_t index) {
    return std::string("Port ") + static_cast<char>('A' + index);
}

Board::Board(const std::array<Word, ports::kBoardPorts>& values) {
    for (std::size_t i = 0; i < ports::kBoardPorts; ++i) panels_[i].SetValue(values[i]);
}

Word Board::Read(Word port) {
    const auto index = BoardIndex(port);
    return index ? panels_[*index].GetValue() : 0;
}

void Board::Write(Word port, Word value) {
    const auto index = BoardIndex(port);
    if (!index) return;
    panels_[*index].SetValue(value);
    if (watcher_ != nullptr) watcher_->Written(*index, value);
}

std::array<Word, ports::kBoardPorts> Board::Values() {
    std::array<Word, ports::kBoardPorts> values{};
    for (std::size_t i = 0; i < ports::kBoardPorts; ++i) values[i] = panels_[i].GetValue();
    return values;
}

}  // namespace tavrin
