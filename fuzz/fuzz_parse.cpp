// libFuzzer target: arbitrary bytes as a source. Whatever assembles is run for
// a bounded number of steps on the calling thread, without console or delay.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/controller.h"
#include "parser/parser.h"

namespace {
constexpr tavrin::Word kRecords = 1024;
constexpr int kMaxSteps = 4096;

// A broken promise of the assembler is a finding, like a crash.
void Require(bool condition) {
    if (!condition) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::Controller controller(kRecords);
    controller.Reset();
    controller.Clear();
    controller.Io().SetDelayEnabled(false);
    tavrin::Parser parser;
    const std::string_view source(reinterpret_cast<const char*>(data), size);
    const tavrin::Word ok = parser.Parse(controller, source);
    const tavrin::MachineState& state = controller.State();
    if (ok == 1) {
        Require(parser.GetErrorLine() == 0 && parser.GetErrorText().empty());
        Require(state.wp.Get() >= 0 && state.wp.Get() <= kRecords);
        for (int i = 0; i < kMaxSteps && controller.Step() != 0; ++i) {
        }
    } else {
        Require(ok == 0 && !parser.GetErrorText().empty() && state.wp.Get() == 0);
        for (tavrin::Word a = 0; a < kRecords; ++a) {
            Require(state.memory.RecordAt(a)->opcode == 0 && state.memory.Get(a) == 0);
        }
    }
    return 0;
}
