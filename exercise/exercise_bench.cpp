#include "exercise/exercise_bench.h"

#include <algorithm>

#include "word/word_text.h"

namespace tavrin::exercise {

namespace {
// One more than expected tells "too many"; short lists are kept whole for the message.
std::size_t KeepFor(const std::optional<std::vector<Word>>& expected) {
    return expected ? std::max(expected->size() + 1, kValuesShownInFull) : 0;
}
}  // namespace

ExerciseBench::ExerciseBench(const TestCase& test) : input_(test.input), board_(test.ports) {
    output_.keep = KeepFor(test.expect.output);
    for (std::size_t port = 0; port < ports::kBoardPorts; ++port)
        written_[port].keep = KeepFor(test.expect.ports[port]);
    board_.SetWatcher(this);
}

void ExerciseBench::Attach(Controller& controller) {
    controller.Io().SetConsole(this);
    controller.SetExternalPorts(&board_);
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

}  // namespace tavrin::exercise
