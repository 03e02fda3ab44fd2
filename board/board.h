// The board: Port A to Port D, the four panel models on the external ports
// 65537 to 65540, as every front end has it (the window's panels, the page's,
// the runner's and an exercise's). An OUT there sets the panel's value and an
// IN reads it as the panel's view gives it; every other external port reads 0
// and ignores writes.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "board/port_model.h"
#include "machine/controller.h"
#include "machine/external_ports.h"
#include "machine/port_map.h"

namespace tavrin {

// The board index of a port: 0 for Port A to 3 for Port D; none for any other.
constexpr std::optional<std::size_t> BoardIndex(Word port) {
    // Unsigned arithmetic: every port below Port A wraps far beyond it.
    const UWord offset = static_cast<UWord>(port) - static_cast<UWord>(ports::kPortA);
    if (offset >= ports::kBoardPorts) return std::nullopt;
    return static_cast<std::size_t>(offset);
}

// "Port A" to "Port D".
std::string BoardPortName(std::size_t index);

// Told of every value a program writes to Port A to D, on the thread of the
// run, after the panel has taken it.
class BoardWatcher {
  public:
    virtual ~BoardWatcher() = default;
    virtual void Written(std::size_t index, Word value) = 0;
};

class Board final : public ExternalPorts {
  public:
    Board() = default;
    // Each panel starts with its value, as if a program had written it.
    explicit Board(const std::array<Word, ports::kBoardPorts>& values);
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    Word Read(Word port) override;
    void Write(Word port, Word value) override;
    // The panels' values, and putting one back (travel): no watcher is told.
    std::vector<std::pair<Word, Word>> Capture() override;
    void Restore(Word port, Word value) override;

    // Installs the board on the controller's external ports. The user's input
    // on a panel is then recorded with the run, and on the extended board it
    // raises the panel's line. nullptr detaches it from the board's side.
    void Connect(Controller* controller);

    // The panel of index 0 (Port A) to 3 (Port D).
    PortModel& Panel(std::size_t index) { return panels_[index]; }
    // What an IN from each port would read now.
    std::array<Word, ports::kBoardPorts> Values();

    // The watcher must outlive the runs; nullptr for none.
    void SetWatcher(BoardWatcher* watcher) { watcher_ = watcher; }

    // The user's input on a panel, from any thread. A toggle clicked in
    // "Taster" and a number entered in "Direct" (the field's text taken, as
    // Enter or leaving the field takes it) each raise the panel's line, 1 for
    // Port A to 4 for Port D, on the connected controller while it is the
    // extended board. Typing into the field mirrors the text and raises nothing.
    void UserToggle(std::size_t index, int bit, bool down);
    void UserText(std::size_t index, std::string text);
    void NumberEntered(std::size_t index);

  private:
    std::array<PortModel, ports::kBoardPorts> panels_;
    BoardWatcher* watcher_ = nullptr;
    std::atomic<Controller*> controller_{nullptr};

    // The panel's new value is recorded, and on the extended board its line raised.
    void InputOn(std::size_t index, bool raise);
};

}  // namespace tavrin
