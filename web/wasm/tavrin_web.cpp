// The browser edition's side of the core: a session, the four port models and
// the bridge between them, driven from a Web Worker that runs the program in
// slices and goes back to its event loop between them.
//
// Nothing here ever blocks. Port 0's dialog and message box and the delay port
// end the slice right after their instruction (through a stop request) and
// leave a pending request; the worker carries it out between slices (a dialog
// in the page, a timer) and resumes the run where it was. That is exactly the
// blocking behaviour: an OUT to port 0 or to the delay port changes nothing in
// the machine, and the answer to an IN from port 0 is stored into akku before
// the next instruction. So the hot loop needs no Asyncify instrumentation,
// which would halve its speed.
#include <emscripten/emscripten.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include "core/session.h"
#include "core/source_file.h"
#include "core/word_text.h"
#include "ports/panel_geometry.h"
#include "ports/port_model.h"

namespace {

using namespace tavrin;

constexpr Word kPortA = 65537;
constexpr int kPanels = 4;

// What the run waits for when a slice ends on a pending request.
enum class Pending : int { None = 0, Ask = 4, Tell = 5, Delay = 6 };

struct Board;

// Port 0: IN and OUT end the slice and leave their request to the worker.
class PageConsole final : public UserConsole {
  public:
    explicit PageConsole(Board& board) : board_(board) {}
    std::optional<std::string> AskNumber(std::string_view title, std::string_view message,
                                         std::string_view defaultText) override;
    void ShowMessage(std::string_view text) override;

  private:
    Board& board_;
};

// The tick, date and delay ports: the host's clock; a delay ends the slice and
// the worker waits.
class PageClock final : public SystemClock {
  public:
    explicit PageClock(Board& board) : board_(board) {}
    Word Ticks() override;
    Word SecondsSince1970() override;
    void Delay(Word milliseconds) override;

