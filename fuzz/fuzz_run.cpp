// libFuzzer target: any memory image with any start registers, run three
// ways that must agree exactly. The full-speed loop runs it for at most
// kMaxSteps instructions (RunSlice); from the same start the observed loop
// steps it one instruction at a time, recording step back (RunStepsHere);
// then stepping back undoes every step, and stepping forward again repeats
// the stepped run. After each run the registers, memory, selected port,
// internal cells, halt reason, fault report, step count and everything the
// program said or asked must be the same; after stepping back the start's
// registers, memory, port, cells, interrupt lines and devices must be back.
// Then travel: a run stopped at a step chosen by the input is the state that
// travel to that step gives in a recorded full-speed run (copies of the
// machine taken every few steps, some steps kept for step back or none), and
// stepping forward from there ends as the full-speed run did, saying nothing
// again.
//
// Input: three header bytes, then what they announce, then the memory image.
//  - byte 0: bits 0 to 6 say which registers follow (register table order, 4
//    bytes each, little-endian; the others keep their values after Reset),
//    bit 7 whether a start port follows (4 bytes);
//  - byte 1: the number of script words that follow (4 bytes each);
//  - byte 2: its low two bits, the number of interrupt lines enabled and
//    raised before the run (2 bytes line, 4 bytes vector each); bit 2, the
//    extended board; bit 3, its timer started before the run, with a period
//    of bits 4 to 7 plus 1 ms;
//  - the memory image from record 0, five bytes per record (opcode, operand),
//    up to the memory's size.
// The script answers, in order, every question of port 0 (after it: a
// cancelled dialog) and every read of an external port, the tick port and the
// date port (after it: 0). On the extended board the clock instead moves by
// the delays alone, because the timer reads it between instructions, as often
// as each loop likes. A write of a value to port kRaisePort raises the
// interrupt line value mod 512. Every run starts with the random port seeded
// alike and the internal cells at 0.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "machine/controller.h"
#include "session/session.h"

namespace {

using tavrin::Controller;
using tavrin::HaltReason;
using tavrin::Instruction;
using tavrin::RegisterValues;
using tavrin::Word;

constexpr Word kRecords = tavrin::Session::kMemoryRecords;
constexpr std::uint64_t kMaxSteps = 256;
constexpr Word kRaisePort = 70000;

// A broken property is a finding, like a crash; it names itself first.
void Require(bool condition, const char* property) {
    if (condition) return;
    std::fprintf(stderr, "fuzz_run: broken property: %s\n", property);
    __builtin_trap();
}

struct Interrupt {
    Word line = 0;
    Word vector = 0;
};

struct Input {
    bool extended = false;
    Word timerPeriod = 0;  // 0: not started
    RegisterValues registers;
    Word port = tavrin::ports::kUser;
    std::vector<Word> script;
    std::vector<Interrupt> interrupts;
    std::vector<Instruction> image;
};

class ByteReader {
  public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint8_t Byte() {
        if (bytes_.empty()) return 0;
        const std::uint8_t b = bytes_.front();
        bytes_ = bytes_.subspan(1);
        return b;
    }
    Word NextWord() {
        std::uint32_t u = 0;
        for (int shift = 0; shift < 32; shift += 8) u |= std::uint32_t{Byte()} << shift;
        return static_cast<Word>(u);
    }
    std::span<const std::uint8_t> Rest() const { return bytes_; }

