// The emulated microcontroller: memory, registers, instruction set, I/O unit,
// interrupt controller and the worker thread that runs a program.
#pragma once

#include <atomic>
#include <condition_variable>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "core/debugging.h"
#include "core/interrupt_controller.h"
#include "core/io_unit.h"
#include "core/machine_state.h"
#include "isa/instruction_set.h"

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
    virtual Word SetIoCallbacks(OutCallback output, InCallback input) = 0;
    virtual Word GetRegister(std::string_view name) const = 0;
};

// Why the last run ended.
enum class HaltReason : std::uint8_t {
    None,       // no run has ended since the last Reset
    Stop,       // a STOP instruction
    Fault,      // a machine fault, see GetFault()
    Request,    // a stop request
    StepLimit,  // the step limit set with SetStepLimit, or the end of RunSteps
    Breakpoint, // before an instruction on a breakpoint
};

// The debugging interface, beside the nine operations: single steps, runs that
// stop at breakpoints, a slowed run, stepping back, and copies of the machine
// that may be taken while the worker runs. Breakpoints and the speed apply to
// every run; with none set and full speed, runs take the unobserved loop.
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

class Controller final : public IController, public IDebugControl {
public:
    static constexpr Word kWriteRefused = 1;
    static constexpr Word kRunFailed = -1;

    explicit Controller(Word memorySize);
    ~Controller() override;
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;

    // Registers back to their start values; memory, internal cells and
    // callbacks stay. Also clears the fault record, the halt reason and the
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
    Word SetIoCallbacks(OutCallback output, InCallback input) override;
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

    // Runs on the calling thread until the run ends, exactly as the worker does.
    void RunHere();
    // Waits until the current run has ended and its thread is joined.
    void Wait();
    // Sleeps up to the given time; returns early (false) on a stop request.
    bool SleepUnlessStopped(std::chrono::milliseconds duration);
    bool StopRequested() const { return (stopRequested_.load() & kStopBit) != 0; }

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

private:
    // stopRequested_ is a set of requests to the worker, tested with one load
    // after every instruction: the stop itself, a copy for the debugger view,
    // a new look at breakpoints and speed, and work for the interrupt check.
    static constexpr Word kStopBit = 1;
    static constexpr Word kSnapshotBit = 2;
    static constexpr Word kReconsiderBit = 4;
    static constexpr Word kInterruptBit = 8;  // set by the interrupt controller while Service has work

    Word StartWorker(std::uint64_t budget);
    void RunThread();
    bool NeedsObservedLoop() const;
    // Returns the halt reason, or nullopt when the loop should be chosen anew.
    template <bool kObserved>
    std::optional<HaltReason> Loop(bool firstOfRun);
    enum class Request : std::uint8_t { Continue, Stop, Reconsider };
    // Kept out of the loop's body: it runs only when a request is pending.
    [[gnu::noinline]] Request ServeRequests(bool serviceInterrupts);
    void Publish();
    void JoinWorker();

    MachineState state_;
    InstructionSet isa_;
    IoUnit io_;
    InterruptController interrupts_;
    Word memorySize_;
    std::atomic<Word> running_{0};
    std::atomic<Word> stopRequested_{0};
    std::atomic<bool> workerAlive_{false};
    std::thread thread_;
    std::mutex sleepMutex_;
    std::condition_variable sleepWake_;
    std::uint64_t stepLimit_ = 0;  // 0: none
    std::uint64_t runBudget_ = 0;  // instructions left in a RunSteps run; 0: unlimited
    std::atomic<Word> speed_{0};
    std::unique_ptr<std::atomic<bool>[]> breakpoints_;
    std::atomic<int> breakpointCount_{0};
    UndoLog undo_;
    mutable std::mutex undoMutex_;
    std::mutex snapshotMutex_;
    MachineSnapshot published_;
    std::uint64_t steps_ = 0;
    HaltReason lastHalt_ = HaltReason::None;
    TraceHook traceHook_;
    std::string runError_;
};

// Always inlined: it is the body of the worker's loop.
template <class Isa>
[[gnu::always_inline]] inline int Controller::StepWith(Isa& isa) {
    const Word cp = state_.cp.Get();
    if (!state_.memory.Contains(cp)) {
        RecordFault(state_, FaultKind::CodeOutsideMemory, cp);
        return 0;
    }
    const Instruction& record = *state_.memory.RecordAt(cp);
    const std::uint8_t opcode = record.opcode;
    const Word operand = record.Operand();
    Word outcome = kDone;
    // Every byte value has its case, so the dispatch needs no range check.
    switch (opcode) {
        case OP_STOP: return 0;
        case OP_VAR: break;
        case OP_IN: outcome = io_.In(); break;
        case OP_OUT: outcome = io_.Out(); break;
        case OP_IOPTU: outcome = io_.SelectPort(operand); break;
        case OP_IOPTD: outcome = io_.SelectPortFrom(operand); break;
#define TAVRIN_DISPATCH(op, name, kind) \
    case op: outcome = isa.name(operand); break;
            TAVRIN_ISA_OPCODES(TAVRIN_DISPATCH)
#undef TAVRIN_DISPATCH
        case kAssignedOpcodes ... 255: break;  // no instruction: passed over
    }
    if (outcome != kDone) return 0;
    state_.cp.Inc();
    if (opcode == OP_STOP) __builtin_unreachable();  // returned above; spares the caller a test
    return opcode;
}

}  // namespace tavrin
