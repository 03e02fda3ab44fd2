// The interface of the tavrin_web module as the page's worker sees it: what a
// piece of a run ends on, the views it reads from the module's memory and the
// C functions it calls. The build writes the page's TypeScript for all of it
// from this header (web/interface/write_module_interface.cpp) and hands the
// export list to the linker, so neither side restates the other.
//
// The views are 32-bit words only (but for the bytes behind a BYTES view), and
// an address in the module's memory is a WasmAddress, so that a view is laid
// out alike in the module and in the host program that writes its reader; the
// static_asserts below hold both to it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>
#include <vector>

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

// A count of 64 bits as two words, low first; the page reads it as one
// number, exact up to 2^53.
struct WideWord {
    std::uint32_t low;
    std::uint32_t high;
};

constexpr WideWord WideOf(std::uint64_t value) {
    return {static_cast<std::uint32_t>(value), static_cast<std::uint32_t>(value >> 32)};
}

using RegisterWords = std::array<std::int32_t, kRegisterCount>;

// The layouts: FIELD(type, name) in memory order.

// What one panel's widgets are to show.
#define TAVRIN_PANEL_VIEW(FIELD)     \
    FIELD(std::uint32_t, generation) \
    FIELD(std::int32_t, shownMode)   \
    FIELD(std::uint32_t, toggles)    \
    FIELD(std::int32_t, leds)        \
    FIELD(std::int32_t, segments)    \
    FIELD(WasmAddress, direct)

// A copy of the machine for the inspector: the halt is a HaltReason; memory
// is a MemoryRecords view and cells a UsedCells view; the fault report is
// empty unless the last run ended on a fault; the registers are in
// kRegisterTable's order.
#define TAVRIN_INSPECTOR_VIEW(FIELD)  \
    FIELD(std::int32_t, halt)         \
    FIELD(std::int32_t, selectedPort) \
    FIELD(WideWord, steps)            \
    FIELD(std::uint32_t, undoDepth)   \
    FIELD(WasmAddress, memory)        \
    FIELD(WasmAddress, cells)         \
    FIELD(WasmAddress, faultReport)   \
    FIELD(RegisterWords, registers)

// The header of an array view that has nothing but its count.
#define TAVRIN_COUNT_HEADER(FIELD) FIELD(std::uint32_t, count)

// A record of the memory, and an internal cell in use.
#define TAVRIN_MEMORY_RECORD(FIELD) \
    FIELD(std::int32_t, opcode)     \
    FIELD(std::int32_t, operand)
#define TAVRIN_USED_CELL(FIELD) \
    FIELD(std::int32_t, port)   \
    FIELD(std::int32_t, value)

// The interrupt lines and the extended board's devices for the inspector:
// extended is 1 on the extended board; the lines that are enabled or pending
// follow, in line order; the period and the time to the next tick are in ms,
// 0 while the timer stops.
#define TAVRIN_INTERRUPT_VIEW(FIELD)  \
    FIELD(std::int32_t, extended)     \
    FIELD(std::int32_t, depth)        \
    FIELD(std::int32_t, selectedLine) \
    FIELD(std::int32_t, period)       \
    FIELD(std::int32_t, timeToTick)   \
    FIELD(std::uint32_t, count)
#define TAVRIN_INTERRUPT_LINE(FIELD) \
    FIELD(std::int32_t, line)        \
    FIELD(std::int32_t, vector)      \
    FIELD(std::int32_t, pending)

// The editor's grammar: a classified word of a line (kind indexes the word
// styles), and a line of the source with the length of its end.
#define TAVRIN_CLASS_SPAN(FIELD) \
    FIELD(std::uint32_t, start)  \
    FIELD(std::uint32_t, length) \
    FIELD(std::uint32_t, kind)
#define TAVRIN_SOURCE_LINE_SPAN(FIELD) \
    FIELD(std::uint32_t, start)        \
    FIELD(std::uint32_t, length)       \
    FIELD(std::uint32_t, endLength)

// The run's events for the page's timeline, as the worker copies them from
// the controller's record: the numbers of the oldest kept and one past the
// newest, the record's generation (it changes when events were taken back),
// the number of the first copied, then the events. An event's kind is a
// RunEventKind; its time is in microseconds of the run.
#define TAVRIN_RUN_EVENTS_HEADER(FIELD) \
    FIELD(WideWord, first)              \
    FIELD(WideWord, end)                \
    FIELD(WideWord, generation)         \
    FIELD(WideWord, from)               \
    FIELD(std::uint32_t, count)