  private:
    std::span<const std::uint8_t> bytes_;
};

Input Decode(std::span<const std::uint8_t> bytes, const RegisterValues& afterReset) {
    Input input;
    input.registers = afterReset;
    ByteReader reader(bytes);
    const std::uint8_t given = reader.Byte();
    const std::uint8_t scriptWords = reader.Byte();
    const std::uint8_t lines = reader.Byte();
    const int interrupts = lines & 3;
    input.extended = (lines & 4) != 0;
    if (input.extended && (lines & 8) != 0) input.timerPeriod = (lines >> 4) + 1;
    for (std::size_t i = 0; i < tavrin::kRegisterCount; ++i) {
        if ((given >> i) & 1) input.registers.Set(tavrin::kRegisterTable[i].id, reader.NextWord());
    }
    if ((given >> 7) & 1) input.port = reader.NextWord();
    for (int i = 0; i < scriptWords; ++i) input.script.push_back(reader.NextWord());
    for (int i = 0; i < interrupts; ++i) {
        const int low = reader.Byte();
        const int high = reader.Byte();
        const Word line = (low | high << 8) % tavrin::InterruptController::kLines;
        input.interrupts.push_back({line, reader.NextWord()});
    }
    std::span<const std::uint8_t> rest = reader.Rest();
    while (!rest.empty() && input.image.size() < static_cast<std::size_t>(kRecords)) {
        Instruction record{};
        std::memcpy(&record, rest.data(), std::min(rest.size(), sizeof record));
        input.image.push_back(record);
        rest = rest.subspan(std::min(rest.size(), sizeof record));
    }
    return input;
}

// Port 0, the external ports and the clock, played from the script;
// everything the program shows or asks is written down.
class ScriptedWorld final : public tavrin::UserConsole,
                            public tavrin::SystemClock,
                            public tavrin::ExternalPorts {
  public:
    explicit ScriptedWorld(tavrin::InterruptController& interrupts) : interrupts_(interrupts) {}
    // What was said and asked so far is forgotten.
    void Forget() {
        said_.clear();
        next_ = 0;
    }
    void Start(const std::vector<Word>& script, bool clockByDelays) {
        script_ = &script;
        next_ = 0;
        said_.clear();
        clockByDelays_ = clockByDelays;
        delayed_ = 0;
    }
    std::optional<Word> AskNumber() override {
        said_.push_back("ask");
        if (next_ >= script_->size()) return std::nullopt;
        return Next();
    }
    void ShowNumber(Word value) override { said_.push_back("show " + std::to_string(value)); }
    Word Read(Word port) override { return In(port); }
    // Going over a recorded run again: the raise is the device's own doing,
    // so it happens again; nothing is said again.
    void Restore(Word port, Word value) override {
        if (port == kRaisePort) Raise(value);
    }
    void Write(Word port, Word value) override {
        said_.push_back("out " + std::to_string(port) + " " + std::to_string(value));
        if (port == kRaisePort) Raise(value);
    }
    Word In(Word port) {
        said_.push_back("in " + std::to_string(port));
        return Next();
    }
    Word Ticks() override { return clockByDelays_ ? delayed_ : In(tavrin::ports::kTicks); }
    Word SecondsSince1970() override { return In(tavrin::ports::kDateTime); }
    void Delay(Word milliseconds) override {
        said_.push_back("delay " + std::to_string(milliseconds));
        delayed_ = tavrin::WrapAdd(delayed_, milliseconds);
    }
    const std::vector<std::string>& Said() const { return said_; }
    std::size_t Used() const { return next_; }

  private:
    void Raise(Word value) {
        interrupts_.Raise(static_cast<Word>(static_cast<tavrin::UWord>(value) %
                                            tavrin::InterruptController::kLines),
                          nullptr);
    }
    Word Next() { return next_ < script_->size() ? (*script_)[next_++] : 0; }

    tavrin::InterruptController& interrupts_;
    const std::vector<Word>* script_ = nullptr;
    std::size_t next_ = 0;
    std::vector<std::string> said_;
    bool clockByDelays_ = false;
    Word delayed_ = 0;
};

// What is compared besides the memory: the machine between two instructions,
// and the end of a run.
struct MachineImage {
    RegisterValues registers;
    Word port = 0;
    std::vector<std::pair<Word, Word>> cells;  // (port, value) of every used cell
    tavrin::InterruptState lines;
    tavrin::DeviceState devices;
};

struct RunOutcome {
    MachineImage machine;
    std::optional<HaltReason> halt;
    tavrin::FaultKind fault = tavrin::FaultKind::None;
    std::string faultReport;
    std::uint64_t steps = 0;
    std::vector<std::string> said;
    std::size_t scriptUsed = 0;
};

// The memory is kept in one buffer per moment and compared as one block:
// record by record it would cost more than the runs.
using MemoryImage = std::array<Instruction, kRecords>;

class Harness {
  public:
    Harness() : controller_(kRecords) {
        tavrin::IoUnit& io = controller_.Io();
        io.SetConsole(&world_);
        io.SetClock(&world_);
        controller_.SetExternalPorts(&world_);
        controller_.Reset();
        afterReset_ = controller_.State().Registers();
    }

