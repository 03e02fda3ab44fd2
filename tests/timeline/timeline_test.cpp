// The timeline model: its lanes and what made each change, line handlers by
// depth, values at a cursor, time and step, thinning for drawing, cutting
// back, and the events read out around a cursor.
#include "timeline/timeline.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "tests/support/case_name.h"
#include "tests/timeline/run_events.h"
#include "timeline/timeline_texts.h"

namespace tavrin {
namespace {

using test::At;
using test::BoardPort;
using test::Enter;
using test::Out;
using test::Return;
using test::ShortRun;

// Port lanes take the board port index, with 0 for Port A; the Port 0, marks and end lanes need no
// index.
constexpr LaneId kPortA{LaneKind::Port, 0};
constexpr LaneId kPortB{LaneKind::Port, 1};
constexpr LaneId kPort0{LaneKind::Port0};
constexpr LaneId kMarks{LaneKind::Marks};
constexpr LaneId kEnd{LaneKind::End};
// A line's lane carries the line number as its index.
constexpr LaneId LineLane(Word line) {
    return {LaneKind::Line, line};
}

// Feeds every event in a single Add call.
Timeline Fed(const std::vector<RunEvent>& events) {
    Timeline timeline;
    timeline.Add(events);
    return timeline;
}

// Everything drawn of a lane over the whole run, as its events' texts.
std::vector<std::string> EventTexts(const Timeline& timeline, LaneId lane) {
    std::vector<std::string> texts;
    // From -1 to 1 000 000 at 1 000 001 pixels gives about one column per microsecond, so
    // ShortRun's few changes come back one entry each; entry.last is the change that entry draws.
    for (const DrawEntry& entry : timeline.Window(lane, -1, 1'000'000, 1'000'001).entries)
        texts.push_back(timeline.EventText(lane, entry.last));
    return texts;
}

std::vector<std::string> LaneNames(const Timeline& timeline) {
    std::vector<std::string> names;
    for (const LaneId lane : timeline.Lanes()) names.push_back(Timeline::LaneName(lane));
    return names;
}

TEST(TimelineLanes, ARunHasAPortLaneEachPort0TheLinesEnteredTheMarksAndTheEnd) {
    EXPECT_EQ(LaneNames(Fed(ShortRun())),
              (std::vector<std::string>{"Port A", "Port B", "Port C", "Port D", "Port 0", "Line 1",
                                        "Line 3", "Ticks and delays", "End"}));
    EXPECT_EQ(LaneNames(Timeline{}),
              (std::vector<std::string>{"Port A", "Port B", "Port C", "Port D", "Port 0",
                                        "Ticks and delays", "End"}));
}

// Expanding port index 1 puts its 32 bit lanes right after Port B: 9 lanes become 41, and Port C
// moves from index 2 to 34. Collapsing it gives 9 again.
TEST(TimelineLanes, AnExpandedPortHasItsBitsBelowIt) {
    Timeline timeline = Fed(ShortRun());
    timeline.SetExpanded(1, true);
    const std::vector<std::string> names = LaneNames(timeline);
    ASSERT_EQ(names.size(), 9u + 32u);
    EXPECT_EQ(names[1], "Port B");
    EXPECT_EQ(names[2], "Port B bit 0");
    EXPECT_EQ(names[33], "Port B bit 31");
    EXPECT_EQ(names[34], "Port C");
    timeline.SetExpanded(1, false);
    EXPECT_EQ(LaneNames(timeline).size(), 9u);
}

// A write to a port past the four board ports, to port 5 or to the delay port, an input on board
// index 4 and a start of the user port must all leave every lane empty.
TEST(TimelineLanes, WritesToOtherPortsAndPort0sStartShowNowhere) {
    const Timeline timeline =
        Fed({Out(1, BoardPort(4), 1), Out(2, 5, 2), Out(3, ports::kDelay, 3), test::Input(4, 4, 4),
             test::Event(RunEventKind::PortStart, 5, ports::kUser, 5)});
    for (const LaneId lane : timeline.Lanes()) {
        SCOPED_TRACE(Timeline::LaneName(lane));
        EXPECT_TRUE(EventTexts(timeline, lane).empty());
    }
}

// Port D's start of -1 reads as signed, and a line lane names the depth only on entry.
TEST(TimelineLanes, EachChangeSaysWhatMadeIt) {
    const Timeline timeline = Fed(ShortRun());
    const struct {
        LaneId lane;
        std::vector<std::string> texts;
    } cases[] = {
        {kPortA, {"Start 5", "OUT 6", "OUT 9"}},
        {kPortB, {"Start 0", "Input 7"}},
        {{LaneKind::Port, 3}, {"Start -1"}},
        {kPort0, {"OUT 42", "Answer 13"}},
        {LineLane(3), {"Entered, depth 1", "Returned"}},
        {LineLane(1), {"Entered, depth 2", "Returned"}},
        {kMarks, {"Tick on line 0", "Delay of 2 ms"}},
        {kEnd, {"STOP"}},
    };
    for (const auto& [lane, texts] : cases) {
        SCOPED_TRACE(Timeline::LaneName(lane));
        EXPECT_EQ(EventTexts(timeline, lane), texts);
    }
}

// The fault's kind and record number both appear in the End lane's one text.
TEST(TimelineLanes, AFaultEndsTheRunWithItsKindAndRecord) {
    const Timeline timeline =
        Fed({test::Start(0, 0), test::FaultAt(7, 3, FaultKind::DivisionByZero)});
    EXPECT_EQ(EventTexts(timeline, kEnd), std::vector<std::string>{"division by zero at record 3"});
}

// The value each change leaves a line's lane at: the depth of its handler,
// 0 once no entry of the line is left open.
std::vector<Word> LineValues(const Timeline& timeline, Word line) {
    std::vector<Word> values;
    // At 1000 pixels over 0 to 1000, each microsecond has its own column, which is enough for line
    // events at steps 10 to 18.
    for (const DrawEntry& entry : timeline.Window(LineLane(line), 0, 1000, 1000).entries)
        values.push_back(entry.last.value);
    return values;
}

TEST(TimelineLines, AHandlerSpansFromEntryToReturnAtItsDepth) {
    const Timeline timeline = Fed(ShortRun());
    EXPECT_EQ(LineValues(timeline, 3), (std::vector<Word>{1, 0}));
    EXPECT_EQ(LineValues(timeline, 1), (std::vector<Word>{2, 0}));
    const LaneWindow line1 = timeline.Window(LineLane(1), 0, 1000, 1000);
    EXPECT_EQ(line1.entries.front().last.timeUs, 12);
    EXPECT_EQ(line1.entries.back().last.timeUs, 15);
}

TEST(TimelineLines, ALineEnteredAgainInsideItsHandlerReturnsToTheOuterDepth) {
    const Timeline timeline = Fed({Enter(1, 5, 1), Enter(2, 6, 2), Enter(3, 5, 3), Return(4, 5, 2),
                                   Return(5, 6, 1), Return(6, 5, 0)});
    EXPECT_EQ(LineValues(timeline, 5), (std::vector<Word>{1, 3, 1, 0}));
    EXPECT_EQ(LineValues(timeline, 6), (std::vector<Word>{2, 0}));
}

// A lone Return still gets its lane, at index 5, after the four ports (0 to 3) and Port 0 (4). Its
// value is 0.
TEST(TimelineLines, AReturnWhoseEntryWasLostStillHasItsLane) {
    const Timeline timeline = Fed({Return(4, 2, 0)});
    EXPECT_EQ(timeline.Lanes()[5], LineLane(2));
    EXPECT_EQ(LineValues(timeline, 2), std::vector<Word>{0});
}

// byStep picks ValuesAtStep rather than ValuesAtTime for the cursor at.
struct CursorCase {
    std::string name;
    bool byStep = false;
    std::int64_t at = 0;
    // Port A to D, Port 0, Line 1, Line 3, the marks, the end.
    std::vector<std::string> values;

