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

void Board::UserToggle(std::size_t index, int bit, bool down) {
    if (index >= ports::kBoardPorts) return;
    panels_[index].UserToggle(bit, down);
    RaiseLineOf(index);
}

void Board::UserText(std::size_t index, std::string text) {
    if (index >= ports::kBoardPorts) return;
    panels_[index].UserText(std::move(text));
}

void Board::NumberEntered(std::size_t index) {
    if (index >= ports::kBoardPorts) return;
    RaiseLineOf(index);
}

void Board::RaiseLineOf(std::size_t index) {
    if (Controller* controller = raiseOn_.load()) {
        controller->PostRaise(ports::kFirstInputLine + static_cast<Word>(index));
    }
}

std::array<Word, ports::kBoardPorts> Board::Values() {
    std::array<Word, ports::kBoardPorts> values{};
    for (std::size_t i = 0; i < ports::kBoardPorts; ++i) values[i] = panels_[i].GetValue();
    return values;
}

}  // namespace tavrin
