// The run's record for the page's timeline, on the worker's machine
// (board.h): the events as they come, travel to any step of the run, and the
// run's value change dump.
//
// The dump is written here, from the controller's record of the events,
// rather than on the page from its timeline: the record holds the events
// themselves (the timeline keeps only what it draws), and the run's end, and
// its bytes are those tavrin-run writes for the same events.

#include <algorithm>
#include <cstdint>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "machine/run_events.h"
#include "timeline/vcd_writer.h"
#include "web/wasm/board.h"
#include "web/wasm/module_interface.h"

namespace {

using namespace tavrin;
using namespace tavrin::web;

// The dump reads the record in batches of this many events.
constexpr std::size_t kDumpBatch = std::size_t{1} << 16;

struct Record {
    std::vector<RunEvent> copied;
    std::vector<LoggedEvent> logged;
    ArrayView<RunEvents, LoggedEvent> events;
    TravelView travel{};
    std::string dump;
    ArrayView<DumpBytes, char> dumpBytes;
};

Record& TheRecord() {
    static Record record;
    return record;
}

// The source line of the record at cp, as the last successful Programm
// left it; 0 for a record without one.
std::int32_t CurrentLine() {
    web::Board& board = TheBoard();
    const Word cp = board.session.Machine().GetRegister("cp");
    const auto& sources = board.session.RecordSources();
    return cp >= 0 && static_cast<std::size_t>(cp) < sources.size()
               ? sources[static_cast<std::size_t>(cp)].line
               : 0;
}

}  // namespace

extern "C" {

// Up to `most` of the kept events numbered from `from` on (from the oldest
// kept, if that is later); valid until the next call.
const RunEvents* tavrin_run_events(double from, int most) {
    Record& record = TheRecord();
    const RunEventLog& log = TheBoard().session.Machine().Events();
    const RunEventLog::Range range = log.Kept();
    record.copied.clear();
    const std::uint64_t start = log.CopyFrom(static_cast<std::uint64_t>(from), record.copied,
                                             static_cast<std::size_t>(std::max(most, 0)));
    record.logged.clear();
    for (const RunEvent& event : record.copied) {
        record.logged.push_back({WideOf(event.step),
                                 WideOf(static_cast<std::uint64_t>(event.timeUs)), event.subject,
                                 event.value, static_cast<std::uint32_t>(event.kind)});
    }
    RunEvents header{};
    header.first = WideOf(range.first);
    header.end = WideOf(range.end);
    header.generation = WideOf(range.generation);
    header.from = WideOf(start);
    return record.events.Lay(header, record.logged);
}

// Puts the machine at the state after `step` instructions of the run, while
// no run is in progress.
const TravelView* tavrin_travel(double step) {
    Controller& controller = TheBoard().session.Machine();
    const TravelResult result = controller.Travel(static_cast<std::uint64_t>(step));
    TravelView& view = TheRecord().travel;
    view.outcome = static_cast<std::int32_t>(result.outcome);
    view.limit = WideOf(result.limit);
    view.step = WideOf(controller.StepCount());
    view.line = CurrentLine();
    return &view;
}

// The value change dump of the kept events, ending where the run got to;
// empty when it could not be written. Valid until the next call.
const DumpBytes* tavrin_value_change_dump() {
    Record& record = TheRecord();
    const Controller& controller = TheBoard().session.Machine();
    const RunEventLog& log = controller.Events();
    VcdWriter writer(VcdBody::Memory);
    std::vector<RunEvent> batch;
    for (std::uint64_t next = log.Kept().first;;) {
        batch.clear();
        const std::uint64_t start = log.CopyFrom(next, batch, kDumpBatch);
        if (batch.empty()) break;
        writer.Add(batch);
        next = start + batch.size();
    }
    // Travelled back, the machine is before the run's end: the dump goes on to it.
    const std::uint64_t end = std::max(controller.RecordedSteps(), controller.StepCount());
    const std::int64_t endUs =
        controller.StepCount() >= end ? controller.RunTimeUs() : log.TimeAt(end);
    std::ostringstream out;
    record.dump = writer.Finish(end, endUs, out) ? out.str() : std::string();
    return record.dumpBytes.Lay({}, std::span(record.dump.data(), record.dump.size()));
}

}  // extern "C"
