// The port map of IN and OUT, the one place every front end reads it from:
// port 0 is the user, 1 to 32768 the internal cells, 32769 to 65536 the system
// ports, and every other number an external port, of which the board's
// Port A to Port D are 65537 to 65540.
#pragma once

#include <cstddef>

#include "word/word.h"

namespace tavrin::ports {

inline constexpr Word kUser = 0;
inline constexpr Word kFirstCell = 1;
inline constexpr Word kLastCell = 32768;
inline constexpr Word kConstantOne = 32769;
inline constexpr Word kTicks = 32770;
inline constexpr Word kDateTime = 32771;
inline constexpr Word kDelay = 32772;
inline constexpr Word kRandom = 32773;
// The extended board's interrupt devices. On the classic board they read 0
// and ignore writes, like every other system port up to kLastSystem.
inline constexpr Word kLineSelect = 32774;
inline constexpr Word kLineVector = 32775;
inline constexpr Word kRaiseLine = 32776;
inline constexpr Word kTimer = 32777;
inline constexpr Word kLastSystem = 65536;

// Port A, the first of the board's ports, right after the system ports.
inline constexpr Word kPortA = kLastSystem + 1;
// Port A to Port D: the board's four panels.
inline constexpr std::size_t kBoardPorts = 4;

// The lines the extended board's sources raise: the timer, and Port A to
// Port D's input (lines 1 to 4, in port order).
inline constexpr Word kTimerLine = 0;
inline constexpr Word kFirstInputLine = 1;

// Whether IN and OUT of this port go to the installed external ports.
constexpr bool IsExternal(Word port) {
    return port < kUser || port > kLastSystem;
}

}  // namespace tavrin::ports
