// The I/O unit: IN, OUT, IOPTU and IOPTD, and the map from a port number
// (machine/port_map.h) to the user (port 0), the internal cells, the system
// ports and the installed external ports.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "machine/external_ports.h"
#include "machine/interrupt_devices.h"
#include "machine/machine_state.h"
#include "machine/port_map.h"
#include "machine/user_console.h"

namespace tavrin {

// The clock and calendar behind the tick, date and delay ports. Runs use the
// host's unless one of these is installed; checks install a virtual one so
// that every run gives the same results on every machine.
class SystemClock {
  public:
    virtual ~SystemClock() = default;
    // Milliseconds, 32 bits, wrapping.
    virtual Word Ticks() = 0;
    // Seconds since 1970-01-01 00:00:00, the low 32 bits.
    virtual Word SecondsSince1970() = 0;
    // A write of a positive count to the delay port.
    virtual void Delay(Word milliseconds) = 0;
};

// The host's clock as the tick and date ports read it without an installed
// clock: milliseconds since the host's start, 32 bits, wrapping; and the local
// wall-clock reading counted as if it were UTC, in seconds since 1970.
Word HostTicks();
Word HostSecondsSince1970();

// What the delay port waits on when no clock is installed: the host's time,
// cut short by a stop request. The controller is one.
class StoppableWait {
  public:
    virtual ~StoppableWait() = default;
    // False when a stop request ended the wait early.
    virtual bool SleepUnlessStopped(std::chrono::milliseconds duration) = 0;
};

// Told of what moves the timer's clock or changes the timer: a wait on the
// delay port has ended (a tick that fell inside it is raised at once), or the
// program set the timer. The controller is one.
class ClockObserver {
  public:
    virtual ~ClockObserver() = default;
    virtual void DelayEnded() = 0;
    virtual void TimerChanged() = 0;
};

// Where the I/O unit takes and leaves what crosses the machine's edge, so that
// a run can be recorded and gone over again exactly; the controller is one.
// Called on the thread of the run, during an IN or OUT.
class RunTape {
  public:
    virtual ~RunTape() = default;
    // While recorded steps are gone over again: nothing reaches the user or
    // waits, and reads give what they gave the first time.
    virtual bool Replaying() const = 0;
    // What the instruction read from this port the first time; only while replaying.
    virtual Word Replayed(Word port) = 0;
    // A live read from outside: port 0's answer, the clock, the date, an external port.
    virtual void Took(Word port, Word value) = 0;
    // A value the program wrote to port 0 or an external port, and a delay.
    virtual void Wrote(Word port, Word value) = 0;
    virtual void Delayed(Word milliseconds) = 0;
    // Around what may keep the run waiting (port 0's dialogs, the delay port),
    // so that the time waited falls between the right instructions.
    virtual void Waiting() {}
    virtual void Waited() {}
};

// The operations of an I/O unit, in slot order. Free is the destructor.
// Each returns kDone, or kFaulted after recording a fault.
class IIoUnit {
  public:
    virtual ~IIoUnit() = default;
    virtual Word In() = 0;
    virtual Word Out() = 0;
    virtual Word SelectPort(Word port) = 0;
    virtual Word SelectPortFrom(Word address) = 0;
    virtual Word SetExternalPorts(ExternalPorts* external) = 0;
};

class IoUnit final : public IIoUnit {
  public:
    IoUnit(MachineState& state, StoppableWait& wait);

    Word In() override;
    Word Out() override;
    Word SelectPort(Word port) override {
        port_ = port;
        return kDone;
    }
    Word SelectPortFrom(Word address) override {
        if (!state_.memory.Contains(address)) {
            return RecordFault(state_, FaultKind::DataOutsideMemory, address);
        }
        port_ = state_.memory.Get(address);
        return kDone;
    }
    // The device behind the external ports, or nullptr for none (they read 0
    // and ignore writes). It must outlive the runs that use it.
    Word SetExternalPorts(ExternalPorts* external) override {
        external_ = external;
        return kDone;
    }

    // Beyond the table: the port 0 partner, and read access for viewers.
    void SetConsole(UserConsole* console) { console_ = console; }
    ExternalPorts* External() const { return external_; }
    Word SelectedPort() const { return port_; }
    // The internal cell of a port from 1 to 32768; 0 for any other number.
    Word Cell(Word port) const;
    void SetCell(Word port, Word value);
    static bool IsCell(Word port) { return port >= ports::kFirstCell && port <= ports::kLastCell; }
    // (port, value) of every cell that IN or OUT has used, in port order.
    std::vector<std::pair<Word, Word>> UsedCells() const;
    // Makes writes to the delay port return at once (the runner's --no-delay).
    void SetDelayEnabled(bool enabled) { delayEnabled_ = enabled; }
    // Puts the tick, date and delay ports on this clock; nullptr for the host's.
    // The clock must outlive the runs that use it.
    void SetClock(SystemClock* clock) { clock_ = clock; }
    // The extended board's interrupt devices on ports 32774 to 32777, or
    // nullptr for the classic board, where those ports read 0.
    void SetInterruptDevices(InterruptDevices* devices) { devices_ = devices; }
    void SetClockObserver(ClockObserver* observer) { clockObserver_ = observer; }
    void SetTape(RunTape* tape) { tape_ = tape; }
    // The clock the tick port and the timer read: the installed one, else the host's.
    Word ClockNow() { return clock_ != nullptr ? clock_->Ticks() : HostTicks(); }
    bool HasInstalledClock() const { return clock_ != nullptr; }
    // Restarts the random port's sequence from a fixed seed.
    void SeedRandom(std::uint32_t seed) { random_.seed(seed); }
    // The random port's generator, which a copy of the machine keeps: its
    // numbers then come again the same when a run is gone over again.
    const std::mt19937& RandomState() const { return random_; }
    void SetRandomState(const std::mt19937& state) { random_ = state; }
    // Every used cell as given, and no other (a copy of the machine put back).
    void RestoreCells(const std::vector<std::pair<Word, Word>>& cells);

    // Every cell that IN or OUT used back to 0 and unused, for tools that
    // replay runs from a known start (the fuzzer). No front end calls it:
    // cells keep their values while the application runs.
    void ClearCells();

  private:
    Word ReadPort(Word port);
    // A read from outside the machine, through the tape when there is one.
    template <class Live>
    Word FromOutside(Word port, Live live) {
        if (tape_ != nullptr && tape_->Replaying()) return tape_->Replayed(port);
        const Word value = live();
        if (tape_ != nullptr) tape_->Took(port, value);
        return value;
    }
    void WritePort(Word port, Word value);
    void MarkUsed(Word port);

    MachineState& state_;
    StoppableWait& wait_;
    ExternalPorts* external_ = nullptr;
    UserConsole* console_ = nullptr;
    SystemClock* clock_ = nullptr;
    InterruptDevices* devices_ = nullptr;
    ClockObserver* clockObserver_ = nullptr;
    RunTape* tape_ = nullptr;
    Word port_ = 0;
    bool delayEnabled_ = true;
    std::unique_ptr<std::array<Word, ports::kLastCell + 1>> cells_;
    std::vector<bool> used_ = std::vector<bool>(ports::kLastCell + 1, false);
    // The ports of used_, in the order of first use: a copy for the debugger
    // costs the cells a program used, not all 32768.
    std::vector<Word> usedPorts_;
    std::mt19937 random_;
};

}  // namespace tavrin
