// Events of a run made by hand, for the timeline's and the dump's tests. Their
// time is their step (a microsecond per instruction, as on the virtual clock)
// unless At gives another.
#pragma once

#include <cstdint>
#include <vector>

#include "machine/machine_state.h"
#include "machine/port_map.h"
#include "machine/run_events.h"

namespace tavrin::test {

inline Word BoardPort(int index) {
    return ports::kPortA + index;
}

inline RunEvent Event(RunEventKind kind, std::uint64_t step, Word subject, Word value) {
    return {step, static_cast<std::int64_t>(step), subject, value, kind};
}
inline RunEvent Start(int port, Word value) {
    return Event(RunEventKind::PortStart, 0, BoardPort(port), value);
}
inline RunEvent Out(std::uint64_t step, Word port, Word value) {
    return Event(RunEventKind::PortWrite, step, port, value);
}
inline RunEvent Input(std::uint64_t step, int port, Word value) {
    return Event(RunEventKind::PortInput, step, BoardPort(port), value);
}
inline RunEvent Answer(std::uint64_t step, Word value) {
    return Event(RunEventKind::Answer, step, ports::kUser, value);
}
inline RunEvent Enter(std::uint64_t step, Word line, Word depth) {
    return Event(RunEventKind::Enter, step, line, depth);
}
inline RunEvent Return(std::uint64_t step, Word line, Word depth) {
    return Event(RunEventKind::Return, step, line, depth);
}
inline RunEvent Tick(std::uint64_t step, Word line) {
    return Event(RunEventKind::Tick, step, line, 0);
}
inline RunEvent Delay(std::uint64_t step, Word ms) {
    return Event(RunEventKind::Delay, step, 0, ms);
}
inline RunEvent StopAt(std::uint64_t step) {
    return Event(RunEventKind::Stop, step, 0, 0);
}
inline RunEvent FaultAt(std::uint64_t step, Word record, FaultKind kind) {
    return Event(RunEventKind::Fault, step, record, static_cast<Word>(kind));
}
inline RunEvent Clock(std::uint64_t step, std::int64_t timeUs) {
    return {step, timeUs, 0, 0, RunEventKind::Clock};
}
inline RunEvent At(RunEvent event, std::int64_t timeUs) {
    event.timeUs = timeUs;
    return event;
}

// A short run on the extended board: the four start values, an OUT to Port
// A, the user's input on Port B, port 0 written and answered, line 3's
// handler interrupted by line 1's, a tick, a delay of 2 ms after step 20
// (so that later steps come 2000 us later), another OUT and the STOP.
inline std::vector<RunEvent> ShortRun() {
    return {
        Start(0, 5),
        Start(1, 0),
        Start(2, 0),
        Start(3, -1),
        Out(4, BoardPort(0), 6),
        Input(6, 1, 7),
        Out(8, ports::kUser, 42),
        Answer(9, 13),
        Enter(10, 3, 1),
        Tick(11, 0),
        Enter(12, 1, 2),
        Return(15, 1, 1),
        Return(18, 3, 0),
        Delay(20, 2),
        At(Out(21, BoardPort(0), 9), 2021),
        At(StopAt(25), 2025),
    };
}

}  // namespace tavrin::test
