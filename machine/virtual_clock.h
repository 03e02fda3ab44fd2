// The virtual clock: ticks start at 0 and move only by the delays the program
// requests and by one millisecond per kStepsPerMillisecond instructions run on
// it; the date is fixed. The same program reads the same values, and takes its
// timer ticks at the same instructions, on every machine, however fast. Checks
// run on it, and the runner on the extended board.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "machine/controller.h"
#include "machine/io_unit.h"

namespace tavrin {

inline constexpr std::uint64_t kStepsPerMillisecond = 1000;

class VirtualClock final : public SystemClock {
  public:
    explicit VirtualClock(Word secondsSince1970) : date_(secondsSince1970) {}

    Word Ticks() override { return static_cast<Word>(static_cast<UWord>(milliseconds_)); }
    Word SecondsSince1970() override { return date_; }
    // The delay port does not wait: the time passes on this clock only.
    void Delay(Word milliseconds) override {
        milliseconds_ += static_cast<std::uint64_t>(milliseconds);
    }

    void Advance(std::uint64_t milliseconds) { milliseconds_ += milliseconds; }
    std::uint64_t Milliseconds() const { return milliseconds_; }

  private:
    std::uint64_t milliseconds_ = 0;
    Word date_;
};

// Runs the controller's program on the calling thread, the clock (installed
// by the caller) one millisecond further after every kStepsPerMillisecond
// instructions, until it halts or has run `limit` instructions in all
// (HaltReason::StepLimit; 0: no limit). Nullopt when `stopped` answered true
// between two slices.
std::optional<HaltReason> RunOnVirtualClock(Controller& controller, VirtualClock& clock,
                                            std::uint64_t limit,
                                            const std::function<bool()>& stopped);

}  // namespace tavrin
