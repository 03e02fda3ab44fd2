// The two loops that run a program: the full-speed loop when nothing needs
// watching, and the observed loop for breakpoints, slowed runs, RunSteps
// budgets, the step limit, the trace and step back. The worker thread and
// RunSlice drive them through RunLoops, which picks one and picks again when
// the loop asks (breakpoints or the speed changed during the run).
#include <algorithm>
#include <iterator>

#include "machine/controller.h"

namespace tavrin {

namespace {
// A worker run has no budget: at a billion instructions a second it would
// last for centuries.
constexpr std::uint64_t kUnlimited = ~std::uint64_t{0};
}  // namespace

void Controller::RunThread(bool continuing) {
    RunLoops(kUnlimited, continuing);
    FlushEvents(steps_);
    running_.store(0);
    workerAlive_.store(false);
}

std::optional<HaltReason> Controller::RunSlice(std::uint64_t maxSteps, bool continuing) {
    if (maxSteps == 0 || running_.load() != 0 || workerAlive_.load()) return std::nullopt;
    const bool resuming = slicePaused_;
    slicePaused_ = false;
    if (resuming && StopRequested()) {
        lastHalt_ = HaltReason::Request;
        return lastHalt_;
    }
    if (!resuming) {
        runBudget_ = 0;
        // A new run: only pending interrupt work and posted raises stay.
        stopRequested_.fetch_and(kInterruptBit | kInputBit);
    }
    running_.store(1);
    const std::optional<HaltReason> halt = RunLoops(maxSteps, resuming || continuing);
    FlushEvents(steps_);
    running_.store(0);
    slicePaused_ = !halt;
    return halt;
}

std::optional<HaltReason> Controller::RunLoops(std::uint64_t budget, bool resuming) {
    // The first instruction of a run is not stopped by its breakpoint, so
    // that Run continues from one.
    bool checkBreakpoint = resuming;
    StartRecording();
    // The timer stood still while the machine was halted, and so does the
    // run's clock.
    if (!resuming) {
        ResumeTimer();
        hostLook_ = std::chrono::steady_clock::now();
        hostStep_ = steps_;
    } else {
        // Going on after a pause within the run (a dialog, a delay, the
        // pacing of a slowed run): the time waited lies before this step.
        SampleHostTime(steps_);
    }
    for (;;) {
        if (!wentBack_) TakeDueCopies();
        // While the clock is read, the full-speed loop comes back here every
        // kPollEvery instructions and reads it as it starts again.
        const bool observed = NeedsObservedLoop();
        std::uint64_t round = std::min(budget, RecordingBudget());
        if (!observed && Timed()) round = std::min(round, kPollEvery);
        const std::uint64_t afterRound = budget - round;
        const std::optional<HaltReason> halt =
            observed ? ObservedLoop(round, checkBreakpoint) : FullSpeedLoop(round);
        budget = afterRound + round;
        if (!wentBack_) recordEnd_ = steps_;
        if (halt) {
            Halted(*halt);
            lastHalt_ = *halt;
            return halt;
        }
        if (budget == 0) return std::nullopt;
        checkBreakpoint = true;
    }
}

void Controller::PollTime(std::uint64_t step, InputPhase phase) {
    const Word now = io_.ClockNow();
    if (timeListener_ != nullptr) timeListener_->TimeReached(now);
    const DeviceState before = devices_.State();
    const bool tick = devices_.TickDue(now);
    // Time passed for the timer: an input too, so that going over the run
    // again repeats it.
    if (!tick && devices_.State() == before) return;
    InputEntry entry;
    entry.step = step;
    entry.phase = phase;
    entry.kind = InputEntry::Kind::Timer;
    entry.devices = devices_.State();
    entry.subject = tick ? ports::kTimerLine : kNoLine;
    Take(entry);
    if (tick)
        Emit(RunEventKind::Tick, ports::kTimerLine, 0,
             phase == InputPhase::Before ? step - 1 : step);
}

void Controller::DelayEnded() {
    if (Timed() && !Replaying()) PollTime(ioStep_, InputPhase::After);
}

void Controller::TimerChanged() {
    // The loop running now may not be reading the clock: it is to choose anew.
    stopRequested_.fetch_or(kReconsiderBit);
}

void Controller::Apply(const InputEntry& entry) {
    switch (entry.kind) {
        case InputEntry::Kind::Raise:
            interrupts_.Raise(entry.subject, nullptr);  // dropped when the line is disabled
            break;
        case InputEntry::Kind::Timer:
            devices_.Restore(entry.devices);
            if (entry.subject != kNoLine) interrupts_.Raise(entry.subject, nullptr);
            break;
        case InputEntry::Kind::PortInput:
            if (ExternalPorts* external = io_.External())
                external->Restore(entry.subject, entry.value);
            break;
    }
}

void Controller::ApplyPosted(InputPhase phase) {
    std::vector<Word> lines;
    std::vector<std::pair<Word, Word>> values;
    {
        std::lock_guard lock(postMutex_);
        stopRequested_.fetch_and(~kInputBit);
        lines.swap(posted_);
        values.swap(postedPorts_);
    }
    InputEntry entry;
    entry.step = phase == InputPhase::Before ? steps_ + 1 : steps_;
    entry.phase = phase;
    // A port's new value comes before the raise it causes.
    entry.kind = InputEntry::Kind::PortInput;
    for (const auto& [port, value] : values) {
        entry.subject = port;
        entry.value = value;
        Take(entry);
        Emit(RunEventKind::PortInput, port, value, steps_);
    }
    entry.kind = InputEntry::Kind::Raise;
    entry.value = 0;
    for (const Word line : lines) {
        entry.subject = line;
        Take(entry);
    }
}

void Controller::InputsBefore(bool takePosted) {
    const bool posted = takePosted && (stopRequested_.load() & kInputBit) != 0;
    // At the recording's end, or with a live input before it (the run goes
    // another way from here), the live inputs take over.
    if (wentBack_ && !travelling_ && (posted || steps_ >= recordEnd_)) GoLive();
    if (wentBack_) {
        const std::vector<InputEntry>& entries = inputs_.entries;
        while (inputs_.next < entries.size() && entries[inputs_.next].step == steps_ + 1 &&
               entries[inputs_.next].phase == InputPhase::Before)
            Apply(entries[inputs_.next++]);
        return;
    }
    if (Timed()) PollTime(steps_ + 1, InputPhase::Before);
    if (posted) ApplyPosted(InputPhase::Before);
}

void Controller::InputsAfter(bool takePosted) {
    if (wentBack_) {
        const std::vector<InputEntry>& entries = inputs_.entries;
        // The Before-entries of this step were taken before it; only After-ones are due.
        while (inputs_.next < entries.size() && entries[inputs_.next].step <= steps_)
            Apply(entries[inputs_.next++]);
    }
    if (!takePosted || (stopRequested_.load() & kInputBit) == 0) return;
    if (wentBack_) {
        // Posted inputs wait while travelling; otherwise a live one ends the recording here.
        if (travelling_) return;
        GoLive();
    }
    ApplyPosted(InputPhase::After);
}

void Controller::Service() {
    const std::uint64_t entries = interrupts_.Entries();
    const std::uint64_t returns = interrupts_.Returns();
    interrupts_.Service();
    if (wentBack_ || travelling_) return;
    const bool entered = interrupts_.Entries() != entries;
    const Word depth = interrupts_.OpenLevels();
    if (interrupts_.Returns() != returns)
        Emit(RunEventKind::Return, interrupts_.ReturnedLine(), entered ? depth - 1 : depth);
    if (entered) Emit(RunEventKind::Enter, interrupts_.TopLine(), depth);
}

bool Controller::NeedsObservedLoop() const {
    if (travelling_) return false;
    return traceHook_ || stepLimit_ != 0 || runBudget_ != 0 || speed_.load() != 0 ||
           breakpointCount_.load() != 0;
}

Controller::Request Controller::ServeRequests(bool serviceInterrupts) {
    // The interrupt check comes first: Service runs between the instruction
    // and the stop test.
    if (!wentBack_ && stopRequested_.load() == kInterruptBit) {
        if (serviceInterrupts) Service();
        return Request::Continue;
    }
    const Word flags = stopRequested_.fetch_and(~(kSnapshotBit | kReconsiderBit));
    if (serviceInterrupts) {
        InputsAfter(true);
        if ((stopRequested_.load() & kInterruptBit) != 0) Service();
    }
    if ((flags & kStopBit) != 0) return Request::Stop;
    if ((flags & kSnapshotBit) != 0) Publish();
    return (flags & kReconsiderBit) != 0 ? Request::Reconsider : Request::Continue;
}

namespace {
// The full-speed loop's dispatch table is written in opcode order.
#define TAVRIN_OPCODE_NUMBER(op, name, kind, effect) op,
constexpr int kOpcodesInOrder[] = {TAVRIN_ALL_OPCODES(TAVRIN_OPCODE_NUMBER)};
#undef TAVRIN_OPCODE_NUMBER
constexpr bool NumberedInOrder() {
    for (int i = 0; i < kAssignedOpcodes; ++i)
        if (kOpcodesInOrder[i] != i) return false;
    return true;
}
static_assert(NumberedInOrder(), "the opcodes are numbered 0, 1, 2, ... in table order");
}  // namespace

std::optional<HaltReason> Controller::FullSpeedLoop(std::uint64_t& budget) {
    // Nothing run here is kept for step back, so older records no longer
    // lead back step by step (travel still does).
    ForgetUndo();
    InputsBefore(false);
    // The registers live apart while the loop runs (see LiveState), and the
    // instruction set is bound here rather than through isa_, so that the
    // compiler sees everything the instructions touch.
    BasicInstructionSet<LiveState> isa(state_);
    LiveState& live = isa.Registers();
    const std::span<const Instruction> records = state_.memory.Records();
    // The step count once the whole budget has run: the count is this less what is left.
    const std::uint64_t stepsAtEnd = steps_ + budget;
    std::uint64_t left = budget;
    std::optional<HaltReason> halt;
    Word cp = 0;
    Word operand = 0;

    // Every instruction kind ends in a dispatch of its own to the next one,
    // rather than all of them in one switch: the host then predicts each of
    // these jumps from the kind before, which a program's loops repeat. One
    // shared jump had to be predicted from a longer history, and how well
    // that went moved with where the code fell in memory and with any
    // interruption of the loop (a timer's tick).
    // clang-format off
#define TAVRIN_LABEL(op, name, kind, effect) &&op_##name,
#define TAVRIN_PASS4 &&pass, &&pass, &&pass, &&pass,
#define TAVRIN_PASS16 TAVRIN_PASS4 TAVRIN_PASS4 TAVRIN_PASS4 TAVRIN_PASS4
#define TAVRIN_PASS64 TAVRIN_PASS16 TAVRIN_PASS16 TAVRIN_PASS16 TAVRIN_PASS16
    static const void* const kDispatch[] = {
        TAVRIN_ALL_OPCODES(TAVRIN_LABEL)
        &&pass, &&pass, &&pass, TAVRIN_PASS64 TAVRIN_PASS64 TAVRIN_PASS64};
    // clang-format on
#undef TAVRIN_PASS64
#undef TAVRIN_PASS16
#undef TAVRIN_PASS4
#undef TAVRIN_LABEL
    static_assert(std::size(kDispatch) == 256,
                  "one entry for every byte value: a new opcode takes the place of one &&pass");

    // Fetches the record at cp and jumps to its kind's code.
#define TAVRIN_DISPATCH                                                                       \
    do {                                                                                      \
        cp = live.cp.Get();                                                                   \
        if (static_cast<std::size_t>(static_cast<UWord>(cp)) >= records.size()) goto outside; \
        const Instruction& record = records[static_cast<std::size_t>(cp)];                    \
        operand = record.Operand();                                                           \
        goto* kDispatch[record.opcode];                                                       \
    } while (false)
    // After an instruction that completed: one test, of the request flags
    // (with the interrupt check's) and of the budget; then the next one.
#define TAVRIN_NEXT                                                                        \
    do {                                                                                   \
        --left;                                                                            \
        live.cp.Inc(); /* a jump left its target minus one there */                        \
        if (left == 0 || stopRequested_.load(std::memory_order_relaxed) != 0) [[unlikely]] \
            goto serve;                                                                    \
        TAVRIN_DISPATCH;                                                                   \
    } while (false)
    // Each kind runs through Execute with its opcode fixed, which leaves its one case.
#define TAVRIN_KIND(op, name, kind, effect)                                            \
    op_##name : {                                                                      \
        if constexpr (op == OP_IN || op == OP_OUT) ioStep_ = stepsAtEnd - left + 1;    \
        if (const Word outcome = Execute(isa, static_cast<std::uint8_t>(op), operand); \
            outcome != kDone) {                                                        \
            /* A STOP counts as a step; a faulting instruction changed nothing. */     \
            if (outcome == kStopped) --left;                                           \
            halt = outcome == kStopped ? HaltReason::Stop : HaltReason::Fault;         \
            goto out;                                                                  \
        }                                                                              \
        TAVRIN_NEXT;                                                                   \
    }

