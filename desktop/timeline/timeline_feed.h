// Keeps a Timeline fed from the run's event log, copying only what is new at
// each look: the timeline window's link to a run that may still be going.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "machine/run_events.h"
#include "timeline/timeline.h"

namespace tavrin {

class TimelineFeed {
  public:
    // At most this many events a look, so that one frame stays short however
    // fast a run writes; the rest comes at the next looks.
    static constexpr std::size_t kMostPerLook = std::size_t{1} << 17;
    // Past this many events fed, once the log has dropped some of them, the
    // timeline starts again from what the log still keeps (its latest): a
    // run that floods its ports for minutes costs memory as the log does,
    // not without bound.
    static constexpr std::uint64_t kMostFed = std::uint64_t{1} << 23;

    struct News {
        // The timeline was emptied and fed anew: the run was reset, or taken
        // back to a step and run on another way from there.
        bool reloaded = false;
        // Events were added to it.
        bool added = false;
        // Where the timeline ended before the events added, if it held any.
        std::optional<std::int64_t> oldEndUs;
        // Lanes came or went (an interrupt line entered first).
        bool lanesChanged = false;
    };

    explicit TimelineFeed(std::uint64_t mostFed = kMostFed) : mostFed_(mostFed) {}

    // Copies the events the log has gained since the last look.
    News Look(const RunEventLog& log);
    // Every event the log keeps has been copied at the last look.
    bool CaughtUp() const { return caughtUp_; }

    Timeline& Model() { return timeline_; }
    const Timeline& Model() const { return timeline_; }

  private:
    std::uint64_t mostFed_;
    Timeline timeline_;
    std::optional<std::uint64_t> generation_;
    std::uint64_t first_ = 0;  // the number of the first event copied
    std::uint64_t next_ = 0;   // the number of the next event to copy
    std::uint64_t fed_ = 0;
    bool caughtUp_ = true;
    std::vector<RunEvent> buffer_;
};

}  // namespace tavrin