    friend void PrintTo(const CursorCase& c, std::ostream* out) { *out << c.name; }
};

class TimelineCursor : public ::testing::TestWithParam<CursorCase> {};

// One value per lane must come back, in the same order as Lanes().
TEST_P(TimelineCursor, GivesEveryLanesValue) {
    const CursorCase& c = GetParam();
    const Timeline timeline = Fed(ShortRun());
    const std::vector<LaneValue> values =
        c.byStep ? timeline.ValuesAtStep(static_cast<std::uint64_t>(c.at))
                 : timeline.ValuesAtTime(c.at);
    ASSERT_EQ(values.size(), timeline.Lanes().size());
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(values[i].lane, timeline.Lanes()[i]);
        texts.push_back(timeline.ValueText(values[i]));
    }
    EXPECT_EQ(texts, c.values);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TimelineCursor,
    ::testing::Values(CursorCase{"before the run",
                                 false,
                                 -1,
                                 {"None yet", "None yet", "None yet", "None yet", "None yet",
                                  "None yet", "None yet", "None yet", "Running"}},
                      CursorCase{"at its start",
                                 false,
                                 0,
                                 {"5", "0", "0", "-1", "None yet", "None yet", "None yet",
                                  "None yet", "Running"}},
                      CursorCase{"in the nested handler",
                                 false,
                                 13,
                                 {"6", "7", "0", "-1", "13", "In its handler, depth 2",
                                  "In its handler, depth 1", "Tick on line 0", "Running"}},
                      CursorCase{"at a return",
                                 false,
                                 15,
                                 {"6", "7", "0", "-1", "13", "Not in its handler",
                                  "In its handler, depth 1", "Tick on line 0", "Running"}},
                      CursorCase{"during the delay",
                                 false,
                                 1000,
                                 {"6", "7", "0", "-1", "13", "Not in its handler",
                                  "Not in its handler", "Delay of 2 ms", "Running"}},
                      CursorCase{"after the end",
                                 false,
                                 1'000'000,
                                 {"9", "7", "0", "-1", "13", "Not in its handler",
                                  "Not in its handler", "Delay of 2 ms", "STOP"}},
                      CursorCase{"at step 20",
                                 true,
                                 20,
                                 {"6", "7", "0", "-1", "13", "Not in its handler",
                                  "Not in its handler", "Delay of 2 ms", "Running"}},
                      CursorCase{"at step 21",
                                 true,
                                 21,
                                 {"9", "7", "0", "-1", "13", "Not in its handler",
                                  "Not in its handler", "Delay of 2 ms", "Running"}},
                      CursorCase{"at step 12",
                                 true,
                                 12,
                                 {"6", "7", "0", "-1", "13", "In its handler, depth 2",
                                  "In its handler, depth 1", "Tick on line 0", "Running"}}),
    test::NameField{});

// At time 100 Port A holds 6. Bit 0 fell from 1 to 0 and bit 1 rose at time 4, while bit 2 has
// held 1 since the start at 0. The bit lanes follow Port A (index 0), so they sit at indices 1 to
// 3.
TEST(TimelineCursor, AnExpandedBitHasItsValueAndLastChange) {
    Timeline timeline = Fed(ShortRun());
    timeline.SetExpanded(0, true);
    // Port A: 5 (101) from 0, 6 (110) from 4, 9 (1001) from 2021.
    const std::vector<LaneValue> values = timeline.ValuesAtTime(100);
    const LaneValue& bit0 = values[1];
    const LaneValue& bit1 = values[2];
    const LaneValue& bit2 = values[3];
    ASSERT_EQ(bit0.lane, (LaneId{LaneKind::PortBit, 0, 0}));
    EXPECT_EQ(bit0.change->value, 0);
    EXPECT_EQ(bit0.change->timeUs, 4);
    EXPECT_EQ(bit1.change->value, 1);
    EXPECT_EQ(bit1.change->timeUs, 4);
    EXPECT_EQ(bit2.change->value, 1);
    EXPECT_EQ(bit2.change->timeUs, 0);
}

// The second OUT claims step 5 and time 5, earlier than the first. It is placed at the first one's
// step and time, 10, so at 9 nothing has happened and at 10 its value 2 is the latest.
TEST(TimelineCursor, ATimeGoingBackIsTakenAsTheLatest) {
    const Timeline timeline = Fed({Out(10, BoardPort(0), 1), Out(5, BoardPort(0), 2)});
    EXPECT_FALSE(timeline.ValuesAtTime(9)[0].change.has_value());
    EXPECT_EQ(timeline.ValuesAtTime(10)[0].change, (Change{10, 10, 2, RunEventKind::PortWrite}));
}

// fromTime picks StepAt(at); otherwise TimeOf(at) is checked against expected.
struct MappingCase {
    std::string name;
    std::vector<RunEvent> events;
    bool fromTime = true;  // StepAt(at), or TimeOf(at)
    std::int64_t at = 0;
    std::int64_t expected = 0;

