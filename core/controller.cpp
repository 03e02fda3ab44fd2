/*
 * Runs the simulated machine, either on a worker thread (Run, RunSteps) or on the caller's thread
 * (RunHere). Other threads reach a running loop through bits of the atomic stopRequested_: stop,
 * snapshot, reconsider, and the interrupt bit that the interrupt unit raises. RunThread picks the
 * plain Loop or the observed one, which adds breakpoints, tracing, step limits, slowed speed and
 * undo records, and picks again after a reconsider request. Undo history is guarded by undoMutex_
 * and cleared by Reset, by WriteInstruction and when an unbounded full-speed run starts.
 */
#include "core/controller.h"

#include <algorithm>
#include <system_error>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

namespace tavrin {

namespace {
// Large enough for any classroom program, small enough that records × 5 bytes
// never overflows a word.
constexpr Word kMaxRecords = 1 << 24;
}  // namespace

// The state and memorySize_ are both clamped to 0..kMaxRecords, with one atomic breakpoint flag
// per record. The interrupt unit is handed stopRequested_ and kInterruptBit so it can raise that
// bit.
Controller::Controller(Word memorySize)
    : state_(std::clamp<Word>(memorySize, 0, kMaxRecords)),
      isa_(state_),
      io_(state_, *this),
      interrupts_(state_),
      memorySize_(std::clamp<Word>(memorySize, 0, kMaxRecords)),
      breakpoints_(std::make_unique<std::atomic<bool>[]>(static_cast<std::size_t>(memorySize_))) {
    interrupts_.SignalThrough(&stopRequested_, kInterruptBit);
    Reset();
}

// Stops and joins any worker, whose lambda captures this, before the members go away.
Controller::~Controller() {
    Stop();
    JoinWorker();
}

// Registers, port selection, interrupts, fault, halt reason and step count start over, with bp and
// sp on the last record; memory stays as it is, and Clear wipes it too. Example: 1024 records give
// bp = sp = 1023.
Word Controller::Reset() {
    state_.result.Set(0);
    state_.wp.Set(0);
    state_.il.Set(0);
    state_.akku.Set(0);
    state_.cp.Set(0);
    state_.bp.Set(memorySize_ - 1);
    state_.sp.Set(state_.bp.Get());
    io_.SelectPort(ports::kUser);
    interrupts_.Reset();
    state_.fault = Fault{};
    lastHalt_ = HaltReason::None;
    steps_ = 0;
    std::lock_guard lock(undoMutex_);
    undo_.Clear();
    return 0;
}

Word Controller::Clear() {
    Reset();
    state_.memory.Clear();
    return 0;
}

// Stores at wp and advances it, so repeated calls fill consecutive records, keeping only the
// opcode's low 8 bits. Past the end of memory it returns kWriteRefused and writes nothing. Undo is
// dropped because its records would no longer match memory.
Word Controller::WriteInstruction(Word opcode, Word operand) {
    const Word wp = state_.wp.Get();
    if (!state_.memory.Contains(wp)) return kWriteRefused;
    state_.memory.Write(wp, Instruction::Make(static_cast<std::uint8_t>(opcode & 0xFF), operand));
    state_.wp.Inc();
    std::lock_guard lock(undoMutex_);
    undo_.Clear();
    return 0;
}

Word Controller::Run() {
    return StartWorker(0);
}

// Like StartWorker with no budget, but the loop runs on the calling thread and returns only when
// it halts; nothing happens while a run or a worker is active.
void Controller::RunHere() {
    if (running_.load() != 0 || workerAlive_.load()) return;
    JoinWorker();
    runBudget_ = 0;
    if (speed_.load() == 0) {
        std::lock_guard lock(undoMutex_);
        undo_.Clear();
    }
    running_.store(1);
    stopRequested_.fetch_and(kInterruptBit);
    workerAlive_.store(true);
    RunThread();
}

// A count of 0 starts nothing.
Word Controller::RunSteps(std::uint64_t count) {
    return count == 0 ? 0 : StartWorker(count);
}

// The flags are set before the thread starts, so a Stop that comes at once is seen. If the thread
// cannot start, the flags are reset and kRunFailed is returned, with runError_ telling why.
Word Controller::StartWorker(std::uint64_t budget) {
    if (running_.load() != 0) return 0;
    if (workerAlive_.load()) return 0;  // the previous worker is still ending
    JoinWorker();
    runBudget_ = budget;
    // Undo covers only instructions executed while stepping or slowed.
    if (budget == 0 && speed_.load() == 0) {
        std::lock_guard lock(undoMutex_);
        undo_.Clear();
    }
    running_.store(1);
    stopRequested_.fetch_and(kInterruptBit);  // a new run: only pending interrupt work stays
    workerAlive_.store(true);
    try {
        thread_ = std::thread([this] { RunThread(); });
    } catch (const std::system_error& error) {
        workerAlive_.store(false);
        running_.store(0);
        runError_ = std::string("cannot start the worker thread: ") + error.what();
        return kRunFailed;
    }
    runError_.clear();
    return 0;
}

Word Controller::Stop() {
    {
        // Taking the mutex orders the flag before a sleeper's check, so a
        // delay that is just starting cannot miss the wake-up.
        std::lock_guard lock(sleepMutex_);
        stopRequested_.fetch_or(kStopBit);
    }
    sleepWake_.notify_all();
    return 0;
}

Word Controller::SetIoCallbacks(OutCallback output, InCallback input) {
    return io_.SetCallbacks(std::move(output), std::move(input));
}

// An unknown or unnamed register reads as 0.
Word Controller::GetRegister(std::string_view name) const {
    const RegisterInfo* info = FindRegister(name);
    return info != nullptr && info->named ? state_.RegisterOf(info->id).Get() : 0;
}

void Controller::Wait() {
    JoinWorker();
}

// Returns true when the whole duration passed and false when a stop request ended it early.
bool Controller::SleepUnlessStopped(std::chrono::milliseconds duration) {
#ifdef __EMSCRIPTEN__
    // No threads in the browser: the wait hands the event loop back in short
    // pieces (Asyncify), and a stop request arrives between two of them.
    constexpr std::chrono::milliseconds kPiece{10};
    const auto end = std::chrono::steady_clock::now() + duration;
    while (!StopRequested()) {
        // Rounded up, so a remainder under a millisecond still sleeps a whole millisecond instead
        // of spinning.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left <= std::chrono::milliseconds::zero()) return true;
        emscripten_sleep(static_cast<unsigned>(std::min(left, kPiece).count()));
    }
    return false;
#else
    std::unique_lock lock(sleepMutex_);
    return !sleepWake_.wait_for(lock, duration, [this] { return StopRequested(); });
#endif
}

void Controller::JoinWorker() {
    if (thread_.joinable()) thread_.join();
}

// Loop returns no halt reason after a reconsider request, and the loop is then chosen anew.
// firstOfRun lets the first instruction pass its own breakpoint, so a run resumed there moves on.
// lastHalt_ is written before running_ drops to 0.
void Controller::RunThread() {
    bool firstOfRun = true;
    std::optional<HaltReason> halt;
    while (!halt) {
        halt = NeedsObservedLoop() ? Loop<true>(firstOfRun) : Loop<false>(firstOfRun);
        firstOfRun = false;
    }
    lastHalt_ = *halt;
    running_.store(0);
    workerAlive_.store(false);
}

bool Controller::NeedsObservedLoop() const {
    return traceHook_ || stepLimit_ != 0 || runBudget_ != 0 || speed_.load() != 0 ||
           breakpointCount_.load() != 0;
}

// With only the interrupt bit set, no other flag needs clearing. Otherwise snapshot and reconsider
// are cleared once taken, while the stop bit stays until the next run starts. Only the unobserved
// loop services interrupts here; the observed one has done so right after the step.
Controller::Request Controller::ServeRequests(bool serviceInterrupts) {
    // The interrupt check comes first: Service runs between the instruction
    // and the stop test.
    if (stopRequested_.load() == kInterruptBit) {
        if (serviceInterrupts) interrupts_.Service();
        return Request::Continue;
    }
    const Word flags = stopRequested_.fetch_and(~(kSnapshotBit | kReconsiderBit));
    if (serviceInterrupts && (flags & kInterruptBit) != 0) interrupts_.Service();
    if ((flags & kStopBit) != 0) return Request::Stop;
    if ((flags & kSnapshotBit) != 0) Publish();
    return (flags & kReconsiderBit) != 0 ? Request::Reconsider : Request::Continue;
}

template <bool kObserved>
std::optional<HaltReason> Controller::Loop(bool firstOfRun) {
    // The count is kept locally and written back to steps_ before requests are served and on every
    // exit, so Publish and watchers see it.
    std::uint64_t steps = steps_;
    std::optional<HaltReason> halt;
    [[maybe_unused]] bool checkBreakpoint = !firstOfRun;
    [[maybe_unused]] auto deadline = std::chrono::steady_clock::now();
    [[maybe_unused]] std::vector<Word> memoryBefore;
    for (;;) {
        [[maybe_unused]] Word cp = 0;
        [[maybe_unused]] Instruction fetched;
        [[maybe_unused]] bool recording = false;
        [[maybe_unused]] UndoRecord undo;
        if constexpr (kObserved) {
            cp = state_.cp.Get();
            if (checkBreakpoint && breakpointCount_.load() != 0 && HasBreakpoint(cp)) {
                halt = HaltReason::Breakpoint;
                break;
            }
            checkBreakpoint = true;
            // The fetched record is kept for the trace, and the whole memory is copied before the
            // step so the undo record can list just the addresses that changed.
            fetched = *state_.memory.RecordAt(cp);
            recording = runBudget_ != 0 || speed_.load() != 0;
            if (recording) {
                undo.registers = state_.Registers();
                undo.selectedPort = io_.SelectedPort();
                memoryBefore.resize(static_cast<std::size_t>(memorySize_));
                for (Word a = 0; a < memorySize_; ++a)
                    memoryBefore[static_cast<std::size_t>(a)] = state_.memory.Get(a);
                // An OUT to a cell port also saves that cell's old value.
                if (fetched.opcode == OP_OUT && IoUnit::IsCell(io_.SelectedPort())) {
                    undo.cellChanged = true;
                    undo.cellPort = io_.SelectedPort();
                    undo.cellValue = io_.Cell(undo.cellPort);
                }
            }
        }
        // A zero from Step ends the run: a fault if state_.fault is set, otherwise a stop whose
        // instruction is still counted and traced.
        if (Step() == 0) {
            if (state_.fault) {
                halt = HaltReason::Fault;
                break;
            }
            ++steps;
            if constexpr (kObserved) {
                if (traceHook_) traceHook_({steps, cp, fetched.opcode, fetched.Operand(), state_});
            }
            halt = HaltReason::Stop;
            break;
        }
        ++steps;
        if constexpr (kObserved) {
            if (traceHook_) traceHook_({steps, cp, fetched.opcode, fetched.Operand(), state_});
            // Observed runs check interrupts here, so that undo and budgets see their effect.
            if ((stopRequested_.load() & kInterruptBit) != 0) interrupts_.Service();
        }
        if constexpr (kObserved) {
            if (recording) {
                for (Word a = 0; a < memorySize_; ++a) {
                    const Word old = memoryBefore[static_cast<std::size_t>(a)];
                    if (state_.memory.Get(a) != old) undo.memory.emplace_back(a, old);
                }
                std::lock_guard lock(undoMutex_);
                undo_.Push(std::move(undo));
            }
            // stepLimit_ bounds the steps counted since Reset; runBudget_ counts down only this
            // run's steps.
            if (stepLimit_ != 0 && steps >= stepLimit_) {
                halt = HaltReason::StepLimit;
                break;
            }
            if (runBudget_ != 0 && --runBudget_ == 0) {
                halt = HaltReason::StepLimit;
                break;
            }
            if (const Word speed = speed_.load(); speed > 0) {
                // Watchers see every instruction of a slowed run.
                steps_ = steps;
                Publish();
                // Example: speed 4 gives a 250000 µs period. The deadline never falls more than
                // one period behind now, so a late run catches up by about one instruction rather
                // than rushing through many; a stop or reconsider request ends the wait early.
                const auto period = std::chrono::microseconds(1'000'000 / speed);
                deadline = std::max(deadline + period, std::chrono::steady_clock::now() - period);
                std::unique_lock lock(sleepMutex_);
                sleepWake_.wait_until(lock, deadline, [this] {
                    return (stopRequested_.load() & (kStopBit | kReconsiderBit)) != 0;
                });
            }
        }
        // Only a set flag takes the slower path; a reconsider request leaves halt empty, so
        // RunThread selects the loop again.
        if (stopRequested_.load() != 0) [[unlikely]] {
            steps_ = steps;
            const Request request = ServeRequests(!kObserved);
            if (request == Request::Stop) {
                halt = HaltReason::Request;
                break;
            }
            if (request == Request::Reconsider) break;  // the caller chooses the loop anew
        }
    }
    steps_ = steps;
    return halt;
}

}  // namespace tavrin
