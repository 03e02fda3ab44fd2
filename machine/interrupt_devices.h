// The extended board's interrupt devices on the system ports 32774 to 32777:
// a line select, the selected line's vector, a software raise and a periodic
// timer on line 0. The controller owns them and asks them to look at the
// clock between instructions while the timer runs.
#pragma once

#include "machine/interrupt_controller.h"
#include "machine/port_map.h"
#include "word/word.h"

namespace tavrin {

// Everything the devices hold, for step back and the debugger view. `due` is
// the clock reading (ms, 32 bits, wrapping) of the timer's next tick.
struct DeviceState {
    Word selectedLine = 0;
    Word period = 0;  // ms; 0 while stopped
    Word due = 0;

    bool operator==(const DeviceState&) const = default;
};

class InterruptDevices {
  public:
    explicit InterruptDevices(InterruptController& lines) : lines_(lines) {}

    static constexpr bool IsDevicePort(Word port) {
        return port >= ports::kLineSelect && port <= ports::kTimer;
    }

    // IN and OUT of one of the four ports; `now` is the clock's tick reading.
    Word Read(Word port, Word now) const;
    void Write(Word port, Word value, Word now);

    // The timer's tick: true when a period has ended by `now`; the next one is
    // then due one period later. Periods missed entirely (a long delay, a busy
    // host) give one tick, as a pending line can be raised only once.
    bool TickDue(Word now);
    bool TimerRunning() const { return state_.period > 0; }
    // Milliseconds to the next tick; 0 while stopped or overdue.
    Word TimeToTick(Word now) const;

    // Line select 0, timer stopped.
    void Reset() { state_ = DeviceState{}; }
    const DeviceState& State() const { return state_; }
    void Restore(const DeviceState& state) { state_ = state; }

  private:
    InterruptController& lines_;
    DeviceState state_;
};

}  // namespace tavrin
