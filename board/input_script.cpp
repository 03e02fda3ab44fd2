#include "board/input_script.h"

#include <algorithm>

#include "word/word_text.h"

namespace tavrin {

namespace {
// The panel shown in `mode`, with input it has not given the program yet kept:
// reading it first takes the old view's input into the value that the new
// view then shows.
PortModel& ShowMode(Board& board, std::size_t index, PortMode mode) {
    PortModel& panel = board.Panel(index);
    if (panel.Mode() != mode) {
        panel.GetValue();
        panel.SelectMode(static_cast<int>(mode));
    }
    return panel;
}
}  // namespace

void ApplyInputEvent(Board& board, const InputEvent& event) {
    if (event.port >= ports::kBoardPorts) return;
    switch (event.kind) {
        case InputKind::Press: {
            const PortModel& panel = ShowMode(board, event.port, PortMode::Taster);
            const bool down = (panel.Snapshot().toggles >> event.bit & 1U) == 0;
            board.UserToggle(event.port, event.bit, down);
            break;
        }
        case InputKind::Set:
            ShowMode(board, event.port, PortMode::Direct);
            board.UserText(event.port, DecimalText(event.value));
            board.NumberEntered(event.port);
            break;
    }
}

ScriptedInputs::ScriptedInputs(Board& board, std::vector<InputEvent> events)
    : board_(board), events_(std::move(events)) {
    std::stable_sort(events_.begin(), events_.end(),
                     [](const InputEvent& a, const InputEvent& b) { return a.at < b.at; });
}

void ScriptedInputs::TimeReached(Word ticks) {
    if (!start_) start_ = ticks;
    // The clock wraps after 2^32 ms; the difference does not.
    const std::uint64_t elapsed = static_cast<UWord>(ticks) - static_cast<UWord>(*start_);
    while (next_ < events_.size() && events_[next_].at <= elapsed)
        ApplyInputEvent(board_, events_[next_++]);
}

}  // namespace tavrin
