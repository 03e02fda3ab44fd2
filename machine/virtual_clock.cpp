/*
 * Runs the program in slices that each end on a multiple of kStepsPerMillisecond steps, and
 * advances the virtual clock by one millisecond at each such boundary; the step limit and the stop
 * callback are checked between slices.
 */
#include "machine/virtual_clock.h"

#include <algorithm>

namespace tavrin {

std::optional<HaltReason> RunOnVirtualClock(Controller& controller, VirtualClock& clock,
                                            std::uint64_t limit,
                                            const std::function<bool()>& stopped) {
    // A slice's instructions end on a millisecond, whatever the steps before.
    for (;;) {
        if (stopped && stopped()) return std::nullopt;
        const std::uint64_t done = controller.StepCount();
        const std::uint64_t intoMillisecond = done % kStepsPerMillisecond;
        std::uint64_t slice = kStepsPerMillisecond - intoMillisecond;
        // E.g. done 2500, limit 2700: the slice of 500 is cut to 200.
        if (limit != 0) slice = std::min(slice, limit - std::min(limit, done));
        if (slice == 0) return HaltReason::StepLimit;
        const std::optional<HaltReason> halt = controller.RunSlice(slice);
        if (halt) return halt;
        if (controller.StepCount() % kStepsPerMillisecond == 0) clock.Advance(1);
    }
}

}  // namespace tavrin