    friend void PrintTo(const MappingCase& c, std::ostream* out) { *out << c.name; }
};

class TimelineMapping : public ::testing::TestWithParam<MappingCase> {};

TEST_P(TimelineMapping, TiesTimeAndStep) {
    const MappingCase& c = GetParam();
    const Timeline timeline = Fed(c.events);
    if (c.fromTime) {
        EXPECT_EQ(timeline.StepAt(c.at), static_cast<std::uint64_t>(c.expected));
    } else {
        EXPECT_EQ(timeline.TimeOf(static_cast<std::uint64_t>(c.at)), c.expected);
    }
}

// A run on the host's clock, where only a clock sample ties 2500 us to step
// 1000 between an OUT at the start and one at step 2000 and 3000 us.
std::vector<RunEvent> HostClockRun() {
    return {Out(0, BoardPort(0), 1), test::Clock(1000, 2500), At(Out(2000, BoardPort(0), 2), 3000)};
}

// In ShortRun, a time before the first event gives step 0. Time 1000 lies inside the 2 ms delay
// after step 20 and maps to 20. 2023 is 2 us past step 21's 2021, so it gives 23. Times past the
// end clamp to step 25, and steps past it to 2025. An empty timeline maps everything to 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimelineMapping,
    ::testing::Values(
        MappingCase{"step before the first event", ShortRun(), true, -5, 0},
        MappingCase{"step at an event", ShortRun(), true, 4, 4},
        MappingCase{"step between events", ShortRun(), true, 5, 5},
        MappingCase{"step during a delay", ShortRun(), true, 1000, 20},
        MappingCase{"step after a delay", ShortRun(), true, 2023, 23},
        MappingCase{"step after the end", ShortRun(), true, 9999, 25},
        MappingCase{"time of a step at an event", ShortRun(), false, 21, 2021},
        MappingCase{"time of a step between events", ShortRun(), false, 23, 2023},
        MappingCase{"time of the step before a delay", ShortRun(), false, 20, 20},
        MappingCase{"time of a step past the end", ShortRun(), false, 99, 2025},
        MappingCase{"step at a clock sample", HostClockRun(), true, 2500, 1000},
        MappingCase{"step between a clock sample and an OUT", HostClockRun(), true, 2750, 1500},
        MappingCase{"step between an OUT and a clock sample", HostClockRun(), true, 1250, 500},
        MappingCase{"time of a step before a clock sample", HostClockRun(), false, 500, 1250},
        MappingCase{"time of a step after a clock sample", HostClockRun(), false, 1500, 2750},
        MappingCase{"step of an empty record", {}, true, 100, 0},
        MappingCase{"time of an empty record", {}, false, 100, 0}),
    test::NameField{});

