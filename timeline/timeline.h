// The timeline of a run: its events sorted into lanes, and what a view of them
// asks (the changes to draw in a window, every lane's value at a cursor, the
// step at a time and back, the events around a cursor as text). The one
// model behind the desktop's timeline window and the page's.
//
// Fed the run's events in order, live in batches as the run goes; a record
// cut back by travel is cut here too (TruncateAfter) or fed again after
// Clear. Each lane keeps its changes in a vector of its own, sorted by step
// and time alike, so that every query is a few binary searches per lane, and
// memory grows with what is fed and nothing else.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "machine/port_map.h"
#include "machine/run_events.h"
#include "word/word.h"

namespace tavrin {

enum class LaneKind : std::uint8_t {
    Port,     // Port A to D: a bus, the value over time
    PortBit,  // one bit of an expanded port
    Port0,    // the values written to port 0 and its answers
    Line,     // an interrupt line's handler, from entry to return
    Marks,    // the timer's ticks and the delays
    End,      // STOP or the fault
};

struct LaneId {
    LaneKind kind = LaneKind::Port;
    // Port and PortBit: 0 (Port A) to 3 (Port D). Line: the line.
    Word index = 0;
    // PortBit: 0 to 31.
    int bit = 0;

    bool operator==(const LaneId&) const = default;
};

// One change of a lane. `value` is the lane's value from here on: a port's
// value, a bit's 0 or 1, port 0's value written or answer, the nesting depth
// of a line's handler (0 once it returned); a tick's line or a delay's
// milliseconds; a fault's FaultKind. `kind` says what made it: PortStart,
// PortWrite, PortInput for a port; PortWrite, Answer for port 0; Enter,
// Return; Tick, Delay; Stop, Fault.
struct Change {
    std::uint64_t step = 0;
    std::int64_t timeUs = 0;
    Word value = 0;
    RunEventKind kind = RunEventKind::Clock;

    bool operator==(const Change&) const = default;
};

// One thing to draw: a change, or a stretch too dense for its pixel, drawn as
// one busy mark from firstUs to last.timeUs, with the lane's value after it.
struct DrawEntry {
    Change last;
    std::int64_t firstUs = 0;
    std::uint64_t count = 1;

    bool operator==(const DrawEntry&) const = default;
};

struct LaneWindow {
    // The change in force where the window begins, if any came before it.
    std::optional<Change> before;
    // In time order, at most kMostPerPixel per pixel.
    std::vector<DrawEntry> entries;
};

struct LaneValue {
    LaneId lane;
    // The lane's last change at the cursor; none before its first.
    std::optional<Change> change;
};

struct Extent {
    std::uint64_t firstStep = 0;
    std::int64_t firstUs = 0;
    std::uint64_t lastStep = 0;
    std::int64_t lastUs = 0;
};

// The events just before and after a cursor, as lines to read out.
struct EventLines {
    std::vector<std::string> before;  // at or before the cursor, oldest first
    std::vector<std::string> after;   // after it
};

class Timeline {
  public:
    // A pixel column with more changes than this is drawn as one busy entry.
    static constexpr std::size_t kMostPerPixel = 2;

    // Events in the order the run saw them. A step or time smaller than one
    // fed before is taken as that one, so that every lane stays sorted.
    void Add(std::span<const RunEvent> events);
    void Clear();
    // Forgets every event after `step`, as the run's record does.
    void TruncateAfter(std::uint64_t step);

    // A port's bit lanes are kept while it is expanded: they cost memory
    // only then. Expanding reads the port's changes so far.
    void SetExpanded(std::size_t port, bool expanded);
    bool Expanded(std::size_t port) const { return ports_[port].bits.has_value(); }

    // Port A to D (each followed by its bits if expanded), Port 0, the lines
    // entered (by number), the marks and the end.
    std::vector<LaneId> Lanes() const;
    static std::string LaneName(LaneId lane);

    // What to draw of a lane in [t0, t1) across `pixels` columns. A bit lane
    // of a port not expanded has nothing to draw.
    LaneWindow Window(LaneId lane, std::int64_t t0, std::int64_t t1, std::uint32_t pixels) const;

    // Every lane of Lanes() with its last change at or before the cursor.
    std::vector<LaneValue> ValuesAtTime(std::int64_t timeUs) const;
    std::vector<LaneValue> ValuesAtStep(std::uint64_t step) const;

    // The instruction count at a time: that of the latest event at or before
    // it, moving on in proportion towards the next; before the first event
    // the first one's, after the last the last one's. 0 when empty.
    std::uint64_t StepAt(std::int64_t timeUs) const;
    // The time a step was reached: the earliest event at it, or between two
    // events in proportion; clamped to the record as StepAt is.
    std::int64_t TimeOf(std::uint64_t step) const;
    // The first and last event's step and time, for "Fit"; none when empty.
    std::optional<Extent> RunExtent() const;

    // Up to `before` events at or before the cursor and `after` events after
    // it, each as an EventLine; clock events are not among them.
    EventLines EventsAround(std::int64_t timeUs, std::size_t before, std::size_t after) const;

    // A change's text on its lane ("OUT 5", "Entered, depth 1", "STOP").
    std::string EventText(LaneId lane, const Change& change) const;
    // A lane's value at a cursor as text ("5", "Not in its handler", "None yet").
    std::string ValueText(const LaneValue& value) const;

  private:
    // A bit's changes: the places in its port's changes where the bit differs
    // from the value before (and the port's first change).
    using BitChanges = std::array<std::vector<std::uint32_t>, 32>;
    struct Bus {
        std::vector<Change> changes;
        std::optional<BitChanges> bits;
    };
    struct Line {
        std::vector<Change> changes;
        // The depths of the entries not yet returned from, innermost last.
        std::vector<Word> open;
    };

    std::array<Bus, ports::kBoardPorts> ports_;
    std::vector<Change> port0_;
    std::map<Word, Line> lines_;
    std::vector<Change> marks_;
    std::vector<Change> ends_;
    std::vector<Word> endRecords_;  // each end's faulting record
    std::vector<Change> clock_;     // ties of time to step that nothing shows
    std::uint64_t lastStep_ = 0;
    std::int64_t lastUs_ = 0;

    void AddOne(const RunEvent& event);
    static void IndexBits(Bus& bus, std::size_t from);
    // Every lane's changes that tie a time to a step, for the mapping.
    std::vector<std::span<const Change>> Sources() const;
    // The lane's changes, for every lane but a bit.
    std::span<const Change> ChangesOf(LaneId lane) const;
    template <class Key>
    std::vector<LaneValue> ValuesAt(Key key) const;
};

}  // namespace tavrin
