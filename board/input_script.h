// Scripted inputs: presses of Port A to D's toggles and numbers entered in
// their "Direct" field at given times of a run, as the runner's --press and
// --set and an exercise test's input events give them. They go through the
// board as the user's clicks and typing do, so on the extended board they
// raise the port's line like a click.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "board/board.h"
#include "machine/controller.h"

namespace tavrin {

// Times of scripted inputs are milliseconds from the run's start, up to this.
inline constexpr std::uint64_t kMaxInputTime = 2147483647;

enum class InputKind : std::uint8_t {
    Press,  // toggles one bit in "Taster"
    Set,    // enters a number in "Direct"
};

struct InputEvent {
    std::uint64_t at = 0;  // milliseconds from the run's start
    std::size_t port = 0;  // 0 for Port A to 3 for Port D
    InputKind kind = InputKind::Press;
    int bit = 0;     // Press: 0 to 31
    Word value = 0;  // Set

    bool operator==(const InputEvent&) const = default;
};

// Does what the user's input on the panel does: a press shows the panel's
// toggles and flips the bit; a set shows the "Direct" field, types the number
// and takes it, so that the next IN reads exactly that value. Input the
// program had not read yet is kept through the change of view.
void ApplyInputEvent(Board& board, const InputEvent& event);

// Applies each event when the run's clock reaches its time, in time order
// (events of one time in the order given). Install it with
// Controller::SetTimeListener; the run's first reading of the clock is its start.
class ScriptedInputs final : public TimeListener {
  public:
    ScriptedInputs(Board& board, std::vector<InputEvent> events);

    void TimeReached(Word ticks) override;

    // How many events have been applied.
    std::size_t Applied() const { return next_; }

  private:
    Board& board_;
    std::vector<InputEvent> events_;
    std::size_t next_ = 0;
    std::optional<Word> start_;
};

}  // namespace tavrin
