// Feeding the timeline and cutting it back; its queries are in
// timeline_queries.cpp.
#include "timeline/timeline.h"

#include <algorithm>
#include <bit>

#include "board/board.h"
#include "timeline/timeline_texts.h"

namespace tavrin {

namespace {

// Drops the changes after `step` from a lane sorted by step.
void CutAfter(std::vector<Change>& changes, std::uint64_t step) {
    // std::upper_bound with `bound < change.step` finds the first change whose step exceeds
    // `step`, so changes at `step` itself are kept: steps 3, 5, 5, 8 cut after 5 keep the first
    // three. This holds only because AddOne keeps each lane sorted by step.
    const auto later = std::upper_bound(
        changes.begin(), changes.end(), step,
        [](std::uint64_t bound, const Change& change) { return bound < change.step; });
    changes.erase(later, changes.end());
}

}  // namespace

void Timeline::Add(std::span<const RunEvent> events) {
    for (const RunEvent& event : events) AddOne(event);
}

void Timeline::AddOne(const RunEvent& given) {
    RunEvent event = given;
    // Clamping to the last step and time fed keeps every lane sorted by step and time alike, which
    // every binary search in the queries relies on: after step 10 at 500 µs, an event given as
    // step 9 at 520 µs is stored as step 10 at 520 µs.
    event.step = std::max(event.step, lastStep_);
    event.timeUs = std::max(event.timeUs, lastUs_);
    lastStep_ = event.step;
    lastUs_ = event.timeUs;
    const Change change{event.step, event.timeUs, event.value, event.kind};
    switch (event.kind) {
        case RunEventKind::PortWrite:
        case RunEventKind::PortInput:
        case RunEventKind::PortStart:
            // A port event goes to a bus only when BoardIndex yields an index; otherwise only a
            // PortWrite to ports::kUser lands on port 0, and any other port event is dropped.
            if (const auto index = BoardIndex(event.subject)) {
                Bus& bus = ports_[*index];
                bus.changes.push_back(change);
                // Only the new change is indexed, so feeding an expanded port costs one change's
                // bits rather than a rescan.
                if (bus.bits) IndexBits(bus, bus.changes.size() - 1);
            } else if (event.subject == ports::kUser && event.kind == RunEventKind::PortWrite) {
                port0_.push_back(change);
            }
            break;
        case RunEventKind::Answer:
            port0_.push_back(change);
            break;
        case RunEventKind::Enter: {
            // operator[] creates the line on its first event, even a Return, so Lanes() lists it
            // from then on.
            Line& line = lines_[event.subject];
            line.open.push_back(event.value);
            line.changes.push_back(change);
            break;
        }
        case RunEventKind::Return: {
            // A return whose entry the record lost leaves the line at 0.
            Line& line = lines_[event.subject];
            if (!line.open.empty()) line.open.pop_back();
            // A Return's own value is not used: the line's value becomes the depth of the next
            // outer open entry, or 0 when none is left.
            line.changes.push_back({change.step, change.timeUs,
                                    line.open.empty() ? 0 : line.open.back(), change.kind});
            break;
        }
        case RunEventKind::Tick:
            // A tick keeps its line (the event's subject) as its value in place of the event's
            // value.
            marks_.push_back({change.step, change.timeUs, event.subject, change.kind});
            break;
        case RunEventKind::Delay:
            marks_.push_back(change);
            break;
        case RunEventKind::Stop:
        case RunEventKind::Fault:
            ends_.push_back(change);
            // endRecords_ stays parallel to ends_, index for index; TruncateAfter and EventText
            // depend on that alignment.
            endRecords_.push_back(event.subject);
            break;
        case RunEventKind::Clock:
            clock_.push_back(change);
            break;
    }
}

void Timeline::IndexBits(Bus& bus, std::size_t from) {
    BitChanges& bits = *bus.bits;
    for (std::size_t i = from; i < bus.changes.size(); ++i) {
        // The first change gives every bit its start.
        const auto now = static_cast<UWord>(bus.changes[i].value);
        // XOR marks the bits that moved: 0b0101 then 0b0110 gives 0b0011, so bits 0 and 1 get
        // place i. countr_zero takes the lowest set bit and `differing &= differing - 1` clears
        // it, so the loop runs once per changed bit and each bit's places stay ascending.
        UWord differing = i == 0 ? ~UWord{0} : now ^ static_cast<UWord>(bus.changes[i - 1].value);
        while (differing != 0) {
            const int bit = std::countr_zero(differing);
            bits[static_cast<std::size_t>(bit)].push_back(static_cast<std::uint32_t>(i));
            differing &= differing - 1;
        }
    }
}

void Timeline::Clear() {
    for (Bus& bus : ports_) {
        bus.changes.clear();
        // emplace empties the bit index but keeps the port expanded, so a refeed after Clear
        // rebuilds it.
        if (bus.bits) bus.bits.emplace();
    }
    port0_.clear();
    lines_.clear();
    marks_.clear();
    ends_.clear();
    endRecords_.clear();
    clock_.clear();
    // Reset to 0 so that the clamping in AddOne lets a fresh feed start at any step and time.
    lastStep_ = 0;
    lastUs_ = 0;
}

void Timeline::TruncateAfter(std::uint64_t step) {
    for (Bus& bus : ports_) {
        CutAfter(bus.changes, step);
        if (!bus.bits) continue;
        const auto kept = static_cast<std::uint32_t>(bus.changes.size());
        for (std::vector<std::uint32_t>& places : *bus.bits)
            places.erase(std::lower_bound(places.begin(), places.end(), kept), places.end());
    }
    CutAfter(port0_, step);
    for (auto it = lines_.begin(); it != lines_.end();) {
        Line& line = it->second;
        CutAfter(line.changes, step);
        if (line.changes.empty()) {
            it = lines_.erase(it);
            continue;
        }
        // The entries still open at the cut, replayed from the kept changes.
        line.open.clear();
        // Replaying from the kept changes: Enter pushes its depth and a Return pops, with a Return
        // that has nothing open ignored, just as AddOne treats them.
        for (const Change& change : line.changes) {
            if (change.kind == RunEventKind::Enter) {
                line.open.push_back(change.value);
            } else if (!line.open.empty()) {
                line.open.pop_back();
            }
        }
        ++it;
    }
    CutAfter(marks_, step);
    CutAfter(ends_, step);
    // Ends are cut by step in the order they were fed, so shrinking the records to the kept ends
    // drops exactly the cut ends' records.
    endRecords_.resize(ends_.size());
    CutAfter(clock_, step);
    // The latest kept event becomes the clamping floor for further feeding, or 0 when nothing is
    // left.
    const std::optional<Extent> extent = RunExtent();
    lastStep_ = extent ? extent->lastStep : 0;
    lastUs_ = extent ? extent->lastUs : 0;
}

void Timeline::SetExpanded(std::size_t port, bool expanded) {
    Bus& bus = ports_[port];
    // Asking for the current state does nothing, so expanding twice does not rebuild the index.
    if (expanded == bus.bits.has_value()) return;
    if (!expanded) {
        bus.bits.reset();
        return;
    }
    bus.bits.emplace();
    // Reads every change so far; the first change gives every bit place 0.
    IndexBits(bus, 0);
}

std::vector<LaneId> Timeline::Lanes() const {
    std::vector<LaneId> lanes;
    for (std::size_t port = 0; port < ports::kBoardPorts; ++port) {
        lanes.push_back({LaneKind::Port, static_cast<Word>(port)});
        if (!Expanded(port)) continue;
        // Each expanded port's 32 bit lanes follow it directly, bit 0 first.
        for (int bit = 0; bit < 32; ++bit)
            lanes.push_back({LaneKind::PortBit, static_cast<Word>(port), bit});
    }
    lanes.push_back({LaneKind::Port0});
    // lines_ is a std::map, so lines come in ascending number.
    for (const auto& [number, line] : lines_) lanes.push_back({LaneKind::Line, number});
    lanes.push_back({LaneKind::Marks});
    lanes.push_back({LaneKind::End});
    return lanes;
}

std::string Timeline::LaneName(LaneId lane) {
    const auto portName = [](Word index) {
        // Index 0 gives 'A' and 3 gives 'D'; the one-character view is used only within the call.
        const char letter = static_cast<char>('A' + index);
        return TimelineTextFilled(TimelineText::PortLane, {std::string_view(&letter, 1)});
    };
    switch (lane.kind) {
        case LaneKind::Port:
            return portName(lane.index);
        case LaneKind::PortBit:
            // The port's whole lane name fills %1, so port 1, bit 7 reads "Port B bit 7".
            return TimelineTextFilled(TimelineText::BitLane,
                                      {portName(lane.index), std::to_string(lane.bit)});
        case LaneKind::Port0:
            return std::string(TimelineTextOf(TimelineText::Port0Lane));
        case LaneKind::Line:
            return TimelineTextFilled(TimelineText::LineLane, {std::to_string(lane.index)});
        case LaneKind::Marks:
            return std::string(TimelineTextOf(TimelineText::MarksLane));
        case LaneKind::End:
            return std::string(TimelineTextOf(TimelineText::EndLane));
    }
    // Reached only for a value outside LaneKind's enumerators.
    return {};
}

}  // namespace tavrin
