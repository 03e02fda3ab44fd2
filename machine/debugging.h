// What the debugger view needs from the core: copies of the machine taken
// without racing the worker, and the undo log behind "step back".
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "machine/interrupt_controller.h"
#include "machine/interrupt_devices.h"
#include "machine/machine_state.h"

namespace tavrin {

// The interrupt lines and the extended board's devices, for the debugger view.
struct InterruptView {
    bool extended = false;                  // the devices exist (the extended board)
    std::vector<InterruptLineState> lines;  // enabled or pending, in line order
    Word depth = 0;                         // handlers entered and not yet returned
    DeviceState devices;
    Word timeToTick = 0;  // ms to the timer's next tick; 0 while stopped
};

// A consistent copy of the machine between two instructions.
struct MachineSnapshot {
    std::uint64_t version = 0;  // grows with every copy taken
    RegisterValues registers;
    std::vector<Instruction> memory;
    Word selectedPort = 0;
    std::vector<std::pair<Word, Word>>
        usedCells;  // (port, value) of every cell the program touched
    std::uint64_t steps = 0;
    bool running = false;
    InterruptView interrupts;
    std::uint64_t recordedSteps = 0;  // how far the recording reaches
    std::uint64_t earliestStep = 0;   // how far back travel reaches
};

// One undoable instruction: what it changed, as it was before. An instruction
// writes at most one memory word, and the interrupt check after it at most one
// more (the saved cp when it enters a handler).
struct UndoRecord {
    std::uint64_t steps = 0;  // the step count before it
    RegisterValues registers;
    Word selectedPort = 0;
    std::optional<WordBefore> stored;             // the word the instruction wrote
    std::optional<WordBefore> interruptPush;      // the word the interrupt check wrote
    std::optional<std::pair<Word, Word>> cell;    // (port, value) of the internal cell an OUT wrote
    InterruptState interrupts;                    // the lines and levels before the step
    DeviceState devices;                          // the interrupt devices before the step
    std::vector<std::pair<Word, Word>> external;  // what the external device held before
    // The random port's generator before an IN that may read it: on the
    // heap, as it is some 5 KiB and steps that read it are few.
    std::unique_ptr<const std::mt19937> random;
};

class UndoLog {
  public:
    static constexpr std::size_t kCapacity = 10000;

    void Push(UndoRecord record) {
        if (records_.size() == kCapacity) records_.pop_front();
        records_.push_back(std::move(record));
    }
    bool Empty() const { return records_.empty(); }
    std::size_t Size() const { return records_.size(); }
    UndoRecord Pop() {
        UndoRecord last = std::move(records_.back());
        records_.pop_back();
        return last;
    }
    void Clear() { records_.clear(); }

  private:
    std::deque<UndoRecord> records_;
};

}  // namespace tavrin
