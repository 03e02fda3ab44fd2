// Checking a source against an exercise: each expectation passing and failing
// with its message, parser errors, points, and the reproducible system ports.
#include "exercise/checker.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "exercise/exercise_file.h"
#include "tests/support/case_name.h"
#include "tests/support/port_a_programs.h"

namespace tavrin::exercise {
namespace {

// If parsing fails, this reports it through EXPECT and returns an empty Exercise, so the test goes
// on and fails on its checks instead of dereferencing an empty optional.
Exercise Make(const std::string& toml) {
    LoadedExercise loaded = ParseExercise(toml, "test.toml");
    EXPECT_TRUE(loaded.exercise) << loaded.error;
    return loaded.exercise ? std::move(*loaded.exercise) : Exercise{};
}

// One test named "only" with the given keys.
Exercise OneTest(const std::string& keys) {
    return Make("title = \"t\"\n[[test]]\nname = \"only\"\n" + keys);
}

struct CheckCase {
    const char* name;
    std::string source;
    std::string keys;     // of the one test
    std::string message;  // empty: the test passes
};

void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.name << ": " << test::Quoted(c.source) << " with " << test::Quoted(c.keys);
}

class Checks : public ::testing::TestWithParam<CheckCase> {};

// A passing test here earns 1 point, because no points key is given. errorLine stays 0 because
// every source in the table assembles.
TEST_P(Checks, PassOrTellTheFirstDifference) {
    const CheckCase& c = GetParam();
    const SubmissionResult result = CheckSource(OneTest(c.keys), c.source);
    ASSERT_EQ(result.tests.size(), 1u);
    const TestResult& test = result.tests[0];
    EXPECT_EQ(test.name, "only");
    EXPECT_EQ(test.message, c.message);
    EXPECT_EQ(test.passed, c.message.empty());
    EXPECT_EQ(test.points, c.message.empty() ? 1 : 0);
    EXPECT_EQ(test.errorLine, 0);
}

// Reads one input answer through port 0, then writes to Port A and decrements. JNN keeps looping
// while the result is not negative, so input 3 writes 3, 2, 1, 0.
const char* const kCountDown = "IN\nIOPTU 65537\nloop:\nOUT\nSUBU 1\nCMPU 0\nJNN loop\n";
// Starts n at 3 and stores 3 + 2 = 5. The row keyed "N" passes, so variable names match regardless
// of case.
const char* const kUpdate = "n = 3\nLDAD n\nADDU 2\nSTAD n\n";

// The halt is checked before the values. The fault row counts only LDAU as its step, and names
// DIVU, the second instruction, as record 1. In the Registers row, result is 5 - 7 = -2 and cp is
// 2 after two instructions. In the Input row, "  $10 apples" reads as 16 by the number rule, and
// the third IN, which has no answer left, gives 0.
INSTANTIATE_TEST_SUITE_P(
    Expectations, Checks,
    ::testing::Values(
        CheckCase{"StopByDefault", "LDAU 1\nSTOP", "", ""},
        CheckCase{"StopExpectedGotLimit", "loop:\nJMP loop", "steps = 50\n",
                  "halt: expected stop, got limit after 50 steps"},
        CheckCase{"LimitExpected", "loop:\nJMP loop",
                  "steps = 2500\n[test.expect]\nhalt = \"limit\"\n", ""},
        CheckCase{"StopExpectedGotFault", "LDAU 1\nDIVU 0\nOUT", "",
                  "halt: expected stop, got fault after 1 step: division by zero at record 1 "
                  "(address 1)"},
        CheckCase{"FaultExpected", "LDAU 1\nDIVU 0", "[test.expect]\nhalt = \"fault\"\n", ""},
        CheckCase{"FaultExpectedGotStop", "STOP", "[test.expect]\nhalt = \"fault\"\n",
                  "halt: expected fault, got stop after 1 step"},
        CheckCase{"Output", "LDAU 7\nOUT\nSUBU 20\nOUT", "[test.expect]\noutput = [7, -13]\n", ""},
        CheckCase{"OutputDiffers", "LDAU 7\nOUT\nSUBU 20\nOUT",
                  "[test.expect]\noutput = [7, -12]\n", "output: expected 7 -12, got 7 -13"},
        CheckCase{"NoOutputExpected", "OUT", "[test.expect]\noutput = []\n",
                  "output: expected nothing, got 0"},
        CheckCase{"PortA", kCountDown, "input = [3]\n[test.expect]\nA = [3, 2, 1, 0]\n", ""},
        CheckCase{"PortADiffers", kCountDown, "input = [3]\n[test.expect]\nA = [3, 2, 1, 1]\n",
                  "Port A: expected 3 2 1 1, got 3 2 1 0"},
        CheckCase{"PortDNeverWritten", kCountDown, "input = [1]\n[test.expect]\nD = [1]\n",
                  "Port D: expected 1, got nothing"},
        // IN reads the given value until the program writes the port, then what it wrote.
        CheckCase{"PortsStartAtTheirValues", "IOPTU 65538\nIN\nADDU 1\nOUT\nIN\nOUT",
                  "ports = { B = 7 }\n[test.expect]\nB = [8, 8]\n", ""},
        CheckCase{"Registers", "LDAU 5\nCMPU 7\nSTOP",
                  "[test.expect]\nregisters = { akku = 5, result = -2, cp = 2, sp = 1023, bp = "
                  "1023, wp = 3, il = 0 }\n",
                  ""},
        CheckCase{"RegisterDiffers", "LDAU 5\nSTOP",
                  "[test.expect]\nregisters = { cp = 1, akku = 6 }\n",
                  "register akku: expected 6, got 5"},
        CheckCase{"Variable", kUpdate, "[test.expect]\nvariables = { N = 5 }\n", ""},
        CheckCase{"VariableDiffers", kUpdate, "[test.expect]\nvariables = { n = 0 }\n",
                  "variable n: expected 0, got 5"},
        CheckCase{"VariableMissing", kUpdate, "[test.expect]\nvariables = { m = 0 }\n",
                  "variable m: not in the program"},
        // Integers and typed text; an answer beyond the given ones is a cancelled dialog.
        CheckCase{"Input", "IN\nOUT\nIN\nOUT\nIN\nOUT",
                  "input = [-42, \"  $10 apples\"]\n[test.expect]\noutput = [-42, 16, 0]\n", ""},
        // The halt is told before the values.
        CheckCase{"HaltBeforeValues", "LDAU 1\nOUT\nloop:\nJMP loop",
                  "steps = 10\n[test.expect]\noutput = [2]\n",
                  "halt: expected stop, got limit after 10 steps"}),
    test::NameField());

// 0 to 99 written to Port A.
const char* const kHundred = "IOPTU 65537\nloop:\nOUT\nADDU 1\nCMPU 100\nJNZ loop\n";

// Builds TOML array text for from through to - 1 with a trailing comma, optionally swapping one
// value. For example, Range(0, 3, 1, -1) gives "[0,-1,2,]".
std::string Range(int from, int to, int replaced = -1, int with = 0) {
    std::string list = "[";
    for (int i = from; i < to; ++i) list += std::to_string(i == replaced ? with : i) + ",";
    return list + "]";
}

// When the lengths differ, the message gives only the two counts, even for the one-element "[0]".
// When the lengths match, it gives the first differing value by 1-based position, so index 50 is
// "value 51".
TEST(Checker, LongListsAreToldByTheirFirstDifferenceOrTheirLengths) {
    struct Case {
        std::string expected;
        std::string message;
    };
    for (const Case& c : {Case{Range(0, 100), ""},
                          Case{Range(0, 100, 50, -1), "Port A: value 51: expected -1, got 50"},
                          Case{Range(0, 99), "Port A: expected 99 values, got 100"},
                          Case{Range(0, 101), "Port A: expected 101 values, got 100"},
                          Case{"[0]", "Port A: expected 1 values, got 100"}}) {
        const auto result =
            CheckSource(OneTest("[test.expect]\nA = " + c.expected + "\n"), kHundred);
        EXPECT_EQ(result.tests.at(0).message, c.message) << c.expected;
    }
}

// differenceStep is the step at which the run first departs from the expectation, and it is
// nullopt when all pass.
TEST(Checker, TheFirstDifferenceHasItsMomentInTheRun) {
    struct Case {
        const char* source;
        std::string keys;
        std::optional<std::uint64_t> step;
    };
    // kHundred writes value i at step 2 + 4 i and stops after 402 steps.
    for (const Case& c : {
             // Value 50 is written at step 2 + 4 * 50 = 202. An unexpected hundredth value appears
             // at 2 + 4 * 99 = 398. A missing one shows only at the stop, at step 402. Registers
             // are compared at the halt, which is step 2.
             Case{kHundred, "[test.expect]\nA = " + Range(0, 100) + "\n", std::nullopt},
             Case{kHundred, "[test.expect]\nA = " + Range(0, 100, 50, -1) + "\n", 202},
             Case{kHundred, "[test.expect]\nA = " + Range(0, 99) + "\n", 398},  // one too many
             Case{kHundred, "[test.expect]\nA = " + Range(0, 101) + "\n", 402},  // one missing
             Case{"LDAU 7\nOUT\nSUBU 20\nOUT", "[test.expect]\noutput = [7, -12]\n", 4},
             Case{"loop:\nJMP loop", "steps = 50\n", 50},
             Case{"LDAU 5\nSTOP", "[test.expect]\nregisters = { akku = 6 }\n", 2},
         }) {
        const auto result = CheckSource(OneTest(c.keys), c.source);
        EXPECT_EQ(result.tests.at(0).differenceStep, c.step) << c.source << " with " << c.keys;
    }
}

TEST(Checker, ASourceThatDoesNotAssembleFailsEveryTestWithTheParserReport) {
    const Exercise exercise = Make(
        "title = \"t\"\n[[test]]\nname = \"a\"\npoints = 2\n[[test]]\nname = \"b\"\npoints = 3\n");
    const SubmissionResult result = CheckSource(exercise, "LDAU 1\n\nJMP nowhere");
    ASSERT_EQ(result.tests.size(), 2u);
    for (const TestResult& test : result.tests) {
        EXPECT_FALSE(test.passed);
        EXPECT_EQ(test.message, "Parser Error: [Line: 3] Label not found: JMP nowhere");
        EXPECT_EQ(test.errorLine, 3);
        EXPECT_EQ(test.points, 0);
    }
    EXPECT_EQ(result.points, 0);
    // maxPoints adds every test's points, 2 + 3, even though none passed.
    EXPECT_EQ(result.maxPoints, 5);
    EXPECT_FALSE(result.AllPassed());
}

// The last test has no expectations and passes, but its points = 0 adds nothing. Only "seven"
// scores, which gives 2 of 5.
TEST(Checker, PointsAddUpOverThePassedTests) {
    const Exercise exercise = Make(
        "title = \"t\"\n"
        "[[test]]\nname = \"seven\"\npoints = 2\n[test.expect]\noutput = [7]\n"
        "[[test]]\nname = \"eight\"\npoints = 3\n[test.expect]\noutput = [8]\n"
        "[[test]]\nname = \"free\"\npoints = 0\n");
    const SubmissionResult result = CheckSource(exercise, "LDAU 7\nOUT");
    ASSERT_EQ(result.tests.size(), 3u);
    EXPECT_TRUE(result.tests[0].passed);
    EXPECT_FALSE(result.tests[1].passed);
    EXPECT_TRUE(result.tests[2].passed);
    EXPECT_EQ(result.points, 2);
    EXPECT_EQ(result.maxPoints, 5);
}

TEST(Checker, EachTestRunsOnFreshInternalCells) {
    // Adds 1 to cell 5 and shows it: 1 in every test, whatever ran before.
    const Exercise exercise = Make(
        "title = \"t\"\n"
        "[[test]]\nname = \"a\"\n[test.expect]\noutput = [1]\n"
        "[[test]]\nname = \"b\"\n[test.expect]\noutput = [1]\n");
    // IOPTU 5 selects internal cell 5, which IN reads and OUT writes back plus one before the
    // value is shown on port 0. A cell kept from test "a" would make test "b" show 2.
    const auto result = CheckSource(exercise, "IOPTU 5\nIN\nADDU 1\nOUT\nIOPTU 0\nOUT");
    EXPECT_TRUE(result.AllPassed()) << result.tests.at(1).message;
}

// ---- the system ports under a check -----------------------------------------

std::string RandomDraws(std::uint32_t seed, int count) {
    // Each draw is shifted right by one, so it fits a non-negative Word.
    std::mt19937 generator(seed);
    std::string list = "[";
    for (int i = 0; i < count; ++i) list += std::to_string(generator() >> 1) + ",";
    return list + "]";
}

TEST(SystemPorts, RandomDrawsFromTheGeneratorSeededWithTheTestsSeed) {
    const char* const source =
        "IOPTU 32773\nIN\nSTAD a\nIN\nSTAD b\nIOPTU 0\nLDAD a\nOUT\nLDAD b\nOUT";
    for (const std::uint32_t seed : {1u, 2u, 4294967295u}) {
        // Seed 1 is left out of the keys but still expected, so 1 is the seed when none is given.
        // Seed 4294967295 checks the top of the range.
        const std::string keys =
            (seed == 1 ? std::string() : "seed = " + std::to_string(seed) + "\n") +
            "[test.expect]\noutput = " + RandomDraws(seed, 2) + "\n";
        const Exercise exercise = OneTest(keys);
        // The same twice.
        for (int run = 0; run < 2; ++run) {
            const auto result = CheckSource(exercise, source);
            EXPECT_TRUE(result.AllPassed())
                << "seed " << seed << ": " << result.tests.at(0).message;
        }
    }
}

// Port 32770 reads the tick count and port 32772 takes a delay. In the delay row, the written -5
// leaves the clock at 3600000.
TEST(SystemPorts, TicksCountDelaysAndOneMillisecondPerThousandInstructions) {
    struct Case {
        const char* name;
        std::string source;
        std::string output;
    };
    for (const Case& c : {
             // Read at once: 0. After an hour's delay: 3600000, without waiting.
             Case{"start", "IOPTU 32770\nIN\nIOPTU 0\nOUT", "[0]"},
             Case{"delay",
                  "IOPTU 32772\nLDAU 3600000\nOUT\nLDAU 0\nSUBU 5\nOUT\nIOPTU 32770\nIN\nIOPTU "
                  "0\nOUT",
                  "[3600000]"},
             // A busy wait for 5 ms ends after 5000 instructions.
             Case{"busy wait", "IOPTU 32770\nwait:\nIN\nCMPU 5\nJN wait\nIOPTU 0\nOUT", "[5]"},
         }) {
        const auto result =
            CheckSource(OneTest("[test.expect]\noutput = " + c.output + "\n"), c.source);
        EXPECT_TRUE(result.AllPassed()) << c.name << ": " << result.tests.at(0).message;
    }
    // The clock moves exactly every 1000 instructions: the first IN to read 5
    // is the 5003rd instruction (IOPTU, then IN, CMPU, JN over and over), so
    // the program needs 5006 with its STOP.
    const auto wait =
        CheckSource(OneTest("steps = 5005\n"), "IOPTU 32770\nwait:\nIN\nCMPU 5\nJN wait\nSTOP");
    // With 5005 steps the STOP is never reached, which is one step short of the 5006 counted
    // above.
    EXPECT_EQ(wait.tests.at(0).message, "halt: expected stop, got limit after 5005 steps");
    const auto passes =
        CheckSource(OneTest("steps = 5006\n"), "IOPTU 32770\nwait:\nIN\nCMPU 5\nJN wait\nSTOP");
    EXPECT_TRUE(passes.AllPassed()) << passes.tests.at(0).message;
}

// Without a time key, port 32771 reads 946684800. A given time, even -1, is read back as it
// stands.
TEST(SystemPorts, TheDateIsFixedUnlessTheTestGivesATime) {
    const char* const source = "IOPTU 32771\nIN\nIOPTU 0\nOUT";
    EXPECT_TRUE(CheckSource(OneTest("[test.expect]\noutput = [946684800]\n"), source).AllPassed());
    EXPECT_TRUE(
        CheckSource(OneTest("time = -1\n[test.expect]\noutput = [-1]\n"), source).AllPassed());
}

using tavrin::test::kCountPortA;
using tavrin::test::kPollPortA;

// Event times are in milliseconds. With one millisecond per thousand instructions, steps = 20000
// leaves room for the latest event, at 7.
TEST(InputEvents, ComeAtTheirMillisecondOnEitherBoard) {
    struct Case {
        const char* name;
        const char* board;
        const char* source;
        std::string events;
        std::string expect;  // keys of [test.expect]
    };
    for (const Case& c : {
             Case{"a press, polled", "classic", kPollPortA,
                  "input_events = [{ port = \"A\", bit = 2, at = 5 }]", "output = [5, 4]"},
             Case{"a number, polled", "classic", kPollPortA,
                  "input_events = [{ port = \"A\", value = -7, at = 3 }]", "output = [3, -7]"},
             Case{"nothing comes: the step limit", "classic", kPollPortA, "",
                  "halt = \"limit\"\noutput = []"},
             // The second press flips bit 2 back; the number replaces the toggles.
             Case{"presses, interrupting", "extended", kCountPortA,
                  "input_events = [{ port = \"A\", bit = 2, at = 4 }, "
                  "{ port = \"A\", value = 9, at = 7 }]",
                  "output = [4, 4, 7, 9]"},
             Case{"one time, two ports: each raise its line", "extended", kCountPortA,
                  "input_events = [{ port = \"B\", value = 1, at = 2 }, "
                  "{ port = \"A\", bit = 0, at = 2 }, { port = \"A\", bit = 1, at = 6 }]",
                  "output = [2, 1, 6, 3]"},
             // On the classic board no line is raised: the handler never runs.
             Case{"presses on the classic board", "classic", kCountPortA,
                  "input_events = [{ port = \"A\", bit = 2, at = 4 }]",
                  "halt = \"limit\"\noutput = []"},
         }) {
        // The board key sits above the first [[test]], so it belongs to the whole exercise.
        const Exercise exercise =
            Make(std::string("title = \"t\"\nboard = \"") + c.board + "\"\nsteps = 20000\n" +
                 "[[test]]\nname = \"only\"\n" + c.events + "\n[test.expect]\n" + c.expect + "\n");
        const auto result = CheckSource(exercise, c.source);
        EXPECT_TRUE(result.AllPassed()) << c.name << ": " << result.tests.at(0).message;
    }
}

TEST(InputEvents, TheBoardHoldsForEveryTest) {
    // The timer port reads back its period on the extended board, 0 on the classic one.
    const char* const source = "LDAU 25\nIOPTU 32777\nOUT\nIN\nIOPTU 0\nOUT\n";
    // Each test must see the same board, since both expect the same period.
    for (const auto& [board, period] : {std::pair{"classic", "0"}, std::pair{"extended", "25"}}) {
        const Exercise exercise =
            Make(std::string("title = \"t\"\nboard = \"") + board +
                 "\"\n[[test]]\nname = \"one\"\n[test.expect]\noutput = [" + period +
                 "]\n[[test]]\nname = \"two\"\n[test.expect]\n"
                 "output = [" +
                 period + "]\n");
        const auto result = CheckSource(exercise, source);
        EXPECT_TRUE(result.AllPassed())
            << board << ": " << result.tests.at(0).message << " / " << result.tests.at(1).message;
    }
}

}  // namespace
}  // namespace tavrin::exercise
