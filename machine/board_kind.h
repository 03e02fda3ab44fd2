// Which board the controller sits on. The classic board has exactly the
// specified ports; the extended board adds the interrupt devices (the line
// select, vector, raise and timer ports) and raises lines on port input.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tavrin {

enum class BoardKind : std::uint8_t { Classic, Extended };

// "classic" or "extended", as the runner's --board, exercise files and saved
// settings write it.
constexpr std::string_view BoardKindName(BoardKind kind) {
    return kind == BoardKind::Extended ? "extended" : "classic";
}

constexpr std::optional<BoardKind> ParseBoardKind(std::string_view name) {
    if (name == BoardKindName(BoardKind::Classic)) return BoardKind::Classic;
    if (name == BoardKindName(BoardKind::Extended)) return BoardKind::Extended;
    return std::nullopt;
}

}  // namespace tavrin
