// The value change dump's exact text: its header and wires, changes grouped
// by time and kept only when a value changes, the lines declared, the end;
// alike whether its body waits in a file or in memory.
#include "timeline/vcd_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "tests/timeline/run_events.h"

namespace tavrin {
namespace {

using test::At;
using test::BoardPort;
using test::Enter;
using test::Out;
using test::Return;
using test::ShortRun;
using test::Start;

// The dump, with its body kept in a temporary file and again in memory: both
// must give the same bytes.
std::string Dump(const std::vector<RunEvent>& events, std::uint64_t endStep,
                 std::int64_t endTimeUs) {
    // Each body kind gets a fresh writer, since a writer finishes only once. Both dumps are kept
    // so they can be compared below.
    std::vector<std::string> dumps;
    for (const VcdBody body : {VcdBody::TemporaryFile, VcdBody::Memory}) {
        VcdWriter writer(body);
        writer.Add(events);
        std::ostringstream out;
        // EXPECT_TRUE rather than ASSERT_TRUE, because gtest's ASSERT_* macros can only be used in
        // functions returning void.
        EXPECT_TRUE(writer.Finish(endStep, endTimeUs, out));
        dumps.push_back(out.str());
    }
    // Not EXPECT_EQ: a long dump's difference would be printed whole.
    EXPECT_TRUE(dumps[1] == dumps[0]) << "the body kept in memory differs";
    // Index 0 is the temporary-file dump, following the loop's order.
    return dumps[0];
}

// What follows the start values.
std::string Body(const std::string& dump) {
    const std::string startsEnd = "$end\n";
    // The search starts at "$dumpvars" so that the "$end\n" closing each header line is skipped.
    // For ShortRun the body then begins at "#4\n".
    const std::size_t dumpvars = dump.find("$dumpvars\n");
    return dump.substr(dump.find(startsEnd, dumpvars) + startsEnd.size());
}

TEST(VcdWriter, WritesARunAsTheFormatHasIt) {
    // Identifiers go !, ", #, then %, skipping $. Values are binary without leading zeros (5 is
    // b101, port_d's all-ones start is 32 ones). Lines are declared in number order but named in
    // order of first entry: line_3 (entered at 10) gets ( and line_1 (at 12) gets ).
    EXPECT_EQ(Dump(ShortRun(), 25, 2025),
              "$comment tavrin run of 25 steps $end\n"
              "$timescale 1 us $end\n"
              "$scope module tavrin $end\n"
              "$var wire 32 ! port_a $end\n"
              "$var wire 32 \" port_b $end\n"
              "$var wire 32 # port_c $end\n"
              "$var wire 32 % port_d $end\n"
              "$var wire 32 & port0 $end\n"
              "$var wire 32 ' depth $end\n"
              "$var wire 1 ) line_1 $end\n"
              "$var wire 1 ( line_3 $end\n"
              "$upscope $end\n"
              "$enddefinitions $end\n"
              "#0\n"
              "$dumpvars\n"
              "b101 !\n"
              "b0 \"\n"
              "b0 #\n"
              "b11111111111111111111111111111111 %\n"
              "b0 &\n"
              "b0 '\n"
              "0)\n"
              "0(\n"
              "$end\n"
              "#4\n"
              "b110 !\n"
              "#6\n"
              "b111 \"\n"
              "#8\n"
              "b101010 &\n"
              "#10\n"
              "b1 '\n"
              "1(\n"
              "#12\n"
              "b10 '\n"
              "1)\n"
              "#15\n"
              "b1 '\n"
              "0)\n"
              "#18\n"
              "b0 '\n"
              "0(\n"
              "#2021\n"
              "b1001 !\n"
              "#2025\n");
}

TEST(VcdWriter, AValueThatDoesNotChangeWritesNothing) {
    // Each event here leaves its wire as it was, or changes it and back within one time. The
    // change at 4 returns to 5, and the handler enters and returns at time 5.
    const std::string body = Body(Dump(
        {
            Start(0, 5), Out(3, BoardPort(0), 5),                  // the value it has
            Out(4, BoardPort(0), 6), Out(4, BoardPort(0), 5),      // and back within one time
            Enter(5, 2, 1), At(Return(6, 2, 0), 5),                // a handler within one time
            test::Input(7, 0, 7), At(Out(8, BoardPort(0), 7), 7),  // input, then the same OUT
            Out(9, ports::kUser, 0),                               // port 0's value before any
            test::Answer(10, 3), test::Tick(11, 0), test::Delay(12, 1),  // nothing with a wire
        },
        12, 12));
    // Only the input at 7 survives, as port A's b111. The OUT of 7 at the same time adds nothing,
    // and the end stamp follows.
    EXPECT_EQ(body, "#7\nb111 !\n#12\n");
}

TEST(VcdWriter, DeclaresEveryLineEnteredByNumberWithItsStartValue) {
    const std::string dump =
        Dump({Enter(0, 7, 1), At(Out(1, BoardPort(1), 1), 100), At(Enter(2, 300, 2), 100),
              At(Enter(3, 2, 3), 100), At(Return(4, 2, 2), 200)},
             4, 200);
    // line_300 comes after line_7, so lines sort by number rather than as text, even though line_2
    // was named last.
    EXPECT_NE(dump.find("$var wire 32 ' depth $end\n"
                        "$var wire 1 * line_2 $end\n"
                        "$var wire 1 ( line_7 $end\n"
                        "$var wire 1 ) line_300 $end\n"
                        "$upscope $end\n"),
              std::string::npos)
        << dump;
    // Line 7 was entered at time 0, the others later.
    EXPECT_NE(dump.find("b1 '\n0*\n1(\n0)\n$end\n"), std::string::npos) << dump;
    EXPECT_EQ(Body(dump), "#100\nb1 \"\nb11 '\n1)\n1*\n#200\nb10 '\n0*\n");
}

TEST(VcdWriter, ALinesEntriesNestOnOneWire) {
    const std::string body =
        Body(Dump({Enter(1, 4, 1), Enter(2, 4, 2), Return(3, 4, 1), Return(4, 4, 0)}, 4, 4));
    // The wire rises on the first entry and falls only on the last return. The inner entry and
    // return move depth alone.
    EXPECT_EQ(body, "#1\nb1 '\n1(\n#2\nb10 '\n#3\nb1 '\n#4\nb0 '\n0(\n");
}

TEST(VcdWriter, EndsWithAStampAtTheRunsEnd) {
    const struct {
        const char* name;
        std::vector<RunEvent> events;
        std::int64_t end;
        const char* body;
    } cases[] = {
        {"after the last change", {Out(3, BoardPort(0), 1)}, 50, "#3\nb1 !\n#50\n"},
        {"at the last change", {Out(3, BoardPort(0), 1)}, 3, "#3\nb1 !\n"},
        {"before the last change", {Out(3, BoardPort(0), 1)}, 2, "#3\nb1 !\n"},
        {"after events that change nothing", {test::Tick(3, 0), test::StopAt(9)}, 9, "#9\n"},
        {"at time 0", {Start(0, 1), test::StopAt(0)}, 0, ""},
        {"with no events", {}, 40, "#40\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(Body(Dump(c.events, 0, c.end)), c.body) << c.name;
}

TEST(VcdWriter, TheSameEventsGiveTheSameBytesInAnyBatches) {
    const std::vector<RunEvent> events = ShortRun();
    const std::string whole = Dump(events, 25, 2025);
    for (const std::size_t batch : {1u, 3u, 7u}) {
        VcdWriter writer;
        // The last batch is shortened by min so the subspan stays inside events.
        for (std::size_t i = 0; i < events.size(); i += batch)
            writer.Add(std::span(events).subspan(i, std::min(batch, events.size() - i)));
        std::ostringstream out;
        ASSERT_TRUE(writer.Finish(25, 2025, out));
        EXPECT_EQ(out.str(), whole) << batch;
    }
}

TEST(VcdWriter, ALongRunsBodyComesBackWhole) {
    // Enough changes for the body to pass through its file in several pieces.
    constexpr int kWrites = 100'000;
    std::vector<RunEvent> events;
    for (int i = 1; i <= kWrites; ++i)
        events.push_back(Out(static_cast<std::uint64_t>(i), BoardPort(0), i));
    const std::string body = Body(Dump(events, kWrites, kWrites + 1));
    // Each write adds one stamp and one change line, and the end time kWrites + 1 adds a final
    // stamp. That makes kWrites + 1 stamps and 2 * kWrites + 1 lines.
    EXPECT_EQ(std::count(body.begin(), body.end(), '#'), kWrites + 1);
    EXPECT_EQ(std::count(body.begin(), body.end(), '\n'), 2 * kWrites + 1);
    EXPECT_TRUE(body.starts_with("#1\nb1 !\n#2\nb10 !\n#3\n")) << body.substr(0, 40);
    // 99999 and 100000 in binary are 11000011010011111 and 11000011010100000.
    EXPECT_TRUE(
        body.ends_with("#99999\nb11000011010011111 !\n#100000\nb11000011010100000 !\n"
                       "#100001\n"))
        << body.substr(body.size() - 80);
}

TEST(VcdWriter, FinishesOnce) {
    for (const VcdBody body : {VcdBody::TemporaryFile, VcdBody::Memory}) {
        VcdWriter writer(body);
        writer.Add(ShortRun());
        std::ostringstream first;
        std::ostringstream second;
        EXPECT_TRUE(writer.Finish(25, 2025, first));
        // A second Finish fails and writes nothing to its stream, for both body kinds.
        EXPECT_FALSE(writer.Finish(25, 2025, second));
        EXPECT_TRUE(second.str().empty());
    }
}

}  // namespace
}  // namespace tavrin
