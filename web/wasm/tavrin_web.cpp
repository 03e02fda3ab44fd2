// The main window's C interface to the browser edition's machine (board.h):
// Programm, Clear, Reset, the run in slices with its pending requests, and
// the port panels' input and views, called by the page's Web Worker.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "board/board.h"
#include "board/panel_geometry.h"
#include "session/source_file.h"
#include "web/wasm/board.h"
#include "web/wasm/module_interface.h"
#include "word/word_text.h"

namespace {

using namespace tavrin;
using namespace tavrin::web;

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
    json += "],\"ledRadius\":" + std::to_string(kLedRadius) + ",\"ports\":[";
    for (std::size_t i = 0; i < kPanelPlaces.size(); ++i) {
        json += std::string(i == 0 ? "" : ",") + "{\"name\":\"" + BoardPortName(i) +
                "\",\"place\":[" + std::to_string(kPanelPlaces[i].x) + "," +
                std::to_string(kPanelPlaces[i].y) + "]}";
    }
    json += "]}";
    return json;
}

}  // namespace

extern "C" {

const char* tavrin_layout() {
    static const std::string layout = LayoutJson();
    return layout.c_str();
}

// The largest source file "Programm" reads.
double tavrin_max_source_bytes() {
    return kMaxSourceBytes;
}

// Programm: 1 when the source was assembled, 0 after an error, whose report
// tavrin_report() then returns, -1 for a source beyond the size limit.
int tavrin_programm(const char* source, int length) {
    auto& board = TheBoard();
    const std::size_t size = static_cast<std::size_t>(length > 0 ? length : 0);
    if (size > kMaxSourceBytes) return -1;
    const ProgramResult result = board.session.Programm(std::string_view(source, size));
    if (result.Ok()) return 1;
    board.report = result.ErrorReport();
    board.errorLine = result.errorLine;
    return 0;
}

// The source line of the last parser error.
int tavrin_error_line() {
    return TheBoard().errorLine;
}

const char* tavrin_report() {
    return TheBoard().report.c_str();
}

void tavrin_reset() {
    TheBoard().session.Reset();
}

void tavrin_clear() {
    TheBoard().session.Clear();
}

// Runs at most maxSteps instructions: 0 while the run goes on; why it ended:
// 1 STOP, 2 a machine fault (see tavrin_fault_report), 3 a stop request; or
// what it waits for before it goes on with the next slice: 4 the answer of
// port 0's input dialog (tavrin_pending_title, _text and _default; the answer to
// tavrin_answer), 5 the closing of port 0's message box (tavrin_pending_text),
// 6 the delay port's time (tavrin_pending_delay); or 7 a breakpoint.
// `continuing`: the run goes on after such a request, or after steps, so a
// breakpoint on its next instruction counts.
int tavrin_run_slice(double maxSteps, int continuing) {
    auto& board = TheBoard();
    board.pending = Pending::None;
    return SliceResult(
        board.session.Machine().RunSlice(static_cast<std::uint64_t>(maxSteps), continuing != 0));
}

// Port 0's answer for the IN that ended the last slice; null when cancelled.
void tavrin_answer(const char* text) {
    const auto typed = text != nullptr ? std::optional<std::string_view>(text) : std::nullopt;
    // No answer reads 0, as IN does.
    TheBoard().session.Machine().State().akku.Set(TypedAnswer(typed).value_or(0));
}

// The input dialog's title and default answer are the same for every IN; the
// constants are literals, so they end in a zero byte.
const char* tavrin_pending_title() {
    return kInputTitle.data();
}

const char* tavrin_pending_text() {
    return TheBoard().pendingText.c_str();
}

const char* tavrin_pending_default() {
    return kInputDefault.data();
}

double tavrin_pending_delay() {
    return TheBoard().pendingDelay;
}

// A stop request: the run ends at the next slice.
void tavrin_stop() {
    TheBoard().session.Stop();
}

const char* tavrin_fault_report() {
    auto& board = TheBoard();
    board.report = board.session.FaultReport().value_or("");
    return board.report.c_str();
}

void tavrin_select_mode(int panel, int mode) {
    if (PortModel* p = Panel(panel)) p->SelectMode(mode);
}

void tavrin_redisplay(int panel) {
    if (PortModel* p = Panel(panel)) p->Redisplay();
}

// The user's input goes through the board, which raises the panel's line on
// the extended board.
void tavrin_user_toggle(int panel, int bit, int down) {
    if (Panel(panel) != nullptr)
        TheBoard().panels.UserToggle(static_cast<std::size_t>(panel), bit, down != 0);
}

void tavrin_user_text(int panel, const char* text) {
    if (Panel(panel) != nullptr) TheBoard().panels.UserText(static_cast<std::size_t>(panel), text);
}

// The "Direct" field's number taken: Enter, or leaving the field after a change.
void tavrin_number_entered(int panel) {
    if (Panel(panel) != nullptr) TheBoard().panels.NumberEntered(static_cast<std::size_t>(panel));
}

// The board, a BoardKind: only between runs; unknown kinds change nothing.
void tavrin_set_board(int kind) {
    if (kind == static_cast<int>(BoardKind::Classic) ||
        kind == static_cast<int>(BoardKind::Extended)) {
        TheBoard().SetBoardKind(static_cast<BoardKind>(kind));
    }
}

std::uint32_t tavrin_panel_generation(int panel) {
    const PortModel* p = Panel(panel);
    return p != nullptr ? static_cast<std::uint32_t>(p->Generation()) : 0;
}

// The panel's view, valid until the next call for any panel.
const PanelView* tavrin_panel_view(int panel) {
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
            AddressOf(direct.c_str())};
    return &view;
}

}  // extern "C"
