/*
 * Keeps run events in a ring addressed by an ever-growing event number, each public method under
 * the mutex so the worker can append while other threads read. A binary search over step order
 * serves truncation and time lookup.
 */
#include "machine/run_events.h"

#include <algorithm>

namespace tavrin {

void RunEventLog::Append(std::span<const RunEvent> events) {
    if (events.empty()) return;
    std::lock_guard lock(mutex_);
    for (const RunEvent& event : events) {
        // While the ring is short its size equals end_, so push_back lands at slot end_;
        // TruncateAfter keeps this by resizing.
        if (ring_.size() < kCapacity) {
            // Numbered from 0 since the last Clear, the ring is filled in order first.
            ring_.push_back(event);
        } else {
            ring_[end_ % kCapacity] = event;
        }
        ++end_;
    }
    // At most kCapacity numbers stay: with first_ 0 and end_ kCapacity + 10, first_ becomes 10.
    first_ = end_ - std::min<std::uint64_t>(end_ - first_, kCapacity);
}

std::uint64_t RunEventLog::FirstAfter(std::uint64_t step) const {
    // The kept events are in step order.
    std::uint64_t low = first_;
    std::uint64_t high = end_;
    while (low < high) {
        const std::uint64_t middle = low + (high - low) / 2;
        if (At(middle).step <= step) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low;
}

void RunEventLog::TruncateAfter(std::uint64_t step) {
    std::lock_guard lock(mutex_);
    const std::uint64_t low = FirstAfter(step);
    // With nothing to drop the generation stays, so readers keep their copies.
    if (low == end_) return;
    end_ = low;
    // The ring's slots beyond the end are refilled in order from here.
    if (ring_.size() < kCapacity) ring_.resize(static_cast<std::size_t>(end_));
    ++generation_;
}

void RunEventLog::Clear() {
    std::lock_guard lock(mutex_);
    ring_.clear();
    first_ = 0;
    end_ = 0;
    ++generation_;
}

RunEventLog::Range RunEventLog::Kept() const {
    std::lock_guard lock(mutex_);
    return {first_, end_, generation_};
}

std::uint64_t RunEventLog::CopyFrom(std::uint64_t from, std::vector<RunEvent>& out,
                                    std::size_t limit) const {
    std::lock_guard lock(mutex_);
    const std::uint64_t start = std::max(from, first_);
    if (start >= end_) return start;
    const std::uint64_t count = std::min<std::uint64_t>(end_ - start, limit);
    out.reserve(out.size() + static_cast<std::size_t>(count));
    for (std::uint64_t n = start; n < start + count; ++n) out.push_back(At(n));
    return start;
}

std::int64_t RunEventLog::TimeAt(std::uint64_t step) const {
    std::lock_guard lock(mutex_);
    const std::uint64_t low = FirstAfter(step);
    // An empty log, or no kept event at or before the step, gives 0.
    return low == first_ ? 0 : At(low - 1).timeUs;
}

}  // namespace tavrin
