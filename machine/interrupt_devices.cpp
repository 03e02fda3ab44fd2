#include "machine/interrupt_devices.h"

namespace tavrin {

namespace {
// Signed distance on the wrapping 32-bit clock: positive when `later` is after `earlier`.
Word Distance(Word earlier, Word later) {
    return WrapSub(later, earlier);
}
}  // namespace

Word InterruptDevices::Read(Word port, Word now) const {
    (void)now;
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
            state_.due = value > 0 ? WrapAdd(now, value) : 0;
            break;
        default:
            break;
    }
}

bool InterruptDevices::TickDue(Word now) {
    if (state_.period <= 0 || Distance(state_.due, now) < 0) return false;
    state_.due = WrapAdd(state_.due, state_.period);
    if (Distance(state_.due, now) >= 0) state_.due = WrapAdd(now, state_.period);
    return true;
}

Word InterruptDevices::TimeToTick(Word now) const {
    if (state_.period <= 0) return 0;
    // Clamped: after a step back the clock may read far from the restored due time.
    const Word left = Distance(now, state_.due);
    return left <= 0 ? 0 : left > state_.period ? state_.period : left;
}

}  // namespace tavrin
