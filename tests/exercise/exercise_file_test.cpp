// Reading exercise files: what is accepted, and every refusal with its line and key.
#include "exercise/exercise_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/case_name.h"

namespace tavrin::exercise {
namespace {

// Every key an exercise may hold is set once, so a wrong default or a dropped key shows up in one
// of the checks below. The input strings show how text items are read: "$10" is taken as
// hexadecimal and gives 16, and "  -7x" gives -7, with the leading spaces skipped and the trailing
// letter ignored.
TEST(ExerciseFile, ReadsEveryKeyWithItsDefaults) {
    const LoadedExercise loaded = ParseExercise(R"(
title = "Count down"
description = "Read n, write n..0 to Port A."
steps = 5000

[[test]]
name = "from 3"
input = [3, "$10", "  -7x"]
ports = { B = 7, D = 0xFFFFFFFF }
points = 2
seed = 42
time = 4294967297
[test.expect]
halt = "limit"
A = [3, 2, 1, 0]
output = []
registers = { result = 1, akku = 0 }
variables = { N = -1 }

[[test]]
name = "defaults"
steps = 7
)",
                                                "count.toml");
    ASSERT_TRUE(loaded.exercise) << loaded.error;
    const Exercise& exercise = *loaded.exercise;
    EXPECT_EQ(exercise.title, "Count down");
    EXPECT_EQ(exercise.description, "Read n, write n..0 to Port A.");
    ASSERT_EQ(exercise.tests.size(), 2u);
    // The maximum is 3: the first test's points = 2, plus the second test's default of 1 point.
    EXPECT_EQ(exercise.MaxPoints(), 3);

    const TestCase& first = exercise.tests[0];
    EXPECT_EQ(first.name, "from 3");
    EXPECT_EQ(first.points, 2);
    // The first test has no steps of its own, so it takes the top-level 5000. The second test's
    // steps = 7 overrides that value.
    EXPECT_EQ(first.steps, 5000u);
    // The three items come in three forms, a plain integer, a "$" hexadecimal string and a padded
    // string, and all end up in one list of words.
    EXPECT_EQ(first.input, (std::vector<Word>{3, 16, -7}));
    // The array is indexed A, B, C, D. Ports the file leaves out are 0, and 0xFFFFFFFF stored in a
    // 32-bit word reads as -1.
    EXPECT_EQ(first.ports, (std::array<Word, 4>{0, 7, 0, -1}));
    EXPECT_EQ(first.seed, 42u);
    EXPECT_EQ(first.time, 1);  // the low 32 bits
    EXPECT_EQ(first.expect.halt, Halt::Limit);
    // Index 0 of the expected ports is Port A, and its list is present because the file names A.
    EXPECT_EQ(first.expect.ports[0], (std::vector<Word>{3, 2, 1, 0}));
    // B is not named under [test.expect], so its list stays empty and Port B goes unchecked.
    EXPECT_FALSE(first.expect.ports[1]);
    // output = [] is present but empty, which is a different value from an output key that is
    // absent (see the second test).
    EXPECT_EQ(first.expect.output, std::vector<Word>{});
    // In the order of the file, not of the keys.
    ASSERT_EQ(first.expect.registers.size(), 2u);
    EXPECT_EQ(first.expect.registers[0].name, "result");
    EXPECT_EQ(first.expect.registers[1].name, "akku");
    ASSERT_EQ(first.expect.variables.size(), 1u);
    EXPECT_EQ(first.expect.variables[0].name, "N");
    // A negative expectation is kept as a signed word.
    EXPECT_EQ(first.expect.variables[0].value, -1);

