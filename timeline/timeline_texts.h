// The words of the timeline, written once: its lanes' names and the texts of
// their events and values. The desktop's window reads them here; the page is to
// get them from a generator that walks kTimelineTexts, never as copies. In a
// text, "%1" to "%9" stand for the values filled in (TimelineTextFilled), as in
// the session's shared texts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace tavrin {

enum class TimelineText : std::uint8_t {
    PortLane,
    BitLane,
    Port0Lane,
    LineLane,
    MarksLane,
    EndLane,
    PortStart,
    PortWrite,
    PortInput,
    Answer,
    Entered,
    Returned,
    Tick,
    Delay,
    Stop,
    Fault,
    Busy,
    InHandler,
    NotInHandler,
    NoValue,
    Running,
    EventLine,
    WindowTitle,
    OpenButton,
    FitButton,
    SaveVcdButton,
    SaveVcdTitle,
    VcdFilter,
    VcdNotWritten,
    TimeAxis,
    CursorAt,
    ExpandTip,
    NoRun,
    TravelWhileRunning,
    TravelBeforeEarliest,
    TravelBeyondEnd,
    CanvasName,
    CanvasDescription,
    EventsName,
};

struct TimelineTextEntry {
    TimelineText id;
    // The constant's name where a generator writes the table out: "PORT_LANE".
    std::string_view name;
    std::string_view text;
};

inline constexpr std::array<TimelineTextEntry, 39> kTimelineTexts{{
    // Lane names. %1 the port's letter, A to D.
    {TimelineText::PortLane, "PORT_LANE", "Port %1"},
    // %1 the port's lane name, %2 the bit, 0 to 31.
    {TimelineText::BitLane, "BIT_LANE", "%1 bit %2"},
    {TimelineText::Port0Lane, "PORT0_LANE", "Port 0"},
    // %1 the interrupt line.
    {TimelineText::LineLane, "LINE_LANE", "Line %1"},
    {TimelineText::MarksLane, "MARKS_LANE", "Ticks and delays"},
    {TimelineText::EndLane, "END_LANE", "End"},
    // What changed a port's value; %1 the value.
    {TimelineText::PortStart, "PORT_START", "Start %1"},
    {TimelineText::PortWrite, "PORT_WRITE", "OUT %1"},
    {TimelineText::PortInput, "PORT_INPUT", "Input %1"},
    // Port 0's answer to an IN; %1 the answer.
    {TimelineText::Answer, "ANSWER", "Answer %1"},
    // A line's handler; %1 the nesting depth after the entry.
    {TimelineText::Entered, "ENTERED", "Entered, depth %1"},
    {TimelineText::Returned, "RETURNED", "Returned"},
    // %1 the line the timer raised.
    {TimelineText::Tick, "TICK", "Tick on line %1"},
    // %1 the milliseconds waited.
    {TimelineText::Delay, "DELAY", "Delay of %1 ms"},
    {TimelineText::Stop, "STOP", "STOP"},
    // %1 what went wrong, %2 the faulting record.
    {TimelineText::Fault, "FAULT", "%1 at record %2"},
    // A stretch too dense to draw change by change; %1 how many changes.
    {TimelineText::Busy, "BUSY", "%1 changes"},
    // A line's value at the cursor; %1 the nesting depth of its handler.
    {TimelineText::InHandler, "IN_HANDLER", "In its handler, depth %1"},
    {TimelineText::NotInHandler, "NOT_IN_HANDLER", "Not in its handler"},
    // A lane's value before its first event.
    {TimelineText::NoValue, "NO_VALUE", "None yet"},
    // The end lane's value before the end.
    {TimelineText::Running, "RUNNING", "Running"},
    // One event read out: %1 the time in ms, %2 the step, %3 the lane, %4 the event.
    {TimelineText::EventLine, "EVENT_LINE", "%1 ms, step %2, %3: %4"},
    // The timeline's window: its title, the button that opens it, its commands.
    {TimelineText::WindowTitle, "WINDOW_TITLE", "Tavrin Timeline"},
    {TimelineText::OpenButton, "OPEN_BUTTON", "Timeline"},
    {TimelineText::FitButton, "FIT_BUTTON", "Fit"},
    {TimelineText::SaveVcdButton, "SAVE_VCD_BUTTON", "Save VCD\u2026"},
    {TimelineText::SaveVcdTitle, "SAVE_VCD_TITLE", "Save the run as a value change dump"},
    {TimelineText::VcdFilter, "VCD_FILTER", "Value change dump (*.vcd)"},
    // %1 the file, %2 the system's reason.
    {TimelineText::VcdNotWritten, "VCD_NOT_WRITTEN", "Can't write %1: %2"},
    {TimelineText::TimeAxis, "TIME_AXIS", "Time (ms)"},
    // Where the cursor stands: %1 the time in ms, %2 the step.
    {TimelineText::CursorAt, "CURSOR_AT", "%1 ms, step %2"},
    // A port lane's name.
    {TimelineText::ExpandTip, "EXPAND_TIP", "Click, or press Space, to show or hide its 32 bits"},
    {TimelineText::NoRun, "NO_RUN", "No run recorded yet: run or step the program."},
    // Travel to a moment, refused.
    {TimelineText::TravelWhileRunning, "TRAVEL_WHILE_RUNNING",
     "Travel waits for the program to halt: stop it first."},
    // %1 the earliest step the recording reaches.
    {TimelineText::TravelBeforeEarliest, "TRAVEL_BEFORE_EARLIEST",
     "The recording was cut: the earliest step it still reaches is %1."},
    // %1 the step the run ended at.
    {TimelineText::TravelBeyondEnd, "TRAVEL_BEYOND_END",
     "The run has not got there: it ended at step %1."},
    // For screen readers: the drawing, and the list of events beside it.
    {TimelineText::CanvasName, "CANVAS_NAME", "Timeline of the run"},
    {TimelineText::CanvasDescription, "CANVAS_DESCRIPTION",
     "Port A to D, port 0, the interrupt lines, the ticks and delays and the end over time. "
     "Left and Right move the cursor, Enter travels there, plus and minus zoom, Home and End go "
     "to the start and the end, Up and Down choose a lane, Space shows a port's bits."},
    {TimelineText::EventsName, "EVENTS_NAME", "Events around the cursor"},
}};

constexpr bool TimelineTextsInOrder() {
    for (std::size_t i = 0; i < kTimelineTexts.size(); ++i)
        if (static_cast<std::size_t>(kTimelineTexts[i].id) != i) return false;
    return true;
}
static_assert(TimelineTextsInOrder(), "kTimelineTexts lists the texts in TimelineText's order");

constexpr std::string_view TimelineTextOf(TimelineText id) {
    return kTimelineTexts[static_cast<std::size_t>(id)].text;
}

// The text with "%n" replaced by the n-th value (n from 1 to 9), in one pass,
// so a value holding "%2" stays as it is; a "%n" without a value stays.
std::string TimelineTextFilled(TimelineText id, std::initializer_list<std::string_view> values);

// "1.234": microseconds as milliseconds with three decimals, as EventLine
// reads a time out.
std::string MillisecondsText(std::int64_t timeUs);

}  // namespace tavrin