// Clock samples alone are enough to give an extent; with no events at all there is none.
TEST(TimelineMapping, TheExtentRunsFromTheFirstEventToTheLast) {
    const std::optional<Extent> extent = Fed(ShortRun()).RunExtent();
    ASSERT_TRUE(extent.has_value());
    EXPECT_EQ(extent->firstStep, 0u);
    EXPECT_EQ(extent->firstUs, 0);
    EXPECT_EQ(extent->lastStep, 25u);
    EXPECT_EQ(extent->lastUs, 2025);
    const std::optional<Extent> clock = Fed({test::Clock(3, 40), test::Clock(9, 90)}).RunExtent();
    ASSERT_TRUE(clock.has_value());
    EXPECT_EQ(clock->firstUs, 40);
    EXPECT_EQ(clock->lastStep, 9u);
    EXPECT_FALSE(Timeline{}.RunExtent().has_value());
}

// A million OUTs to Port A, one a microsecond, each writing its own number.
class TimelineMillion : public ::testing::Test {
  protected:
    static constexpr std::int64_t kCount = 1'000'000;

    // Built once for the whole suite because of its size. Port A is expanded before Add, so its
    // bit lanes are fed with the writes.
    static void SetUpTestSuite() {
        std::vector<RunEvent> events;
        events.reserve(kCount);
        for (std::int64_t i = 0; i < kCount; ++i)
            events.push_back(
                Out(static_cast<std::uint64_t>(i), BoardPort(0), static_cast<Word>(i)));
        timeline_ = new Timeline;
        timeline_->SetExpanded(0, true);
        timeline_->Add(events);
    }
    static void TearDownTestSuite() { delete timeline_; }

