// The recording of a run: the inputs from outside with the steps that took
// them, and copies of the whole machine every so many steps. The machine is
// deterministic once its inputs are fixed, so a copy and the inputs after it
// lead to every later moment exactly: that is how the controller travels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "machine/interrupt_controller.h"
#include "machine/interrupt_devices.h"
#include "machine/machine_state.h"

namespace tavrin {

// Where between two instructions an input was taken. Before instruction n:
// the clock's look at the start of a run or a recorded step, the raises and
// inputs a recorded step takes. After instruction n, before its interrupt
// check: the raises a full-speed run takes, and a tick that fell inside a
// delay. Going over the run again takes each at the same place.
enum class InputPhase : std::uint8_t { Before, After };

struct InputEntry {
    enum class Kind : std::uint8_t {
        Raise,  // a raise from outside: `subject` the line
        Timer,  // the timer looked at the clock: `devices` after; `subject` its line if it ticked,
                // else kNoLine
        PortInput,  // the user's input on a port: `subject` the port, `value` its value after it
    };
    std::uint64_t step = 0;  // the instruction it comes before or after, counted from 1
    DeviceState devices;
    Word subject = 0;
    Word value = 0;
    Kind kind = Kind::Raise;
    InputPhase phase = InputPhase::Before;
};
inline constexpr Word kNoLine = -1;
inline constexpr std::uint64_t kMicrosecondsPerMillisecond = 1000;
// Events are handed to the record in batches of at most this many.
inline constexpr std::size_t kEventBatch = 4096;

// The inputs of a run in the order taken, and what each outside source gave
// an instruction, kept only where it changed: a clock read a million times a
// second costs one entry per millisecond.
struct InputLog {
    struct Read {
        std::uint64_t step;  // the instruction that read it, counted from 1
        Word value;
    };
    std::vector<InputEntry> entries;
    std::size_t next = 0;                     // going over the run again: the next entry due
    std::map<Word, std::vector<Read>> reads;  // by port

    std::size_t Size() const;
    // Drops everything after `step`.
    void TruncateAfter(std::uint64_t step);
    // Drops what only moments before `step` need; the value each source gave
    // last before it stays.
    void CutBefore(std::uint64_t step);
    // The first entry after `step` (for going over the run again from there).
    std::size_t FirstAfter(std::uint64_t step) const;
    // What `port` gave the instruction `step`, which read it the first time.
    Word ReadAt(Word port, std::uint64_t step) const;
    void Clear() {
        entries.clear();
        next = 0;
        reads.clear();
    }
};

// The whole machine after a number of instructions, before the inputs of the next.
struct Checkpoint {
    std::uint64_t step = 0;
    RegisterValues registers;
    std::vector<Instruction> memory;
    Word selectedPort = 0;
    std::vector<std::pair<Word, Word>> cells;  // (port, value) of every used cell
    InterruptState interrupts;
    DeviceState devices;
    std::mt19937 random;
    std::vector<std::pair<Word, Word>> external;  // what the external device holds
    std::uint64_t delayedMs = 0;
    std::int64_t hostTimeUs = 0;
};

// A copy of the machine is taken every this many steps at first; when there
// are kMaxCheckpoints, every other one goes and the interval doubles, so a run
// of any length keeps a bounded number, spread over all of it. Copies cost the
// full-speed loop far more than their own time (a copy every 300 µs slowed it
// by an eighth), so they stay a millisecond and more apart.
inline constexpr std::uint64_t kFirstCheckpointInterval = std::uint64_t{1} << 20;
inline constexpr std::size_t kMaxCheckpoints = 1024;
// Besides, the last two copies of a run every this many steps (some 5 ms at
// full speed), whatever the spacing of the others: step back from where a
// long run halted goes over no more than that.
inline constexpr std::uint64_t kRecentCopyInterval = std::uint64_t{1} << 22;
inline constexpr std::size_t kRecentCopies = 2;
// Step back where no step is kept travels to the previous one and keeps this
// many before it, so that the following ones are quick too.
inline constexpr std::uint64_t kStepBackKeeps = 1000;
// The input log's bound, in entries and reads: at most some 16 MiB. Beyond it the
// oldest half of the run is cut, and travel no longer reaches there.
inline constexpr std::size_t kMaxInputs = std::size_t{1} << 19;

}  // namespace tavrin
