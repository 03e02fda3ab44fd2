// The page's timeline: a Timeline in the page's own instance of the module,
// fed the run's events that the worker posts, and its queries laid out as
// views for the timeline pane. Nothing here touches the machine: the page's
// instance has none running.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "timeline/timeline.h"
#include "web/wasm/module_interface.h"

namespace {

using namespace tavrin;
using namespace tavrin::web;

// One per module instance, reached only through ThePageTimeline. Each vector backs the pointers
// and texts a call hands to the page, so it must not be touched again until that call's result is
// no longer read.
struct PageTimeline {
    Timeline timeline;
    std::vector<RunEvent> adding;
    // What the last calls handed to the page, valid until the next such call.
    std::vector<std::string> laneNames;
    std::vector<TimelineLane> lanes;
    ArrayView<TimelineLanes, TimelineLane> lanesView;
    std::vector<DrawnEntry> drawn;
    ArrayView<LaneDrawing, DrawnEntry> drawing;
    std::vector<std::string> valueTexts;
    std::vector<CursorValue> values;
    ArrayView<CursorValues, CursorValue> valuesView;
    TimelineExtent extent{};
    std::vector<std::string> lineTexts;
    std::vector<EventLineText> lines;
    ArrayView<EventLineTexts, EventLineText> linesView;
};

// A function-local static, built on the first call and shared by every export below.
PageTimeline& ThePageTimeline() {
    static PageTimeline page;
    return page;
}

// The cast keeps the bit pattern, so a negative time passes as its two's-complement bits and is
// read back as signed by the page.
WideWord WideTime(std::int64_t timeUs) {
    return WideOf(static_cast<std::uint64_t>(timeUs));
}

// Casts without checking; tavrin_timeline_window calls IsLane before this.
LaneId LaneOf(int kind, int index, int bit) {
    return {static_cast<LaneKind>(kind), static_cast<Word>(index), bit};
}

// A lane's kind, index and bit are known to the page; a kind it makes up is not.
bool IsLane(int kind, int index, int bit) {
    // Port and PortBit lanes need an index below kBoardPorts, and PortBit also a bit from 0 to 31.
    // The other four known kinds take any index and bit. A value outside the enum matches no case
    // and gives false below.
    switch (static_cast<LaneKind>(kind)) {
        case LaneKind::Port:
            return index >= 0 && static_cast<std::size_t>(index) < ports::kBoardPorts;
        case LaneKind::PortBit:
            return index >= 0 && static_cast<std::size_t>(index) < ports::kBoardPorts && bit >= 0 &&
                   bit < 32;
        case LaneKind::Port0:
        case LaneKind::Line:
        case LaneKind::Marks:
        case LaneKind::End:
            return true;
    }
    return false;
}

}  // namespace

