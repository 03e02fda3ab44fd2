#include "desktop/timeline/timeline_feed.h"

#include "machine/port_map.h"

namespace tavrin {

TimelineFeed::News TimelineFeed::Look(const RunEventLog& log) {
    News news;
    const RunEventLog::Range kept = log.Kept();
    // Events taken back or cleared: what was copied may no longer be the
    // run's, so all of it is read again. Too many copied: the log's latest
    // are read again, if it has dropped some of the others.
    const bool cutBack = generation_ != kept.generation;
    if (cutBack || (fed_ > mostFed_ && kept.first > first_)) {
        // Past the bound, the ports' values where the log's latest begin are
        // known here only: they become the start values of what is kept.
        std::vector<RunEvent> starts;
        buffer_.clear();
        if (!cutBack) log.CopyFrom(kept.first, buffer_, 1);
        if (!buffer_.empty()) {
            const RunEvent& first = buffer_.front();
            for (const LaneValue& value : timeline_.ValuesAtStep(first.step)) {
                if (value.lane.kind != LaneKind::Port || !value.change) continue;
                starts.push_back({first.step, first.timeUs, ports::kPortA + value.lane.index,
                                  value.change->value, RunEventKind::PortStart});
            }
        }
        timeline_.Clear();
        timeline_.Add(starts);
        generation_ = kept.generation;
        first_ = kept.first;
        next_ = kept.first;
        fed_ = 0;
        news.reloaded = true;
    }
    if (next_ < kept.end) {
        if (const std::optional<Extent> extent = timeline_.RunExtent())
            news.oldEndUs = extent->lastUs;
        const std::size_t lanes = timeline_.Lanes().size();
        buffer_.clear();
        // From the oldest kept when the log dropped events not yet copied.
        const std::uint64_t first = log.CopyFrom(next_, buffer_, kMostPerLook);
        if (fed_ == 0) first_ = first;
        timeline_.Add(buffer_);
        next_ = first + buffer_.size();
        fed_ += buffer_.size();
        news.added = !buffer_.empty();
        news.lanesChanged = timeline_.Lanes().size() != lanes;
    }
    caughtUp_ = next_ >= kept.end;
    return news;
}

}  // namespace tavrin
