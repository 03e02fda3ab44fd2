#include "machine/run_events.h"

#include <algorithm>
#include <iterator>

namespace tavrin {

void RunEventLog::Append(std::span<const RunEvent> events) {
    if (events.empty()) return;
    std::lock_guard lock(mutex_);
    kept_.insert(kept_.end(), events.begin(), events.end());
    if (kept_.size() > kCapacity) {
        const std::size_t over = kept_.size() - kCapacity;
        kept_.erase(kept_.begin(), kept_.begin() + static_cast<std::ptrdiff_t>(over));
        first_ += over;
    }
}

void RunEventLog::TruncateAfter(std::uint64_t step) {
    std::lock_guard lock(mutex_);
    const auto later = std::find_if(kept_.begin(), kept_.end(),
                                    [step](const RunEvent& event) { return event.step > step; });
    if (later == kept_.end()) return;
    kept_.erase(later, kept_.end());
    ++generation_;
}

void RunEventLog::Clear() {
    std::lock_guard lock(mutex_);
    kept_.clear();
    first_ = 0;
    ++generation_;
}

RunEventLog::Range RunEventLog::Kept() const {
    std::lock_guard lock(mutex_);
    return {first_, first_ + kept_.size(), generation_};
}

std::uint64_t RunEventLog::CopyFrom(std::uint64_t from, std::vector<RunEvent>& out,
                                    std::size_t limit) const {
    std::lock_guard lock(mutex_);
    const std::uint64_t start = std::max(from, first_);
    const std::uint64_t end = first_ + kept_.size();
    if (start >= end) return start;
    const auto offset = static_cast<std::ptrdiff_t>(start - first_);
    const auto count = static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(end - start, limit));
    out.insert(out.end(), kept_.begin() + offset, kept_.begin() + offset + count);
    return start;
}

std::int64_t RunEventLog::TimeAt(std::uint64_t step) const {
    std::lock_guard lock(mutex_);
    const auto after = std::partition_point(
        kept_.begin(), kept_.end(), [step](const RunEvent& event) { return event.step <= step; });
    return after == kept_.begin() ? 0 : std::prev(after)->timeUs;
}

}  // namespace tavrin