#define TAVRIN_LOGGED_EVENT(FIELD) \
    FIELD(WideWord, step)          \
    FIELD(WideWord, timeUs)        \
    FIELD(std::int32_t, subject)   \
    FIELD(std::int32_t, value)     \
    FIELD(std::uint32_t, kind)

// Where a travel came to: outcome a TravelOutcome, limit as Controller::Travel
// gives it; the step the machine is at and the source line of the record at
// cp (0 for none), which the editor follows.
#define TAVRIN_TRAVEL_VIEW(FIELD) \
    FIELD(std::int32_t, outcome)  \
    FIELD(WideWord, limit)        \
    FIELD(WideWord, step)         \
    FIELD(std::int32_t, line)

// The page's timeline (a Timeline of its own module instance, fed the events
// the worker posts). A lane: kind a LaneKind, index and bit as LaneId has
// them, expanded 1 for a port shown as its bits, and its name.
#define TAVRIN_TIMELINE_LANE(FIELD) \
    FIELD(std::int32_t, kind)       \
    FIELD(std::int32_t, index)      \
    FIELD(std::int32_t, bit)        \
    FIELD(std::int32_t, expanded)   \
    FIELD(WasmAddress, name)
// What to draw of a lane in a window: the change in force where it begins
// (hasBefore 0: none), then the entries in time order; an entry of count 1
// is one change at timeUs, a larger count a busy stretch from firstUs to
// timeUs ending with that value. kind is the change's RunEventKind.
#define TAVRIN_LANE_WINDOW_HEADER(FIELD) \
    FIELD(std::int32_t, hasBefore)       \
    FIELD(WideWord, beforeStep)          \
    FIELD(WideWord, beforeUs)            \
    FIELD(std::int32_t, beforeValue)     \
    FIELD(std::uint32_t, beforeKind)     \
    FIELD(std::uint32_t, count)
#define TAVRIN_DRAWN_ENTRY(FIELD) \
    FIELD(WideWord, step)         \
    FIELD(WideWord, timeUs)       \
    FIELD(std::int32_t, value)    \
    FIELD(std::uint32_t, kind)    \
    FIELD(WideWord, firstUs)      \
    FIELD(WideWord, changes)
// Every lane's value at a cursor, in the lanes' order: known 0 before the
// lane's first change; the change's step, time, value and kind; its text.
#define TAVRIN_CURSOR_VALUE(FIELD)   \
    FIELD(std::int32_t, known)       \
    FIELD(WideWord, step)            \
    FIELD(WideWord, timeUs)          \
    FIELD(std::int32_t, value)       \
    FIELD(std::uint32_t, changeKind) \
    FIELD(WasmAddress, text)
// The first and last event's step and time; known 0 while there is none.
#define TAVRIN_TIMELINE_EXTENT(FIELD) \
    FIELD(std::int32_t, known)        \
    FIELD(WideWord, firstStep)        \
    FIELD(WideWord, firstUs)          \
    FIELD(WideWord, lastStep)         \
    FIELD(WideWord, lastUs)
// The events around a cursor as lines to read out: the first `atOrBefore`
// are at or before it (oldest first), the rest after it.
#define TAVRIN_EVENT_LINES_HEADER(FIELD) \
    FIELD(std::uint32_t, atOrBefore)     \
    FIELD(std::uint32_t, count)
#define TAVRIN_EVENT_LINE(FIELD) FIELD(WasmAddress, text)

