// The Controller's debugging interface: breakpoints, speed, step back, and
// copies of the machine for the debugger view.
#include <algorithm>

#include "machine/controller.h"

namespace tavrin {

void Controller::SetBreakpoint(Word address, bool set) {
    if (!state_.memory.Contains(address)) return;
    const bool was = breakpoints_[static_cast<std::size_t>(address)].exchange(set);
    if (was != set) breakpointCount_.fetch_add(set ? 1 : -1);
    {
        std::lock_guard lock(sleepMutex_);
        stopRequested_.fetch_or(kReconsiderBit);
    }
    sleepWake_.notify_all();
}

bool Controller::HasBreakpoint(Word address) const {
    return state_.memory.Contains(address) &&
           breakpoints_[static_cast<std::size_t>(address)].load();
}

void Controller::ClearBreakpoints() {
    for (Word a = 0; a < memorySize_; ++a) SetBreakpoint(a, false);
}

void Controller::SetSpeed(Word instructionsPerSecond) {
    speed_.store(instructionsPerSecond > 0 ? instructionsPerSecond : 0);
    {
        std::lock_guard lock(sleepMutex_);
        stopRequested_.fetch_or(kReconsiderBit);
    }
    sleepWake_.notify_all();
}

std::size_t Controller::UndoDepth() const {
    // Step back travels when it has no step kept: it reaches the whole recording.
    if (running_.load() != 0) return 0;
    return static_cast<std::size_t>(steps_ - std::min(steps_, earliest_));
}

UndoRecord Controller::BeforeStep(std::uint8_t opcode) {
    UndoRecord record;
    record.steps = steps_;
    record.registers = state_.Registers();
    record.selectedPort = io_.SelectedPort();
    if (opcode == OP_OUT && IoUnit::IsCell(record.selectedPort)) {
        record.cell = std::pair{record.selectedPort, io_.Cell(record.selectedPort)};
    }
    record.interrupts = interrupts_.Capture();
    record.devices = devices_.State();
    if (ExternalPorts* external = io_.External()) record.external = external->Capture();
    if (opcode == OP_IN && record.selectedPort == ports::kRandom)
        record.random = std::make_unique<const std::mt19937>(io_.RandomState());
    return record;
}

void Controller::KeepUndo(UndoRecord record) {
    std::lock_guard lock(undoMutex_);
    undo_.Push(std::move(record));
}

void Controller::ForgetUndo() {
    std::lock_guard lock(undoMutex_);
    undo_.Clear();
}

bool Controller::StepBack() {
    if (running_.load() != 0 || workerAlive_.load()) return false;
    UndoRecord record;
    bool kept = false;
    {
        std::lock_guard lock(undoMutex_);
        kept = !undo_.Empty();
        if (kept) record = undo_.Pop();
    }
    if (!kept) {
        // No step kept (a full-speed run, or beyond the last ones kept):
        // the previous step is reached by travel.
        if (steps_ <= earliest_) return false;
        // Keeping fewer steps than a travel does keeps each step back quick;
        // the next thousand then take none.
        return TravelKeeping(steps_ - 1, std::min<std::uint64_t>(keptSteps_, kStepBackKeeps))
                   .outcome == TravelOutcome::Done;
    }
    // The reverse of the order of the writes: the interrupt check came last.
    if (const auto& pushed = record.interruptPush)
        state_.memory.Set(pushed->address, pushed->value);
    if (const auto& stored = record.stored) state_.memory.Set(stored->address, stored->value);
    if (record.cell) io_.SetCell(record.cell->first, record.cell->second);
    io_.SelectPort(record.selectedPort);
    state_.SetRegisters(record.registers);
    interrupts_.Restore(record.interrupts);
    devices_.Restore(record.devices);
    if (record.random) io_.SetRandomState(*record.random);
    if (ExternalPorts* external = io_.External()) {
        for (const auto& [port, value] : record.external) external->Restore(port, value);
    }
    state_.fault = Fault{};
    lastHalt_ = HaltReason::None;
    // A STOP counts as a step but is not recorded, so the count is restored
    // rather than counted down.
    steps_ = record.steps;
    // Forward from here goes over the recording again.
    wentBack_ = steps_ < recordEnd_;
    inputs_.next = inputs_.FirstAfter(steps_);
    return true;
}

void Controller::Publish() {
    FlushEvents(steps_);
    std::lock_guard lock(snapshotMutex_);
    published_.version++;
    published_.registers = state_.Registers();
    published_.memory.resize(static_cast<std::size_t>(memorySize_));
    for (Word a = 0; a < memorySize_; ++a)
        published_.memory[static_cast<std::size_t>(a)] = *state_.memory.RecordAt(a);
    published_.selectedPort = io_.SelectedPort();
    published_.usedCells = io_.UsedCells();
    published_.steps = steps_;
    published_.running = true;
    published_.interrupts = ViewInterrupts();
    published_.recordedSteps = recordEnd_;
    published_.earliestStep = earliest_;
}

void Controller::Snapshot(MachineSnapshot& out) {
    if (running_.load() == 0) {
        // No run in progress: the state is still, so copy it exactly.
        Publish();
        std::lock_guard lock(snapshotMutex_);
        out = published_;
        out.running = false;
        return;
    }
    {
        std::lock_guard lock(snapshotMutex_);
        out = published_;
    }
    stopRequested_.fetch_or(kSnapshotBit);
}

}  // namespace tavrin
