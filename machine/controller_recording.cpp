// The Controller's recording of a run and its travel: the inputs from
// outside as they are taken, copies of the machine every so many steps, the
// events for display, and going over recorded steps again.
#include <algorithm>
#include <iterator>

#include "machine/controller.h"

namespace tavrin {

// Counts the log entries plus every recorded port read across all ports. CutIfFull subtracts the
// entry count from this to get the number of reads again after a cut.
std::size_t InputLog::Size() const {
    std::size_t size = entries.size();
    for (const auto& [port, values] : reads) size += values.size();
    return size;
}

// Keeps everything up to and including `step`. Erasing from the first later entry to the end
// relies on entries and reads being in step order, which holds because Log and Took only append.
void InputLog::TruncateAfter(std::uint64_t step) {
    entries.erase(std::find_if(entries.begin(), entries.end(),
                               [step](const InputEntry& entry) { return entry.step > step; }),
                  entries.end());
    // The replay position is clamped so it never points past the shortened list.
    next = std::min(next, entries.size());
    for (auto& [port, values] : reads) {
        values.erase(std::find_if(values.begin(), values.end(),
                                  [step](const Read& read) { return read.step > step; }),
                     values.end());
    }
}

// Drops the entries at or before `step` and moves the replay position back by as many. For
// example, with next 5 and 3 removed, next becomes 2; with next 2, it becomes 0.
void InputLog::CutBefore(std::uint64_t step) {
    const auto kept = std::find_if(entries.begin(), entries.end(),
                                   [step](const InputEntry& entry) { return entry.step > step; });
    const auto cut = static_cast<std::size_t>(std::distance(entries.begin(), kept));
    entries.erase(entries.begin(), kept);
    next = next > cut ? next - cut : 0;
    for (auto& [port, values] : reads) {
        // The last value read up to `step` is what later reads compare with.
        const auto later = std::find_if(values.begin(), values.end(),
                                        [step](const Read& read) { return read.step > step; });
        // One read at or before `step` is kept, because Took stores only changes. For example,
        // reads at steps 2, 5 and 9 cut at 6 leave 5 and 9, so ReadAt at step 7 still finds step
        // 5's value.
        if (later - values.begin() > 1) values.erase(values.begin(), later - 1);
    }
}

// Binary search, so it needs entries sorted by step. Returns the index of the first entry later
// than `step`, or the size when there is none.
std::size_t InputLog::FirstAfter(std::uint64_t step) const {
    return static_cast<std::size_t>(
        std::partition_point(entries.begin(), entries.end(),
                             [step](const InputEntry& entry) { return entry.step <= step; }) -
        entries.begin());
}

// Returns the value last read on the port at or before `step`. With reads (3, 7) and (8, 2), step
// 5 gives 7 and step 2 gives 0, the same as a port that was never read.
Word InputLog::ReadAt(Word port, std::uint64_t step) const {
    const auto found = reads.find(port);
    if (found == reads.end()) return 0;
    const std::vector<Read>& values = found->second;
    const auto after = std::partition_point(values.begin(), values.end(),
                                            [step](const Read& read) { return read.step <= step; });
    return after == values.begin() ? 0 : std::prev(after)->value;
}

// Starts the recording over at the current step. Travel can no longer reach anything earlier, and
// StartRecording will take the first copy again on the next run.
void Controller::ForgetRecording() {
    inputs_.Clear();
    checkpoints_.clear();
    recent_.clear();
    checkpointEvery_ = firstInterval_;
    recordEnd_ = steps_;
    earliest_ = steps_;
    recordingStarted_ = false;
    wentBack_ = false;
    delayedMs_ = 0;
    hostTimeUs_ = 0;
    lastClockEventUs_ = -1;
    hostStep_ = steps_;
    hostLook_ = std::chrono::steady_clock::now();
    pendingEvents_.clear();
    events_.Clear();
}

// Runs once per recording. The first checkpoint is what Travel falls back to. Each external port's
// starting value becomes an event so that the display begins from it.
void Controller::StartRecording() {
    if (recordingStarted_) return;
    recordingStarted_ = true;
    TakeCheckpoint();
    recentDue_ = steps_ + kRecentCopyInterval;
    for (const auto& [port, value] : checkpoints_.back().external)
        Emit(RunEventKind::PortStart, port, value);
}

// The recent copies form a short queue of at most kRecentCopies. The oldest is dropped, and the
// next copy is due kRecentCopyInterval steps from now.
void Controller::KeepRecent() {
    recent_.push_back(CopyMachine());
    if (recent_.size() > kRecentCopies) recent_.pop_front();
    recentDue_ = steps_ + kRecentCopyInterval;
}

void Controller::TakeCheckpoint() {
    checkpoints_.push_back(CopyMachine());
    // If the limit were 8, copies at steps 0, 100, …, 700 would thin to 0, 200, 400 and 600. The
    // interval doubles from 100 to 200, so later copies keep that spacing.
    if (checkpoints_.size() < kMaxCheckpoints) return;
    // Every other one goes, the first (the earliest reachable) staying.
    std::size_t kept = 1;
    for (std::size_t i = 2; i < checkpoints_.size(); i += 2)
        checkpoints_[kept++] = std::move(checkpoints_[i]);
    checkpoints_.resize(kept);
    checkpointEvery_ *= 2;
}

// Copies every memory record and all other machine state. It includes the delay and host time, so
// TimeAt gives the same answer after a restore.
Checkpoint Controller::CopyMachine() {
    Checkpoint copy;
    copy.step = steps_;
    copy.registers = state_.Registers();
    const std::span<const Instruction> records = state_.memory.Records();
    copy.memory.assign(records.begin(), records.end());
    copy.selectedPort = io_.SelectedPort();
    copy.cells = io_.UsedCells();
    copy.interrupts = interrupts_.Capture();
    copy.devices = devices_.State();
    copy.random = io_.RandomState();
    if (ExternalPorts* external = io_.External()) copy.external = external->Capture();
    copy.delayedMs = delayedMs_;
    copy.hostTimeUs = hostTimeUs_;
    return copy;
}

// Each record is written back through Write. The undo records are dropped because they describe
// steps around the position the machine has just left.
void Controller::RestoreCheckpoint(const Checkpoint& copy) {
    for (std::size_t a = 0; a < copy.memory.size(); ++a)
        state_.memory.Write(static_cast<Word>(a), copy.memory[a]);
    state_.SetRegisters(copy.registers);
    io_.SelectPort(copy.selectedPort);
    io_.RestoreCells(copy.cells);
    io_.SetRandomState(copy.random);
    interrupts_.Restore(copy.interrupts);
    devices_.Restore(copy.devices);
    if (ExternalPorts* external = io_.External()) {
        for (const auto& [port, value] : copy.external) external->Restore(port, value);
    }
    delayedMs_ = copy.delayedMs;
    hostTimeUs_ = copy.hostTimeUs;
    steps_ = copy.step;
    ForgetUndo();
}

// A live run returns the steps until the next checkpoint or recent copy is due. For example, last
// copy at 1000, every 500, recent due at 1300 and steps at 1200 give 100.
std::uint64_t Controller::RecordingBudget() const {
    if (!Replaying()) {
        if (checkpoints_.empty()) return kPollEvery;
        const std::uint64_t due = std::min(checkpoints_.back().step + checkpointEvery_, recentDue_);
        return due > steps_ ? due - steps_ : 1;
    }
    // While replaying, a round goes no further than the recording's end or the next logged input.
    std::uint64_t budget = recordEnd_ - steps_;
    const std::vector<InputEntry>& entries = inputs_.entries;
    std::size_t i = inputs_.next;
    // Those due before the next instruction are taken as the loop starts.
    while (i < entries.size() && entries[i].phase == InputPhase::Before &&
           entries[i].step == steps_ + 1)
        ++i;
    if (i < entries.size()) {
        const InputEntry& entry = entries[i];
        // An After entry applies once its step has run, so the run may reach that step. A Before
        // entry applies ahead of its step, so the run stops one short. For example, at step 10
        // with a Before entry for 15, the budget is 4.
        const std::uint64_t stop = entry.phase == InputPhase::After ? entry.step : entry.step - 1;
        if (stop > steps_) budget = std::min(budget, stop - steps_);
    }
    // Never zero, so every round makes progress.
    return std::max<std::uint64_t>(budget, 1);
}

// Leaves replay at the current step. The recorded future (inputs, later copies except the first,
// and events) is discarded. Unless a clock is installed, host time resumes from the recorded time
// at this step.
void Controller::GoLive() {
    wentBack_ = false;
    recordEnd_ = steps_;
    inputs_.TruncateAfter(steps_);
    inputs_.next = inputs_.entries.size();
    FlushEvents(steps_);
    while (checkpoints_.size() > 1 && checkpoints_.back().step > steps_) checkpoints_.pop_back();
    while (!recent_.empty() && recent_.back().step > steps_) recent_.pop_back();
    recentDue_ = steps_ + kRecentCopyInterval;
    events_.TruncateAfter(steps_);
    if (!io_.HasInstalledClock()) {
        hostTimeUs_ = events_.TimeAt(steps_);
        lastClockEventUs_ = hostTimeUs_;
    }
    hostLook_ = std::chrono::steady_clock::now();
    hostStep_ = steps_;
    ResumeTimer();
}

// Only live runs add to the log, so replayed and travelled steps never log their inputs twice.
void Controller::Log(const InputEntry& entry) {
    if (wentBack_ || travelling_) return;
    inputs_.entries.push_back(entry);
    inputs_.next = inputs_.entries.size();
    CutIfFull();
}

// For example, with 6 checkpoints the middle is 3. Copies 0 to 2 go, and copy 3's step becomes
// both the earliest reachable step and the cut point for inputs.
void Controller::CutIfFull() {
    if (inputs_.entries.size() + readCount_ < kMaxInputs || checkpoints_.size() < 2) return;
    // The oldest half of the run goes: travel reaches from the middle copy on.
    const std::size_t middle = checkpoints_.size() / 2;
    const std::uint64_t cut = checkpoints_[middle].step;
    checkpoints_.erase(checkpoints_.begin(),
                       checkpoints_.begin() + static_cast<std::ptrdiff_t>(middle));
    inputs_.CutBefore(cut);
    readCount_ = inputs_.Size() - inputs_.entries.size();
    earliest_ = cut;
}

// The value a replayed IN sees is the one recorded as read at or before its step.
Word Controller::Replayed(Word port) {
    return inputs_.ReadAt(port, ioStep_);
}

// A repeat of the last value read is not stored. Reads of 4, 4 and 7 at steps 10, 20 and 30 store
// only (10, 4) and (30, 7), and ReadAt at 20 still gives 4.
void Controller::Took(Word port, Word value) {
    if (port == ports::kUser) Emit(RunEventKind::Answer, port, value, ioStep_);
    std::vector<InputLog::Read>& values = inputs_.reads[port];
    if (!values.empty() && values.back().value == value) return;
    values.push_back({ioStep_, value});
    ++readCount_;
    CutIfFull();
}

void Controller::Wrote(Word port, Word value) {
    Emit(RunEventKind::PortWrite, port, value, ioStep_);
}

void Controller::Delayed(Word milliseconds) {
    Emit(RunEventKind::Delay, 0, milliseconds, ioStep_);
    // These milliseconds count toward run time when a clock is installed.
    delayedMs_ += static_cast<std::uint64_t>(milliseconds);
}

std::int64_t Controller::RunTimeUs() const {
    return TimeAt(steps_);
}

// With an installed clock, each step counts one microsecond and delays are added on top. Otherwise
// the time is the host time last sampled, whatever the step.
std::int64_t Controller::TimeAt(std::uint64_t step) const {
    if (io_.HasInstalledClock())
        return static_cast<std::int64_t>(step + delayedMs_ * kMicrosecondsPerMillisecond);
    return hostTimeUs_;
}

// Adds the wall time since the last look. Events still waiting for a time get one spread by step
// between the two looks. For example, 1000 to 2000 µs over steps 100 to 200 puts an event at step
// 150 at 1500.
void Controller::SampleHostTime(std::uint64_t stepNow) {
    // Only a run's own time counts: a halted machine's clock stands still.
    if (io_.HasInstalledClock() || wentBack_ || travelling_ || running_.load() == 0) return;
    const auto now = std::chrono::steady_clock::now();
    const std::int64_t before = hostTimeUs_;
    const std::int64_t after =
        before + std::chrono::duration_cast<std::chrono::microseconds>(now - hostLook_).count();
    const std::uint64_t from = hostStep_;
    // The step is never moved backward, even if the caller passes an earlier one.
    const std::uint64_t to = std::max(stepNow, from);
    for (RunEvent& event : pendingEvents_) {
        if (event.timeUs >= 0) continue;
        if (event.step >= to || to == from) {
            event.timeUs = after;
        } else if (event.step <= from) {
            event.timeUs = before;
        } else {
            const double share =
                static_cast<double>(event.step - from) / static_cast<double>(to - from);
            event.timeUs =
                before + static_cast<std::int64_t>(share * static_cast<double>(after - before));
        }
    }
    hostTimeUs_ = after;
    hostStep_ = to;
    hostLook_ = now;
    // A Clock event goes out at most once per kMicrosecondsPerMillisecond of host time.
    if (after - lastClockEventUs_ >= static_cast<std::int64_t>(kMicrosecondsPerMillisecond)) {
        lastClockEventUs_ = after;
        pendingEvents_.push_back({to, after, 0, 0, RunEventKind::Clock});
    }
}

void Controller::Emit(RunEventKind kind, Word subject, Word value, std::uint64_t step) {
    // Nothing is emitted while replaying or travelling. GoLive truncates the events at the point
    // where the run goes its own way.
    if (wentBack_ || travelling_) return;
    // On the host's clock the time is filled in at the next look at it.
    const std::int64_t time = io_.HasInstalledClock() ? TimeAt(step) : -1;
    pendingEvents_.push_back({step, time, subject, value, kind});
    if (pendingEvents_.size() >= kEventBatch) FlushEvents(step);
}

void Controller::FlushEvents(std::uint64_t stepNow) {
    // Sampling comes first, so every pending event has its time before it is stored and sent to
    // the sink.
    SampleHostTime(stepNow);
    if (pendingEvents_.empty()) return;
    events_.Append(pendingEvents_);
    if (eventSink_) {
        for (const RunEvent& event : pendingEvents_) eventSink_(event);
    }
    pendingEvents_.clear();
}

// Only a STOP and a fault become events. A breakpoint, a request or the step limit emits nothing.
void Controller::Halted(HaltReason reason) {
    if (reason == HaltReason::Stop) {
        Emit(RunEventKind::Stop, state_.cp.Get(), 0);
    } else if (reason == HaltReason::Fault) {
        Emit(RunEventKind::Fault, state_.fault.cp, static_cast<Word>(state_.fault.kind));
    }
}

// For example, from 1000 to 1500 with 200 kept, steps 1000 to 1300 run at full speed in rounds
// capped by RecordingBudget. The last 200 run observed, recording undo for a quick step back.
void Controller::ReplayTo(std::uint64_t target, std::uint64_t kept) {
    travelling_ = true;
    // Posted inputs wait for the next run; only the stop bit would cut this short.
    stopRequested_.fetch_and(kInterruptBit | kInputBit);
    while (steps_ < target) {
        const std::uint64_t left = target - steps_;
        std::optional<HaltReason> halt;
        if (left <= kept) {
            // The last steps are kept, so that step back from there is quick.
            std::uint64_t budget = left;
            halt = ObservedLoop(budget, false);
        } else {
            std::uint64_t budget = std::min(left - kept, RecordingBudget());
            halt = FullSpeedLoop(budget);
        }
        if (halt) {
            lastHalt_ = *halt;
            break;
        }
    }
    travelling_ = false;
}

TravelResult Controller::Travel(std::uint64_t step) {
    return TravelKeeping(step, keptSteps_);
}

TravelResult Controller::TravelKeeping(std::uint64_t step, std::uint64_t kept) {
    // Refuses while a run or the worker is going. An out-of-range step returns the nearest
    // reachable bound instead.
    if (running_.load() != 0 || workerAlive_.load()) return {TravelOutcome::Running, 0};
    JoinWorker();
    if (step > recordEnd_) return {TravelOutcome::BeyondEnd, recordEnd_};
    if (step < earliest_) return {TravelOutcome::BeforeEarliest, earliest_};
    if (!recordingStarted_) return {TravelOutcome::Done, step};  // nothing ran: here is step 0
    // From the nearest copy at or before the step, or from here when here is
    // on the way and nearer.
    const auto after =
        std::partition_point(checkpoints_.begin(), checkpoints_.end(),
                             [step](const Checkpoint& copy) { return copy.step <= step; });
    // The last checkpoint at or before the step.
    const Checkpoint* base = &*std::prev(after);
    for (const Checkpoint& copy : recent_) {
        // A recent copy must not predate earliest_, since CutIfFull does not trim the recent
        // queue.
        if (copy.step <= step && copy.step > base->step && copy.step >= earliest_) base = &copy;
    }
    // A STOP counts as a step: right after it, the machine stays halted on it.
    const bool stoppedThere = lastHalt_ == HaltReason::Stop && steps_ == step;
    // Restores only when the target lies behind or the current step lies before the base. For
    // example, at 800 with base 500 and target 900, the machine just runs 100 steps on.
    if (steps_ > step || steps_ < base->step) RestoreCheckpoint(*base);
    state_.fault = Fault{};
    lastHalt_ = HaltReason::None;
    slicePaused_ = false;
    // Behind the recording's end, the loops take their inputs from the log instead of live
    // sources.
    wentBack_ = steps_ < recordEnd_;
    inputs_.next = inputs_.FirstAfter(steps_);
    ReplayTo(step, kept);
    if (stoppedThere) lastHalt_ = HaltReason::Stop;
    // Only a STOP survives a travel, and only when the target is that STOP's own step.
    if (lastHalt_ != HaltReason::Stop) lastHalt_ = HaltReason::None;
    return {TravelOutcome::Done, step};
}

std::uint64_t Controller::RecordedSteps() const {
    // During a run the worker owns recordEnd_, so the value comes from its last published snapshot
    // under the lock.
    if (running_.load() == 0) return recordEnd_;
    // During a run, the latest copy the worker published tells.
    std::lock_guard lock(snapshotMutex_);
    return published_.recordedSteps;
}

std::uint64_t Controller::EarliestStep() const {
    if (running_.load() == 0) return earliest_;
    std::lock_guard lock(snapshotMutex_);
    return published_.earliestStep;
}

// A second post to the same port before the loop takes it replaces the earlier value. The input
// bit makes the loops call ApplyPosted.
void Controller::PostPortInput(Word port, Word value) {
    std::lock_guard lock(postMutex_);
    const auto same = std::find_if(postedPorts_.begin(), postedPorts_.end(),
                                   [port](const auto& posted) { return posted.first == port; });
    if (same != postedPorts_.end()) {
        same->second = value;
    } else {
        postedPorts_.emplace_back(port, value);
    }
    stopRequested_.fetch_or(kInputBit);
}

}  // namespace tavrin