    const TestCase& second = exercise.tests[1];
    // A test without points is worth 1.
    EXPECT_EQ(second.points, 1);
    EXPECT_EQ(second.steps, 7u);
    // These are the defaults for seed and time when a test sets neither.
    EXPECT_EQ(second.seed, 1u);
    EXPECT_EQ(second.time, 946684800);
    // Without a [test.expect] table the run is expected to stop, and no output, ports, registers
    // or variables are checked.
    EXPECT_EQ(second.expect.halt, Halt::Stop);
    EXPECT_FALSE(second.expect.output);
    EXPECT_TRUE(second.expect.registers.empty());
}

// The board is read at the top level, and input events are read in both TOML forms:
// [[test.input_events]] tables and an inline array of tables.
TEST(ExerciseFile, ReadsTheBoardAndTheInputEvents) {
    const LoadedExercise loaded = ParseExercise(R"(
title = "Presses"
board = "extended"
[[test]]
name = "two"
[[test.input_events]]
port = "B"
value = -3
at = 250
[[test.input_events]]
port = "D"
bit = 31
at = 2147483647
[[test]]
name = "inline"
input_events = [{ port = "A", bit = 0, at = 0 }]
[[test]]
name = "none"
)",
                                                "presses.toml");
    ASSERT_TRUE(loaded.exercise) << loaded.error;
    // board = "extended" selects the extended board. With the key absent the board is classic, as
    // checked further down.
    EXPECT_EQ(loaded.exercise->board, BoardKind::Extended);
    // In the file's order: the checker orders them by time.
    EXPECT_EQ(loaded.exercise->tests[0].inputEvents,
              (std::vector<InputEvent>{{250, 1, InputKind::Set, 0, -3},
                                       {2147483647, 3, InputKind::Press, 31, 0}}));
    // Each expected event lists its time, the port index (A is 0, B is 1, D is 3), its kind, a bit
    // and a value. An event with a value becomes Set with bit 0, and an event with a bit becomes
    // Press with value 0. The inline form is read exactly like the table form.
    EXPECT_EQ(loaded.exercise->tests[1].inputEvents,
              (std::vector<InputEvent>{{0, 0, InputKind::Press, 0, 0}}));
    // A test with no input_events key gets an empty list and no error.
    EXPECT_TRUE(loaded.exercise->tests[2].inputEvents.empty());

    // Without a board key the exercise falls back to the classic board.
    const auto classic = ParseExercise("title = \"t\"\n[[test]]\nname = \"a\"\n", "e.toml");
    ASSERT_TRUE(classic.exercise) << classic.error;
    EXPECT_EQ(classic.exercise->board, BoardKind::Classic);
}

// When neither the exercise nor the test sets steps, each test may run 1,000,000 steps.
TEST(ExerciseFile, TopLevelStepsDefaultsToAMillion) {
    const auto loaded = ParseExercise("title = \"t\"\n[[test]]\nname = \"a\"\n", "e.toml");
    ASSERT_TRUE(loaded.exercise) << loaded.error;
    EXPECT_EQ(loaded.exercise->tests[0].steps, 1'000'000u);
}

// Each case holds one file text that must be refused, the message expected for it, and a name that
// labels the case.
struct Refusal {
    const char* name;
    std::string text;
    std::string error;  // the whole message, or its start for the TOML reader's own
};

// GoogleTest finds this overload by argument-dependent lookup. A failing case then prints its
// name, text and expected message instead of raw bytes.
void PrintTo(const Refusal& c, std::ostream* os) {
    *os << c.name << ": " << test::Quoted(c.text) << " -> " << test::Quoted(c.error);
}

class Refuses : public ::testing::TestWithParam<Refusal> {};

// Every refusal leaves the exercise empty and reports the file name, the line and the dotted key
// path.
TEST_P(Refuses, NamingFileLineAndKey) {
    const LoadedExercise loaded = ParseExercise(GetParam().text, "ex.toml");
    EXPECT_FALSE(loaded.exercise);
    if (GetParam().error.ends_with(": ")) {
        EXPECT_TRUE(loaded.error.starts_with(GetParam().error)) << loaded.error;
    } else {
        EXPECT_EQ(loaded.error, GetParam().error);
    }
}

// Every case but the first starts from a valid head: title on line 1, a test
// named "a" on lines 2 and 3.
const std::string kHead = "title = \"t\"\n[[test]]\nname = \"a\"\n";