    void Check(std::span<const std::uint8_t> bytes) {
        const Input input = Decode(bytes, afterReset_);

        Start(input);
        const MachineImage start = Image();
        CopyMemory(startMemory_);
        const RunOutcome fullSpeed = RunFullSpeed();
        CopyMemory(fullSpeedMemory_);

        Start(input);
        const RunOutcome stepped = RunStepped();
        Agree(fullSpeed, stepped);
        Require(MemoryIs(fullSpeedMemory_), "both runs end with the same memory");

        bool steppedBack = false;
        while (controller_.StepBack()) steppedBack = true;
        Require(controller_.UndoDepth() == 0, "step back undoes every step");
        const MachineImage back = Image();
        Require(back.registers == start.registers, "step back restores the registers");
        Require(back.port == start.port, "step back restores the selected port");
        Require(MemoryIs(startMemory_), "step back restores the memory");
        for (const auto& [port, value] : back.cells)
            Require(value == 0, "step back restores the internal cells");
        // A run that faulted on its first instruction has nothing to undo.
        Require(!steppedBack || !controller_.GetFault(), "step back clears the fault");
        if (!steppedBack) return;
        Require(back.lines == start.lines, "step back restores the interrupt lines");
        Require(back.devices == start.devices, "step back restores the devices");

        // Forward again: the same instructions, with what was read from
        // outside the first time; nothing is said or asked again.
        world_.Forget();
        const RunOutcome again = RunStepped();
        Require(again.said.empty() && again.scriptUsed == 0,
                "stepping forward again says and asks nothing");
        AgreeSilently(stepped, again);
        Require(MemoryIs(fullSpeedMemory_), "stepping forward again ends with the same memory");

        CheckTravel(input, fullSpeed, bytes);
    }

  private:
    void CheckTravel(const Input& input, const RunOutcome& fullSpeed,
                     std::span<const std::uint8_t> bytes) {
        // The step and the recording's spacing, from the input.
        std::uint32_t hash = 2166136261u;
        for (const std::uint8_t byte : bytes) hash = (hash ^ byte) * 16777619u;
        const std::uint64_t step = hash % (fullSpeed.steps + 1);
        const std::uint64_t interval = 1 + (hash >> 8) % 32;
        const std::uint64_t kept = (hash >> 13) % 3 == 0 ? 0 : (hash >> 16) % 64;

        Start(input);
        const RunOutcome there = RunStepped(step);
        MemoryImage thereMemory;
        CopyMemory(thereMemory);

        controller_.TuneRecording(interval, kept);
        Start(input);
        const RunOutcome recorded = RunFullSpeed();
        Require(recorded.steps == fullSpeed.steps, "a recorded run is the same run");
        world_.Forget();
        const tavrin::TravelResult travel = controller_.Travel(step);
        Require(travel.outcome == tavrin::TravelOutcome::Done, "travel reaches every step");
        const MachineImage image = Image();
        Require(controller_.StepCount() == step, "travel counts the steps of its moment");
        Require(image.registers == there.machine.registers, "travel gives the registers");
        Require(image.port == there.machine.port, "travel gives the selected port");
        Require(image.cells == there.machine.cells, "travel gives the internal cells");
        Require(image.lines == there.machine.lines, "travel gives the interrupt lines");
        Require(image.devices == there.machine.devices, "travel gives the devices");
        Require(MemoryIs(thereMemory), "travel gives the memory");
        Require(!controller_.GetFault(), "travel clears the fault");
        Require(controller_.Travel(fullSpeed.steps + 1).outcome == tavrin::TravelOutcome::BeyondEnd,
                "travel stops at the recording's end");

        // On to the end: a halt is one step further, where the run ended on it.
        controller_.Travel(step);
        if (fullSpeed.halt && step == fullSpeed.steps) return Untune();
        const RunOutcome onwards = RunStepped(fullSpeed.steps - step + (fullSpeed.halt ? 1 : 0));
        Require(onwards.said.empty() && onwards.scriptUsed == 0,
                "going on after travel says and asks nothing again");
        AgreeSilently(fullSpeed, onwards);
        Require(MemoryIs(fullSpeedMemory_), "going on after travel ends with the same memory");
        Untune();
    }
    void Untune() {
        controller_.TuneRecording(tavrin::kFirstCheckpointInterval, tavrin::UndoLog::kCapacity);
    }