    TAVRIN_DISPATCH;
    TAVRIN_ALL_OPCODES(TAVRIN_KIND)
pass:  // no instruction: passed over
    TAVRIN_NEXT;
serve : {
    live.Save();
    steps_ = stepsAtEnd - left;
    const Request request = ServeRequests(true);
    live.Load();  // the interrupt check may have entered a handler
    if (request == Request::Stop) halt = HaltReason::Request;
    if (request != Request::Continue || left == 0) goto out;
    TAVRIN_DISPATCH;
}
#undef TAVRIN_KIND
#undef TAVRIN_NEXT
#undef TAVRIN_DISPATCH
outside:
    RecordFault(live, FaultKind::CodeOutsideMemory, cp);
    halt = HaltReason::Fault;
out:
    live.Save();
    budget = left;
    steps_ = stepsAtEnd - left;
    return halt;
}

std::optional<HaltReason> Controller::ObservedLoop(std::uint64_t& budget, bool checkBreakpoint) {
    // Stepping (RunSteps), slowed runs and the last steps of a travel are
    // kept for step back.
    const bool recording = runBudget_ != 0 || speed_.load() != 0 || travelling_;
    if (!recording) ForgetUndo();
    // Unrecorded, the clock is read once per kPollEvery instructions, from the first.
    std::uint64_t sincePoll = kPollEvery;
    std::optional<WordBefore> stored;
    InstructionSet isa(state_, recording ? &stored : nullptr);
    auto deadline = std::chrono::steady_clock::now();
    for (;;) {
        const Word cp = state_.cp.Get();
        if (checkBreakpoint && !travelling_ && HasBreakpoint(cp)) return HaltReason::Breakpoint;
        checkBreakpoint = true;
        if (!wentBack_) TakeDueCopies();
        const Instruction fetched = *state_.memory.RecordAt(cp);
        UndoRecord undo;
        if (recording) undo = BeforeStep(fetched.opcode);
        stored.reset();
        if (wentBack_ || recording || (stopRequested_.load() & kInputBit) != 0 ||
            (Timed() && ++sincePoll > kPollEvery)) {
            sincePoll = 1;
            InputsBefore(true);
        }

        ioStep_ = steps_ + 1;
        if (StepWith(isa) == 0) {
            if (state_.fault) return HaltReason::Fault;
            ++steps_;
            if (!wentBack_) recordEnd_ = steps_;
            Trace(cp, fetched);
            return HaltReason::Stop;
        }
        ++steps_;
        if (!wentBack_) recordEnd_ = steps_;
        Trace(cp, fetched);
        if (wentBack_) InputsAfter(false);
        // The interrupt check comes here rather than with the other requests,
        // so that step back, the step limit and budgets include its effect.
        if ((stopRequested_.load() & kInterruptBit) != 0) {
            if (recording && state_.memory.Contains(state_.sp.Get())) {
                undo.interruptPush =
                    WordBefore{state_.sp.Get(), state_.memory.Get(state_.sp.Get())};
            }
            Service();
        }
        if (recording) {
            undo.stored = stored;
            KeepUndo(std::move(undo));
        }

        if (!travelling_) {
            if (stepLimit_ != 0 && steps_ >= stepLimit_) return HaltReason::StepLimit;
            if (runBudget_ != 0 && --runBudget_ == 0) return HaltReason::StepLimit;
            if (const Word speed = speed_.load(); speed > 0) WaitForTurn(speed, deadline);
        }
        --budget;
        if (stopRequested_.load() != 0) {
            switch (ServeRequests(false)) {
                case Request::Stop:
                    return HaltReason::Request;
                case Request::Reconsider:
                    return std::nullopt;
                case Request::Continue:
                    break;
            }
        }
        if (budget == 0) return std::nullopt;
    }
}

void Controller::Trace(Word cp, const Instruction& record) {
    if (traceHook_ && !travelling_)
        traceHook_({steps_, cp, record.opcode, record.Operand(), state_});
}

// Publishes every instruction of a slowed run for its watchers, then sleeps
// until the instruction's turn; a stop or a change of speed or breakpoints
// cuts the sleep short.
void Controller::WaitForTurn(Word speed, std::chrono::steady_clock::time_point& deadline) {
    Publish();
    const auto period = std::chrono::microseconds(1'000'000 / speed);
    // A run that fell behind (a long delay port wait, a busy host) does not
    // rush to catch up: it is at most one period behind its schedule.
    deadline = std::max(deadline + period, std::chrono::steady_clock::now() - period);
    std::unique_lock lock(sleepMutex_);
    sleepWake_.wait_until(lock, deadline, [this] {
        return (stopRequested_.load() & (kStopBit | kReconsiderBit)) != 0;
    });
}

}  // namespace tavrin
