// What the runner's command line sets when it is accepted; the refused ones
// and their messages are pinned end to end in runner_test.cpp.
#include "cli/options.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/case_name.h"

namespace tavrin::cli {

// Prints every field, so that a failed comparison of two Options shows which one differs. Enums
// are printed as their numbers and the board by its name.
void PrintTo(const Options& o, std::ostream* os) {
    *os << "file '" << o.file << "' exercise '" << o.exercise << "' files";
    for (const std::string& file : o.files) *os << " '" << file << "'";
    *os << " jobs " << o.jobs << " report " << static_cast<int>(o.report) << " steps " << o.steps
        << " ports";
    for (const Word port : o.ports) *os << " " << port;
    *os << " board " << BoardKindName(o.board) << " realTime " << o.realTime << " inputs";
    for (const InputEvent& e : o.inputs) {
        *os << " {at " << e.at << " port " << e.port << " kind " << static_cast<int>(e.kind)
            << " bit " << e.bit << " value " << e.value << "}";
    }
    *os << " noDelay " << o.noDelay << " json " << o.json << " dumpMemory " << o.dumpMemory
        << " listing " << o.listing << " trace " << o.trace << " help " << o.help << " version "
        << o.version;
}

namespace {

// One accepted command line: a name for the test's label, the arguments, and a function that turns
// default Options into the expected ones.
struct AcceptedCase {
    const char* name;
    std::vector<std::string_view> args;
    // What the arguments change in default options. Texts are assigned as
    // std::string: GCC 12 mistakes a literal's assignment here for an overlapping copy.
    void (*expect)(Options& o);
};

// Labels a case in the test output with its name and its arguments.
void PrintTo(const AcceptedCase& c, std::ostream* os) {
    *os << c.name << ":";
    for (const std::string_view arg : c.args) *os << " " << arg;
}

class Accepted : public ::testing::TestWithParam<AcceptedCase> {};

// Parses the arguments, then requires options and an empty error. The result is compared against
// default Options changed by the case's function, so every field a case does not set must keep its
// default.
TEST_P(Accepted, SetsTheseOptions) {
    const ParsedOptions parsed = ParseOptions(GetParam().args);
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.error, "");
    Options expected;
    GetParam().expect(expected);
    EXPECT_EQ(*parsed.options, expected);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, Accepted,
    ::testing::Values(
        AcceptedCase{"FileOnly",
                     {"prog.asm"},
                     [](Options& o) {
                         // A single file is both the run's file and the only entry of the file
                         // list.
                         o.file = std::string("prog.asm");
                         o.files = {"prog.asm"};
                     }},
        AcceptedCase{"EveryRunOption",
                     {"--steps", "7", "--port", "A=$10", "--port", "b=-5", "--port", "D=%11",
                      "--no-delay", "--json", "--dump-memory", "--trace", "p.asm"},
                     [](Options& o) {
                         o.file = std::string("p.asm");
                         o.files = {"p.asm"};
                         o.steps = 7;
                         // Ports in the order A to D: $10 is 16, a lower-case b is accepted, %11
                         // is 3, and C keeps its 0.
                         o.ports = {16, -5, 0, 3};
                         o.noDelay = true;
                         o.json = true;
                         o.dumpMemory = true;
                         o.trace = true;
                     }},
        AcceptedCase{"OptionsAfterTheFile",
                     {"p.asm", "--json", "--steps", "18446744073709551615"},
                     [](Options& o) {
                         o.file = std::string("p.asm");
                         o.files = {"p.asm"};
                         // The largest 64-bit count, 2^64 - 1, is accepted; one more is refused in
                         // runner_test.cpp.
                         o.steps = 18446744073709551615u;
                         o.json = true;
                     }},
        AcceptedCase{"LaterValuesWin",
                     {"--port", "c=1", "--steps", "5", "--port", "C=2", "--steps", "9", "p"},
                     [](Options& o) {
                         o.file = std::string("p");
                         o.files = {"p"};
                         o.steps = 9;
                         // Only the last value given for each port and for the steps remains: C
                         // ends at 2 and the steps at 9.
                         o.ports = {0, 0, 2, 0};
                     }},
        AcceptedCase{"Listing",
                     {"--listing", "--no-delay", "p"},
                     [](Options& o) {
                         o.file = std::string("p");
                         o.files = {"p"};
                         o.noDelay = true;
                         o.listing = true;
                     }},
        AcceptedCase{"DoubleDashEndsTheOptions",
                     {"--json", "--", "--steps"},
                     [](Options& o) {
                         // After '--' even an option-shaped argument is the file, while the
                         // options before it still count.
                         o.file = std::string("--steps");
                         o.files = {"--steps"};
                         o.json = true;
                     }},
        AcceptedCase{"DashIsAFile",
                     {"-"},
                     [](Options& o) {
                         // A lone '-' is a file name like any other, not an option.
                         o.file = std::string("-");
                         o.files = {"-"};
                     }},
        AcceptedCase{"Check",
                     {"--check", "ex.toml", "-j", "3", "--report", "junit", "a", "b"},
                     [](Options& o) {
                         // With --check the file field stays empty and every name goes to the file
                         // list, which may hold several.
                         o.exercise = std::string("ex.toml");
                         o.files = {"a", "b"};
                         o.jobs = 3;
                         o.report = CheckReport::Junit;
                     }},
        AcceptedCase{"CheckWithLongJobsAndGradescope",
                     {"a", "--jobs", "1024", "--report", "gradescope", "--check", "ex.toml"},
                     [](Options& o) {
                         // Options may come before or after the files, and 1024 is the top of the
                         // accepted job range.
                         o.exercise = std::string("ex.toml");
                         o.files = {"a"};
                         o.jobs = 1024;
                         o.report = CheckReport::Gradescope;
                     }},
        AcceptedCase{"CheckLaterExerciseWins",
                     {"--check", "a.toml", "--check", "b.toml", "--report", "json", "f"},
                     [](Options& o) {
                         // A later --check replaces the earlier exercise.
                         o.exercise = std::string("b.toml");
                         o.files = {"f"};
                         o.report = CheckReport::Json;
                     }},
        AcceptedCase{"ExtendedBoard",
                     {"--board", "extended", "p"},
                     [](Options& o) {
                         o.file = std::string("p");
                         o.files = {"p"};
                         o.board = BoardKind::Extended;
                     }},
        // Kept in the order given; either letter case; every number form for V.
        AcceptedCase{"ScriptedInputs",
                     {"--press", "a:31@2147483647", "--set", "B=-$10@0", "--press", "D:0@7",
                      "--set", "c=%101@7", "p"},
                     [](Options& o) {
                         o.file = std::string("p");
                         o.files = {"p"};
                         // The fields are time, port index (A is 0), kind, bit and value. So -$10
                         // becomes -16, %101 becomes 5, and 2147483647 is the largest time
                         // accepted.
                         o.inputs = {{2147483647, 0, InputKind::Press, 31, 0},
                                     {0, 1, InputKind::Set, 0, -16},
                                     {7, 3, InputKind::Press, 0, 0},
                                     {7, 2, InputKind::Set, 0, 5}};
                     }},
        AcceptedCase{"RealTimeWithInputsOnTheClassicBoard",
                     {"--real-time", "--board", "classic", "--press", "A:1@5", "p"},
                     [](Options& o) {
                         o.file = std::string("p");
                         o.files = {"p"};
                         // --real-time on the classic board is accepted here because scripted
                         // inputs come with it; alone it is refused.
                         o.realTime = true;
                         o.inputs = {{5, 0, InputKind::Press, 1, 0}};
                     }},
        AcceptedCase{"HelpNeedsNoFile", {"--help"}, [](Options& o) { o.help = true; }},
        AcceptedCase{"ShortHelp", {"-h"}, [](Options& o) { o.help = true; }},
        AcceptedCase{"HelpSkipsTheCombinationRules",
                     {"--dump-memory", "--help", "a", "b"},
                     [](Options& o) {
                         // With --help, neither the two files nor --dump-memory without --json is
                         // refused. The file field stays empty because both names go to the file
                         // list.
                         o.files = {"a", "b"};
                         o.dumpMemory = true;
                         o.help = true;
                     }},
        AcceptedCase{"Version",
                     {"--listing", "--version"},
                     [](Options& o) {
                         // --version also skips the combination checks and needs no file.
                         o.listing = true;
                         o.version = true;
                     }}),
    tavrin::test::NameField());

}  // namespace
}  // namespace tavrin::cli