    // The same start for every run: registers, port, memory, cells, random
    // numbers, interrupts and script.
    void Start(const Input& input) {
        controller_.SetBoardKind(input.extended ? tavrin::BoardKind::Extended
                                                : tavrin::BoardKind::Classic);
        controller_.Clear();
        for (const Instruction& record : input.image)
            controller_.WriteInstruction(record.opcode, record.Operand());
        controller_.State().SetRegisters(input.registers);
        controller_.Io().SelectPort(input.port);
        controller_.Io().ClearCells();
        controller_.Io().SeedRandom(1);
        for (const Interrupt& interrupt : input.interrupts) {
            controller_.Interrupts().SetVector(interrupt.line, interrupt.vector);
            controller_.Interrupts().Raise(interrupt.line, nullptr);
        }
        world_.Start(input.script, input.extended);
        if (input.timerPeriod > 0)
            controller_.Devices().Write(tavrin::ports::kTimer, input.timerPeriod, 0);
    }

    MachineImage Image() {
        MachineImage image;
        image.registers = controller_.State().Registers();
        image.port = controller_.Io().SelectedPort();
        image.cells = controller_.Io().UsedCells();
        image.lines = controller_.Interrupts().Capture();
        image.devices = controller_.Devices().State();
        return image;
    }

    RunOutcome Outcome(std::optional<HaltReason> halt) {
        RunOutcome outcome;
        outcome.machine = Image();
        outcome.halt = halt;
        outcome.fault = controller_.GetFault().kind;
        if (controller_.GetFault())
            outcome.faultReport = tavrin::FaultReport(controller_.GetFault());
        outcome.steps = controller_.StepCount();
        outcome.said = world_.Said();
        outcome.scriptUsed = world_.Used();
        return outcome;
    }

    // nullopt: still running after kMaxSteps instructions.
    RunOutcome RunFullSpeed() { return Outcome(controller_.RunSlice(kMaxSteps)); }

    RunOutcome RunStepped(std::uint64_t steps = kMaxSteps) {
        std::optional<HaltReason> halt;
        for (std::uint64_t i = 0; i < steps && !halt; ++i) {
            const std::optional<HaltReason> step = controller_.RunStepsHere(1);
            Require(step.has_value(), "a single step runs");
            if (*step != HaltReason::StepLimit) halt = step;
        }
        return Outcome(halt);
    }

    // Two runs end alike, whatever they said.
    static void AgreeSilently(const RunOutcome& a, const RunOutcome& b) {
        Require(a.machine.registers == b.machine.registers,
                "both runs end with the same registers");
        Require(a.machine.port == b.machine.port, "both runs end on the same port");
        Require(a.machine.cells == b.machine.cells, "both runs use the same cells alike");
        Require(a.machine.lines == b.machine.lines && a.machine.devices == b.machine.devices,
                "both runs end with the same interrupt lines and devices");
        Require(a.halt == b.halt, "both runs end for the same reason");
        Require(a.fault == b.fault && a.faultReport == b.faultReport,
                "both runs report the same fault");
        Require(a.steps == b.steps, "both runs count the same steps");
    }

    // The full-speed run (a) and the stepped run (b) end alike.
    static void Agree(const RunOutcome& a, const RunOutcome& b) {
        AgreeSilently(a, b);
        Require(a.said == b.said && a.scriptUsed == b.scriptUsed, "both runs say and ask the same");
    }

    void CopyMemory(MemoryImage& image) const {
        const std::span<const Instruction> records = controller_.State().memory.Records();
        Require(records.size() == image.size(), "the memory has its size");
        std::memcpy(image.data(), records.data(), sizeof image);
    }
    bool MemoryIs(const MemoryImage& image) const {
        return std::memcmp(controller_.State().memory.Records().data(), image.data(),
                           sizeof image) == 0;
    }

    Controller controller_;
    ScriptedWorld world_{controller_.Interrupts()};
    RegisterValues afterReset_;
    MemoryImage startMemory_;
    MemoryImage fullSpeedMemory_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Harness harness;
    harness.Check({data, size});
    return 0;
}
