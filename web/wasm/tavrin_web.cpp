// The browser edition's side of the core: one controller, the four port models
// and the bridge between them, driven from a Web Worker. The worker runs the
// program in slices and yields to its event loop between them; port 0's dialog
// and message box suspend the WebAssembly with Asyncify until the page answers,
// so the program waits and the page does not.
#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "core/session.h"
#include "core/source_file.h"
#include "ports/panel_geometry.h"
#include "ports/port_model.h"

// The bodies are JavaScript, which the formatter would take for C++.
// clang-format off
// Asked of the page through the worker; the wasm is suspended meanwhile.
// Returns a malloc'ed answer, or null when the dialog was cancelled.
EM_ASYNC_JS(char*, tavrin_ask_user, (const char* title, const char* message, const char* initial), {
    const answer = await Module["askNumber"](UTF8ToString(title), UTF8ToString(message),
                                             UTF8ToString(initial));
    if (answer === null || answer === undefined) return 0;
    const size = lengthBytesUTF8(answer) + 1;
    const text = _malloc(size);
    stringToUTF8(answer, text, size);
    return text;
});

EM_ASYNC_JS(void, tavrin_tell_user, (const char* text), {
    await Module["showMessage"](UTF8ToString(text));
});
// clang-format on

namespace {

using namespace tavrin;

constexpr Word kPortA = 65537;
constexpr int kPanels = 4;

class PageConsole final : public UserConsole {
  public:
    std::optional<std::string> AskNumber(std::string_view title, std::string_view message,
                                         std::string_view defaultText) override {
        const std::unique_ptr<char, decltype(&std::free)> answer(
            tavrin_ask_user(std::string(title).c_str(), std::string(message).c_str(),
                            std::string(defaultText).c_str()),
            &std::free);
        if (!answer) return std::nullopt;
        return std::string(answer.get());
    }
    void ShowMessage(std::string_view text) override {
        tavrin_tell_user(std::string(text).c_str());
    }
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
    }

    PortModel* PanelFor(Word port) {
        const UWord index = static_cast<UWord>(port) - static_cast<UWord>(kPortA);
        return index < kPanels ? &panels[index] : nullptr;
    }

    Session session;
    std::array<PortModel, kPanels> panels;
    PageConsole console;
    std::string report;  // the last text handed to the page
};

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

// Runs at most maxSteps instructions: 0 while the run goes on; otherwise why
// it ended: 1 STOP, 2 a machine fault (see tavrin_fault_report), 3 a stop
// request. The first slice after a halt starts a new run at cp.
EMSCRIPTEN_KEEPALIVE int tavrin_run_slice(double maxSteps) {
    const auto halt = TheBoard().session.Machine().RunSlice(static_cast<std::uint64_t>(maxSteps));
    if (!halt) return 0;
    switch (*halt) {
        case HaltReason::Stop:
            return 1;
        case HaltReason::Fault:
            return 2;
        default:
            return 3;
    }
}

// A stop request: the run ends at the next slice, or at once when the
// module waits in the delay port.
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
