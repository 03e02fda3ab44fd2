// The browser edition's machine: one session and the board's four port
// models on its external ports, shared by the module's C interfaces (the main
// window's, the inspector's, the run's record). Nothing here ever blocks: port
// 0's dialog and message box and the delay port end the slice right after
// their instruction (through a stop request) and leave a pending request,
// which the worker carries out between slices (a dialog in the page, a timer)
// before it resumes the run.
// That is exactly the blocking behaviour: an OUT to port 0 or to the delay
// port changes nothing in the machine, and the answer to an IN from port 0 is
// stored into akku before the next instruction. So the hot loop needs no
// Asyncify instrumentation, which would halve its speed.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "board/board.h"
#include "machine/board_kind.h"
#include "session/session.h"
#include "web/wasm/module_interface.h"

namespace tavrin::web {

// What the run waits for when a slice ends on a pending request.
enum class Pending : int {
    None = 0,
    Ask = static_cast<int>(Halt::Ask),
    Tell = static_cast<int>(Halt::Tell),
    Delay = static_cast<int>(Halt::Delay),
};

struct Board;

// Port 0: IN and OUT end the slice and leave their request to the worker.
class PageConsole final : public UserConsole {
  public:
    explicit PageConsole(Board& board) : board_(board) {}
    std::optional<Word> AskNumber() override;
    void ShowNumber(Word value) override;

  private:
    Board& board_;
};

// The tick and date ports read the host's clock, as the timer does, and so
// the run's events are timed by it: the timeline's milliseconds are the
// user's. The delay port cannot sleep in the module: its event ends the slice
// with a request, and the worker waits.
struct Board {
    Board();

    // Ends the slice after the current instruction, with this request.
    void Defer(Pending what);
    // The board the machine runs on; the extended one's port input raises
    // lines 1 to 4. Only between runs.
    void SetBoardKind(BoardKind kind);

    Session session;
    tavrin::Board panels;
    PageConsole console{*this};
    Pending pending = Pending::None;
    std::string pendingText;  // the input dialog's message or the message box's text
    Word pendingDelay = 0;    // milliseconds
    std::string report;       // the last text handed to the page
    Word errorLine = 0;       // the last parser error's source line
};

// The one machine of the module, made at its first use.
Board& TheBoard();

// The panel of that index (0 to 3), or null.
PortModel* Panel(int index);

// What a slice ended on, as the C interface returns it (a Halt).
int SliceResult(const std::optional<HaltReason>& halt);
inline constexpr int kBreakpointHalt = static_cast<int>(Halt::Breakpoint);
// A batch of steps ran to its end and the run goes on.
inline constexpr int kStepsDone = static_cast<int>(Halt::Stepped);

}  // namespace tavrin::web