    // Owned by the suite: made in SetUpTestSuite and deleted in TearDownTestSuite.
    static Timeline* timeline_;
};

Timeline* TimelineMillion::timeline_ = nullptr;

// The bounds of a decimated window: at most kMostPerPixel entries per column,
// in time order, each busy entry within one column, and every change counted.
void ExpectThinned(const LaneWindow& window, std::int64_t t0, std::int64_t t1, std::uint32_t pixels,
                   std::uint64_t changes) {
    // kMostPerPixel entries per column, times the column count, bound the window's size.
    EXPECT_LE(window.entries.size(), Timeline::kMostPerPixel * pixels);
    std::uint64_t counted = 0;
    std::int64_t previous = t0 - 1;
    for (const DrawEntry& entry : window.entries) {
        counted += entry.count;
        // Entries are in time order and do not overlap: each starts no earlier than the one before
        // ended.
        EXPECT_LE(previous, entry.firstUs);
        EXPECT_LE(entry.firstUs, entry.last.timeUs);
        EXPECT_LT(entry.last.timeUs, t1);
        // Integer scaling from time to column. With t0 = 0, t1 = 1 000 000 and 1000 pixels, t =
        // 1999 falls in column 1 and t = 2000 in column 2.
        const auto column = [&](std::int64_t t) { return (t - t0) * pixels / (t1 - t0); };
        EXPECT_EQ(column(entry.firstUs), column(entry.last.timeUs));
        previous = entry.last.timeUs;
    }
    // Summing count over the entries must give every change, so thinning merges changes but never
    // loses one from the tally.
    EXPECT_EQ(counted, changes);
}

// With anything from 1 to 4096 columns, nothing comes before time 0, and the last entry still
// carries the final value 999 999.
TEST_F(TimelineMillion, AWholeRunComesBackAFewEntriesAPixel) {
    for (const std::uint32_t pixels : {1u, 7u, 1000u, 4096u}) {
        SCOPED_TRACE(pixels);
        const LaneWindow window = timeline_->Window(kPortA, 0, kCount, pixels);
        ExpectThinned(window, 0, kCount, pixels, kCount);
        EXPECT_FALSE(window.before.has_value());
        EXPECT_EQ(window.entries.back().last.value, kCount - 1);
    }
}

// The window ends before 1010, so its entries are the ten writes at 1000 to 1009, one each. before
// carries the write at 999.
TEST_F(TimelineMillion, AZoomedWindowGivesEachChange) {
    const LaneWindow window = timeline_->Window(kPortA, 1000, 1010, 1000);
    ASSERT_TRUE(window.before.has_value());
    EXPECT_EQ(window.before->value, 999);
    ASSERT_EQ(window.entries.size(), 10u);
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(window.entries[i].count, 1u);
        EXPECT_EQ(window.entries[i].last.value, static_cast<Word>(1000 + i));
    }
}