extern "C" {

// Empties the page's Timeline only; the text buffers of earlier calls keep their contents until
// their own next call.
void tavrin_timeline_clear() {
    ThePageTimeline().timeline.Clear();
}

// Events as the worker copied them (tavrin_run_events), in the run's order.
void tavrin_timeline_add(const LoggedEvent* events, int count) {
    // A negative count is treated as zero, so the span is empty and `events` is never read.
    PageTimeline& page = ThePageTimeline();
    page.adding.clear();
    for (const LoggedEvent& event :
         std::span(events, static_cast<std::size_t>(count > 0 ? count : 0))) {
        // Joins the two 32-bit halves into one 64-bit value: high 1 and low 5 give 2^32 + 5.
        const auto wide = [](WideWord word) {
            return (static_cast<std::uint64_t>(word.high) << 32) | word.low;
        };
        // The time goes back to signed through the cast, so a time sent as all ones arrives as -1.
        page.adding.push_back({wide(event.step), static_cast<std::int64_t>(wide(event.timeUs)),
                               event.subject, event.value, static_cast<RunEventKind>(event.kind)});
    }
    // The converted events go to the Timeline as one batch. `adding` is kept between calls so its
    // capacity is reused.
    page.timeline.Add(page.adding);
}

void tavrin_timeline_set_expanded(int port, int expanded) {
    // A port outside the board is ignored without any report.
    if (port < 0 || static_cast<std::size_t>(port) >= ports::kBoardPorts) return;
    ThePageTimeline().timeline.SetExpanded(static_cast<std::size_t>(port), expanded != 0);
}

const TimelineLanes* tavrin_timeline_lanes() {
    PageTimeline& page = ThePageTimeline();
    // All names are stored before any address is taken, so laneNames does not grow, and move its
    // strings, after their c_str pointers are handed out.
    const std::vector<LaneId> lanes = page.timeline.Lanes();
    page.laneNames.clear();
    for (const LaneId lane : lanes) page.laneNames.push_back(Timeline::LaneName(lane));
    page.lanes.clear();
    for (std::size_t i = 0; i < lanes.size(); ++i) {
        const LaneId lane = lanes[i];
        // Only Port lanes can report expanded; every other kind reports 0.
        const bool expanded = lane.kind == LaneKind::Port &&
                              page.timeline.Expanded(static_cast<std::size_t>(lane.index));
        page.lanes.push_back({static_cast<std::int32_t>(lane.kind), lane.index, lane.bit,
                              expanded ? 1 : 0, AddressOf(page.laneNames[i].c_str())});
    }
    return page.lanesView.Lay({}, page.lanes);
}

// What to draw of a lane in [t0, t1) microseconds across `pixels` columns.
const LaneDrawing* tavrin_timeline_window(int kind, int index, int bit, double t0, double t1,
                                          int pixels) {
    PageTimeline& page = ThePageTimeline();
    // Cleared before the check so that an invalid request returns an empty drawing with a zeroed
    // header (hasBefore 0).
    page.drawn.clear();
    LaneDrawing header{};
    if (IsLane(kind, index, bit) && pixels > 0) {
        // The cast truncates the doubles toward zero: a t0 of 12.9 becomes 12.
        const tavrin::LaneWindow window =
            page.timeline.Window(LaneOf(kind, index, bit), static_cast<std::int64_t>(t0),
                                 static_cast<std::int64_t>(t1), static_cast<std::uint32_t>(pixels));
        // When Window reports an event before the window, that event's fields fill the header and
        // hasBefore is set to 1.
        if (window.before) {
            header.hasBefore = 1;
            header.beforeStep = WideOf(window.before->step);
            header.beforeUs = WideTime(window.before->timeUs);
            header.beforeValue = window.before->value;
            header.beforeKind = static_cast<std::uint32_t>(window.before->kind);
        }
        // Each entry carries its last event's step, time, value and kind, together with firstUs
        // and count.
        for (const tavrin::DrawEntry& entry : window.entries) {
            page.drawn.push_back({WideOf(entry.last.step), WideTime(entry.last.timeUs),
                                  entry.last.value, static_cast<std::uint32_t>(entry.last.kind),
                                  WideTime(entry.firstUs), WideOf(entry.count)});
        }
    }
    return page.drawing.Lay(header, page.drawn);
}

// Every lane's value at a time, in the order of tavrin_timeline_lanes.
const CursorValues* tavrin_timeline_values(double timeUs) {
    PageTimeline& page = ThePageTimeline();
    const std::vector<tavrin::LaneValue> values =
        page.timeline.ValuesAtTime(static_cast<std::int64_t>(timeUs));
    // As with lane names, every text is stored before any c_str address is taken.
    page.valueTexts.clear();
    for (const tavrin::LaneValue& value : values)
        page.valueTexts.push_back(page.timeline.ValueText(value));
    page.values.clear();
    for (std::size_t i = 0; i < values.size(); ++i) {
        CursorValue shown{};
        // A lane without a change keeps known 0 and zero fields but still gets its text.
        if (const auto& change = values[i].change) {
            shown.known = 1;
            shown.step = WideOf(change->step);
            shown.timeUs = WideTime(change->timeUs);
            shown.value = change->value;
            shown.changeKind = static_cast<std::uint32_t>(change->kind);
        }
        shown.text = AddressOf(page.valueTexts[i].c_str());
        page.values.push_back(shown);
    }
    return page.valuesView.Lay({}, page.values);
}

// Times and steps cross as doubles; step values stay exact only up to 2^53.
double tavrin_timeline_step_at(double timeUs) {
    return static_cast<double>(
        ThePageTimeline().timeline.StepAt(static_cast<std::int64_t>(timeUs)));
}

double tavrin_timeline_time_of(double step) {
    return static_cast<double>(ThePageTimeline().timeline.TimeOf(static_cast<std::uint64_t>(step)));
}

const TimelineExtent* tavrin_timeline_extent() {
    PageTimeline& page = ThePageTimeline();
    // Reset on every call, so `known` is 0 when the Timeline reports no run extent.
    page.extent = {};
    if (const auto extent = page.timeline.RunExtent()) {
        page.extent.known = 1;
        page.extent.firstStep = WideOf(extent->firstStep);
        page.extent.firstUs = WideTime(extent->firstUs);
        page.extent.lastStep = WideOf(extent->lastStep);
        page.extent.lastUs = WideTime(extent->lastUs);
    }
    // Points at page.extent, which the next call overwrites.
    return &page.extent;
}

// Up to `before` events at or before the time and `after` after it.
const EventLineTexts* tavrin_timeline_events_around(double timeUs, int before, int after) {
    PageTimeline& page = ThePageTimeline();
    // Negative counts are clamped to zero before the conversion to size_t.
    const EventLines lines = page.timeline.EventsAround(
        static_cast<std::int64_t>(timeUs), static_cast<std::size_t>(before > 0 ? before : 0),
        static_cast<std::size_t>(after > 0 ? after : 0));
    page.lineTexts = lines.before;
    page.lineTexts.insert(page.lineTexts.end(), lines.after.begin(), lines.after.end());
    page.lines.clear();
    for (const std::string& text : page.lineTexts) page.lines.push_back({AddressOf(text.c_str())});
    EventLineTexts header{};
    header.atOrBefore = static_cast<std::uint32_t>(lines.before.size());
    return page.linesView.Lay(header, page.lines);
}

}  // extern "C"