  private:
    Board& board_;
};

struct Board {
    Board() {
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

    // Ends the slice after the current instruction, with this request.
    void Defer(Pending what) {
        pending = what;
        session.Stop();
    }

    PortModel* PanelFor(Word port) {
        const UWord index = static_cast<UWord>(port) - static_cast<UWord>(kPortA);
        return index < kPanels ? &panels[index] : nullptr;
    }

    Session session;
    std::array<PortModel, kPanels> panels;
    PageConsole console{*this};
    PageClock clock{*this};
    Pending pending = Pending::None;
    std::string pendingTitle;    // the input dialog's title
    std::string pendingText;     // the input dialog's message or the message box's text
    std::string pendingDefault;  // the input dialog's default answer
    Word pendingDelay = 0;       // milliseconds
    std::string report;          // the last text handed to the page
};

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

// What one panel's widgets are to show, laid out for the page to read from the
// module's memory.
struct PanelView {
    std::uint32_t generation;
    std::int32_t shownMode;
    std::uint32_t toggles;
    std::int32_t leds;
    std::int32_t segments;
    const char* direct;
};

std::string RgbJson(geometry::Rgb c) {
    return "[" + std::to_string(c.red) + "," + std::to_string(c.green) + "," +
           std::to_string(c.blue) + "]";
}

std::string BoxJson(geometry::Box b) {
    return "[" + std::to_string(b.x) + "," + std::to_string(b.y) + "," + std::to_string(b.width) +
           "," + std::to_string(b.height) + "]";
}

std::string LayoutJson() {
    using namespace geometry;
    std::string json = "{";
    json += "\"panel\":[" + std::to_string(kPanelWidth) + "," + std::to_string(kPanelHeight) + "],";
    json +=
        "\"canvas\":" + BoxJson({kCanvasOrigin.x, kCanvasOrigin.y, kCanvasWidth, kCanvasHeight}) +
        ",";
    json += "\"modeSelector\":" + BoxJson(kModeSelectorBox) + ",";
    json += "\"title\":" + BoxJson(kTitleBox) + ",";
    json += "\"redisplay\":" + BoxJson(kRedisplayBox) + ",";
    json += "\"direct\":" + BoxJson(kDirectBox) + ",";
    json += "\"blue\":" + RgbJson(kPanelBlue) + ",\"on\":" + RgbJson(kOnColour) +
            ",\"off\":" + RgbJson(kOffColour) + ",\"outline\":" + RgbJson(kOutlineColour) +
            ",\"yellow\":" + RgbJson(kTitleYellow) + ",";
    json += "\"modes\":[";
    for (std::size_t m = 0; m < kModeNames.size(); ++m) {
        json += std::string(m == 0 ? "" : ",") + "\"" + kModeNames[m] + "\"";
    }
    json += "],\"toggles\":[";
    for (int bit = 0; bit < 32; ++bit) json += (bit == 0 ? "" : ",") + BoxJson(ToggleBox(bit));
    json += "],\"segments\":[";
    for (int k = 0; k < 7; ++k) json += (k == 0 ? "" : ",") + BoxJson(SegmentBox(k));
    json += "],\"leds\":[";
    for (int bit = 0; bit < 32; ++bit) {
        const Point c = LedCentre(bit);
        json += std::string(bit == 0 ? "" : ",") + "[" + std::to_string(c.x) + "," +
                std::to_string(c.y) + "]";
    }
    json += "],\"ledRadius\":" + std::to_string(kLedRadius) + "}";
    return json;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* tavrin_layout() {
    static const std::string layout = LayoutJson();
    return layout.c_str();
}

// The largest source file "Programm" reads.
EMSCRIPTEN_KEEPALIVE double tavrin_max_source_bytes() {
    return kMaxSourceBytes;
}

// Programm: 1 when the source was assembled, 0 after an error, whose report
// tavrin_report() then returns, -1 for a source beyond the size limit.
EMSCRIPTEN_KEEPALIVE int tavrin_programm(const char* source, int length) {
    Board& board = TheBoard();
    const std::size_t size = static_cast<std::size_t>(length > 0 ? length : 0);
    if (size > kMaxSourceBytes) return -1;
    const ProgramResult result = board.session.Programm(std::string_view(source, size));
    if (result.Ok()) return 1;
    board.report = result.ErrorReport();
    return 0;
}

EMSCRIPTEN_KEEPALIVE const char* tavrin_report() {
    return TheBoard().report.c_str();
}

EMSCRIPTEN_KEEPALIVE void tavrin_reset() {
    TheBoard().session.Reset();
}

EMSCRIPTEN_KEEPALIVE void tavrin_clear() {
    TheBoard().session.Clear();
}

// Runs at most maxSteps instructions: 0 while the run goes on; why it ended:
// 1 STOP, 2 a machine fault (see tavrin_fault_report), 3 a stop request; or
// what it waits for before it goes on with the next slice: 4 the answer of
// port 0's input dialog (tavrin_pending_title, _text and _default; the answer to
// tavrin_answer), 5 the closing of port 0's message box (tavrin_pending_text),
// 6 the delay port's time (tavrin_pending_delay).
EMSCRIPTEN_KEEPALIVE int tavrin_run_slice(double maxSteps) {
    Board& board = TheBoard();
    board.pending = Pending::None;
    const auto halt = board.session.Machine().RunSlice(static_cast<std::uint64_t>(maxSteps));
    if (!halt) return 0;
    switch (*halt) {
        case HaltReason::Stop:
            return 1;
        case HaltReason::Fault:
            return 2;
        default:
            // The next slice starts where this one ended, with nothing lost:
            // the stop request that ended it was the pending request's own.
            return board.pending != Pending::None ? static_cast<int>(board.pending) : 3;
    }
}

// Port 0's answer for the IN that ended the last slice; null when cancelled.
EMSCRIPTEN_KEEPALIVE void tavrin_answer(const char* text) {
    TheBoard().session.Machine().State().akku.Set(text != nullptr ? NumberValue(text) : 0);
}

EMSCRIPTEN_KEEPALIVE const char* tavrin_pending_title() {
    return TheBoard().pendingTitle.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* tavrin_pending_text() {
    return TheBoard().pendingText.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* tavrin_pending_default() {
    return TheBoard().pendingDefault.c_str();
}

EMSCRIPTEN_KEEPALIVE double tavrin_pending_delay() {
    return TheBoard().pendingDelay;
}

// A stop request: the run ends at the next slice.
EMSCRIPTEN_KEEPALIVE void tavrin_stop() {
    TheBoard().session.Stop();
}

EMSCRIPTEN_KEEPALIVE const char* tavrin_fault_report() {
    Board& board = TheBoard();
    board.report = board.session.FaultReport().value_or("");
    return board.report.c_str();
}

EMSCRIPTEN_KEEPALIVE void tavrin_select_mode(int panel, int mode) {
    if (PortModel* p = Panel(panel)) p->SelectMode(mode);
}

EMSCRIPTEN_KEEPALIVE void tavrin_redisplay(int panel) {
    if (PortModel* p = Panel(panel)) p->Redisplay();
}

EMSCRIPTEN_KEEPALIVE void tavrin_user_toggle(int panel, int bit, int down) {
    if (PortModel* p = Panel(panel)) p->UserToggle(bit, down != 0);
}

EMSCRIPTEN_KEEPALIVE void tavrin_user_text(int panel, const char* text) {
    if (PortModel* p = Panel(panel)) p->UserText(text);
}

EMSCRIPTEN_KEEPALIVE std::uint32_t tavrin_panel_generation(int panel) {
    const PortModel* p = Panel(panel);
    return p != nullptr ? static_cast<std::uint32_t>(p->Generation()) : 0;
}

// The panel's view, valid until the next call for any panel.
EMSCRIPTEN_KEEPALIVE const PanelView* tavrin_panel_view(int panel) {
    static PanelView view{};
    static std::string direct;
    const PortModel* p = Panel(panel);
    if (p == nullptr) return nullptr;
    const std::uint64_t generation = p->Generation();
    const PortView snapshot = p->Snapshot();
    direct = snapshot.directText;
    view = {static_cast<std::uint32_t>(generation),
            static_cast<std::int32_t>(snapshot.shownMode),
            snapshot.toggles,
            snapshot.leds,
            snapshot.segments,
            direct.c_str()};
    return &view;
}

}  // extern "C"