// Bit 19 changes only twice, at the start and at 524 288, so even among a thousand columns it
// keeps both entries.
TEST_F(TimelineMillion, BitLanesAreThinnedAndKeepTheirRareChanges) {
    // Bit 0 changes with every write, bit 19 at the start and at 2^19 only.
    const LaneWindow busy = timeline_->Window({LaneKind::PortBit, 0, 0}, 0, kCount, 1000);
    ExpectThinned(busy, 0, kCount, 1000, kCount);
    const LaneWindow rare = timeline_->Window({LaneKind::PortBit, 0, 19}, 0, kCount, 1000);
    ExpectThinned(rare, 0, kCount, 1000, 2);
    ASSERT_EQ(rare.entries.size(), 2u);
    EXPECT_EQ(rare.entries[0].last.value, 0);
    EXPECT_EQ(rare.entries[1].last.timeUs, 1 << 19);
    EXPECT_EQ(rare.entries[1].last.value, 1);
}

// Bit lanes exist only for expanded ports, so this window has neither a before nor entries.
TEST(TimelineWindow, ABitOfAPortNotExpandedHasNothingToDraw) {
    const Timeline timeline = Fed(ShortRun());
    const LaneWindow window = timeline.Window({LaneKind::PortBit, 0, 0}, 0, 100, 100);
    EXPECT_FALSE(window.before.has_value());
    EXPECT_TRUE(window.entries.empty());
}

// What a view could see of a timeline, as text: every lane's drawing and
// values, the mapping at a few points, the extent and the events read out.
std::string Picture(const Timeline& timeline) {
    // Probes cover the start, handler times, the delay (1000), the continuation (2022, 2041) and a
    // time past the end (5000), so two timelines with equal pictures agree on all of these.
    std::ostringstream out;
    for (const LaneId lane : timeline.Lanes()) {
        out << Timeline::LaneName(lane) << ':';
        const LaneWindow window = timeline.Window(lane, -1, 3000, 300);
        if (window.before) out << " before " << window.before->value;
        for (const DrawEntry& entry : window.entries)
            out << ' ' << entry.last.step << '@' << entry.last.timeUs << '=' << entry.last.value
                << '/' << static_cast<int>(entry.last.kind) << 'x' << entry.count;
        out << '\n';
    }
    for (const std::int64_t t : {0, 5, 13, 19, 1000, 2022, 2041, 5000}) {
        out << "at " << t << ':';
        for (const LaneValue& value : timeline.ValuesAtTime(t))
            out << " [" << timeline.ValueText(value) << ']';
        out << " step " << timeline.StepAt(t) << " time of step " << timeline.TimeOf(t) << '\n';
        const EventLines lines = timeline.EventsAround(t, 2, 2);
        for (const std::string& line : lines.before) out << "  " << line << '\n';
        for (const std::string& line : lines.after) out << "  " << line << '\n';
    }
    if (const std::optional<Extent> extent = timeline.RunExtent())
        out << "extent " << extent->firstStep << '@' << extent->firstUs << ' ' << extent->lastStep
            << '@' << extent->lastUs << '\n';
    return out.str();
}

// ShortRun and then line 5 entered within its own handler and left twice.
std::vector<RunEvent> NestedRun() {
    std::vector<RunEvent> events = ShortRun();
    for (const RunEvent& event : {At(Enter(30, 5, 1), 2030), At(Enter(31, 5, 2), 2031),
                                  At(Return(32, 5, 1), 2032), At(Return(33, 5, 0), 2033)})
        events.push_back(event);
    return events;
}

// Goes on after a cut: line 5 left twice, Port A written.
std::vector<RunEvent> Continuation() {
    return {At(Return(40, 5, 1), 2040), At(Return(41, 5, 0), 2041),
            At(Out(42, BoardPort(0), 77), 2042)};
}

