#include "web/wasm/board.h"

#include <chrono>
#include <cstdint>
#include <ctime>

namespace tavrin::web {

Board::Board() {
    Controller& controller = session.Machine();
    controller.SetExternalPorts(&panels);
    controller.Io().SetConsole(&console);
    controller.Io().SetClock(&clock);
}

void Board::Defer(Pending what) {
    pending = what;
    session.Stop();
}

std::optional<Word> PageConsole::AskNumber() {
    board_.pendingTitle = std::string(kInputTitle);
    board_.pendingText = std::string(kInputMessage);
    board_.pendingDefault = std::string(kInputDefault);
    board_.Defer(Pending::Ask);
    // Stands in until the worker stores the answer (tavrin_answer), before
    // the next instruction.
    return std::nullopt;
}

void PageConsole::ShowNumber(Word value) {
    board_.pendingText = OutputMessage(value);
    board_.Defer(Pending::Tell);
}

Word PageClock::Ticks() {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<Word>(static_cast<UWord>(static_cast<std::uint64_t>(ms.count())));
}

// The local clock reading counted as if it were UTC, as the desktop's.
Word PageClock::SecondsSince1970() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return static_cast<Word>(static_cast<UWord>(static_cast<std::uint64_t>(timegm(&local))));
}

void PageClock::Delay(Word milliseconds) {
    board_.pendingDelay = milliseconds;
    board_.Defer(Pending::Delay);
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
