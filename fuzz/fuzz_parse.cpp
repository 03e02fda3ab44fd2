// libFuzzer target: arbitrary bytes as a source. Whatever assembles is run for
// a bounded number of steps on the calling thread, without console or delay.
// One session serves every input: "Programm" resets and clears it first, as
// it does for a user who programs one source after another.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "session/session.h"

namespace {
constexpr tavrin::Word kRecords = tavrin::Session::kMemoryRecords;
constexpr int kMaxSteps = 4096;

// A broken promise of the assembler is a finding, like a crash.
void Require(bool condition) {
    if (!condition) __builtin_trap();
}

// Compared as one block: a record-by-record loop would cost more than the
// assembly it checks.
bool MemoryIsCleared(const tavrin::Memory& memory) {
    static const std::array<tavrin::Instruction, kRecords> kCleared{};
    const std::span<const tavrin::Instruction> records = memory.Records();
    return records.size() == kCleared.size() &&
           std::memcmp(records.data(), kCleared.data(), sizeof kCleared) == 0;
}

struct FuzzSession {
    FuzzSession() { session.Machine().Io().SetDelayEnabled(false); }
    tavrin::Session session;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzSession fuzz;
    tavrin::Session& session = fuzz.session;
    tavrin::Controller& controller = session.Machine();
    const std::string_view source(reinterpret_cast<const char*>(data), size);
    const tavrin::ProgramResult result = session.Programm(source);
    const tavrin::MachineState& state = controller.State();
    if (result.Ok()) {
        Require(result.errorLine == 0 && result.errorText.empty());
        Require(state.wp.Get() >= 0 && state.wp.Get() <= kRecords);
        // Every loaded record has its source for the inspector.
        Require(session.RecordSources().size() == static_cast<std::size_t>(state.wp.Get()));
        for (int i = 0; i < kMaxSteps && controller.Step() != 0; ++i) {
        }
    } else {
        Require(!result.errorText.empty() && state.wp.Get() == 0);
        Require(session.RecordSources().empty() && !session.VariableAddress("x"));
        Require(MemoryIsCleared(state.memory));
    }
    return 0;
}