// Keeps events at the cut step itself, as TruncateAfter must.
std::vector<RunEvent> UpTo(const std::vector<RunEvent>& events, std::uint64_t step) {
    std::vector<RunEvent> kept;
    for (const RunEvent& event : events)
        if (event.step <= step) kept.push_back(event);
    return kept;
}

class TimelineTruncation : public ::testing::TestWithParam<std::uint64_t> {};

// Truncating must equal feeding only the events up to the cut, including the nesting of lines and
// Port A's bit lanes. Both must also stay equal after the same continuation, so the cut leaves no
// state that later events could see.
TEST_P(TimelineTruncation, LeavesWhatFeedingUpToTheCutGives) {
    const std::uint64_t cut = GetParam();
    Timeline cutBack;
    cutBack.SetExpanded(0, true);
    cutBack.Add(NestedRun());
    cutBack.TruncateAfter(cut);
    Timeline fresh;
    fresh.SetExpanded(0, true);
    fresh.Add(UpTo(NestedRun(), cut));
    EXPECT_EQ(Picture(cutBack), Picture(fresh));

    cutBack.Add(Continuation());
    fresh.Add(Continuation());
    EXPECT_EQ(Picture(cutBack), Picture(fresh));
}

INSTANTIATE_TEST_SUITE_P(Cuts, TimelineTruncation,
                         ::testing::Values(0, 4, 11, 13, 16, 25, 30, 31, 32, 100),
                         [](const ::testing::TestParamInfo<std::uint64_t>& info) {
                             return "after_step_" + std::to_string(info.param);
                         });

TEST(TimelineTruncation, ACutInsideALinesOwnNestingReturnsToTheOuterDepth) {
    Timeline timeline = Fed(NestedRun());
    timeline.TruncateAfter(31);
    timeline.Add(Continuation());
    const LaneWindow line5 = timeline.Window(LineLane(5), 2000, 2100, 100);
    std::vector<Word> values;
    for (const DrawEntry& entry : line5.entries) values.push_back(entry.last.value);
    EXPECT_EQ(values, (std::vector<Word>{1, 2, 1, 0}));
}

// Batches of 1, 2 and 5 events fed as spans must give the same picture as one Add, so no state may
// depend on where a batch ends.
TEST(TimelineFeeding, BatchesOfAnySizeGiveTheSameTimeline) {
    const std::vector<RunEvent> events = NestedRun();
    Timeline whole;
    whole.SetExpanded(0, true);
    whole.Add(events);
    for (const std::size_t batch : {1u, 2u, 5u}) {
        SCOPED_TRACE(batch);
        Timeline pieces;
        pieces.SetExpanded(0, true);
        for (std::size_t i = 0; i < events.size(); i += batch)
            pieces.Add(std::span(events).subspan(i, std::min(batch, events.size() - i)));
        EXPECT_EQ(Picture(pieces), Picture(whole));
    }
}

// Expanding after the events have been added must build the bit lanes from the changes already
// stored.
TEST(TimelineFeeding, ExpandingLateReadsTheChangesSoFar) {
    Timeline early;
    early.SetExpanded(0, true);
    early.Add(ShortRun());
    Timeline late = Fed(ShortRun());
    late.SetExpanded(0, true);
    EXPECT_EQ(Picture(late), Picture(early));
}

// Clear drops the run and its extent but keeps the expanded ports, so a new run is fed into them
// as if into a fresh timeline.
TEST(TimelineFeeding, ClearForgetsTheRunButNotTheExpandedPorts) {
    Timeline timeline;
    timeline.SetExpanded(0, true);
    timeline.Add(NestedRun());
    timeline.Clear();
    EXPECT_FALSE(timeline.RunExtent().has_value());
    EXPECT_TRUE(timeline.Expanded(0));
    timeline.Add(ShortRun());
    Timeline fresh;
    fresh.SetExpanded(0, true);
    fresh.Add(ShortRun());
    EXPECT_EQ(Picture(timeline), Picture(fresh));
}

