// The interface of the tavrin_web module as the page's worker sees it: what a
// piece of a run ends on, the views it reads from the module's memory and the
// C functions it calls. The build writes the page's TypeScript for all of it
// from this header (web/interface/write_module_interface.cpp) and hands the
// export list to the linker, so neither side restates the other.
//
// The views are 32-bit words only, and an address in the module's memory is a
// WasmAddress, so that a view is laid out alike in the module and in the host
// program that writes its reader; the static_asserts below hold both to it.
#pragma once

#include <array>
#include <cstdint>
#include <type_traits>

#include "word/register_table.h"

namespace tavrin::web {

// How a piece of a run ended (tavrin_run_slice, tavrin_run_steps): the ends of
// a run, and the requests (Ask to Delay) the worker serves before it goes on.
enum class Halt : int {
    Running = 0,  // the slice's budget ran out; the run goes on
    Stop = 1,     // a STOP instruction
    Fault = 2,    // a machine fault (tavrin_fault_report)
    Request = 3,  // a stop request
    Ask = 4,      // port 0's input dialog (tavrin_pending_title, _text, _default)
    Tell = 5,     // port 0's message box (tavrin_pending_text)
    Delay = 6,    // the delay port's wait (tavrin_pending_delay)
    Breakpoint = 7,
    Stepped = 8,  // the steps asked for ran and the run goes on
};

// The fields of a share link's payload, as tavrin_share_set and
// tavrin_share_field take them.
enum class ShareField : int {
    SourceName = 0,
    SourceBytes = 1,
    ExerciseName = 2,
    ExerciseText = 3,
    BuiltInExercise = 4,
    Board = 5,  // "extended", or nothing for the classic board
};

// An address in the module's memory: a pointer there is 32 bits wide.
enum class WasmAddress : std::uint32_t {};

inline WasmAddress AddressOf(const void* pointer) {
    return static_cast<WasmAddress>(reinterpret_cast<std::uintptr_t>(pointer));
}

using RegisterWords = std::array<std::int32_t, kRegisterCount>;

// What one panel's widgets are to show: FIELD(type, name) in memory order.
#define TAVRIN_PANEL_VIEW(FIELD)     \
    FIELD(std::uint32_t, generation) \
    FIELD(std::int32_t, shownMode)   \
    FIELD(std::uint32_t, toggles)    \
    FIELD(std::int32_t, leds)        \
    FIELD(std::int32_t, segments)    \
    FIELD(WasmAddress, direct)

// A copy of the machine for the inspector: the halt is a HaltReason; memory
// holds (opcode, operand) per record, cells (port, value) per used cell; the
// fault report is empty unless the last run ended on a fault; the registers
// are in kRegisterTable's order.
#define TAVRIN_INSPECTOR_VIEW(FIELD)  \
    FIELD(std::int32_t, halt)         \
    FIELD(std::int32_t, selectedPort) \
    FIELD(std::uint32_t, stepsLow)    \
    FIELD(std::uint32_t, stepsHigh)   \
    FIELD(std::uint32_t, undoDepth)   \
    FIELD(std::int32_t, memorySize)   \
    FIELD(WasmAddress, memory)        \
    FIELD(std::int32_t, cellCount)    \
    FIELD(WasmAddress, cells)         \
    FIELD(WasmAddress, faultReport)   \
    FIELD(RegisterWords, registers)

// The interrupt lines and the extended board's devices for the inspector:
// extended is 1 on the extended board; lines holds (line, vector, pending)
// for each of lineCount lines that are enabled or pending, in line order; the
// period and the time to the next tick are in ms, 0 while the timer stops.
#define TAVRIN_INTERRUPT_VIEW(FIELD)  \
    FIELD(std::int32_t, extended)     \
    FIELD(std::int32_t, depth)        \
    FIELD(std::int32_t, selectedLine) \
    FIELD(std::int32_t, period)       \
    FIELD(std::int32_t, timeToTick)   \
    FIELD(std::int32_t, lineCount)    \
    FIELD(WasmAddress, lines)

#define TAVRIN_VIEW_MEMBER(type, name) type name;
struct PanelView {
    TAVRIN_PANEL_VIEW(TAVRIN_VIEW_MEMBER)
};
struct InspectorView {
    TAVRIN_INSPECTOR_VIEW(TAVRIN_VIEW_MEMBER)
};
struct InterruptView {
    TAVRIN_INTERRUPT_VIEW(TAVRIN_VIEW_MEMBER)
};
#undef TAVRIN_VIEW_MEMBER

// Each field is whole 32-bit words (a pointer would be 64 bits on the host),
// and the fields lie one after the other without a gap.
#define TAVRIN_VIEW_WORDS(type, name)                                                      \
    static_assert(sizeof(type) % 4 == 0 && alignof(type) == 4 && !std::is_pointer_v<type>, \
                  #name ": a view holds 32-bit words; addresses are WasmAddress");
TAVRIN_PANEL_VIEW(TAVRIN_VIEW_WORDS)
TAVRIN_INSPECTOR_VIEW(TAVRIN_VIEW_WORDS)
TAVRIN_INTERRUPT_VIEW(TAVRIN_VIEW_WORDS)
#undef TAVRIN_VIEW_WORDS
#define TAVRIN_VIEW_SIZE(type, name) +sizeof(type)
static_assert(std::is_standard_layout_v<PanelView> &&
              sizeof(PanelView) == 0 TAVRIN_PANEL_VIEW(TAVRIN_VIEW_SIZE));
static_assert(std::is_standard_layout_v<InspectorView> &&
              sizeof(InspectorView) == 0 TAVRIN_INSPECTOR_VIEW(TAVRIN_VIEW_SIZE));
static_assert(std::is_standard_layout_v<InterruptView> &&
              sizeof(InterruptView) == 0 TAVRIN_INTERRUPT_VIEW(TAVRIN_VIEW_SIZE));
#undef TAVRIN_VIEW_SIZE

// The C functions the page calls: EXPORT(name, type with the parameters'
// names, which the page's declarations take over).
#define TAVRIN_WEB_EXPORTS(EXPORT)                                                             \
    /* The main window (tavrin_web.cpp). */                                                    \
    EXPORT(tavrin_layout, const char*())                                                       \
    EXPORT(tavrin_max_source_bytes, double())                                                  \
    EXPORT(tavrin_programm, int(const char* source, int length))                               \
    EXPORT(tavrin_report, const char*())                                                       \
    EXPORT(tavrin_error_line, int())                                                           \
    EXPORT(tavrin_reset, void())                                                               \
    EXPORT(tavrin_clear, void())                                                               \
    EXPORT(tavrin_run_slice, int(double maxSteps, int continuing))                             \
    EXPORT(tavrin_answer, void(const char* text))                                              \
    EXPORT(tavrin_pending_title, const char*())                                                \
    EXPORT(tavrin_pending_text, const char*())                                                 \
    EXPORT(tavrin_pending_default, const char*())                                              \
    EXPORT(tavrin_pending_delay, double())                                                     \
    EXPORT(tavrin_stop, void())                                                                \
    EXPORT(tavrin_fault_report, const char*())                                                 \
    EXPORT(tavrin_select_mode, void(int panel, int mode))                                      \
    EXPORT(tavrin_redisplay, void(int panel))                                                  \
    EXPORT(tavrin_user_toggle, void(int panel, int bit, int down))                             \
    EXPORT(tavrin_user_text, void(int panel, const char* text))                                \
    EXPORT(tavrin_number_entered, void(int panel))                                             \
    EXPORT(tavrin_set_board, void(int kind))                                                   \
    EXPORT(tavrin_panel_generation, std::uint32_t(int panel))                                  \
    EXPORT(tavrin_panel_view, const tavrin::web::PanelView*(int panel))                        \
    /* The inspector (inspector_exports.cpp). */                                               \
    EXPORT(tavrin_register_count, int())                                                       \
    EXPORT(tavrin_register_name, const char*(int index))                                       \
    EXPORT(tavrin_mnemonic, const char*(int opcode))                                           \
    EXPORT(tavrin_inspect, const tavrin::web::InspectorView*())                                \
    EXPORT(tavrin_source_count, int())                                                         \
    EXPORT(tavrin_source_line, int(int index))                                                 \
    EXPORT(tavrin_source_text, const char*(int index))                                         \
    EXPORT(tavrin_run_steps, int(double count, int continuing))                                \
    EXPORT(tavrin_steps, double())                                                             \
    EXPORT(tavrin_step_back, int())                                                            \
    EXPORT(tavrin_set_breakpoint, void(int address, int set))                                  \
    EXPORT(tavrin_clear_breakpoints, void())                                                   \
    EXPORT(tavrin_interrupts, const tavrin::web::InterruptView*())                             \
    EXPORT(tavrin_raise, void(int line))                                                       \
    /* The editor's grammar (grammar_exports.cpp). */                                          \
    EXPORT(tavrin_word_styles, const char*())                                                  \
    EXPORT(tavrin_classify_line, const std::uint32_t*(const char* line, int length))           \
    EXPORT(tavrin_split_lines, const std::uint32_t*(const char* bytes, int length))            \
    /* Share links (share_exports.cpp). */                                                     \
    EXPORT(tavrin_share_clear, void())                                                         \
    EXPORT(tavrin_share_set, void(int field, const char* bytes, int length))                   \
    EXPORT(tavrin_share_link, const char*(const char* base, int length))                       \
    EXPORT(tavrin_share_problem, const char*())                                                \
    EXPORT(tavrin_share_fragment_data, const std::uint32_t*(const char* fragment, int length)) \
    EXPORT(tavrin_share_max_payload_bytes, std::uint32_t())                                    \
    EXPORT(tavrin_share_open, int(const char* bytes, int length))                              \
    EXPORT(tavrin_share_field, const std::uint32_t*(int field))

}  // namespace tavrin::web

// Declared here, so that a definition of another type does not compile.
#define TAVRIN_DECLARE_EXPORT(name, type) std::type_identity_t<type> name;
extern "C" {
TAVRIN_WEB_EXPORTS(TAVRIN_DECLARE_EXPORT)
}
#undef TAVRIN_DECLARE_EXPORT
