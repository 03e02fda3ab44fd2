// The command line of tavrin-run.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/word.h"

namespace tavrin::cli {

struct Options {
    std::string file;
    std::uint64_t steps = 0;      // 0: no limit
    std::array<Word, 4> ports{};  // what IN from Port A to D returns at first
    bool noDelay = false;
    bool json = false;
    bool dumpMemory = false;
    bool listing = false;
    bool trace = false;
    bool help = false;
    bool version = false;
};

struct ParsedOptions {
    std::optional<Options> options;  // empty on a usage error
    std::string error;               // the usage error
};

ParsedOptions ParseOptions(const std::vector<std::string_view>& args);

std::string UsageText();

}  // namespace tavrin::cli
