// An exercise: a title, a description and the tests a submitted program must
// pass, as read from an exercise file.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/input_script.h"
#include "machine/board_kind.h"
#include "machine/port_map.h"
#include "word/word.h"

namespace tavrin::exercise {

inline constexpr std::uint64_t kDefaultSteps = 1'000'000;
inline constexpr std::uint32_t kDefaultSeed = 1;
inline constexpr Word kDefaultTime = 946684800;  // 2000-01-01 00:00:00
inline constexpr std::int64_t kDefaultPoints = 1;
inline constexpr std::int64_t kMaxPoints = 1'000'000;

// How a run ended.
enum class Halt : std::uint8_t { Stop, Fault, Limit };

// "stop", "fault" or "limit".
std::string_view HaltName(Halt halt);

struct NamedValue {
    std::string name;
    Word value = 0;
};

// What a test checks; whatever is absent is not checked. The halt is always
// checked: a program is expected to stop unless the test says otherwise.
struct Expectation {
    Halt halt = Halt::Stop;
    std::optional<std::vector<Word>> output;  // every value written to port 0
    // Every value written to Port A to Port D.
    std::array<std::optional<std::vector<Word>>, tavrin::ports::kBoardPorts> ports;
    std::vector<NamedValue> registers;  // lower-case register names, in file order
    std::vector<NamedValue> variables;  // names as written, in file order
};

struct TestCase {
    std::string name;
    std::int64_t points = kDefaultPoints;
    std::uint64_t steps = kDefaultSteps;
    std::vector<Word> input;  // port 0's answers
    // What IN from Port A to Port D reads at first.
    std::array<Word, tavrin::ports::kBoardPorts> ports{};
    std::uint32_t seed = kDefaultSeed;
    Word time = kDefaultTime;  // what the date port reads
    // Presses and numbers entered during the run, at virtual milliseconds.
    std::vector<InputEvent> inputEvents;
    Expectation expect;
};

struct Exercise {
    std::string title;
    std::string description;
    BoardKind board = BoardKind::Classic;  // the board of every test
    std::vector<TestCase> tests;

    std::int64_t MaxPoints() const;
};

}  // namespace tavrin::exercise
