/*
 * Routes the four board ports to their panel models through BoardIndex; any other port reads 0 and
 * drops writes. A program's Write sets the panel and then tells any watcher, while Capture and
 * Restore skip the watcher. User-input calls ignore an index past Port D and end in InputOn, which
 * posts the panel's input value to the controller set by Connect.
 */
#include "board/board.h"

namespace tavrin {

std::string BoardPortName(std::size_t index) {
    // Index 0 gives "Port A" and index 3 gives "Port D".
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

std::vector<std::pair<Word, Word>> Board::Capture() {
    std::vector<std::pair<Word, Word>> values;
    values.reserve(ports::kBoardPorts);
    for (std::size_t i = 0; i < ports::kBoardPorts; ++i)
        values.emplace_back(ports::kPortA + static_cast<Word>(i), panels_[i].Value());
    return values;
}

void Board::Restore(Word port, Word value) {
    if (const auto index = BoardIndex(port)) panels_[*index].Restore(value);
}

void Board::Connect(Controller* controller) {
    // Stored atomically because InputOn loads it on whatever thread the user's input arrives on.
    controller_.store(controller);
    if (controller != nullptr) controller->SetExternalPorts(this);
}

void Board::UserToggle(std::size_t index, int bit, bool down) {
    if (index >= ports::kBoardPorts) return;
    panels_[index].UserToggle(bit, down);
    InputOn(index, true);
}

void Board::UserText(std::size_t index, std::string text) {
    if (index >= ports::kBoardPorts) return;
    panels_[index].UserText(std::move(text));
    InputOn(index, false);
}

void Board::NumberEntered(std::size_t index) {
    if (index >= ports::kBoardPorts) return;
    InputOn(index, true);
}

void Board::InputOn(std::size_t index, bool raise) {
    Controller* controller = controller_.load();
    // With no controller connected, the panel keeps the user's change, but nothing is posted or
    // raised.
    if (controller == nullptr) return;
    const Word port = ports::kPortA + static_cast<Word>(index);
    controller->PostPortInput(port, panels_[index].InputValue());
    // Lines follow the ports in order, so index 0 raises kFirstInputLine and index 3 raises
    // kFirstInputLine + 3.
    if (raise && controller->GetBoardKind() == BoardKind::Extended)
        controller->PostRaise(ports::kFirstInputLine + static_cast<Word>(index));
}

std::array<Word, ports::kBoardPorts> Board::Values() {
    std::array<Word, ports::kBoardPorts> values{};
    for (std::size_t i = 0; i < ports::kBoardPorts; ++i) values[i] = panels_[i].GetValue();
    return values;
}

}  // namespace tavrin
