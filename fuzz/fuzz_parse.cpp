// libFuzzer target: arbitrary bytes as a source. Whatever assembles is run for
// a bounded number of steps on the calling thread, without console or delay.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/session.h"

namespace {
constexpr tavrin::Word kRecords = 1024;
constexpr int kMaxSteps = 4096;

// A broken promise of the assembler is a finding, like a crash.
void Require(bool condition) {
    if (!condition) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::Session session(kRecords);
    tavrin::Controller& controller = session.Machine();
    controller.Io().SetDelayEnabled(false);
    const std::string_view source(reinterpret_cast<const char*>(data), size);
    const tavrin::ProgramResult result = session.Programm(source);
    const tavrin::MachineState& state = controller.State();
    if (result.Ok()) {
        Require(result.errorLine == 0 && result.errorText.empty());
        Require(state.wp.Get() >= 0 && state.wp.Get() <= kRecords);
        for (int i = 0; i < kMaxSteps && controller.Step() != 0; ++i) {
        }
    } else {
        Require(!result.errorText.empty() && state.wp.Get() == 0);
        for (tavrin::Word a = 0; a < kRecords; ++a) {
            Require(state.memory.RecordAt(a)->opcode == 0 && state.memory.Get(a) == 0);
        }
    }
    return 0;
}