INSTANTIATE_TEST_SUITE_P(
    Exercises, Refuses,
    ::testing::Values(
        Refusal{"MissingTitleAndTests", "description = \"d\"\n",
                "ex.toml:1: title: missing; every exercise needs a title\n"
                "ex.toml:1: test: missing; an exercise needs at least one [[test]]"},
        Refusal{"TomlSyntax", kHead + "points = 1\npoints = 2\n", "ex.toml:5: "},
        Refusal{"TitleNotAString", "title = 5\n[[test]]\nname = \"a\"\n",
                "ex.toml:1: title: expected a string, not an integer"},
        Refusal{"EmptyTitle", "title = \"\"\n[[test]]\nname = \"a\"\n",
                "ex.toml:1: title: must not be empty"},
        Refusal{"UnknownTopLevelKey", "title = \"t\"\ncolour = 1\n[[test]]\nname = \"a\"\n",
                "ex.toml:2: colour: unknown key"},
        Refusal{"TestNotATableArray", "title = \"t\"\ntest = 5\n",
                "ex.toml:2: test: expected [[test]] tables, not an integer"},
        Refusal{"TopLevelStepsZero", "title = \"t\"\nsteps = 0\n[[test]]\nname = \"a\"\n",
                "ex.toml:2: steps: expected a count of at least 1, not 0"},
        Refusal{"MissingName", "title = \"t\"\n[[test]]\npoints = 1\n",
                "ex.toml:2: test.name: missing; every test needs a name"},
        Refusal{"DuplicateName", kHead + "[[test]]\nname = \"a\"\n",
                "ex.toml:5: test.name: \"a\" is already the name of the test on line 3"},
        Refusal{"UnknownTestKey", kHead + "inputs = [1]\n", "ex.toml:4: test.inputs: unknown key"},
        Refusal{"NegativePoints", kHead + "points = -1\n",
                "ex.toml:4: test.points: expected an integer from 0 to 1000000, not -1"},
        Refusal{"FloatPoints", kHead + "points = 1.5\n",
                "ex.toml:4: test.points: expected an integer, not a floating-point number"},
        Refusal{"TestStepsZero", kHead + "steps = 0\n",
                "ex.toml:4: test.steps: expected a count of at least 1, not 0"},
        Refusal{"InputNotAnArray", kHead + "input = 3\n",
                "ex.toml:4: test.input: expected an array of integers or strings, not an integer"},
        Refusal{"InputBoolean", kHead + "input = [1,\n true]\n",
                "ex.toml:5: test.input: expected an integer, not a boolean"},
        Refusal{"InputBeyond32Bits", kHead + "input = [4294967296]\n",
                "ex.toml:4: test.input: expected a 32-bit integer (-2147483648 to 4294967295), "
                "not 4294967296"},
        Refusal{"PortE", kHead + "ports = { E = 1 }\n",
                "ex.toml:4: test.ports.E: unknown key (the ports are A, B, C, D)"},
        Refusal{"PortValueText", kHead + "ports = { A = \"1\" }\n",
                "ex.toml:4: test.ports.A: expected an integer, not a string"},
        Refusal{"NegativeSeed", kHead + "seed = -1\n",
                "ex.toml:4: test.seed: expected an integer from 0 to 4294967295, not -1"},
        Refusal{"TimeText", kHead + "time = \"noon\"\n",
                "ex.toml:4: test.time: expected an integer, not a string"},
        Refusal{"ExpectNotATable", kHead + "expect = 3\n",
                "ex.toml:4: test.expect: expected a table, not an integer"},
        Refusal{"UnknownExpectation", kHead + "[test.expect]\nE = [1]\n",
                "ex.toml:5: test.expect.E: unknown key"},
        Refusal{"UnknownHalt", kHead + "[test.expect]\nhalt = \"halted\"\n",
                "ex.toml:5: test.expect.halt: expected \"stop\", \"fault\" or \"limit\", not "
                "\"halted\""},
        Refusal{"HaltNotAString", kHead + "[test.expect]\nhalt = 1\n",
                "ex.toml:5: test.expect.halt: expected \"stop\", \"fault\" or \"limit\", not an "
                "integer"},
        Refusal{"PortListNotAnArray", kHead + "[test.expect]\nA = 3\n",
                "ex.toml:5: test.expect.A: expected an array of integers, not an integer"},
        Refusal{"OutputElementText", kHead + "[test.expect]\noutput = [1, \"2\"]\n",
                "ex.toml:5: test.expect.output: expected an integer, not a string"},
        Refusal{"UnknownRegister", kHead + "[test.expect]\nregisters = { ax = 1 }\n",
                "ex.toml:5: test.expect.registers.ax: not a register (akku, result, cp, sp, bp, "
                "wp, il)"},
        Refusal{"RegisterValueText", kHead + "[test.expect.registers]\nakku = \"1\"\n",
                "ex.toml:5: test.expect.registers.akku: expected an integer, not a string"},
        Refusal{"BadVariableName", kHead + "[test.expect.variables]\n\"1x\" = 1\n",
                "ex.toml:5: test.expect.variables.1x: not a variable name (a letter or _, then "
                "letters, digits or _)"},
        Refusal{"UnknownBoard", "title = \"t\"\nboard = \"big\"\n[[test]]\nname = \"a\"\n",
                "ex.toml:2: board: expected \"classic\" or \"extended\", not \"big\""},
        Refusal{"BoardNotAString", "title = \"t\"\nboard = 1\n[[test]]\nname = \"a\"\n",
                "ex.toml:2: board: expected \"classic\" or \"extended\", not an integer"},
        Refusal{"InputEventsNotTables", kHead + "input_events = [1]\n",
                "ex.toml:4: test.input_events: expected [[test.input_events]] tables, not an "
                "array"},
        Refusal{"InputEventPortE", kHead + "[[test.input_events]]\nport = \"E\"\nbit = 1\nat = 0\n",
                "ex.toml:5: test.input_events.port: expected \"A\", \"B\", \"C\" or \"D\", not "
                "\"E\""},
        Refusal{"InputEventPortNumber", kHead + "input_events = [{ port = 1, bit = 1, at = 0 }]\n",
                "ex.toml:4: test.input_events.port: expected \"A\", \"B\", \"C\" or \"D\", not "
                "an integer"},
        Refusal{"InputEventNeitherBitNorValue",
                kHead + "input_events = [{ port = \"A\", at = 0 }]\n",
                "ex.toml:4: test.input_events: needs bit (a toggle pressed) or value (a number "
                "entered)"},
        Refusal{"InputEventBitAndValue",
                kHead + "input_events = [{ port = \"A\", bit = 1, value = 2, at = 0 }]\n",
                "ex.toml:4: test.input_events: takes bit (a toggle pressed) or value (a number "
                "entered), not both"},
        Refusal{"InputEventBit32", kHead + "input_events = [{ port = \"A\", bit = 32, at = 0 }]\n",
                "ex.toml:4: test.input_events.bit: expected a bit from 0 to 31, not 32"},
        Refusal{"InputEventValueBeyond32Bits",
                kHead + "input_events = [{ port = \"A\", value = 4294967296, at = 0 }]\n",
                "ex.toml:4: test.input_events.value: expected a 32-bit integer (-2147483648 to "
                "4294967295), not 4294967296"},
        Refusal{"InputEventNoTime", kHead + "[[test.input_events]]\nport = \"A\"\nbit = 1\n",
                "ex.toml:4: test.input_events.at: missing; every input event needs its time in "
                "milliseconds"},
        Refusal{"InputEventNegativeTime",
                kHead + "input_events = [{ port = \"A\", bit = 1, at = -1 }]\n",
                "ex.toml:4: test.input_events.at: expected milliseconds from 0 to 2147483647, "
                "not -1"},
        Refusal{"InputEventTimeBeyond",
                kHead + "input_events = [{ port = \"A\", bit = 1, at = 2147483648 }]\n",
                "ex.toml:4: test.input_events.at: expected milliseconds from 0 to 2147483647, "
                "not 2147483648"},
        Refusal{"InputEventUnknownKey",
                kHead + "[[test.input_events]]\nport = \"A\"\nbit = 1\nat = 0\ntime = 5\n",
                "ex.toml:8: test.input_events.time: unknown key"},
        // Every problem is told, in the order of the lines.
        Refusal{"SeveralProblemsInLineOrder",
                "title = \"t\"\n[[test]]\nname = \"a\"\nseed = -1\npoints = -1\n[[test]]\n",
                "ex.toml:4: test.seed: expected an integer from 0 to 4294967295, not -1\n"
                "ex.toml:5: test.points: expected an integer from 0 to 1000000, not -1\n"
                "ex.toml:6: test.name: missing; every test needs a name"}),
    test::NameField());

// LoadExerciseFile reads a real file and prefixes each failure with the path it was given.
TEST(ExerciseFile, LoadsFromDiskOrTellsWhyNot) {
    const auto dir = std::filesystem::temp_directory_path() / "tavrin-exercise-file-test";
    // create_directories also succeeds when the folder is left over from an earlier run.
    std::filesystem::create_directories(dir);
    const auto path = (dir / "e.toml").string();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is loaded.
    std::ofstream(path) << kHead;
    const auto loaded = LoadExerciseFile(path);
    EXPECT_TRUE(loaded.exercise) << loaded.error;

    // A missing file reports the system's reason after "cannot read the file: ".
    EXPECT_EQ(LoadExerciseFile((dir / "none.toml").string()).error,
              (dir / "none.toml").string() + ": cannot read the file: No such file or directory");
    // A folder path is refused with a fixed reason instead of the system's text.
    EXPECT_EQ(LoadExerciseFile(dir.string()).error,
              dir.string() + ": cannot read the file: is a folder");
    // EXPECT failures do not return early, so the folder is removed even when a check above fails.
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tavrin::exercise
