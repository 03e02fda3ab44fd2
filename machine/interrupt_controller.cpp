/*
 * Keeps 512 interrupt lines with their vectors and pending flags and, on the worker between
 * instructions, enters the lowest-numbered enabled pending line: it saves cp - 1 on the stack,
 * jumps to the vector and raises il. Each open level remembers il as it was right after entry, and
 * a different il later means that level's handler returned, which releases the sources waiting on
 * it. enterable_ plus depth_ is mirrored into attention_ and an optional bit of the owner's flag
 * word, so Service costs one load when nothing is due. Capture and Restore copy and put back the
 * lines and open levels for step back.
 */
#include "machine/interrupt_controller.h"

#include <algorithm>

namespace tavrin {

InterruptController::InterruptController(MachineState& state) : state_(state) {}

// Reset here releases every semaphore still held by a line or an open level, so no raiser is left
// waiting on a destroyed controller.
InterruptController::~InterruptController() {
    Reset();
}

void InterruptController::SignalThrough(std::atomic<Word>* flags, Word bit) {
    std::lock_guard lock(mutex_);
    signalFlags_ = flags;
    signalBit_ = bit;
    UpdateAttention();
}

// Every change to enterable_ or depth_ must be followed by this call. Example: one enabled pending
// line and no handler gives 1, so the bit is set; after entry enterable_ is 0 and depth_ 1, still
// 1, so Service keeps looking for the return.
void InterruptController::UpdateAttention() {
    const int attention = enterable_.load() + depth_;
    attention_.store(attention, std::memory_order_relaxed);
    if (signalFlags_ == nullptr) return;
    if (attention != 0) {
        signalFlags_->fetch_or(signalBit_);
    } else {
        signalFlags_->fetch_and(~signalBit_);
    }
}

void InterruptController::ReleaseAll(std::vector<InterruptSemaphore*>& semaphores) {
    for (InterruptSemaphore* semaphore : semaphores) semaphore->release();
    semaphores.clear();
}

// Vector 0 disables a line. Only a switch between zero and nonzero moves the counts: setting 5 and
// then 7 changes nothing but the stored vector.
Word InterruptController::SetVector(Word line, Word vector) {
    if (!IsLine(line)) return 1;
    std::lock_guard lock(mutex_);
    Line& entry = lines_[static_cast<std::size_t>(line)];
    linesTouched_ = true;
    const bool wasEnabled = entry.vector != 0;
    const bool nowEnabled = vector != 0;
    if (wasEnabled != nowEnabled) {
        enabledCount_ += nowEnabled ? 1 : -1;
        // A pending line keeps waiting while disabled and is entered once enabled again.
        if (entry.pending) enterable_.fetch_add(nowEnabled ? 1 : -1);
        UpdateAttention();
    }
    entry.vector = vector;
    return 0;
}

// Refused with 1 for a line out of range or disabled. A raise of a line that is already pending
// only adds its semaphore, so enterable_ counts each line once.
Word InterruptController::Raise(Word line, InterruptSemaphore* semaphore) {
    if (!IsLine(line)) return 1;
    std::lock_guard lock(mutex_);
    Line& entry = lines_[static_cast<std::size_t>(line)];
    if (entry.vector == 0) return 1;
    // Every raise of a still-pending line is served by the one handler run, so
    // every source is kept and released when that handler returns.
    if (semaphore != nullptr) entry.semaphores.push_back(semaphore);
    if (!entry.pending) {
        entry.pending = true;
        enterable_.fetch_add(1);
        UpdateAttention();
    }
    return 0;
}

Word InterruptController::ServiceSlow() {
    // Checked without the mutex, as depth_ is written only on the worker or while no run is in
    // progress: nothing enterable and the innermost handler still running means there is nothing
    // to do.
    if (enterable_.load() == 0 && depth_ > 0 &&
        state_.il.Get() == levelIl_[static_cast<std::size_t>(depth_ - 1)]) {
        return 0;  // inside a handler that has not returned yet
    }
    std::lock_guard lock(mutex_);
    ServiceLocked();
    UpdateAttention();
    return 0;
}

void InterruptController::ServiceLocked() {
    const Word il = state_.il.Get();
    // Only the innermost level is tested, so one service notes at most one return. Example:
    // levelIl_[0] is 1, the handler's negative RETN drops il to 0, and depth_ falls back to 0.
    if (depth_ > 0 && il != levelIl_[static_cast<std::size_t>(depth_ - 1)]) {
        --depth_;
        ReleaseAll(waiting_[static_cast<std::size_t>(depth_)]);
        returnedLine_ = levelLine_[static_cast<std::size_t>(depth_)];
        ++returns_;
    }
    // At 512 open levels no further line is entered until one returns.
    if (enterable_.load() == 0 || depth_ >= kLines) return;
    const Word sp = state_.sp.Get();
    if (!state_.memory.Contains(sp)) return;  // no room to save cp: stays pending
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        Line& entry = lines_[i];
        if (!entry.pending || entry.vector == 0) continue;
        // Save cp - 1, so that the handler's RETN and the advance of Step
        // resume at the instruction that was next.
        state_.memory.Set(sp, WrapSub(state_.cp.Get(), 1));
        state_.sp.Dec();
        state_.cp.Set(entry.vector);
        entry.pending = false;
        enterable_.fetch_sub(1);
        state_.il.Inc();
        const auto level = static_cast<std::size_t>(depth_);
        levelIl_[level] = state_.il.Get();
        levelLine_[level] = static_cast<Word>(i);
        ++entries_;
        // The line's sources move to the level, so raises during the handler gather anew for the
        // line's next entry.
        waiting_[level].swap(entry.semaphores);
        entry.semaphores.clear();
        ++depth_;
        break;
    }
}

