// What a view asks of the timeline. Every lane is sorted by step and by time
// alike (Add sees to it), so each answer is a binary search or a few per lane.
#include <algorithm>
#include <tuple>

#include "machine/machine_state.h"
#include "timeline/decimation.h"
#include "timeline/timeline.h"
#include "timeline/timeline_texts.h"
#include "word/word_text.h"

namespace tavrin {

using timeline_detail::Decimate;
using timeline_detail::PartitionPoint;

namespace {

// The last change at or before a cursor; none if the lane begins after it.
template <class At, class Key, class Cursor>
std::optional<std::size_t> LastAtOrBefore(std::size_t size, At at, Key key, Cursor cursor) {
    // The predicate holds for keys at or before the cursor, a prefix of a sorted lane, so `after`
    // counts them and the answer is the last of that prefix: times 10, 20, 20, 30 at cursor 20
    // give after = 3 and index 2, the later of the two at 20. Only operator< on the key is needed.
    const std::size_t after =
        PartitionPoint(0, size, [&](std::size_t k) { return !(cursor < key(at(k))); });
    if (after == 0) return std::nullopt;
    return after - 1;
}

struct ByTime {
    std::int64_t operator()(const Change& change) const { return change.timeUs; }
};
struct ByStep {
    std::uint64_t operator()(const Change& change) const { return change.step; }
};

// The floor of a + (x - x0) * (b - a) / (x1 - x0), for x0 <= x < x1 and a <= b.
template <class Result, class X>
Result Proportion(Result a, Result b, X x, X x0, X x1) {
    using Wide = __int128;
    // Computed in 128 bits so the product of two 64-bit differences cannot overflow; with every
    // term non-negative under the stated preconditions, truncating division is the floor. Example:
    // a = 100, b = 200, x = 15, x0 = 10, x1 = 20 gives 100 + 5 * 100 / 10 = 150.
    return static_cast<Result>(Wide{a} + (Wide{x} - x0) * (Wide{b} - a) / (Wide{x1} - x0));
}

}  // namespace

std::span<const Change> Timeline::ChangesOf(LaneId lane) const {
    switch (lane.kind) {
        case LaneKind::Port:
            return ports_[static_cast<std::size_t>(lane.index)].changes;
        case LaneKind::PortBit:
            // Bit lanes have no vector of their own; Window and ValuesAt read them through the
            // port's places.
            return {};
        case LaneKind::Port0:
            return port0_;
        case LaneKind::Line: {
            const auto line = lines_.find(lane.index);
            // A line never entered has no changes.
            if (line == lines_.end()) return {};
            return line->second.changes;
        }
        case LaneKind::Marks:
            return marks_;
        case LaneKind::End:
            return ends_;
    }
    return {};
}

std::vector<std::span<const Change>> Timeline::Sources() const {
    std::vector<std::span<const Change>> sources;
    for (const Bus& bus : ports_) sources.emplace_back(bus.changes);
    sources.emplace_back(port0_);
    for (const auto& [number, line] : lines_) sources.emplace_back(line.changes);
    sources.emplace_back(marks_);
    sources.emplace_back(ends_);
    // clock_ ties time to step though no lane shows it; bit lanes are left out because they repeat
    // their port's changes.
    sources.emplace_back(clock_);
    return sources;
}

LaneWindow Timeline::Window(LaneId lane, std::int64_t t0, std::int64_t t1,
                            std::uint32_t pixels) const {
    if (lane.kind != LaneKind::PortBit) {
        const std::span<const Change> changes = ChangesOf(lane);
        return Decimate(
            changes.size(), [&](std::size_t k) { return changes[k]; }, t0, t1, pixels,
            kMostPerPixel);
    }
    const Bus& bus = ports_[static_cast<std::size_t>(lane.index)];
    // A bit lane of a port not expanded gets an empty window with no `before`.
    if (!bus.bits) return {};
    const std::vector<std::uint32_t>& places = (*bus.bits)[static_cast<std::size_t>(lane.bit)];
    return Decimate(
        places.size(),
        [&](std::size_t k) {
            Change change = bus.changes[places[k]];
            // Each place maps to the port change at that index, with its value cut down to the one
            // bit, so Decimate sees a lane of 0 and 1 values: 0b1010 at bit 3 gives 1.
            change.value = (static_cast<UWord>(change.value) >> lane.bit) & 1;
            return change;
        },
        t0, t1, pixels, kMostPerPixel);
}

template <class Key>
std::vector<LaneValue> Timeline::ValuesAt(Key key) const {
    // Key carries both the key extractor and the cursor, so ValuesAtTime and ValuesAtStep share
    // one search.
    const auto cursor = key.cursor;
    std::vector<LaneValue> values;
    // One value per lane, in Lanes() order.
    for (const LaneId lane : Lanes()) {
        LaneValue value{lane, std::nullopt};
        if (lane.kind == LaneKind::PortBit) {
            const Bus& bus = ports_[static_cast<std::size_t>(lane.index)];
            // Lanes() lists bit lanes only for expanded ports, so bits is set whenever this branch
            // runs.
            const std::vector<std::uint32_t>& places =
                (*bus.bits)[static_cast<std::size_t>(lane.bit)];
            const auto last = LastAtOrBefore(
                places.size(), [&](std::size_t k) { return bus.changes[places[k]]; }, key.of,
                cursor);
            if (last) {
                Change change = bus.changes[places[*last]];
                change.value = (static_cast<UWord>(change.value) >> lane.bit) & 1;
                value.change = change;
            }
        } else {
            const std::span<const Change> changes = ChangesOf(lane);
            const auto last = LastAtOrBefore(
                changes.size(), [&](std::size_t k) { return changes[k]; }, key.of, cursor);
            // With no change at or before the cursor the value stays empty, which ValueText shows
            // as none yet or running.
            if (last) value.change = changes[*last];
        }
        values.push_back(value);
    }
    return values;
}

std::vector<LaneValue> Timeline::ValuesAtTime(std::int64_t timeUs) const {
    struct Key {
        ByTime of;
        std::int64_t cursor;
    };
    return ValuesAt(Key{{}, timeUs});
}

std::vector<LaneValue> Timeline::ValuesAtStep(std::uint64_t step) const {
    struct Key {
        ByStep of;
        std::uint64_t cursor;
    };
    return ValuesAt(Key{{}, step});
}

std::optional<Extent> Timeline::RunExtent() const {
    std::optional<Extent> extent;
    // Each source is sorted, so only its front and back can be the run's first or last event.
    for (const std::span<const Change> source : Sources()) {
        if (source.empty()) continue;
        const Change& first = source.front();
        const Change& last = source.back();
        if (!extent) extent = Extent{first.step, first.timeUs, last.step, last.timeUs};
        // Sorted alike by step and time: the earliest first has both least.
        if (std::tie(first.timeUs, first.step) < std::tie(extent->firstUs, extent->firstStep)) {
            extent->firstStep = first.step;
            extent->firstUs = first.timeUs;
        }
        if (std::tie(last.timeUs, last.step) > std::tie(extent->lastUs, extent->lastStep)) {
            extent->lastStep = last.step;
            extent->lastUs = last.timeUs;
        }
    }
    return extent;
}

std::uint64_t Timeline::StepAt(std::int64_t timeUs) const {
    // The latest change at or before the time and the earliest after it, over all lanes.
    std::optional<Change> below;
    std::optional<Change> above;
    for (const std::span<const Change> source : Sources()) {
        const std::size_t after = PartitionPoint(
            0, source.size(), [&](std::size_t k) { return source[k].timeUs <= timeUs; });
        if (after > 0) {
            const Change& candidate = source[after - 1];
            if (!below ||
                std::tie(candidate.timeUs, candidate.step) > std::tie(below->timeUs, below->step))
                below = candidate;
        }
        if (after < source.size()) {
            const Change& candidate = source[after];
            if (!above ||
                std::tie(candidate.timeUs, candidate.step) < std::tie(above->timeUs, above->step))
                above = candidate;
        }
    }
    // Before the first event the first one's step; with no events at all, 0.
    if (!below) return above ? above->step : 0;
    if (!above) return below->step;
    // above's time is strictly later than below's, which meets Proportion's precondition: below at
    // 1000 µs step 40 and above at 2000 µs step 60 give step 40 + 500 * 20 / 1000 = 50 at 1500 µs.
    return Proportion(below->step, above->step, timeUs, below->timeUs, above->timeUs);
}

std::int64_t Timeline::TimeOf(std::uint64_t step) const {
    // The latest change before the step and the earliest at or after it.
    std::optional<Change> below;
    std::optional<Change> above;
    for (const std::span<const Change> source : Sources()) {
        const std::size_t from =
            PartitionPoint(0, source.size(), [&](std::size_t k) { return source[k].step < step; });
        if (from > 0) {
            const Change& candidate = source[from - 1];
            if (!below ||
                std::tie(candidate.step, candidate.timeUs) > std::tie(below->step, below->timeUs))
                below = candidate;
        }
        if (from < source.size()) {
            const Change& candidate = source[from];
            if (!above ||
                std::tie(candidate.step, candidate.timeUs) < std::tie(above->step, above->timeUs))
                above = candidate;
        }
    }
    // Past the last step the last event's time; with no events at all, 0.
    if (!above) return below ? below->timeUs : 0;
    // A step that some event reached gives that event's time, and a step before the first event
    // gives the first one's time.
    if (!below || above->step == step) return above->timeUs;
    // below at step 40 and 1000 µs, above at step 60 and 2000 µs: step 50 gives 1000 + 10 * 1000 /
    // 20 = 1500.
    return Proportion(below->timeUs, above->timeUs, step, below->step, above->step);
}

EventLines Timeline::EventsAround(std::int64_t timeUs, std::size_t before,
                                  std::size_t after) const {
    // The candidates from each lane, merged in time order; at one time and
    // step the lanes keep the order of Lanes().
    struct Found {
        Change change;
        std::size_t lane;
        LaneId id;
    };
    const auto earlier = [](const Found& a, const Found& b) {
        return std::tie(a.change.timeUs, a.change.step, a.lane) <
               std::tie(b.change.timeUs, b.change.step, b.lane);
    };
    std::vector<Found> early;
    std::vector<Found> late;
    // `order` counts the lanes taken, so ties at one time and step fall back to Lanes() order.
    std::size_t order = 0;
    for (const LaneId lane : Lanes()) {
        // Bit lanes would only repeat their port's changes.
        if (lane.kind == LaneKind::PortBit) continue;
        const std::span<const Change> changes = ChangesOf(lane);
        const std::size_t split = PartitionPoint(
            0, changes.size(), [&](std::size_t k) { return changes[k].timeUs <= timeUs; });
        // Each lane offers as many as the whole answer could need, since all the nearest events
        // may come from one lane; `split - std::min(split, before)` cannot wrap below zero.
        for (std::size_t k = split - std::min(split, before); k < split; ++k)
            early.push_back({changes[k], order, lane});
        for (std::size_t k = split; k < std::min(changes.size(), split + after); ++k)
            late.push_back({changes[k], order, lane});
        ++order;
    }
    std::sort(early.begin(), early.end(), earlier);
    std::sort(late.begin(), late.end(), earlier);
    // Only the newest `before` remain, oldest first: with before = 2 and times 5, 7, 9, it keeps 7
    // and 9.
    early.erase(early.begin(),
                early.end() - static_cast<std::ptrdiff_t>(std::min(early.size(), before)));
    // The earliest `after` events remain.
    late.resize(std::min(late.size(), after));
    const auto line = [&](const Found& found) {
        return TimelineTextFilled(
            TimelineText::EventLine,
            {MillisecondsText(found.change.timeUs), std::to_string(found.change.step),
             LaneName(found.id), EventText(found.id, found.change)});
    };
    EventLines lines;
    for (const Found& found : early) lines.before.push_back(line(found));
    for (const Found& found : late) lines.after.push_back(line(found));
    return lines;
}

std::string Timeline::EventText(LaneId lane, const Change& change) const {
    const std::string value = DecimalText(change.value);
    switch (change.kind) {
        case RunEventKind::PortStart:
            return TimelineTextFilled(TimelineText::PortStart, {value});
        case RunEventKind::PortWrite:
            return TimelineTextFilled(TimelineText::PortWrite, {value});
        case RunEventKind::PortInput:
            return TimelineTextFilled(TimelineText::PortInput, {value});
        case RunEventKind::Answer:
            return TimelineTextFilled(TimelineText::Answer, {value});
        case RunEventKind::Enter:
            return TimelineTextFilled(TimelineText::Entered, {value});
        case RunEventKind::Return:
            return std::string(TimelineTextOf(TimelineText::Returned));
        case RunEventKind::Tick:
            return TimelineTextFilled(TimelineText::Tick, {value});
        case RunEventKind::Delay:
            return TimelineTextFilled(TimelineText::Delay, {value});
        case RunEventKind::Stop:
            return std::string(TimelineTextOf(TimelineText::Stop));
        case RunEventKind::Fault: {
            // The record is kept beside the end; the change is found by its place.
            const auto found = std::find(ends_.begin(), ends_.end(), change);
            const Word record = lane.kind == LaneKind::End && found != ends_.end()
                                    ? endRecords_[static_cast<std::size_t>(found - ends_.begin())]
                                    : 0;
            return TimelineTextFilled(
                TimelineText::Fault,
                {FaultText(static_cast<FaultKind>(change.value)), DecimalText(record)});
        }
        case RunEventKind::Clock:
            // Clock changes have no text and give an empty string.
            break;
    }
    return {};
}

std::string Timeline::ValueText(const LaneValue& value) const {
    if (!value.change) {
        // With no change yet, the End lane reads as running and every other lane as having no
        // value.
        return std::string(TimelineTextOf(
            value.lane.kind == LaneKind::End ? TimelineText::Running : TimelineText::NoValue));
    }
    const Change& change = *value.change;
    switch (value.lane.kind) {
        case LaneKind::Port:
        case LaneKind::PortBit:
        case LaneKind::Port0:
            return DecimalText(change.value);
        case LaneKind::Line:
            // Depth 0 means no entry is open.
            if (change.value == 0) return std::string(TimelineTextOf(TimelineText::NotInHandler));
            return TimelineTextFilled(TimelineText::InHandler, {DecimalText(change.value)});
        case LaneKind::Marks:
        case LaneKind::End:
            // The value of a tick, a delay or an end means nothing on its own, so the event's text
            // is shown instead.
            return EventText(value.lane, change);
    }
    return {};
}

}  // namespace tavrin
