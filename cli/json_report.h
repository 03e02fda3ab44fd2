// The one-line JSON report of tavrin-run. Source text is 8-bit: bytes from 0x7f
// up are written as \u007f to \u00ff (read as Latin-1), control characters as
// \u0000 to \u001f, so the report is plain ASCII whatever the file held.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "machine/controller.h"

namespace tavrin::cli {

std::string ParseErrorJson(Word line, std::string_view message);

// halt is "stop", "fault" or "limit".
// The report of a run travelled back to a step: RunJson's keys, then the
// selected port, the used internal cells, the interrupt lines and devices.
std::string TravelJson(std::string_view halt, Controller& controller,
                       const std::array<Word, ports::kBoardPorts>& ports, bool withMemory);

std::string RunJson(std::string_view halt, const Controller& controller,
                    const std::array<Word, ports::kBoardPorts>& ports, bool withMemory);

}  // namespace tavrin::cli
