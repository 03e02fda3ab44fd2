// The emulated microcontroller: memory, registers, instruction set, I/O unit,
// interrupt controller and the worker thread that runs a program.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "machine/board_kind.h"
#include "machine/debugging.h"
#include "machine/instruction_set.h"
#include "machine/interrupt_controller.h"
#include "machine/interrupt_devices.h"
#include "machine/io_unit.h"
#include "machine/machine_state.h"
#include "machine/recording.h"
#include "machine/run_events.h"

namespace tavrin {

// The operations of a controller, in slot order. Free is the destructor.
class IController {
  public:
    virtual ~IController() = default;
    virtual Word Reset() = 0;
    virtual Word Clear() = 0;
    virtual Word WriteInstruction(Word opcode, Word operand) = 0;
    virtual Word Run() = 0;
    virtual Word IsRunning() const = 0;
    virtual Word Stop() = 0;
    virtual Word SetExternalPorts(ExternalPorts* external) = 0;
    virtual Word GetRegister(std::string_view name) const = 0;
};

// Why the last run ended.
enum class HaltReason : std::uint8_t {
    None,        // no run has ended since the last Reset
    Stop,        // a STOP instruction
    Fault,       // a machine fault, see GetFault()
    Request,     // a stop request
    StepLimit,   // the step limit set with SetStepLimit, or the end of RunSteps
    Breakpoint,  // before an instruction on a breakpoint
};

// The debugging interface, beside the nine operations: single steps, runs that
// stop at breakpoints, a slowed run, stepping back, and copies of the machine
// that may be taken while the worker runs. Breakpoints and the speed apply to
// every run; with none set and full speed, runs take the full-speed loop.
class IDebugControl {
  public:
    virtual ~IDebugControl() = default;
    // Runs at most count instructions (each with its interrupt check) on the
    // worker, then halts with HaltReason::StepLimit. Same refusals as Run.
    virtual Word RunSteps(std::uint64_t count) = 0;
    // Undoes the last instruction executed while stepping or slowed: registers,
    // memory words, the selected port and internal cells. False when idle with
    // nothing to undo, or while running.
    virtual bool StepBack() = 0;
    virtual std::size_t UndoDepth() const = 0;
    virtual void SetBreakpoint(Word address, bool set) = 0;
    virtual bool HasBreakpoint(Word address) const = 0;
    virtual void ClearBreakpoints() = 0;
    // Instructions per second; 0 for full speed. May be changed during a run.
    virtual void SetSpeed(Word instructionsPerSecond) = 0;
    virtual Word Speed() const = 0;
    // Fills out with the latest consistent copy of the machine. While a run
    // is in progress the copy is at most one frame old (the worker publishes
    // one between two instructions on request); when idle it is exact.
    virtual void Snapshot(MachineSnapshot& out) = 0;
};

// Seen once per executed instruction by a traced run (the runner's --trace).
struct TraceEvent {
    std::uint64_t step;  // 1-based count of the instruction
    Word cp;             // its record address
    std::uint8_t opcode;
    Word operand;
    const MachineState& after;  // registers after it ran
};
using TraceHook = std::function<void(const TraceEvent&)>;

// What Travel came to.
enum class TravelOutcome : std::uint8_t {
    Done,            // the machine is at the step asked for
    Running,         // refused: a run is in progress
    BeforeEarliest,  // refused: the recording was cut; `limit` is the earliest step it reaches
    BeyondEnd,       // refused: the run has not got there; `limit` is the step it ended at
};
struct TravelResult {
    TravelOutcome outcome = TravelOutcome::Done;
    std::uint64_t limit = 0;
};
using RunEventSink = std::function<void(const RunEvent&)>;

// Told the clock's reading wherever the controller looks at it for the timer:
// between instructions, on the thread of the run. Scripted inputs (the
// runner's --press and --set, an exercise's input events) use it.
class TimeListener {
  public:
    virtual ~TimeListener() = default;
    virtual void TimeReached(Word ticks) = 0;
};

class Controller final : public IController,
                         public IDebugControl,
                         public StoppableWait,
                         public ClockObserver,
                         private RunTape {
  public:
    static constexpr Word kWriteRefused = 1;
    static constexpr Word kRunFailed = -1;

    explicit Controller(Word memorySize);
    ~Controller() override;
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;

    // Registers back to their start values; memory, internal cells and
    // external ports stay. Also clears the fault record, the halt reason and the
    // step count.
    Word Reset() override;
    // Reset, then every record becomes opcode 0, operand 0.
    Word Clear() override;
    // Stores {opcode, operand} at wp and advances wp; past the last record it
    // writes nothing, leaves wp and returns kWriteRefused.
    Word WriteInstruction(Word opcode, Word operand) override;
    // Starts the worker at cp. Ignored (0) while running or while the previous
    // worker is still ending; kRunFailed when no thread could be started.
    Word Run() override;
    Word IsRunning() const override { return running_.load(); }
    // Requests a stop after the current instruction and returns at once; also
    // cuts short a wait on the delay port.
    Word Stop() override;
    // The device behind the external ports (IoUnit::SetExternalPorts).
    Word SetExternalPorts(ExternalPorts* external) override;
    // akku, result, sp, cp or bp by name in any letter case; 0 for any other.
    Word GetRegister(std::string_view name) const override;

    Word RunSteps(std::uint64_t count) override;
    bool StepBack() override;
    std::size_t UndoDepth() const override;
    void SetBreakpoint(Word address, bool set) override;
    bool HasBreakpoint(Word address) const override;
    void ClearBreakpoints() override;
    void SetSpeed(Word instructionsPerSecond) override;
    Word Speed() const override { return speed_.load(); }
    void Snapshot(MachineSnapshot& out) override;

    // Executes one instruction: returns its opcode, or 0 when the run must end
    // (a STOP, or a fault, which then is in GetFault()). Only the worker
    // thread and single-threaded tools call it.
    int Step() { return StepWith(isa_); }
    // The same step dispatched through any instruction set, for measuring the
    // cost of virtual dispatch.
    template <class Isa>
    int StepWith(Isa& isa);
    // Carries out one fetched instruction while cp addresses it: kDone,
    // kFaulted with the fault recorded, or kStopped for a STOP.
    template <class Isa>
    Word Execute(Isa& isa, std::uint8_t opcode, Word operand);

    // For hosts without a second thread: runs on the calling thread, as the
    // worker would, for at most maxSteps instructions. Returns the halt reason
    // when the run ended (also in LastHalt()), or nullopt when the budget
    // paused it; the next call resumes it exactly, and StepCount() counts on
    // across slices. A stop requested while paused ends the run at the next
    // call without executing anything. Nothing runs (nullopt) for a zero
    // budget or while another run is in progress. `continuing`: the host goes
    // on with a run that ended on a request it has served (a dialog, a
    // delay), so a breakpoint on the next instruction counts.
    std::optional<HaltReason> RunSlice(std::uint64_t maxSteps, bool continuing = false);
    // RunSteps on the calling thread, for single-threaded tools: the same
    // observed loop, step back records and halt (StepLimit after count
    // instructions), without starting a worker. Returns the halt reason;
    // nullopt when refused as RunSteps would be, or for a zero count.
    // `continuing`: the steps carry on a run the host paces in batches, so a
    // breakpoint on the first of them counts.
    std::optional<HaltReason> RunStepsHere(std::uint64_t count, bool continuing = false);
    // Waits until the current run has ended and its thread is joined.
    void Wait();
    // Sleeps up to the given time; returns early (false) on a stop request.
    bool SleepUnlessStopped(std::chrono::milliseconds duration) override;
    bool StopRequested() const { return (stopRequested_.load() & kStopBit) != 0; }

    // The board: the classic one has only the specified ports; the extended
    // one adds the interrupt devices on ports 32774 to 32777. Changing it
    // resets the lines and the devices. Only while no run is in progress.
    void SetBoardKind(BoardKind kind);
    BoardKind GetBoardKind() const { return boardKind_; }
    // A raise from outside the program (a port's input, a raise by hand), from
    // any thread. The machine applies it before its next instruction, where
    // it is dropped if the line is disabled then; step back and stepping
    // forward again raise it at the same step.
    void PostRaise(Word line);
    // The user's input changed the value of an external port (a panel's
    // toggle or number), from any thread: recorded at the machine's next
    // step so that travel shows the panel as it was.
    void PostPortInput(Word port, Word value);

    // Every run since the last Reset is recorded: the inputs from outside
    // with their steps, and a copy of the machine every so many steps.
    // Travel(step) puts the machine at exactly the state it had after that
    // many instructions (before the next one's inputs), replaying from the
    // nearest copy; running or stepping on from there takes the recorded
    // inputs again up to RecordedSteps(), where the live ones take over. A
    // live input taken before then ends the recording there. Only while no
    // run is in progress.
    TravelResult Travel(std::uint64_t step);
    // The furthest step the recording reaches, and the earliest one it can
    // still go back to (0 unless a very long run had its logs cut); during a
    // run, as of the latest copy published (Snapshot).
    std::uint64_t RecordedSteps() const;
    std::uint64_t EarliestStep() const;
    // While the machine goes over recorded steps again: no output is shown
    // twice and no event is recorded twice.
    bool Replaying() const override { return steps_ < recordEnd_; }
    // The run's events for display.
    const RunEventLog& Events() const { return events_; }
    // The run's clock now, in microseconds (RunEvent::timeUs).
    std::int64_t RunTimeUs() const;
    // For tests and tools: the steps between the first copies of the machine
    // (doubling as copies are thinned out), and how many steps before its
    // target a travel keeps for step back. Takes effect at the next Reset.
    void TuneRecording(std::uint64_t firstInterval, std::uint64_t keptSteps) {
        firstInterval_ = std::max<std::uint64_t>(firstInterval, 1);
        keptSteps_ = std::min<std::uint64_t>(keptSteps, UndoLog::kCapacity);
    }
    // Also told every new event as it is recorded, on the run's thread
    // (the runner's value change dump); not events gone over again by travel.
    void SetEventSink(RunEventSink sink) { eventSink_ = std::move(sink); }
    // Scripted inputs' clock; nullptr for none. Only while no run is in progress.
    void SetTimeListener(TimeListener* listener) { timeListener_ = listener; }
    // Between two instructions, the timer and the time listener look at the
    // clock at least once per this many instructions: some 20 to 100 µs at
    // full speed, fine enough for a 1 ms timer, and rare enough that reading
    // the host's clock costs the loop little. Runs on the virtual clock look
    // at it at the start of every millisecond's slice as well.
    static constexpr std::uint64_t kPollEvery = 16384;

    // Runner and debugger extras. Set them only while no run is in progress.
    void SetStepLimit(std::uint64_t limit) { stepLimit_ = limit; }
    void SetTraceHook(TraceHook hook) { traceHook_ = std::move(hook); }
    std::uint64_t StepCount() const { return steps_; }
    HaltReason LastHalt() const { return lastHalt_; }
    const Fault& GetFault() const { return state_.fault; }
    const std::string& RunError() const { return runError_; }

    Word MemorySize() const { return memorySize_; }
    MachineState& State() { return state_; }
    const MachineState& State() const { return state_; }
    IoUnit& Io() { return io_; }
    InterruptController& Interrupts() { return interrupts_; }
    InterruptDevices& Devices() { return devices_; }
    // The lines and devices as the debugger view shows them; a posted raise
    // counts as pending.
    InterruptView ViewInterrupts();

  private:
    // stopRequested_ is a set of requests to the worker, tested with one load
    // after every instruction: the stop itself, a copy for the debugger view,
    // a new look at breakpoints and speed, and work for the interrupt check.
    static constexpr Word kStopBit = 1;
    static constexpr Word kSnapshotBit = 2;
    static constexpr Word kReconsiderBit = 4;
    static constexpr Word kInterruptBit =
        8;                                 // set by the interrupt controller while Service has work
    static constexpr Word kInputBit = 16;  // a raise was posted from outside
    // Execute's outcome for a STOP, beside kDone and kFaulted.
    static constexpr Word kStopped = 2;
    // An instruction the I/O unit carries out on the machine's state.
    template <class Isa, class Work>
    static Word Outside(Isa& isa, Work work);

    Word StartWorker(std::uint64_t budget);
    // Claims the machine for a new run with the given RunSteps budget (0:
    // none); false while a run is in progress or a worker is still ending.
    bool BeginRun(std::uint64_t budget);
    void RunThread(bool continuing = false);
    // Runs the two loops below, choosing again whenever one of them asks,
    // until the run ends (its reason) or `budget` instructions have run
    // (nullopt). `resuming`: the run is already under way, so a breakpoint on
    // its next instruction counts.
    std::optional<HaltReason> RunLoops(std::uint64_t budget, bool resuming);
    bool NeedsObservedLoop() const;
    // Both return the halt reason, or nullopt when the budget is used up or
    // the loop is to be chosen anew; each instruction takes one from budget.
    std::optional<HaltReason> FullSpeedLoop(std::uint64_t& budget);
    std::optional<HaltReason> ObservedLoop(std::uint64_t& budget, bool checkBreakpoint);
    enum class Request : std::uint8_t { Continue, Stop, Reconsider };
    // Kept out of the loops' bodies: it runs only when a request is pending.
    [[gnu::noinline]] Request ServeRequests(bool serviceInterrupts);
    // Parts of the observed loop.
    UndoRecord BeforeStep(std::uint8_t opcode);
    void Trace(Word cp, const Instruction& record);
    void WaitForTurn(Word speed, std::chrono::steady_clock::time_point& deadline);
    void KeepUndo(UndoRecord record);
    // The clock for the timer and the time listener, and raises from outside.
    bool Timed() const { return devices_.TimerRunning() || timeListener_ != nullptr; }
    // The time the machine stood halted, or went over recorded steps again,
    // does not count for the timer.
    void ResumeTimer() {
        if (devices_.TimerRunning()) devices_.Resume(io_.ClockNow());
    }
    void PollTime(std::uint64_t step, InputPhase phase);
    void DelayEnded() override;
    void TimerChanged() override;
    // The inputs between two instructions. Before an instruction (it is to be
    // instruction `steps_ + 1`): the clock and, in a recorded step, raises
    // from outside. After one, before the interrupt check: raises from
    // outside. Gone over again, the recorded ones instead.
    void InputsBefore(bool takePosted);
    void InputsAfter(bool takePosted);
    void ApplyPosted(InputPhase phase);
    void Apply(const InputEntry& entry);
    // A live input: applied, and logged for going over the run again.
    void Take(const InputEntry& entry) {
        Apply(entry);
        Log(entry);
    }
    void Log(const InputEntry& entry);
    // The interrupt check, with its entries and returns recorded.
    void Service();
    void ForgetUndo();
    void Publish();
    void JoinWorker();

    // The recording (controller_recording.cpp).
    void ForgetRecording();
    void StartRecording();
    void CutIfFull();
    Checkpoint CopyMachine();
    void TakeCheckpoint();
    // The copies due at this step: the spaced-out ones and the recent ones.
    void TakeDueCopies() {
        if (steps_ >= checkpoints_.back().step + checkpointEvery_) TakeCheckpoint();
        if (steps_ >= recentDue_) KeepRecent();
    }
    void KeepRecent();
    void RestoreCheckpoint(const Checkpoint& checkpoint);
    // The end of going over recorded steps: the recording ends at this step,
    // what it held beyond is dropped, and the live inputs take over.
    void GoLive();
    // Goes over the recording up to `target`, keeping the last `kept` steps for step back.
    void ReplayTo(std::uint64_t target, std::uint64_t kept);
    TravelResult TravelKeeping(std::uint64_t step, std::uint64_t kept);
    // Instructions the loops may run before the recording needs them to stop:
    // a copy of the machine is due, or a recorded input.
    std::uint64_t RecordingBudget() const;
    void Emit(RunEventKind kind, Word subject, Word value, std::uint64_t step);
    void Emit(RunEventKind kind, Word subject, Word value) { Emit(kind, subject, value, steps_); }
    // Hands the gathered events to the record (and the sink), with their
    // times on the host's clock; `stepNow` is the instruction count now.
    void FlushEvents(std::uint64_t stepNow);
    std::int64_t TimeAt(std::uint64_t step) const;
    // Looks at the host's clock: the events gathered since the last look get
    // their times, spread by their steps between the two looks. Reading the
    // clock at every event would cost a flood of OUTs a fifth of its speed.
    void SampleHostTime(std::uint64_t stepNow);
    void Waiting() override { FlushEvents(ioStep_); }
    void Waited() override { SampleHostTime(ioStep_); }
    void Halted(HaltReason reason);
    // RunTape, for the I/O unit.
    Word Replayed(Word port) override;
    void Took(Word port, Word value) override;
    void Wrote(Word port, Word value) override;
    void Delayed(Word milliseconds) override;

    MachineState state_;
    InstructionSet isa_;
    IoUnit io_;
    InterruptController interrupts_;
    InterruptDevices devices_{interrupts_};
    BoardKind boardKind_ = BoardKind::Classic;
    TimeListener* timeListener_ = nullptr;
    std::mutex postMutex_;
    std::vector<Word> posted_;
    std::vector<std::pair<Word, Word>> postedPorts_;  // (port, value) of the user's inputs
    // The recording of the run since the last Reset (worker only, or while idle).
    InputLog inputs_;
    std::vector<Checkpoint> checkpoints_;
    // The last copies of a long run, a short way apart, so that step back
    // from where it halted goes over few steps.
    std::deque<Checkpoint> recent_;
    std::uint64_t recentDue_ = kRecentCopyInterval;
    std::uint64_t firstInterval_ = kFirstCheckpointInterval;
    std::uint64_t keptSteps_ = UndoLog::kCapacity;
    std::uint64_t checkpointEvery_ = kFirstCheckpointInterval;
    std::uint64_t recordEnd_ = 0;  // the furthest step run live
    std::uint64_t earliest_ = 0;   // the earliest step the recording reaches
    bool recordingStarted_ = false;
    bool wentBack_ = false;     // steps are being gone over again since a travel
    bool travelling_ = false;   // Travel's own replay runs
    std::uint64_t ioStep_ = 0;  // the instruction an IN or OUT belongs to
    // The run's clock for events: the virtual clock's delays, or the host's
    // time the machine ran.
    std::uint64_t delayedMs_ = 0;
    std::int64_t hostTimeUs_ = 0;  // at the last look
    std::uint64_t hostStep_ = 0;   // the step of the last look
    std::chrono::steady_clock::time_point hostLook_;
    std::int64_t lastClockEventUs_ = -1;
    std::size_t readCount_ = 0;            // reads kept in inputs_
    std::vector<RunEvent> pendingEvents_;  // gathered on the run's thread
    RunEventLog events_;
    RunEventSink eventSink_;
    Word memorySize_;
    std::atomic<Word> running_{0};
    // Read after every instruction: alone on its cache line, so that writes
    // to the members around it never slow that read.
    alignas(64) std::atomic<Word> stopRequested_{0};
    std::atomic<bool> workerAlive_{false};
    std::thread thread_;
    std::mutex sleepMutex_;
    std::condition_variable sleepWake_;
    std::uint64_t stepLimit_ = 0;  // 0: none
    std::uint64_t runBudget_ = 0;  // instructions left in a RunSteps run; 0: unlimited
    bool slicePaused_ = false;     // a RunSlice run waits for its next slice
    std::atomic<Word> speed_{0};
    std::unique_ptr<std::atomic<bool>[]> breakpoints_;
    std::atomic<int> breakpointCount_{0};
    UndoLog undo_;
    mutable std::mutex undoMutex_;
    mutable std::mutex snapshotMutex_;
    MachineSnapshot published_;
    std::uint64_t steps_ = 0;
    HaltReason lastHalt_ = HaltReason::None;
    TraceHook traceHook_;
    std::string runError_;
};

// Always inlined: it is the body of the run loops.
template <class Isa>
[[gnu::always_inline]] inline Word Controller::Execute(Isa& isa, std::uint8_t opcode,
                                                       Word operand) {
    switch (opcode) {
        case OP_STOP:
            return kStopped;
        case OP_VAR:
            break;
        case OP_IN:
            return Outside(isa, [this] { return io_.In(); });
        case OP_OUT:
            return Outside(isa, [this] { return io_.Out(); });
        case OP_IOPTU:
            return Outside(isa, [this, operand] { return io_.SelectPort(operand); });
        case OP_IOPTD:
            return Outside(isa, [this, operand] { return io_.SelectPortFrom(operand); });
#define TAVRIN_DISPATCH(op, name, kind, effect) \
    case op:                                    \
        return isa.name(operand);
            TAVRIN_ISA_OPCODES(TAVRIN_DISPATCH)
#undef TAVRIN_DISPATCH
        case kAssignedOpcodes ... 255:
            break;  // no instruction: passed over
        // Every byte value has its case above (see the assertion below);
        // saying so spares the dispatch a range check.
        default:
            __builtin_unreachable();
    }
    return kDone;
}

#define TAVRIN_COUNT_OPCODE(op, name, kind, effect) +1
static_assert(0 TAVRIN_STEP_OPCODES(TAVRIN_COUNT_OPCODE) == 6,
              "Execute names each of the six step opcodes");
#undef TAVRIN_COUNT_OPCODE

template <class Isa, class Work>
Word Controller::Outside(Isa& isa, Work work) {
    // A LiveState hands its registers over and takes them back; any other
    // instruction set works on the machine's state itself.
    if constexpr (requires { isa.Registers().Save(); }) {
        isa.Registers().Save();
        const Word outcome = work();
        isa.Registers().Load();
        return outcome;
    } else {
        return work();
    }
}

template <class Isa>
[[gnu::always_inline]] inline int Controller::StepWith(Isa& isa) {
    const Word cp = state_.cp.Get();
    if (!state_.memory.Contains(cp)) {
        RecordFault(state_, FaultKind::CodeOutsideMemory, cp);
        return 0;
    }
    const Instruction& record = *state_.memory.RecordAt(cp);
    // Read before the instruction runs: it may overwrite its own record.
    const std::uint8_t opcode = record.opcode;
    if (Execute(isa, opcode, record.Operand()) != kDone) return 0;
    state_.cp.Inc();
    return opcode;
}

}  // namespace tavrin
