// The command line of tavrin-run.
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

namespace tavrin::cli {

// The report of --check: lines of text, or one of the machine-readable forms.
enum class CheckReport { Text, Json, Junit, Gradescope };

struct Options {
    std::string file;
    // --check EXERCISE FILE...: the exercise and every file to check.
    std::string exercise;
    std::vector<std::string> files;
    // --link EXERCISE [SOURCE] --base URL [--embed]: print a share link.
    std::string linkExercise;
    std::string linkSource;  // "" for a link with the exercise alone
    std::string base;
    bool embed = false;
    unsigned jobs = 0;  // 0: one per core
    CheckReport report = CheckReport::Text;
    std::uint64_t steps = 0;                       // 0: no limit
    std::array<Word, ports::kBoardPorts> ports{};  // what IN from Port A to D returns at first
    BoardKind board = BoardKind::Classic;
    // --press and --set in the order given.
    std::vector<InputEvent> inputs;
    bool realTime = false;
    std::string vcd;                      // --vcd FILE: "" for none
    std::optional<std::uint64_t> travel;  // --travel STEP
    bool noDelay = false;
    bool json = false;
    bool dumpMemory = false;
    bool listing = false;
    bool trace = false;
    bool help = false;
    bool version = false;

    bool Checking() const { return !exercise.empty(); }
    bool Linking() const { return !linkExercise.empty(); }
    // The run's ticks, timer and scripted inputs follow the virtual clock: on
    // the extended board, with scripted inputs and for a value change dump,
    // unless --real-time.
    bool VirtualTime() const {
        return !realTime && (board == BoardKind::Extended || !inputs.empty() || !vcd.empty());
    }

    bool operator==(const Options&) const = default;
};

struct ParsedOptions {
    std::optional<Options> options;  // empty on a usage error
    std::string error;               // the usage error
};

ParsedOptions ParseOptions(const std::vector<std::string_view>& args);

std::string UsageText();

}  // namespace tavrin::cli