// Every view the page reads from the module's memory, and what the page's
// reader says of it. Three kinds:
//   VIEW(Name, layout, text): a struct of a fixed size;
//   ARRAY(Name, header layout, elements, Element, element layout, text): a
//     header with a count (a field named count), then that many Elements one
//     after the other; the page reads the header's fields and the array
//     `elements`;
//   BYTES(Name, text): a count, then that many bytes.
// The page gets an interface and a reader for each; an array view is laid
// out with ArrayView below.
#define TAVRIN_MODULE_VIEWS(VIEW, ARRAY, BYTES)                                                 \
    VIEW(PanelView, TAVRIN_PANEL_VIEW, "What one port panel's widgets are to show")             \
    VIEW(InspectorView, TAVRIN_INSPECTOR_VIEW, "A copy of the machine for the inspector")       \
    ARRAY(MemoryRecords, TAVRIN_COUNT_HEADER, records, MemoryRecord, TAVRIN_MEMORY_RECORD,      \
          "The inspector's copy of the memory, one element a record")                           \
    ARRAY(UsedCells, TAVRIN_COUNT_HEADER, cells, UsedCell, TAVRIN_USED_CELL,                    \
          "The internal cells in use, in port order")                                           \
    ARRAY(InterruptView, TAVRIN_INTERRUPT_VIEW, lines, InterruptLine, TAVRIN_INTERRUPT_LINE,    \
          "The interrupt lines and devices for the inspector")                                  \
    ARRAY(LineClasses, TAVRIN_COUNT_HEADER, spans, ClassSpan, TAVRIN_CLASS_SPAN,                \
          "The classified words of one line")                                                   \
    ARRAY(SourceLineSpans, TAVRIN_COUNT_HEADER, lines, SourceLineSpan, TAVRIN_SOURCE_LINE_SPAN, \
          "A source's lines where the assembler sees them")                                     \
    ARRAY(RunEvents, TAVRIN_RUN_EVENTS_HEADER, events, LoggedEvent, TAVRIN_LOGGED_EVENT,        \
          "The run's events that the worker copies for the timeline")                           \
    VIEW(TravelView, TAVRIN_TRAVEL_VIEW, "Where a travel came to")                              \
    ARRAY(TimelineLanes, TAVRIN_COUNT_HEADER, lanes, TimelineLane, TAVRIN_TIMELINE_LANE,        \
          "The timeline's lanes in the order they are shown")                                   \
    ARRAY(LaneDrawing, TAVRIN_LANE_WINDOW_HEADER, entries, DrawnEntry, TAVRIN_DRAWN_ENTRY,      \
          "What to draw of one lane in a window of time")                                       \
    ARRAY(CursorValues, TAVRIN_COUNT_HEADER, values, CursorValue, TAVRIN_CURSOR_VALUE,          \
          "Every lane's value at the timeline's cursor")                                        \
    VIEW(TimelineExtent, TAVRIN_TIMELINE_EXTENT, "The first and last event of the timeline")    \
    ARRAY(EventLineTexts, TAVRIN_EVENT_LINES_HEADER, lines, EventLineText, TAVRIN_EVENT_LINE,   \
          "The events around the timeline's cursor, as lines to read out")                      \
    BYTES(ShareBytes, "Bytes of a share link or of its payload")                                \
    BYTES(DumpBytes, "The run's value change dump")

#define TAVRIN_VIEW_MEMBER(type, name) type name;
#define TAVRIN_DEFINE_VIEW(Name, LAYOUT, text) \
    struct Name {                              \
        LAYOUT(TAVRIN_VIEW_MEMBER)             \
    };
#define TAVRIN_DEFINE_ARRAY(Name, HEADER, elements, Element, LAYOUT, text) \
    struct Name {                                                          \
        HEADER(TAVRIN_VIEW_MEMBER)                                         \
    };                                                                     \
    struct Element {                                                       \
        LAYOUT(TAVRIN_VIEW_MEMBER)                                         \
    };
#define TAVRIN_DEFINE_BYTES(Name, text) \
    struct Name {                       \
        std::uint32_t count;            \
    };
TAVRIN_MODULE_VIEWS(TAVRIN_DEFINE_VIEW, TAVRIN_DEFINE_ARRAY, TAVRIN_DEFINE_BYTES)
#undef TAVRIN_DEFINE_BYTES
#undef TAVRIN_DEFINE_ARRAY
#undef TAVRIN_DEFINE_VIEW
#undef TAVRIN_VIEW_MEMBER