// before ends with the events at the cursor's own time, e.g. the entry at step 10, and after
// starts past it. Times read out as milliseconds with three decimals.
TEST(TimelineEventsAround, ReadsOutTheEventsBeforeAndAfterTheCursor) {
    const Timeline timeline = Fed(ShortRun());
    const EventLines atEntry = timeline.EventsAround(10, 3, 2);
    EXPECT_EQ(atEntry.before, (std::vector<std::string>{
                                  "0.008 ms, step 8, Port 0: OUT 42",
                                  "0.009 ms, step 9, Port 0: Answer 13",
                                  "0.010 ms, step 10, Line 3: Entered, depth 1",
                              }));
    EXPECT_EQ(atEntry.after, (std::vector<std::string>{
                                 "0.011 ms, step 11, Ticks and delays: Tick on line 0",
                                 "0.012 ms, step 12, Line 1: Entered, depth 2",
                             }));
    // Events at one time come in lane order.
    const EventLines atStart = timeline.EventsAround(0, 2, 1);
    // Four starts share time 0; only the last two in lane order fit into two lines.
    EXPECT_EQ(atStart.before, (std::vector<std::string>{"0.000 ms, step 0, Port C: Start 0",
                                                        "0.000 ms, step 0, Port D: Start -1"}));
    EXPECT_EQ(atStart.after, std::vector<std::string>{"0.004 ms, step 4, Port A: OUT 6"});
    // Past the end, before holds the last two events and after is empty.
    const EventLines atEnd = timeline.EventsAround(5000, 2, 2);
    EXPECT_EQ(atEnd.before, (std::vector<std::string>{"2.021 ms, step 21, Port A: OUT 9",
                                                      "2.025 ms, step 25, End: STOP"}));
    EXPECT_TRUE(atEnd.after.empty());
    // Before the run, nothing lies at or before the cursor.
    EXPECT_TRUE(timeline.EventsAround(-1, 2, 0).before.empty());
}

// Names must be unique and use only upper-case letters, digits and '_', since they serve as names
// in a generated copy.
TEST(TimelineTexts, EachTextHasAUniqueNameForAGeneratedCopy) {
    std::set<std::string_view> names;
    for (const TimelineTextEntry& entry : kTimelineTexts) {
        SCOPED_TRACE(entry.name);
        EXPECT_FALSE(entry.text.empty());
        EXPECT_TRUE(names.insert(entry.name).second);
        for (const char c : entry.name)
            EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_');
    }
}

TEST(TimelineTexts, PortLanesAreNamedAsTheBoardNamesThem) {
    for (std::size_t i = 0; i < ports::kBoardPorts; ++i)
        EXPECT_EQ(Timeline::LaneName({LaneKind::Port, static_cast<Word>(i)}), BoardPortName(i));
}

// A value that itself holds "%2" or "%1" is not filled in again. A placeholder with no value, like
// Fault's "%2", stays as it is.
TEST(TimelineTexts, FillingInLeavesTheValuesAsTheyAre) {
    EXPECT_EQ(TimelineTextFilled(TimelineText::EventLine, {"1.000", "%2", "Port A", "%1"}),
              "1.000 ms, step %2, Port A: %1");
    EXPECT_EQ(TimelineTextFilled(TimelineText::Fault, {"division by zero"}),
              "division by zero at record %2");
}

// Always three decimals, with the sign kept for negative times. The most negative int64 still
// prints exactly.
TEST(TimelineTexts, TimesAreReadOutInMilliseconds) {
    const struct {
        std::int64_t us;
        std::string text;
    } cases[] = {{0, "0.000"},    {7, "0.007"},
                 {1234, "1.234"}, {1'000'000, "1000.000"},
                 {-5, "-0.005"},  {INT64_MIN, "-9223372036854775.808"}};
    for (const auto& [us, text] : cases) EXPECT_EQ(MillisecondsText(us), text) << us;
}

}  // namespace
}  // namespace tavrin
