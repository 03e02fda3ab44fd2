// The one-line JSON report of tavrin-run.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/controller.h"

namespace tavrin::cli {

// A JSON string literal. Source text is 8-bit: bytes from 0x80 up are written
// as \u0080 to \u00ff (read as Latin-1), so the report is valid UTF-8 whatever
// the file held.
std::string JsonString(std::string_view text);

std::string ParseErrorJson(Word line, std::string_view message);

// halt is "stop", "fault" or "limit".
std::string RunJson(std::string_view halt, const Controller& controller,
                    const std::array<Word, 4>& ports, bool withMemory);

}  // namespace tavrin::cli
