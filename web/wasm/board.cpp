#include "web/wasm/board.h"

#include <chrono>
#include <cstdint>
#include <ctime>

namespace tavrin::web {

Board::Board() {
    Controller& controller = session.Machine();
    controller.SetIoCallbacks(
        [this](Controller&, Word port, Word value) {
            if (PortModel* panel = PanelFor(port)) panel->SetValue(value);
            return Word{0};
        },
        [this](Controller&, Word port, Word) {
            PortModel* panel = PanelFor(port);
            return panel != nullptr ? panel->GetValue() : Word{0};
        });
    controller.Io().SetConsole(&console);
    controller.Io().SetClock(&clock);
}

void Board::Defer(Pending what) {
    pending = what;
    session.Stop();
}

PortModel* Board::PanelFor(Word port) {
    const UWord index = static_cast<UWord>(port) - static_cast<UWord>(kPortA);
    return index < kPanels ? &panels[index] : nullptr;
}

std::optional<std::string> PageConsole::AskNumber(std::string_view title, std::string_view message,
                                                  std::string_view defaultText) {
    board_.pendingTitle = std::string(title);
    board_.pendingText = std::string(message);
    board_.pendingDefault = std::string(defaultText);
    board_.Defer(Pending::Ask);
    // Stands in until the worker stores the answer, before the next instruction.
    return std::string(defaultText);
}

void PageConsole::ShowMessage(std::string_view text) {
    board_.pendingText = std::string(text);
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
    return index >= 0 && index < kPanels ? &TheBoard().panels[static_cast<std::size_t>(index)]
                                         : nullptr;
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