// Each field is whole 32-bit words (a pointer would be 64 bits on the host),
// and the fields lie one after the other without a gap; an array view's
// header holds its count.
#define TAVRIN_VIEW_WORDS(type, name)                                                      \
    static_assert(sizeof(type) % 4 == 0 && alignof(type) == 4 && !std::is_pointer_v<type>, \
                  #name ": a view holds 32-bit words; addresses are WasmAddress");
#define TAVRIN_VIEW_SIZE(type, name) +sizeof(type)
#define TAVRIN_CHECK_LAYOUT(Name, LAYOUT) \
    LAYOUT(TAVRIN_VIEW_WORDS)             \
    static_assert(std::is_standard_layout_v<Name> && sizeof(Name) == 0 LAYOUT(TAVRIN_VIEW_SIZE));
#define TAVRIN_CHECK_VIEW(Name, LAYOUT, text) TAVRIN_CHECK_LAYOUT(Name, LAYOUT)
#define TAVRIN_CHECK_ARRAY(Name, HEADER, elements, Element, LAYOUT, text) \
    TAVRIN_CHECK_LAYOUT(Name, HEADER)                                     \
    TAVRIN_CHECK_LAYOUT(Element, LAYOUT)                                  \
    static_assert(std::is_same_v<decltype(Name::count), std::uint32_t>,   \
                  #Name ": an array view's header holds its count, a word");
#define TAVRIN_CHECK_BYTES(Name, text) static_assert(sizeof(Name) == 4);
TAVRIN_MODULE_VIEWS(TAVRIN_CHECK_VIEW, TAVRIN_CHECK_ARRAY, TAVRIN_CHECK_BYTES)
#undef TAVRIN_CHECK_BYTES
#undef TAVRIN_CHECK_ARRAY
#undef TAVRIN_CHECK_VIEW
#undef TAVRIN_CHECK_LAYOUT
#undef TAVRIN_VIEW_SIZE
#undef TAVRIN_VIEW_WORDS

// Where an array view (or a BYTES one, with char elements) is laid out for
// the page: the header with its count, then the elements, in one buffer that
// is valid until the next Lay.
template <class View, class Element>
class ArrayView {
  public:
    const View* Lay(View header, std::span<const Element> elements) {
        header.count = static_cast<std::uint32_t>(elements.size());
        const std::size_t bytes = sizeof(View) + elements.size_bytes();
        words_.assign((bytes + 3) / 4, 0);
        std::memcpy(words_.data(), &header, sizeof(View));
        if (!elements.empty()) {
            std::memcpy(reinterpret_cast<char*>(words_.data()) + sizeof(View), elements.data(),
                        elements.size_bytes());
        }
        // Only the page reads it, through the address.
        return reinterpret_cast<const View*>(words_.data());
    }

  private:
    std::vector<std::uint32_t> words_;
};

// The C functions the page calls: EXPORT(name, type with the parameters'
// names, which the page's declarations take over).
#define TAVRIN_WEB_EXPORTS(EXPORT)                                                                 \
    /* The main window (tavrin_web.cpp). */                                                        \
    EXPORT(tavrin_layout, const char*())                                                           \
    EXPORT(tavrin_max_source_bytes, double())                                                      \
    EXPORT(tavrin_programm, int(const char* source, int length))                                   \
    EXPORT(tavrin_report, const char*())                                                           \
    EXPORT(tavrin_error_line, int())                                                               \
    EXPORT(tavrin_reset, void())                                                                   \
    EXPORT(tavrin_clear, void())                                                                   \
    EXPORT(tavrin_run_slice, int(double maxSteps, int continuing))                                 \
    EXPORT(tavrin_answer, void(const char* text))                                                  \
    EXPORT(tavrin_pending_title, const char*())                                                    \
    EXPORT(tavrin_pending_text, const char*())                                                     \
    EXPORT(tavrin_pending_default, const char*())                                                  \
    EXPORT(tavrin_pending_delay, double())                                                         \
    EXPORT(tavrin_stop, void())                                                                    \
    EXPORT(tavrin_fault_report, const char*())                                                     \
    EXPORT(tavrin_select_mode, void(int panel, int mode))                                          \
    EXPORT(tavrin_redisplay, void(int panel))                                                      \
    EXPORT(tavrin_user_toggle, void(int panel, int bit, int down))                                 \
    EXPORT(tavrin_user_text, void(int panel, const char* text))                                    \
    EXPORT(tavrin_number_entered, void(int panel))                                                 \
    EXPORT(tavrin_set_board, void(int kind))                                                       \
    EXPORT(tavrin_panel_generation, std::uint32_t(int panel))                                      \
    EXPORT(tavrin_panel_view, const tavrin::web::PanelView*(int panel))                            \
    /* The inspector (inspector_exports.cpp). */                                                   \
    EXPORT(tavrin_register_count, int())                                                           \
    EXPORT(tavrin_register_name, const char*(int index))                                           \
    EXPORT(tavrin_mnemonic, const char*(int opcode))                                               \
    EXPORT(tavrin_inspect, const tavrin::web::InspectorView*())                                    \
    EXPORT(tavrin_source_count, int())                                                             \
    EXPORT(tavrin_source_line, int(int index))                                                     \
    EXPORT(tavrin_source_text, const char*(int index))                                             \
    EXPORT(tavrin_run_steps, int(double count, int continuing))                                    \
    EXPORT(tavrin_steps, double())                                                                 \
    EXPORT(tavrin_step_back, int())                                                                \
    EXPORT(tavrin_set_breakpoint, void(int address, int set))                                      \
    EXPORT(tavrin_clear_breakpoints, void())                                                       \
    EXPORT(tavrin_interrupts, const tavrin::web::InterruptView*())                                 \
    EXPORT(tavrin_raise, void(int line))                                                           \
    /* The run's record for the timeline (run_record_exports.cpp). */                              \
    EXPORT(tavrin_run_events, const tavrin::web::RunEvents*(double from, int most))                \
    EXPORT(tavrin_travel, const tavrin::web::TravelView*(double step))                             \
    EXPORT(tavrin_value_change_dump, const tavrin::web::DumpBytes*())                              \
    /* The page's timeline (timeline_exports.cpp). */                                              \
    EXPORT(tavrin_timeline_clear, void())                                                          \
    EXPORT(tavrin_timeline_add, void(const tavrin::web::LoggedEvent* events, int count))           \
    EXPORT(tavrin_timeline_set_expanded, void(int port, int expanded))                             \
    EXPORT(tavrin_timeline_lanes, const tavrin::web::TimelineLanes*())                             \
    EXPORT(tavrin_timeline_window,                                                                 \
           const tavrin::web::LaneDrawing*(int kind, int index, int bit, double t0, double t1,     \
                                           int pixels))                                            \
    EXPORT(tavrin_timeline_values, const tavrin::web::CursorValues*(double timeUs))                \
    EXPORT(tavrin_timeline_step_at, double(double timeUs))                                         \
    EXPORT(tavrin_timeline_time_of, double(double step))                                           \
    EXPORT(tavrin_timeline_extent, const tavrin::web::TimelineExtent*())                           \
    EXPORT(tavrin_timeline_events_around,                                                          \
           const tavrin::web::EventLineTexts*(double timeUs, int before, int after))               \
    /* The editor's grammar (grammar_exports.cpp). */                                              \
    EXPORT(tavrin_word_styles, const char*())                                                      \
    EXPORT(tavrin_classify_line, const tavrin::web::LineClasses*(const char* line, int length))    \
    EXPORT(tavrin_split_lines, const tavrin::web::SourceLineSpans*(const char* bytes, int length)) \
    /* Share links (share_exports.cpp). */                                                         \
    EXPORT(tavrin_share_clear, void())                                                             \
    EXPORT(tavrin_share_set, void(int field, const char* bytes, int length))                       \
    EXPORT(tavrin_share_link, const char*(const char* base, int length))                           \
    EXPORT(tavrin_share_problem, const char*())                                                    \
    EXPORT(tavrin_share_fragment_data,                                                             \
           const tavrin::web::ShareBytes*(const char* fragment, int length))                       \
    EXPORT(tavrin_share_max_payload_bytes, std::uint32_t())                                        \
    EXPORT(tavrin_share_open, int(const char* bytes, int length))                                  \
    EXPORT(tavrin_share_field, const tavrin::web::ShareBytes*(int field))

}  // namespace tavrin::web

// Declared here, so that a definition of another type does not compile.
#define TAVRIN_DECLARE_EXPORT(name, type) std::type_identity_t<type> name;
extern "C" {
TAVRIN_WEB_EXPORTS(TAVRIN_DECLARE_EXPORT)
}
#undef TAVRIN_DECLARE_EXPORT