Word InterruptController::Reset() {
    std::lock_guard lock(mutex_);
    // Every Programm resets: skip the 512 lines when no program enabled one.
    if (linesTouched_) {
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            ReleaseAll(waiting_[i]);
            ReleaseAll(lines_[i].semaphores);
            lines_[i].vector = 0;
            lines_[i].pending = false;
        }
        linesTouched_ = false;
    }
    enabledCount_ = 0;
    enterable_.store(0);
    depth_ = 0;
    UpdateAttention();
    return 0;
}

Word InterruptController::LowestPending() const {
    std::lock_guard lock(mutex_);
    if (!linesTouched_) return -1;
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].pending) return static_cast<Word>(i);
    return -1;
}

InterruptState InterruptController::Capture() const {
    std::lock_guard lock(mutex_);
    InterruptState state;
    state.depth = depth_;
    state.levelIl.assign(levelIl_.begin(), levelIl_.begin() + depth_);
    state.levelLine.assign(levelLine_.begin(), levelLine_.begin() + depth_);
    if (!linesTouched_) return state;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const Line& entry = lines_[i];
        if (entry.vector != 0 || entry.pending)
            state.lines.push_back({static_cast<Word>(i), entry.vector, entry.pending});
    }
    return state;
}

void InterruptController::Restore(const InterruptState& state) {
    std::lock_guard lock(mutex_);
    // Reset locks the same recursive mutex again, which is allowed; it also releases every stored
    // semaphore.
    Reset();
    int enterable = 0;
    for (const InterruptLineState& saved : state.lines) {
        if (!IsLine(saved.line)) continue;
        Line& entry = lines_[static_cast<std::size_t>(saved.line)];
        entry.vector = saved.vector;
        entry.pending = saved.pending;
        if (saved.vector != 0) ++enabledCount_;
        if (saved.vector != 0 && saved.pending) ++enterable;
        linesTouched_ = true;
    }
    // A saved depth outside 0 to 512 is clamped; level entries beyond the saved vectors' length
    // keep their current values.
    depth_ = std::clamp(state.depth, 0, kLines);
    for (int level = 0; level < depth_ && level < static_cast<int>(state.levelIl.size()); ++level)
        levelIl_[static_cast<std::size_t>(level)] = state.levelIl[static_cast<std::size_t>(level)];
    for (int level = 0; level < depth_ && level < static_cast<int>(state.levelLine.size()); ++level)
        levelLine_[static_cast<std::size_t>(level)] =
            state.levelLine[static_cast<std::size_t>(level)];
    enterable_.store(enterable);
    UpdateAttention();
}

Word InterruptController::Depth() const {
    std::lock_guard lock(mutex_);
    return depth_;
}

bool InterruptController::IsPending(Word line) const {
    if (!IsLine(line)) return false;
    std::lock_guard lock(mutex_);
    return lines_[static_cast<std::size_t>(line)].pending;
}

Word InterruptController::Vector(Word line) const {
    if (!IsLine(line)) return 0;
    std::lock_guard lock(mutex_);
    return lines_[static_cast<std::size_t>(line)].vector;
}

}  // namespace tavrin
