// What a program meets in one test: port 0 answers from the test's input, and
// Port A to Port D start at the test's values. It records the values the
// program writes to port 0 and to Port A to Port D.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "board/board.h"
#include "exercise/exercise.h"
#include "machine/controller.h"
#include "machine/user_console.h"

namespace tavrin::exercise {

// Lists up to this long are quoted whole in a failure message.
inline constexpr std::size_t kValuesShownInFull = 16;

// The values written to one port. Only as many are kept as a comparison with
// the expected list can use, so that a program writing in an endless loop
// under a large step limit cannot fill the memory; all are counted.
struct Recording {
    std::vector<Word> values;
    std::uint64_t count = 0;
    std::size_t keep = 0;

    void Add(Word value) {
        if (values.size() < keep) values.push_back(value);
        ++count;
    }
};

class ExerciseBench final : public UserConsole, public BoardWatcher {
  public:
    explicit ExerciseBench(const TestCase& test);

    // Installs the console and the board; the bench must outlive the
    // controller's runs.
    void Attach(Controller& controller);

    // Answers beyond the given ones are a cancelled dialog, which reads 0.
    std::optional<Word> AskNumber() override;
    void ShowNumber(Word value) override { output_.Add(value); }

    // Port A to D, for the test's input events.
    Board& Ports() { return board_; }
    const Recording& Output() const { return output_; }
    const Recording& Written(std::size_t port) const { return written_[port]; }

  private:
    // The board tells of every value written to Port A to D.
    void Written(std::size_t index, Word value) override { written_[index].Add(value); }

    const std::vector<Word>& input_;
    std::size_t answered_ = 0;
    Board board_;
    Recording output_;
    std::array<Recording, ports::kBoardPorts> written_;
};

}  // namespace tavrin::exercise
