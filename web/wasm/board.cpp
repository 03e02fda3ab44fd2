#include "web/wasm/board.h"

#include "machine/run_events.h"

namespace tavrin::web {

Board::Board() {
    Controller& controller = session.Machine();
    panels.Connect(&controller);
    controller.Io().SetConsole(&console);
    // No clock installed: the host's. The delay port's wait is the worker's.
    controller.Io().SetDelayEnabled(false);
    controller.SetEventSink([this](const RunEvent& event) {
        if (event.kind != RunEventKind::Delay) return;
        pendingDelay = event.value;
        Defer(Pending::Delay);
    });
}

void Board::SetBoardKind(BoardKind kind) {
    session.Machine().SetBoardKind(kind);
}

void Board::Defer(Pending what) {
    pending = what;
    session.Stop();
}

std::optional<Word> PageConsole::AskNumber() {
    board_.pendingText = std::string(kInputMessage);
    board_.Defer(Pending::Ask);
    // Stands in until the worker stores the answer (tavrin_answer), before
    // the next instruction.
    return std::nullopt;
}

void PageConsole::ShowNumber(Word value) {
    board_.pendingText = OutputMessage(value);
    board_.Defer(Pending::Tell);
}

Board& TheBoard() {
    static Board board;
    return board;
}

PortModel* Panel(int index) {
    const auto i = static_cast<std::size_t>(index);
    return index >= 0 && i < ports::kBoardPorts ? &TheBoard().panels.Panel(i) : nullptr;
}

int SliceResult(const std::optional<HaltReason>& halt) {
    if (!halt) return static_cast<int>(Halt::Running);
    switch (*halt) {
        case HaltReason::Stop:
            return static_cast<int>(Halt::Stop);
        case HaltReason::Fault:
            return static_cast<int>(Halt::Fault);
        case HaltReason::Breakpoint:
            return kBreakpointHalt;
        default:
            // The next slice starts where this one ended, with nothing lost:
            // the stop request that ended it was the pending request's own.
            return static_cast<int>(TheBoard().pending != Pending::None
                                        ? static_cast<Halt>(TheBoard().pending)
                                        : Halt::Request);
    }
}

}  // namespace tavrin::web
