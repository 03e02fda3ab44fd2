// 512 interrupt lines, serviced between two instructions by the worker thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <semaphore>
#include <vector>

#include "machine/machine_state.h"

namespace tavrin {

using InterruptSemaphore = std::counting_semaphore<>;

// A line that is enabled or pending, as step back and the debugger view keep it.
struct InterruptLineState {
    Word line = 0;
    Word vector = 0;
    bool pending = false;

    bool operator==(const InterruptLineState&) const = default;
};

// The lines, the nesting depth and each open level's il: all that step back
// restores. Semaphores are not kept: no source of this machine waits on one.
struct InterruptState {
    std::vector<InterruptLineState> lines;  // in line order
    int depth = 0;
    std::vector<Word> levelIl;    // one per open level
    std::vector<Word> levelLine;  // the line each open level entered

    bool operator==(const InterruptState&) const = default;
};

// The operations of an interrupt controller, in slot order. Free is the
// destructor. Each returns 0, or nonzero where a request was refused.
class IInterruptController {
  public:
    virtual ~IInterruptController() = default;
    virtual Word SetVector(Word line, Word vector) = 0;
    virtual Word Raise(Word line, InterruptSemaphore* semaphore) = 0;
    virtual Word Service() = 0;
    virtual Word Reset() = 0;
};

class InterruptController final : public IInterruptController {
  public:
    static constexpr int kLines = 512;

    explicit InterruptController(MachineState& state);
    ~InterruptController() override;

    Word SetVector(Word line, Word vector) override;
    Word Raise(Word line, InterruptSemaphore* semaphore) override;
    // Called after every instruction by the worker. While no enabled line is
    // pending and no handler is open this is one atomic load; inside a handler
    // that has not returned yet it is a few compares more, still without the mutex.
    [[gnu::always_inline]] Word Service() override {
        if (attention_.load(std::memory_order_relaxed) == 0) return 0;
        return ServiceSlow();
    }
    Word Reset() override;

    // Mirrors "Service has work" into a bit of the owner's request word, so
    // that the worker loop tests one word after every instruction.
    void SignalThrough(std::atomic<Word>* flags, Word bit);

    // For viewers and tests.
    Word Depth() const;
    bool IsPending(Word line) const;
    Word Vector(Word line) const;
    // The lowest line with a raise waiting, or -1.
    Word LowestPending() const;
    // For the run's event record, read on the worker between two services:
    // how many handlers were entered and have returned since the last Reset,
    // the line of the level entered last, and of the one that returned last.
    std::uint64_t Entries() const { return entries_; }
    Word OpenLevels() const { return depth_; }
    std::uint64_t Returns() const { return returns_; }
    Word TopLine() const {
        return depth_ > 0 ? levelLine_[static_cast<std::size_t>(depth_ - 1)] : -1;
    }
    Word ReturnedLine() const { return returnedLine_; }

    // For step back: a copy of the lines and levels, and putting one back.
    // Restoring releases every stored semaphore, as Reset does.
    InterruptState Capture() const;
    void Restore(const InterruptState& state);

  private:
    struct Line {
        Word vector = 0;
        bool pending = false;
        // Every source that raised the line since it was last entered.
        std::vector<InterruptSemaphore*> semaphores;
    };

    Word ServiceSlow();
    void ServiceLocked();
    void UpdateAttention();
    static bool IsLine(Word line) { return line >= 0 && line < kLines; }
    static void ReleaseAll(std::vector<InterruptSemaphore*>& semaphores);

    MachineState& state_;
    mutable std::recursive_mutex mutex_;
    // Lines that are pending and enabled, i.e. would be entered now.
    std::atomic<int> enterable_{0};
    // enterable_ + depth_: zero when Service has nothing to do.
    std::atomic<int> attention_{0};
    std::atomic<Word>* signalFlags_ = nullptr;
    Word signalBit_ = 0;
    int enabledCount_ = 0;
    // A vector was set since the last Reset; lines can be pending or have
    // waiting sources only then.
    bool linesTouched_ = false;
    // Open handler levels; written only by Service on the worker and by Reset
    // while no run is in progress, so the worker may read it without the mutex.
    int depth_ = 0;
    std::array<Line, kLines> lines_{};
    // il as it was right after each level's entry: a different il means the
    // handler of that level has returned.
    std::array<Word, kLines> levelIl_{};
    std::array<Word, kLines> levelLine_{};
    std::uint64_t entries_ = 0;
    std::uint64_t returns_ = 0;
    Word returnedLine_ = -1;
    std::array<std::vector<InterruptSemaphore*>, kLines> waiting_{};
};

}  // namespace tavrin
