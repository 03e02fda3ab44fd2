// What the debugger view needs from the core: copies of the machine taken
// without racing the worker, and the undo log behind "step back".
#pragma once

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "core/machine_state.h"

namespace tavrin {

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
};

// One undoable instruction: the state it changed, as it was before.
struct UndoRecord {
    RegisterValues registers;
    Word selectedPort = 0;
    std::vector<std::pair<Word, Word>> memory;  // (address, old operand)
    bool cellChanged = false;
    Word cellPort = 0;
    Word cellValue = 0;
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
