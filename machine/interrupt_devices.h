// The extended board's interrupt devices on the system ports 32774 to 32777:
// a line select, the selected line's vector, a software raise and a periodic
// timer on line 0. The controller owns them and asks them to look at the
// clock between instructions while the timer runs.
#pragma once

#include "machine/interrupt_controller.h"
#include "machine/port_map.h"
#include "word/word.h"

namespace tavrin {

// Everything the devices hold, for step back and the debugger view. The timer
// keeps the time left to its next tick rather than a clock reading, so that it
// can stand still while the machine is halted.
struct DeviceState {
    Word selectedLine = 0;
    Word period = 0;     // ms; 0 while stopped
    Word remaining = 0;  // ms to the next tick while running

    bool operator==(const DeviceState&) const = default;
};

class InterruptDevices {
  public:
    explicit InterruptDevices(InterruptController& lines) : lines_(lines) {}

    static constexpr bool IsDevicePort(Word port) {
        return port >= ports::kLineSelect && port <= ports::kTimer;
    }

    // IN and OUT of one of the four ports; `now` is the clock's tick reading,
    // which only the timer's restart needs.
    Word Read(Word port) const;
    void Write(Word port, Word value, Word now);

    // The clock has moved on to `now` while the machine ran: true when the
    // timer's period has ended, the next tick then being one period later.
    // Periods missed entirely (a long delay, a busy host) give one tick, as a
    // pending line can be raised only once.
    bool TickDue(Word now);
    // A run starts after the machine was halted: the time since the last look
    // at the clock does not count, so stepping and breakpoints pile up no ticks.
    void Resume(Word now) { lastSeen_ = now; }
    bool TimerRunning() const { return state_.period > 0; }
    // Milliseconds to the next tick, as of the last look at the clock; 0 while stopped.
    Word TimeToTick() const { return state_.period > 0 ? state_.remaining : 0; }

    // Line select 0, timer stopped.
    void Reset() { state_ = DeviceState{}; }
    const DeviceState& State() const { return state_; }
    void Restore(const DeviceState& state) { state_ = state; }

  private:
    InterruptController& lines_;
    DeviceState state_;
    Word lastSeen_ = 0;  // the clock's reading at the last look
};

}  // namespace tavrin
