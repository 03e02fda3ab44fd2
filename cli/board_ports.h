// Port A to Port D for the runner: the board, whose every OUT there is also
// printed as "Port A: <value>". Every other external port reads 0 and ignores
// writes.
#pragma once

#include <array>
#include <cstdio>

#include "board/board.h"
#include "machine/controller.h"

namespace tavrin::cli {

class BoardPorts final : public BoardWatcher {
  public:
    BoardPorts(const std::array<Word, ports::kBoardPorts>& initial, std::FILE* out);

    // Installs the board on the controller; this object must outlive its runs.
    void Attach(Controller& controller);

    // The board itself, for scripted inputs and the raising of lines.
    Board& Ports() { return board_; }
    // What an IN from each port reads now.
    std::array<Word, ports::kBoardPorts> Values() { return board_.Values(); }

    void Written(std::size_t index, Word value) override;

  private:
    Board board_;
    std::FILE* out_;
};

}  // namespace tavrin::cli
