#include "machine/controller.h"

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

Controller::Controller(Word memorySize)
    : state_(std::clamp<Word>(memorySize, 0, kMaxRecords)),
      isa_(state_),
      io_(state_, *this),
      interrupts_(state_),
      memorySize_(std::clamp<Word>(memorySize, 0, kMaxRecords)),
      breakpoints_(std::make_unique<std::atomic<bool>[]>(static_cast<std::size_t>(memorySize_))) {
    interrupts_.SignalThrough(&stopRequested_, kInterruptBit);
    io_.SetClockObserver(this);
    io_.SetTape(this);
    Reset();
}

Controller::~Controller() {
    Stop();
    JoinWorker();
}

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
    devices_.Reset();
    {
        std::lock_guard lock(postMutex_);
        posted_.clear();
        postedPorts_.clear();
        stopRequested_.fetch_and(~kInputBit);
    }
    state_.fault = Fault{};
    lastHalt_ = HaltReason::None;
    steps_ = 0;
    slicePaused_ = false;
    ForgetUndo();
    ForgetRecording();
    return 0;
}

Word Controller::Clear() {
    Reset();
    state_.memory.Clear();
    return 0;
}

Word Controller::WriteInstruction(Word opcode, Word operand) {
    const Word wp = state_.wp.Get();
    if (!state_.memory.Contains(wp)) return kWriteRefused;
    state_.memory.Write(wp, Instruction::Make(static_cast<std::uint8_t>(opcode & 0xFF), operand));
    state_.wp.Inc();
    ForgetUndo();
    // A changed program starts a recording of its own.
    ForgetRecording();
    return 0;
}

Word Controller::Run() {
    return StartWorker(0);
}

Word Controller::RunSteps(std::uint64_t count) {
    return count == 0 ? 0 : StartWorker(count);
}

std::optional<HaltReason> Controller::RunStepsHere(std::uint64_t count, bool continuing) {
    if (count == 0 || !BeginRun(count)) return std::nullopt;
    RunThread(continuing);
    return lastHalt_;
}

bool Controller::BeginRun(std::uint64_t budget) {
    if (running_.load() != 0) return false;
    if (workerAlive_.load()) return false;  // the previous worker is still ending
    JoinWorker();
    runBudget_ = budget;
    slicePaused_ = false;
    running_.store(1);
    // A new run: only pending interrupt work and posted raises stay.
    stopRequested_.fetch_and(kInterruptBit | kInputBit);
    workerAlive_.store(true);
    return true;
}

Word Controller::StartWorker(std::uint64_t budget) {
    if (!BeginRun(budget)) return 0;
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

void Controller::SetBoardKind(BoardKind kind) {
    boardKind_ = kind;
    io_.SetInterruptDevices(kind == BoardKind::Extended ? &devices_ : nullptr);
    interrupts_.Reset();
    devices_.Reset();
    ForgetUndo();
    ForgetRecording();
}

void Controller::PostRaise(Word line) {
    {
        std::lock_guard lock(postMutex_);
        // Raises of one line before the machine gets to them are one raise;
        // the bound keeps a flood of clicks on a stopped machine small.
        if (posted_.size() < static_cast<std::size_t>(InterruptController::kLines) &&
            std::find(posted_.begin(), posted_.end(), line) == posted_.end())
            posted_.push_back(line);
        stopRequested_.fetch_or(kInputBit);
    }
}

InterruptView Controller::ViewInterrupts() {
    InterruptView view;
    view.extended = boardKind_ == BoardKind::Extended;
    InterruptState state = interrupts_.Capture();
    view.depth = state.depth;
    view.lines = std::move(state.lines);
    const auto showPending = [&view](Word line) {
        const auto found =
            std::find_if(view.lines.begin(), view.lines.end(),
                         [line](const InterruptLineState& entry) { return entry.line == line; });
        if (found != view.lines.end() && found->vector != 0) found->pending = true;
    };
    {
        std::lock_guard lock(postMutex_);
        for (const Word line : posted_) showPending(line);
    }
    // Gone back, a raise from outside that the next step takes again shows
    // as pending, as it did before that step.
    if (Replaying()) {
        for (std::size_t i = inputs_.next; i < inputs_.entries.size(); ++i) {
            const InputEntry& entry = inputs_.entries[i];
            if (entry.step != steps_ + 1 || entry.phase != InputPhase::Before) break;
            if (entry.kind == InputEntry::Kind::Raise) showPending(entry.subject);
        }
    }
    view.devices = devices_.State();
    view.timeToTick = devices_.TimeToTick();
    return view;
}

Word Controller::SetExternalPorts(ExternalPorts* external) {
    return io_.SetExternalPorts(external);
}

Word Controller::GetRegister(std::string_view name) const {
    const RegisterInfo* info = FindRegister(name);
    return info != nullptr && info->named ? state_.RegisterOf(info->id).Get() : 0;
}

void Controller::Wait() {
    JoinWorker();
}

bool Controller::SleepUnlessStopped(std::chrono::milliseconds duration) {
#ifdef __EMSCRIPTEN__
    // No threads in the browser: the wait hands the event loop back in short
    // pieces (Asyncify), and a stop request arrives between two of them.
    constexpr std::chrono::milliseconds kPiece{10};
    const auto end = std::chrono::steady_clock::now() + duration;
    while (!StopRequested()) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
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

}  // namespace tavrin
