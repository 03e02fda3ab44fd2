// What happened when in a run, for display: the program's port writes, the
// user's inputs, interrupt entries and returns, the timer's ticks, delays and
// the end. The run's worker appends; any thread copies. The record is bounded:
// the oldest events go first, and a window of them can be had again by
// travelling (replay rebuilds it exactly).
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "word/word.h"

namespace tavrin {

enum class RunEventKind : std::uint8_t {
    PortWrite,  // the program's OUT: subject the port (external or 0), value the value
    PortInput,  // the user's input on a panel: subject the port, value its value after it
    PortStart,  // a port's value when the run began: subject the port, value the value
    Answer,     // port 0 answered an IN: value the answer
    Enter,      // a handler entered: subject the line, value the nesting depth after it
    Return,     // a handler returned: subject the line, value the nesting depth after it
    Tick,       // the timer raised its line: subject the line
    Delay,      // a wait on the delay port: value the milliseconds
    Stop,       // the program's STOP
    Fault,      // a machine fault: subject the faulting record, value its FaultKind
    Clock,      // nothing to show: ties a time of the run's clock to a step
};

struct RunEvent {
    // The moment it belongs to: the instruction count after which it is seen
    // (an OUT that is the 5th instruction has step 5, and so has an
    // interrupt entry between the 5th and the 6th).
    std::uint64_t step = 0;
    // Microseconds on the run's clock since the run began: on a virtual clock
    // one per instruction plus every delay, on the host's clock the time the
    // machine ran.
    std::int64_t timeUs = 0;
    Word subject = 0;
    Word value = 0;
    RunEventKind kind = RunEventKind::Clock;

    bool operator==(const RunEvent&) const = default;
};

class RunEventLog {
  public:
    // About 16 MiB of events at most; a flood keeps its latest.
    static constexpr std::size_t kCapacity = std::size_t{1} << 19;

    // The run's thread (or an idle machine's owner), a batch at a time: the
    // controller gathers events and hands them over between runs, at every
    // copy request and every few thousand events.
    void Append(std::span<const RunEvent> events);
    // Drops every event after `step` (a run that went another way from there).
    void TruncateAfter(std::uint64_t step);
    void Clear();

    // From any thread. Events are numbered from 0 since the last Clear; the
    // oldest may have been dropped.
    struct Range {
        std::uint64_t first = 0;       // the number of the oldest kept
        std::uint64_t end = 0;         // one past the newest
        std::uint64_t generation = 0;  // changes when events were taken back or cleared
    };
    Range Kept() const;
    // Appends to `out` the kept events numbered from `from` (or from the
    // oldest kept, if later), at most `limit`; returns the number of the first copied.
    std::uint64_t CopyFrom(std::uint64_t from, std::vector<RunEvent>& out,
                           std::size_t limit = ~std::size_t{0}) const;
    // The time of the last kept event at or before `step`; 0 for none.
    std::int64_t TimeAt(std::uint64_t step) const;

  private:
    // Event number n lies at ring_[n % kCapacity]: a flood overwrites the
    // oldest in place, without allocating or freeing anything once full.
    const RunEvent& At(std::uint64_t number) const { return ring_[number % kCapacity]; }
    // The number of the first kept event after `step`, or end_; under the lock.
    std::uint64_t FirstAfter(std::uint64_t step) const;

    mutable std::mutex mutex_;
    std::vector<RunEvent> ring_;  // grows up to kCapacity
    std::uint64_t first_ = 0;
    std::uint64_t end_ = 0;
    std::uint64_t generation_ = 0;
};

}  // namespace tavrin
