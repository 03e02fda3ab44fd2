#include "exercise/exercise_bench.h"

#include <algorithm>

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
    board_.Connect(&controller);
}

std::optional<Word> ExerciseBench::AskNumber() {
    if (answered_ >= input_.size()) return std::nullopt;
    return input_[answered_++];
}

}  // namespace tavrin::exercise
