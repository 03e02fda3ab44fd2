#include "exercise/exercise_bench.h"

#include <algorithm>

#include "word/word_text.h"

namespace tavrin::exercise {

namespace {
constexpr Word kPortA = 65537;

// The board index of a port, or -1. Unsigned arithmetic keeps negative ports out.
int BoardIndex(Word port) {
    const UWord offset = static_cast<UWord>(port) - static_cast<UWord>(kPortA);
    return offset < kBoardPorts ? static_cast<int>(offset) : -1;
}

// One more than expected tells "too many"; short lists are kept whole for the message.
std::size_t KeepFor(const std::optional<std::vector<Word>>& expected) {
    return expected ? std::max(expected->size() + 1, kValuesShownInFull) : 0;
}
}  // namespace

ExerciseBench::ExerciseBench(const TestCase& test) : input_(test.input), ports_(test.ports) {
    output_.keep = KeepFor(test.expect.output);
    for (std::size_t port = 0; port < kBoardPorts; ++port)
        written_[port].keep = KeepFor(test.expect.ports[port]);
}

void ExerciseBench::Attach(Controller& controller) {
    controller.Io().SetConsole(this);
    controller.SetIoCallbacks(
        [this](Controller&, Word port, Word value) { return Write(port, value); },
        [this](Controller&, Word port, Word) { return Read(port); });
}

std::optional<std::string> ExerciseBench::AskNumber(std::string_view, std::string_view,
                                                    std::string_view) {
    if (answered_ >= input_.size()) return std::nullopt;
    return input_[answered_++];
}

void ExerciseBench::ShowMessage(std::string_view text) {
    // The message is the output prefix and the value in decimal.
    if (text.starts_with(kOutputPrefix)) text.remove_prefix(std::string_view(kOutputPrefix).size());
    output_.Add(NumberValue(text));
}

Word ExerciseBench::Write(Word port, Word value) {
    const int index = BoardIndex(port);
    if (index < 0) return 0;
    ports_[static_cast<std::size_t>(index)] = value;
    written_[static_cast<std::size_t>(index)].Add(value);
    return 0;
}

Word ExerciseBench::Read(Word port) const {
    const int index = BoardIndex(port);
    return index < 0 ? 0 : ports_[static_cast<std::size_t>(index)];
}

}  // namespace tavrin::exercise
