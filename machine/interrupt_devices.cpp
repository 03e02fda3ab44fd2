#include "machine/interrupt_devices.h"

#include <algorithm>
#include <cstdint>

namespace tavrin {

namespace {
// Signed distance on the wrapping 32-bit clock: positive when `later` is after `earlier`.
Word Distance(Word earlier, Word later) {
    return WrapSub(later, earlier);
}
}  // namespace

Word InterruptDevices::Read(Word port) const {
    switch (port) {
        case ports::kLineSelect:
            return state_.selectedLine;
        case ports::kLineVector:
            return lines_.Vector(state_.selectedLine);
        case ports::kRaiseLine:
            return lines_.LowestPending();
        case ports::kTimer:
            return state_.period;
        default:
            return 0;
    }
}

void InterruptDevices::Write(Word port, Word value, Word now) {
    switch (port) {
        case ports::kLineSelect:
            if (value >= 0 && value < InterruptController::kLines) state_.selectedLine = value;
            break;
        case ports::kLineVector:
            lines_.SetVector(state_.selectedLine, value);
            break;
        case ports::kRaiseLine:
            lines_.Raise(value, nullptr);  // dropped when disabled or out of range
            break;
        case ports::kTimer:
            state_.period = value > 0 ? value : 0;
            state_.remaining = state_.period;
            lastSeen_ = now;
            break;
        default:
            break;
    }
}

bool InterruptDevices::TickDue(Word now) {
    // A clock that went back (another clock installed) counts as no time.
    const Word elapsed = std::max(Distance(lastSeen_, now), 0);
    lastSeen_ = now;
    if (state_.period <= 0) return false;
    // In 64 bits: a period and a wait may each be up to 2^31 - 1 ms.
    std::int64_t left = std::int64_t{state_.remaining} - elapsed;
    if (left > 0) {
        state_.remaining = static_cast<Word>(left);
        return false;
    }
    left += state_.period;  // the next tick keeps the period's rhythm...
    state_.remaining =
        static_cast<Word>(left > 0 ? left : state_.period);  // ...unless it too passed
    return true;
}

}  // namespace tavrin
