// tavrin-run as a user sees it: exit codes, stdout and stderr lines, JSON.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "share/payload.h"
#include "share/share_link.h"
#include "tests/share/inflate.h"
#include "tests/support/case_name.h"
#include "tests/support/port_a_programs.h"
#include "tests/support/thread_limit.h"

namespace {

namespace fs = std::filesystem;

// What one run of the runner left. The exit code stays -1 when the shell did not exit normally, so
// a run killed by a signal never matches an expected code.
struct Outcome {
    int exit = -1;
    std::string out;
    std::string err;
};

// Reads a file whole in binary mode, so line ends and 8-bit bytes come back unchanged; a file that
// cannot be opened reads as empty.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes the bytes exactly, replacing earlier content. The stream closes at the end of the
// function, before the runner is started.
void WriteAll(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Each test gets a fresh folder made by mkdtemp and removes it with everything in it afterwards,
// so files written by one test are never seen by another.
class Runner : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so the array must be writable;
        // afterwards it holds the folder's name.
        char pattern[] = "/tmp/tavrin-cli-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    // remove_all also deletes whatever the runner wrote there, such as out.txt, err.txt or a dump.
    void TearDown() override { fs::remove_all(dir_); }

    // Runs tavrin-run in the test's directory with the arguments (the source
    // file is written to prog.asm and may be named as {src}) and the given stdin.
    Outcome Run(const std::string& source, const std::vector<std::string>& args,
                const std::string& input = "") {
        const fs::path src = dir_ / "prog.asm";
        WriteAll(src, source);
        WriteAll(dir_ / "in.txt", input);
        // Each part is wrapped in single quotes for the shell. The cd comes first so that relative
        // names such as ex.toml or run.vcd resolve inside the test folder.
        std::string command = "cd '" + dir_.string() + "' && '" + TAVRIN_RUNNER + "'";
        for (const std::string& arg : args)
            command += " '" + (arg == "{src}" ? src.string() : arg) + "'";
        // stdin always comes from in.txt, which is written even when empty, so an IN on port 0
        // never waits on a terminal. stdout and stderr go to files so they can be compared whole.
        command += " < '" + (dir_ / "in.txt").string() + "' > '" + (dir_ / "out.txt").string() +
                   "' 2> '" + (dir_ / "err.txt").string() + "'";
        const int status = std::system(command.c_str());
        Outcome outcome;
        // The status is that of the shell, whose last command is the runner, so WEXITSTATUS gives
        // the runner's exit code.
        outcome.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        outcome.out = ReadAll(dir_ / "out.txt");
        outcome.err = ReadAll(dir_ / "err.txt");
        return outcome;
    }

    // The test folder's absolute path, set in SetUp and used to build every path the tests name.
    fs::path dir_;
};

// Splits on '\n' only: a '\r' stays at the end of its line, and a last line without '\n' still
// counts.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The JSON report is the last line of stdout; empty text gives an empty string rather than
// failing.
std::string LastLine(const std::string& text) {
    const auto lines = LinesOf(text);
    return lines.empty() ? "" : lines.back();
}

// One run and everything it must leave. stdout and stderr are compared whole, so any extra line
// fails the case.
struct RunCase {
    const char* name;
    std::string source;
    std::vector<std::string> args;
    std::string input;
    int exit;
    std::string out;  // whole stdout
    std::string err;  // whole stderr
};

// Labels a failing case with its name, source, arguments, input and expected exit code.
void PrintTo(const RunCase& c, std::ostream* os) {
    *os << c.name << ": " << tavrin::test::Quoted(c.source) << " with";
    for (const std::string& arg : c.args) *os << " " << arg;
    *os << ", input " << tavrin::test::Quoted(c.input) << " -> exit " << c.exit;
}

using tavrin::test::kCountPortA;
using tavrin::test::kPollPortA;

class Runs : public Runner, public ::testing::WithParamInterface<RunCase> {};

// Runs the case once through the shell and checks the exit code, stdout and stderr exactly.
TEST_P(Runs, ExitWithTheseOutputs) {
    const RunCase& c = GetParam();
    const Outcome outcome = Run(c.source, c.args, c.input);
    EXPECT_EQ(outcome.exit, c.exit);
    EXPECT_EQ(outcome.out, c.out);
    EXPECT_EQ(outcome.err, c.err);
}

// Worked cases. LDAU 7 then SUBU 20 prints -13. The stdin lines '42', '  -$10 apples' and 'xyz'
// read 42, -16 and 0, and the fourth IN finds no line and reads 0. In StepLimit the seven steps
// alternate ADDU and JMP, so ADDU runs four times (akku 4) and cp rests on the JMP in record 1. In
// PortsAToD Port A starts at $10 = 16 and the program writes 17 back.
INSTANTIATE_TEST_SUITE_P(
    Programs, Runs,
    ::testing::Values(
        RunCase{
            "StopOnly",
            "STOP",
            {"--json", "{src}"},
            "",
            0,
            R"({"halt":"stop","fault":null,"steps":1,"registers":{"akku":0,"result":0,"cp":0,"sp":1023,)"
            R"("bp":1023,"wp":1,"il":0},"ports":{"A":0,"B":0,"C":0,"D":0}})"
            "\n",
            ""},
        RunCase{"PortZeroOutput",
                "LDAU 7\nOUT\nSUBU 20\nOUT",
                {"{src}"},
                "",
                0,
                "AKKU to Port 0: 7\nAKKU to Port 0: -13\n",
                ""},
        RunCase{"PortZeroInputLineByLine",
                "IN\nOUT\nIN\nOUT\nIN\nOUT\nIN\nOUT",
                {"{src}"},
                "42\n  -$10 apples\r\nxyz\n",
                0,
                "AKKU to Port 0: 42\nAKKU to Port 0: -16\nAKKU to Port 0: 0\nAKKU to Port 0: 0\n",
                ""},
        RunCase{
            "PortsAToD",
            "IOPTU 65537\nIN\nADDU 1\nOUT\nIOPTU 65538\nIN\nOUT\nIOPTU 65540\nLDAU "
            "9\nOUT\nIN\nIOPTU 0\nOUT",
            {"--port", "A=$10", "--port", "b=-5", "--json", "{src}"},
            "",
            0,
            "Port A: 17\nPort B: -5\nPort D: 9\nAKKU to Port 0: 9\n"
            R"({"halt":"stop","fault":null,"steps":14,"registers":{"akku":9,"result":0,"cp":13,"sp":1023,)"
            R"("bp":1023,"wp":13,"il":0},"ports":{"A":17,"B":-5,"C":0,"D":9}})"
            "\n",
            ""},
        RunCase{"OtherExternalPortsAreSilent",
                "LDAU 5\nIOPTU 70000\nOUT\nIN\nIOPTU 65536\nOUT\nIOPTU 0\nOUT",
                {"{src}"},
                "",
                0,
                "AKKU to Port 0: 0\n",
                ""},
        RunCase{
            "StepLimit",
            "loop:\nADDU 1\nJMP loop",
            {"--steps", "7", "--json", "{src}"},
            "",
            4,
            R"({"halt":"limit","fault":null,"steps":7,"registers":{"akku":4,"result":0,"cp":1,"sp":1023,)"
            R"("bp":1023,"wp":2,"il":0},"ports":{"A":0,"B":0,"C":0,"D":0}})"
            "\n",
            ""},
        RunCase{
            "MachineFault",
            "LDAU 1\nDIVU 0\nOUT",
            {"--json", "{src}"},
            "",
            3,
            R"({"halt":"fault","fault":"division by zero","steps":1,"registers":{"akku":1,"result":0,"cp":1,)"
            R"("sp":1023,"bp":1023,"wp":3,"il":0},"ports":{"A":0,"B":0,"C":0,"D":0}})"
            "\n",
            "Machine fault: division by zero at record 1 (address 1)\n"},
        RunCase{"ParserError",
                "LDAU 1\n\nJMP nowhere",
                {"{src}"},
                "",
                2,
                "",
                "Parser Error: [Line: 3] Label not found: JMP nowhere\n"},
        RunCase{
            "ParserErrorJsonEscapes",
            "LDAU 1\nLDAD \"q\\\x01\xE9",
            {"--json", "{src}"},
            "",
            2,
            R"({"halt":"parse-error","line":2,"message":"Invalid variable name: LDAD \"q\\\u0001\u00e9"})"
            "\n",
            "Parser Error: [Line: 2] Invalid variable name: LDAD \"q\\\x01\xE9\n"},
        // Every control character as \u00XX, never the short \b \f \n \r
        // forms; a backslash before an n stays a backslash.
        RunCase{"ParserErrorJsonControlCharacters",
                "LDAU 1\nLDAD \"\x08\x0c\x09\x0d\x7f\x80\xff\\n/x",
                {"--json", "{src}"},
                "",
                2,
                R"({"halt":"parse-error","line":2,"message":"Invalid variable name: LDAD )"
                R"(\"\u0008\u000c \u000d\u007f\u0080\u00ff\\n/x"})"
                "\n",
                "Parser Error: [Line: 2] Invalid variable name: LDAD \"\x08\x0c "
                "\x0d\x7f\x80\xff\\n/x\n"},
        RunCase{"Listing",
                "x = -3\nstart:\nLDAD x\nJMP start",
                {"--listing", "{src}"},
                "",
                0,
                "   0    7  LDAD            3\n"
                "   1   33  JMP            -1\n"
                "   2    0  STOP            0\n"
                "   3    1  VAR            -3\n",
                ""},
        RunCase{"ListingOfAFailingSource",
                "FOO",
                {"--listing", "{src}"},
                "",
                2,
                "",
                "Parser Error: [Line: 1] Unknown command: FOO\n"},
        RunCase{"Trace",
                "LDAU 5\nPUSH\nSTOP",
                {"--trace", "{src}"},
                "",
                0,
                "",
                "1 cp=0 LDAU 5 akku=5 result=0 sp=1023\n"
                "2 cp=1 PUSH 0 akku=5 result=0 sp=1022\n"
                "3 cp=2 STOP 0 akku=5 result=0 sp=1022\n"},
        // Without --no-delay this would wait an hour.
        RunCase{"NoDelay",
                "IOPTU 32772\nLDAU 3600000\nOUT\nIOPTU 0\nOUT",
                {"--no-delay", "{src}"},
                "",
                0,
                "AKKU to Port 0: 3600000\n",
                ""},
        // Without the virtual clock this would wait an hour; the timer port reads its period.
        RunCase{"TheExtendedBoardRunsOnTheVirtualClock",
                "IOPTU 32772\nLDAU 3600000\nOUT\nIOPTU 32770\nIN\nIOPTU 0\nOUT\n"
                "LDAU 25\nIOPTU 32777\nOUT\nIN\nIOPTU 0\nOUT",
                {"--board", "extended", "{src}"},
                "",
                0,
                "AKKU to Port 0: 3600000\nAKKU to Port 0: 25\n",
                ""},
        RunCase{"TheClassicBoardHasNoTimer",
                "LDAU 25\nIOPTU 32777\nOUT\nIN\nIOPTU 0\nOUT",
                {"--board", "classic", "{src}"},
                "",
                0,
                "AKKU to Port 0: 0\n",
                ""},
        // Scripted input on the classic board: a polling program sees it at its millisecond.
        RunCase{"APressPolledOnTheClassicBoard",
                kPollPortA,
                {"--press", "A:2@5", "{src}"},
                "",
                0,
                "AKKU to Port 0: 5\nAKKU to Port 0: 4\n",
                ""},
        RunCase{"ANumberSetOnTheClassicBoard",
                kPollPortA,
                {"--set", "a=-$10@3", "{src}"},
                "",
                0,
                "AKKU to Port 0: 3\nAKKU to Port 0: -16\n",
                ""},
        // On the extended board each input raises Port A's line; the
        // handler shows the tick and the value. Given out of order, taken in time order.
        RunCase{"InputsInterruptOnTheExtendedBoard",
                kCountPortA,
                {"--board", "extended", "--set", "A=9@7", "--press", "A:2@4", "{src}"},
                "",
                0,
                "AKKU to Port 0: 4\nAKKU to Port 0: 4\nAKKU to Port 0: 7\nAKKU to Port 0: 9\n",
                ""},
        // On the host's clock an input at 0 ms comes at the run's first reading of the clock.
        RunCase{"RealTimeOnTheExtendedBoard",
                "IOPTU 65537\nwait: ; IN ; CMPU 0 ; JZ wait\nIOPTU 0 ; OUT\n"
                "LDAU 25 ; IOPTU 32777 ; OUT ; IN ; IOPTU 0 ; OUT ; LDAU 0 ; IOPTU 32777 ; OUT",
                {"--board", "extended", "--real-time", "--press", "A:2@0", "{src}"},
                "",
                0,
                "AKKU to Port 0: 4\nAKKU to Port 0: 25\n",
                ""}),
    tavrin::test::NameField());

// The timer (1 ms) and scripted inputs on the virtual clock: the trace has
// every instruction, handler entries included, and is the same in every run.
TEST_F(Runner, ScriptedRunsAreTracedCompletelyAndReproducibly) {
    // Records 0 to 2 are jumps, so an interrupt entering record 1 or 2 lands on a handler. main
    // writes twice to 32774 and 32775, tying the tick to record 1 and Port A's line to record 2,
    // as the entry counts below show. It then starts the timer with 1 on 32777 and counts forever.
    const std::string source =
        "JMP main\nJMP on_tick\nJMP on_a\n"
        "main: ; LDAU 0 ; IOPTU 32774 ; OUT ; LDAU 1 ; IOPTU 32775 ; OUT\n"
        "LDAU 1 ; IOPTU 32774 ; OUT ; LDAU 2 ; IOPTU 32775 ; OUT\n"
        "LDAU 1 ; IOPTU 32777 ; OUT\nloop: ; ADDU 1 ; JMP loop\n"
        "on_tick: ; PUSH ; LDAD ticks ; ADDU 1 ; STAD ticks ; POP ; RETN $FFFFFFFF\n"
        "on_a: ; PUSH ; IOPTU 65537 ; IN ; IOPTU 0 ; OUT ; POP ; RETN $FFFFFFFF\n";
    // --steps 5000 ends the endless loop with exit 4. The press flips bit 4, so on_a prints 16.
    const std::vector<std::string> args = {"--board", "extended", "--press", "A:4@2", "--trace",
                                           "--steps", "5000",     "--json",  "{src}"};
    const Outcome first = Run(source, args);
    EXPECT_EQ(first.exit, 4);
    EXPECT_TRUE(first.out.starts_with("AKKU to Port 0: 16\n")) << first.out;
    const auto lines = LinesOf(first.err);
    // --trace writes one stderr line per executed instruction, so 5000 steps give exactly 5000
    // lines, the last one numbered 5000.
    ASSERT_EQ(lines.size(), 5000u);
    EXPECT_TRUE(lines.back().starts_with("5000 cp=")) << lines.back();
    // Ticks at 1 to 4 ms enter record 1; the press at 2 ms enters record 2.
    const auto entries = [&](const std::string& record) {
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(" cp=" + record + " JMP ") != std::string::npos;
        });
    };
    EXPECT_EQ(entries("1"), 4);
    EXPECT_EQ(entries("2"), 1);
    // A second run with the same arguments must give the same trace and output byte for byte,
    // since the virtual clock follows the instruction count, not the host's time.
    const Outcome second = Run(source, args);
    EXPECT_EQ(second.err, first.err);
    EXPECT_EQ(second.out, first.out);
}

// Port A's presses counted in line 1's handler, as examples/press_counter.asm does.
const std::string kPressCounter =
    "JMP main\nJMP on_press\n"
    "main: ; LDAU 1 ; IOPTU 32774 ; OUT\nLDAU 1 ; IOPTU 32775 ; OUT\n"
    "wait: ; LDAD presses ; CMPU 3 ; JNZ wait\nSTOP\n"
    "on_press: ; PUSH\nIOPTU 65537 ; IN\nIOPTU 65539 ; OUT\n"
    "LDAD presses ; ADDU 1 ; STAD presses\nIOPTU 65538 ; OUT\nPOP\nRETN $FFFFFFFF\n";

// Three presses on Port A at 10, 20 and 30 ms. The handler copies Port A to Port C and the press
// count to Port B, and main stops after the third. --travel 20500 then prints the registers at
// that step, and the exit is 4 because the step lies before the STOP.
TEST_F(Runner, ADumpAndATravelOfAScriptedRun) {
    const Outcome outcome =
        Run(kPressCounter, {"--board", "extended", "--press", "A:0@10", "--press", "A:3@20",
                            "--press", "A:0@30", "--vcd", "run.vcd", "--travel", "20500", "{src}"});
    // Port C shows Port A after each press: bit 0 gives 1, bit 3 adds 8 for 9, and bit 0 again
    // leaves 8. Port B counts from 1 to 3.
    ASSERT_EQ(outcome.exit, 4) << outcome.err;
    // The run's lines once each: going back over them shows none again.
    EXPECT_EQ(LinesOf(outcome.out),
              (std::vector<std::string>{"Port C: 1", "Port B: 1", "Port C: 9", "Port B: 2",
                                        "Port C: 8", "Port B: 3",
                                        "Step 20500: akku 2 result -1 cp 9 sp 1023 bp 1023 wp 26 "
                                        "il 0"}));
    // Run changes into the test folder first, so the relative run.vcd is written there. The '('
    // given to line_1 is the identifier that the change checked below uses.
    const std::string dump = ReadAll(dir_ / "run.vcd");
    for (const char* expected :
         {"$timescale 1 us $end", "$scope module tavrin $end", " port_a $end", " port_d $end",
          " port0 $end", " depth $end", "$var wire 1 ( line_1 $end", "$enddefinitions $end"}) {
        EXPECT_NE(dump.find(expected), std::string::npos) << expected;
    }
    // The press at 10 ms is taken after the millisecond's first instruction:
    // Port A and the handler's entry; the dump ends at the STOP, one
    // microsecond per instruction.
    EXPECT_NE(dump.find("\n#10001\nb1 !\nb1 '\n1(\n"), std::string::npos);
    // rfind finds the last time mark, so this pins the dump's final time exactly.
    EXPECT_EQ(dump.substr(dump.rfind('#')), "#30020\n");
}

TEST_F(Runner, ProgramTooLargeIsAParserError) {
    std::string source;
    for (int i = 0; i < 1025; ++i) source += "LDAU 1\n";
    const Outcome outcome = Run(source, {"--json", "{src}"});
    EXPECT_EQ(outcome.exit, 2);
    EXPECT_EQ(outcome.err, "Parser Error: [Line: 1025] Program too large for memory: LDAU 1\n");
    EXPECT_EQ(outcome.out,
              "{\"halt\":\"parse-error\",\"line\":1025,\"message\":\"Program too large for memory: "
              "LDAU 1\"}\n");
}

// Memory holds [opcode, operand] pairs. [6,5] is LDAU 5, [7,3] is LDAD of record 3, [0,0] is the
// STOP added after the program, and [1,-2] is the variable. This matches the listing case, where
// LDAD is 7, STOP 0 and VAR 1.
TEST_F(Runner, DumpMemoryAddsEveryRecordToTheReport) {
    const Outcome good = Run("x = -2\nLDAU 5\nLDAD x", {"--json", "--dump-memory", "{src}"});
    ASSERT_EQ(good.exit, 0) << good.err;
    const std::string json = LastLine(good.out);
    EXPECT_NE(json.find(R"("memory":[[6,5],[7,3],[0,0],[1,-2],[0,0],)"), std::string::npos) << json;
    // 1024 records: count the opening brackets of the pairs.
    const auto memory = json.substr(json.find("\"memory\":"));
    // The list opens with one '[' and each of the 1024 records adds one, 1025 in all. The report
    // must end with the memory, or later brackets would be counted too.
    EXPECT_EQ(std::count(memory.begin(), memory.end(), '['), 1 + 1024);
    EXPECT_TRUE(json.ends_with("]]}"));
}

// A refused or failing command line and the whole stderr it must give; every one exits 1 with
// nothing on stdout.
struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    std::string err;  // whole stderr
};

void PrintTo(const UsageCase& c, std::ostream* os) {
    *os << c.name << ":";
    for (const std::string& arg : c.args) *os << " " << arg;
    *os << " -> " << tavrin::test::Quoted(c.err);
}

// A refused command line: the reason, then where to look.
std::string Refused(const std::string& reason) {
    // Every refusal of the command line is two lines: the program's name with the reason, then the
    // pointer to --help.
    return "tavrin-run: " + reason + "\nTry 'tavrin-run --help'.\n";
}

// Shared messages, each compared whole in several cases, so one changed word fails all of them.
const std::string kCheckAlone =
    "--check takes its board, steps, ports and inputs from the exercise; it cannot be combined "
    "with --board, --press, --set, --real-time, --steps, --port, --no-delay, --json, "
    "--dump-memory, --listing, --trace, --vcd or --travel";
const std::string kLinkAlone =
    "--link makes a link only; it takes no other options than --base, --embed and --board";
const std::string kListingAlone =
    "--listing assembles only; it cannot be combined with --json, --trace, --steps, --press, "
    "--set, --real-time, --vcd or --travel";
const std::string kPressNeeds =
    "X:B@T with X one of A, B, C, D, B a bit from 0 to 31 and T milliseconds";
const std::string kSetNeeds = "X=V@T with X one of A, B, C, D, V a number and T milliseconds";
const std::string kRealTimeAlone =
    "--real-time needs --board extended, --press, --set or --vcd; without them the run is on "
    "the host's clock already";

class Usage : public Runner, public ::testing::WithParamInterface<UsageCase> {};

// Every case runs the same valid program, so a refusal can only come from the arguments. An empty
// stdout shows that nothing ran, not even the program's OUT.
TEST_P(Usage, IsRefusedWithExitOne) {
    const Outcome outcome = Run("LDAU 7\nIOPTU 65537\nOUT\nSTOP", GetParam().args);
    EXPECT_EQ(outcome.exit, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, GetParam().err);
}

// The cases pin the order of the checks. A bad option or value from the left wins over --help and
// over later problems. --report without --check is reported before two FILEs, and two FILEs before
// --dump-memory without --json. Files that cannot be read give one line without the --help
// pointer.
INSTANTIATE_TEST_SUITE_P(
    Errors, Usage,
    ::testing::Values(
        UsageCase{"NoFile", {}, Refused("no FILE given")},
        UsageCase{"OptionsButNoFile", {"--json", "--trace"}, Refused("no FILE given")},
        UsageCase{"TwoFiles", {"{src}", "{src}"}, Refused("only one FILE may be given")},
        UsageCase{"UnknownOption", {"--fast", "{src}"}, Refused("unknown option '--fast'")},
        UsageCase{"UnknownShortOption", {"-x", "{src}"}, Refused("unknown option '-x'")},
        // The first problem from the left ends the parsing; --help rescues nothing.
        UsageCase{"UnknownBeforeHelp", {"--fast", "--help"}, Refused("unknown option '--fast'")},
        UsageCase{"UnknownAfterHelp", {"--help", "--fast"}, Refused("unknown option '--fast'")},
        UsageCase{"BadValueWithHelp",
                  {"--help", "--steps", "0"},
                  Refused("--steps needs a positive decimal count, not '0'")},
        UsageCase{"FirstOfTwoProblems",
                  {"--steps", "x", "--port", "E=1", "{src}"},
                  Refused("--steps needs a positive decimal count, not 'x'")},
        UsageCase{"StepsZero",
                  {"--steps", "0", "{src}"},
                  Refused("--steps needs a positive decimal count, not '0'")},
        UsageCase{"StepsText",
                  {"--steps", "ten", "{src}"},
                  Refused("--steps needs a positive decimal count, not 'ten'")},
        UsageCase{"StepsSigned",
                  {"--steps", "+5", "{src}"},
                  Refused("--steps needs a positive decimal count, not '+5'")},
        UsageCase{"StepsNegative",
                  {"--steps", "-5", "{src}"},
                  Refused("--steps needs a positive decimal count, not '-5'")},
        UsageCase{"StepsHex",
                  {"--steps", "$10", "{src}"},
                  Refused("--steps needs a positive decimal count, not '$10'")},
        UsageCase{"StepsBeyond64Bits",
                  {"--steps", "18446744073709551616", "{src}"},
                  Refused("--steps needs a positive decimal count, not '18446744073709551616'")},
        UsageCase{"StepsEmpty",
                  {"--steps", "", "{src}"},
                  Refused("--steps needs a positive decimal count, not ''")},
        // The next argument is the value, whatever it looks like.
        UsageCase{"StepsTakesTheNextArgument",
                  {"--steps", "--json", "{src}"},
                  Refused("--steps needs a positive decimal count, not '--json'")},
        UsageCase{"StepsMissing", {"{src}", "--steps"}, Refused("--steps needs a count")},
        UsageCase{"PortE",
                  {"--port", "E=1", "{src}"},
                  Refused("--port needs X=V with X one of A, B, C, D and V a number, not 'E=1'")},
        UsageCase{"PortNotANumber",
                  {"--port", "A=x1", "{src}"},
                  Refused("--port needs X=V with X one of A, B, C, D and V a number, not 'A=x1'")},
        UsageCase{"PortWithoutValue",
                  {"--port", "A=", "{src}"},
                  Refused("--port needs X=V with X one of A, B, C, D and V a number, not 'A='")},
        UsageCase{"PortWithoutEquals",
                  {"--port", "A:5", "{src}"},
                  Refused("--port needs X=V with X one of A, B, C, D and V a number, not 'A:5'")},
        UsageCase{"PortMissing", {"{src}", "--port"}, Refused("--port needs X=V")},
        UsageCase{
            "DumpWithoutJson", {"--dump-memory", "{src}"}, Refused("--dump-memory needs --json")},
        UsageCase{"ListingWithJson", {"--listing", "--json", "{src}"}, Refused(kListingAlone)},
        UsageCase{"ListingWithTrace", {"--trace", "--listing", "{src}"}, Refused(kListingAlone)},
        UsageCase{
            "ListingWithSteps", {"--listing", "--steps", "3", "{src}"}, Refused(kListingAlone)},
        UsageCase{"MissingFile",
                  {"/nonexistent/prog.asm"},
                  "tavrin-run: cannot read '/nonexistent/prog.asm': No such file or directory\n"},
        // After "--" every argument is a FILE, and "-" is one anyway.
        UsageCase{"DoubleDashEndsTheOptions",
                  {"--", "--help"},
                  "tavrin-run: cannot read '--help': No such file or directory\n"},
        UsageCase{"DashIsAFile", {"-"}, "tavrin-run: cannot read '-': No such file or directory\n"},
        UsageCase{"CheckWithoutExercise", {"--check"}, Refused("--check needs an exercise file")},
        UsageCase{"CheckWithEmptyExercise",
                  {"--check", "", "{src}"},
                  Refused("--check needs an exercise file")},
        UsageCase{"CheckWithoutFile", {"--check", "ex.toml"}, Refused("no FILE given")},
        UsageCase{"CheckWithSteps",
                  {"--check", "ex.toml", "--steps", "5", "{src}"},
                  Refused(kCheckAlone)},
        UsageCase{"CheckWithPort",
                  {"--check", "ex.toml", "--port", "A=1", "{src}"},
                  Refused(kCheckAlone)},
        UsageCase{"CheckWithNoDelay",
                  {"--check", "ex.toml", "--no-delay", "{src}"},
                  Refused(kCheckAlone)},
        UsageCase{"CheckWithJson", {"--check", "ex.toml", "--json", "{src}"}, Refused(kCheckAlone)},
        UsageCase{"CheckWithDumpMemory",
                  {"--check", "ex.toml", "--dump-memory", "{src}"},
                  Refused(kCheckAlone)},
        UsageCase{
            "CheckWithListing", {"--check", "ex.toml", "--listing", "{src}"}, Refused(kCheckAlone)},
        UsageCase{
            "CheckWithTrace", {"--check", "ex.toml", "--trace", "{src}"}, Refused(kCheckAlone)},
        UsageCase{"CheckAloneBeforeGradescopeFiles",
                  {"--check", "ex.toml", "--trace", "--report", "gradescope", "{src}", "{src}"},
                  Refused(kCheckAlone)},
        UsageCase{
            "JobsWithoutCheck", {"-j", "2", "{src}"}, Refused("-j and --report need --check")},
        UsageCase{"LongJobsWithoutCheck",
                  {"--jobs", "2", "{src}"},
                  Refused("-j and --report need --check")},
        UsageCase{"ReportWithoutCheck",
                  {"--report", "json", "{src}"},
                  Refused("-j and --report need --check")},
        UsageCase{"ReportWithoutCheckBeforeTwoFiles",
                  {"--report", "json", "{src}", "{src}"},
                  Refused("-j and --report need --check")},
        UsageCase{"TwoFilesBeforeDumpWithoutJson",
                  {"--dump-memory", "{src}", "{src}"},
                  Refused("only one FILE may be given")},
        UsageCase{"JobsZero",
                  {"--check", "ex.toml", "-j", "0", "{src}"},
                  Refused("-j needs a count from 1 to 1024")},
        UsageCase{"JobsTooMany",
                  {"--check", "ex.toml", "-j", "1025", "{src}"},
                  Refused("-j needs a count from 1 to 1024")},
        UsageCase{"JobsText",
                  {"--check", "ex.toml", "--jobs", "two", "{src}"},
                  Refused("--jobs needs a count from 1 to 1024")},
        UsageCase{"JobsMissing",
                  {"--check", "ex.toml", "{src}", "--jobs"},
                  Refused("--jobs needs a count from 1 to 1024")},
        UsageCase{"ShortJobsMissing",
                  {"--check", "ex.toml", "{src}", "-j"},
                  Refused("-j needs a count from 1 to 1024")},
        UsageCase{"UnknownReport",
                  {"--check", "ex.toml", "--report", "xml", "{src}"},
                  Refused("--report needs json, junit or gradescope")},
        UsageCase{"TextIsNoReport",
                  {"--check", "ex.toml", "--report", "text", "{src}"},
                  Refused("--report needs json, junit or gradescope")},
        UsageCase{"ReportMissing",
                  {"--check", "ex.toml", "{src}", "--report"},
                  Refused("--report needs json, junit or gradescope")},
        UsageCase{"GradescopeWithTwoFiles",
                  {"--check", "ex.toml", "--report", "gradescope", "{src}", "{src}"},
                  Refused("--report gradescope checks exactly one FILE")},
        UsageCase{"MissingExercise",
                  {"--check", "none.toml", "{src}"},
                  "tavrin-run: none.toml: cannot read the file: No such file or directory\n"},
        UsageCase{"LinkWithoutExercise", {"--link"}, Refused("--link needs an exercise file")},
        UsageCase{"LinkWithoutBase",
                  {"--link", "ex.toml", "{src}"},
                  Refused("--link needs --base URL, the page's address")},
        UsageCase{"LinkWithTwoSources",
                  {"--link", "ex.toml", "--base", "http://x/", "{src}", "{src}"},
                  Refused("--link takes at most one SOURCE")},
        UsageCase{"LinkWithCheck",
                  {"--link", "ex.toml", "--base", "http://x/", "--check", "ex.toml"},
                  Refused(kLinkAlone)},
        UsageCase{"LinkWithJson",
                  {"--link", "ex.toml", "--base", "http://x/", "--json"},
                  Refused(kLinkAlone)},
        UsageCase{"BaseWithoutLink",
                  {"--base", "http://x/", "{src}"},
                  Refused("--base and --embed need --link")},
        UsageCase{
            "EmbedWithoutLink", {"--embed", "{src}"}, Refused("--base and --embed need --link")},
        UsageCase{"UnknownBoard",
                  {"--board", "modern", "{src}"},
                  Refused("--board needs classic or extended, not 'modern'")},
        UsageCase{
            "BoardMissing", {"{src}", "--board"}, Refused("--board needs classic or extended")},
        UsageCase{"PressWithoutTime",
                  {"--press", "A:3", "{src}"},
                  Refused("--press needs " + kPressNeeds + ", not 'A:3'")},
        UsageCase{"PressBit32",
                  {"--press", "A:32@0", "{src}"},
                  Refused("--press needs " + kPressNeeds + ", not 'A:32@0'")},
        UsageCase{"PressPortE",
                  {"--press", "E:1@0", "{src}"},
                  Refused("--press needs " + kPressNeeds + ", not 'E:1@0'")},
        UsageCase{"PressNegativeTime",
                  {"--press", "A:1@-1", "{src}"},
                  Refused("--press needs " + kPressNeeds + ", not 'A:1@-1'")},
        UsageCase{"PressTimeBeyond",
                  {"--press", "A:1@2147483648", "{src}"},
                  Refused("--press needs " + kPressNeeds + ", not 'A:1@2147483648'")},
        UsageCase{"PressWithEquals",
                  {"--press", "A=1@5", "{src}"},
                  Refused("--press needs " + kPressNeeds + ", not 'A=1@5'")},
        UsageCase{"PressMissing", {"{src}", "--press"}, Refused("--press needs X:B@T")},
        UsageCase{"SetNotANumber",
                  {"--set", "B=x@100", "{src}"},
                  Refused("--set needs " + kSetNeeds + ", not 'B=x@100'")},
        UsageCase{"SetWithoutValue",
                  {"--set", "B=@100", "{src}"},
                  Refused("--set needs " + kSetNeeds + ", not 'B=@100'")},
        UsageCase{"SetTimeHex",
                  {"--set", "B=1@$10", "{src}"},
                  Refused("--set needs " + kSetNeeds + ", not 'B=1@$10'")},
        UsageCase{"RealTimeOnTheClassicBoard", {"--real-time", "{src}"}, Refused(kRealTimeAlone)},
        UsageCase{"RealTimeOnAClassicBoardNamed",
                  {"--board", "classic", "--real-time", "{src}"},
                  Refused(kRealTimeAlone)},
        UsageCase{"CheckWithBoard",
                  {"--check", "ex.toml", "--board", "extended", "{src}"},
                  Refused(kCheckAlone)},
        UsageCase{"CheckWithPress",
                  {"--check", "ex.toml", "--press", "A:1@0", "{src}"},
                  Refused(kCheckAlone)},
        UsageCase{
            "ListingWithSet", {"--listing", "--set", "A=1@0", "{src}"}, Refused(kListingAlone)},
        UsageCase{"LinkWithPress",
                  {"--link", "ex.toml", "--base", "http://x/", "--press", "A:1@0"},
                  Refused(kLinkAlone)},
        UsageCase{"TravelNegative",
                  {"--travel", "-1", "{src}"},
                  Refused("--travel needs a step, a decimal count from 0, not '-1'")},
        UsageCase{"TravelText",
                  {"--travel", "end", "{src}"},
                  Refused("--travel needs a step, a decimal count from 0, not 'end'")},
        UsageCase{"TravelMissing", {"{src}", "--travel"}, Refused("--travel needs a step")},
        UsageCase{"VcdMissing", {"{src}", "--vcd"}, Refused("--vcd needs a file to write")},
        UsageCase{
            "ListingWithVcd", {"--listing", "--vcd", "x.vcd", "{src}"}, Refused(kListingAlone)},
        UsageCase{"CheckWithTravel",
                  {"--check", "ex.toml", "--travel", "3", "{src}"},
                  Refused(kCheckAlone)},
        UsageCase{"LinkWithVcd",
                  {"--link", "ex.toml", "--base", "http://x/", "--vcd", "x.vcd"},
                  Refused(kLinkAlone)},
        // The dump's file is opened before anything runs: the program's OUT prints nothing.
        UsageCase{"VcdIntoAMissingFolder",
                  {"--vcd", "no/such/folder/run.vcd", "{src}"},
                  "tavrin-run: cannot write 'no/such/folder/run.vcd': No such file or directory\n"},
        UsageCase{"LinkToAMissingExercise",
                  {"--link", "none.toml", "--base", "http://x/"},
                  "tavrin-run: cannot read 'none.toml': No such file or directory\n"}),
    tavrin::test::NameField());

// A source that cannot be read ends at once with its reason: nothing is read
// from a device or a FIFO, nothing past the cap of a large file.
struct UnreadableCase {
    const char* name;
    std::string (*make)(const fs::path& dir);  // the path to name
    // The words after the path in the message, the system's or the runner's own.
    const char* reason;
};

class Unreadable : public Runner, public ::testing::WithParamInterface<UnreadableCase> {};

// Run still writes an empty prog.asm, but the argument names the case's path instead, and the
// whole expected message is built from that path and reason.
TEST_P(Unreadable, SaysWhyAndExitsOne) {
    const std::string path = GetParam().make(dir_);
    const Outcome outcome = Run("", {path});
    EXPECT_EQ(outcome.exit, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "tavrin-run: cannot read '" + path + "': " + GetParam().reason + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Sources, Unreadable,
    ::testing::Values(
        UnreadableCase{"Folder", [](const fs::path& d) { return d.string(); }, "is a folder"},
        UnreadableCase{"Missing", [](const fs::path& d) { return (d / "none.asm").string(); },
                       "No such file or directory"},
        UnreadableCase{"Fifo",
                       [](const fs::path& d) {
                           const std::string path = (d / "pipe").string();
                           // A FIFO that nobody writes to: reading it would wait forever, so the
                           // case passes only if the runner refuses it before reading.
                           mkfifo(path.c_str(), 0600);
                           return path;
                       },
                       "not a regular file"},
        // Endless: only CTest's timeout bounds this one if the reader ever reads it.
        UnreadableCase{"DevZero", [](const fs::path&) { return std::string("/dev/zero"); },
                       "not a regular file"},
        UnreadableCase{"OverTheCap",
                       [](const fs::path& d) {
                           const fs::path path = d / "big.asm";
                           // One byte over 16 MiB. A file of exactly 16 MiB passes this check,
                           // which the internal-error test below relies on.
                           WriteAll(path, std::string(16 * 1024 * 1024 + 1, ' '));
                           return path.string();
                       },
                       "larger than 16 MiB"}),
    [](const auto& info) { return std::string(info.param.name); });

// Root reads every file, so as root the runner is started as nobody. Nobody
// must then reach the runner and all it loads, which a build tree below a
// folder closed to other users (such as /root) denies: the system would
// refuse to start the runner before the runner could refuse the file, so the
// test is skipped with the system's reason. setpriv still holds root's
// capabilities when it starts a program, so it starts env, which starts the
// runner as nobody alone.
TEST_F(Runner, AnUnreadableFileGivesTheSystemsReason) {
    // Empty unless the test runs as root; otherwise the runner starts as the current user, who
    // meets the file's permissions anyway.
    std::string as;
    if (geteuid() == 0) {
        if (std::system("command -v setpriv > /dev/null") != 0) GTEST_SKIP() << "no setpriv";
        as = "setpriv --reuid=65534 --regid=65534 --clear-groups /usr/bin/env ";
        // Others get only the execute bit on the folder, so nobody can reach secret.asm and fails
        // on the file's own permissions, not the folder's.
        fs::permissions(dir_,
                        fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        // Starting the runner with --version as nobody shows whether that user can run it at all,
        // before the file check depends on it.
        const std::string probe = as + "'" + std::string(TAVRIN_RUNNER) +
                                  "' --version > /dev/null 2> '" + (dir_ / "probe.txt").string() +
                                  "'";
        if (std::system(probe.c_str()) != 0)
            GTEST_SKIP() << "nobody cannot start " << TAVRIN_RUNNER
                         << " (is a folder above the build tree closed to other users?): "
                         << ReadAll(dir_ / "probe.txt");
    }
    const fs::path path = dir_ / "secret.asm";
    WriteAll(path, "STOP\n");
    // No permission bits at all: opening the file fails with Permission denied for any user but
    // root.
    fs::permissions(path, fs::perms::none);
    const std::string command = as + "'" + std::string(TAVRIN_RUNNER) + "' '" + path.string() +
                                "' 2> '" + (dir_ / "err.txt").string() + "'";
    // Only stderr is redirected, and the message must carry the system's reason after the path.
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(ReadAll(dir_ / "err.txt"),
              "tavrin-run: cannot read '" + path.string() + "': Permission denied\n");
}

// Whatever escapes the run is reported, not an abort: here the memory for a
// file at the cap is not there.
TEST_F(Runner, AnExceptionEndsWithAnInternalErrorAndExitOne) {
    if (tavrin::test::kSanitized) GTEST_SKIP() << "sanitizer runtimes need a large address space";
#ifdef TAVRIN_RUNNER_ON_NODE
    GTEST_SKIP() << "Node needs far more address space to start than the limit leaves";
#endif
    const fs::path path = dir_ / "large.asm";
    // Exactly at the cap, so the size check passes and the runner tries to hold the whole file.
    WriteAll(path, std::string(16 * 1024 * 1024, ' '));
    // ulimit -v counts in KiB, so the runner gets about 20 MB of address space. That is too little
    // to hold a 16 MiB file beside the program, and the allocation throws std::bad_alloc.
    const std::string command = "ulimit -v 20000; '" + std::string(TAVRIN_RUNNER) + "' '" +
                                path.string() + "' 2> '" + (dir_ / "err.txt").string() + "'";
    // The line is run by bash explicitly, and the limit set by ulimit applies to the runner it
    // starts.
    const int status = std::system(("bash -c \"" + command + "\"").c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    // The exception's what() text follows 'internal error:', and the exit is 1 rather than an
    // abort signal.
    EXPECT_EQ(ReadAll(dir_ / "err.txt"), "tavrin-run: internal error: std::bad_alloc\n");
}

// ---- --check ---------------------------------------------------------------

const std::string kCountDownExercise =
    "title = \"Count down\"\n"
    "[[test]]\nname = \"from 3\"\ninput = [3]\npoints = 2\n[test.expect]\nA = [3, 2, 1, 0]\n"
    "[[test]]\nname = \"from 0\"\ninput = [0]\n[test.expect]\nA = [0]\n";

// The exercise's first test is worth 2 points and the second 1, which gives the 3-point maximum.
TEST_F(Runner, CheckPrintsALinePerTestAndTheTotalAndExitsFiveOnAFailure) {
    WriteAll(dir_ / "ex.toml", kCountDownExercise);
    // From 3, right.asm prints 3, 2, 1, 0 and leaves at -1, because JNN repeats while the value is
    // not negative. bad.asm's JP stops once 0 is reached, after 3 2 1, so it fails 'from 3' and
    // loses 2 points but passes 'from 0'.
    WriteAll(dir_ / "right.asm", "IN\nIOPTU 65537\nloop:\nOUT\nSUBU 1\nCMPU 0\nJNN loop\n");
    WriteAll(dir_ / "bad.asm", "IN\nIOPTU 65537\nloop:\nOUT\nSUBU 1\nCMPU 0\nJP loop\n");

    const Outcome passing = Run("", {"--check", "ex.toml", "right.asm"});
    EXPECT_EQ(passing.exit, 0) << passing.err;
    EXPECT_EQ(passing.out,
              "right.asm: from 3: PASS\nright.asm: from 0: PASS\nright.asm: 3/3 points\n");

    // Run writes its source, here one that does not assemble, to prog.asm.
    const Outcome failing = Run("FOO", {"--check", "ex.toml", "-j", "2", "right.asm", "bad.asm",
                                        "missing.asm", "prog.asm"});
    // With two jobs the lines still follow the order in which the files were given, each file's
    // block whole. An unreadable or unassemblable file fails every test without stopping the
    // others, and exits 5, not 1 or 2.
    EXPECT_EQ(failing.exit, 5) << failing.err;
    EXPECT_EQ(failing.out,
              "right.asm: from 3: PASS\n"
              "right.asm: from 0: PASS\n"
              "right.asm: 3/3 points\n"
              "bad.asm: from 3: FAIL: Port A: expected 3 2 1 0, got 3 2 1\n"
              "bad.asm: from 0: PASS\n"
              "bad.asm: 1/3 points\n"
              "missing.asm: from 3: FAIL: cannot read the file: No such file or directory\n"
              "missing.asm: from 0: FAIL: cannot read the file: No such file or directory\n"
              "missing.asm: 0/3 points\n"
              "prog.asm: from 3: FAIL: Parser Error: [Line: 1] Unknown command: FOO\n"
              "prog.asm: from 0: FAIL: Parser Error: [Line: 1] Unknown command: FOO\n"
              "prog.asm: 0/3 points\n");
    EXPECT_EQ(failing.err, "");
}

TEST_F(Runner, ARefusedExerciseFileIsAUsageErrorNamingFileLineAndKey) {
    WriteAll(dir_ / "ex.toml", "title = \"t\"\n[[test]]\nname = \"a\"\nseed = -1\nsteps = 0\n");
    const Outcome outcome = Run("STOP", {"--check", "ex.toml", "{src}"});
    EXPECT_EQ(outcome.exit, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err,
              "tavrin-run: ex.toml:4: test.seed: expected an integer from 0 to 4294967295, not -1\n"
              "tavrin-run: ex.toml:5: test.steps: expected a count of at least 1, not 0\n");

    // What the TOML reader itself refuses (an exception inside) ends the same way.
    WriteAll(dir_ / "bad.toml", "title = \"open\n");
    // An unterminated string makes the TOML reader throw. Only the message's start is pinned,
    // since the rest is the reader's own wording.
    const Outcome malformed = Run("STOP", {"--check", "bad.toml", "{src}"});
    EXPECT_EQ(malformed.exit, 1);
    EXPECT_EQ(malformed.out, "");
    EXPECT_EQ(malformed.err.rfind("tavrin-run: bad.toml:1: Error while parsing string: ", 0), 0u)
        << malformed.err;
}

// The random, tick and date ports give the same values on every run, with
// any number of jobs.
TEST_F(Runner, ChecksAreReproducible) {
    // One test with seed 5 and an empty expected output, so every run fails and prints what the
    // program wrote; those lines are compared across runs.
    WriteAll(dir_ / "ex.toml",
             "title = \"t\"\n[[test]]\nname = \"ports\"\nseed = 5\n[test.expect]\noutput = []\n");
    // The program prints the value read from 32773 and sets a delay of 20 on 32772. It then reads
    // 32770 until the value is at least 23 (JN repeats while below), prints it, and prints what
    // 32771 reads.
    const std::string source =
        "IOPTU 32773\nIN\nIOPTU 0\nOUT\nIOPTU 32772\nLDAU 20\nOUT\nIOPTU 32770\nwait:\nIN\n"
        "CMPU 23\nJN wait\nIOPTU 0\nOUT\nIOPTU 32771\nIN\nIOPTU 0\nOUT\n";
    std::vector<std::string> args = {"--check", "ex.toml"};
    for (int i = 0; i < 8; ++i) args.push_back("prog.asm");
    std::string reference;
    // Jobs alternate 1, 2, 1, 2 over eight copies of one file. The first output becomes the
    // reference that every other run must equal.
    for (const char* jobs : {"1", "2", "1", "2"}) {
        auto withJobs = args;
        // -j N goes right after the exercise, leaving the eight file names last.
        withJobs.insert(withJobs.begin() + 2, {"-j", jobs});
        const Outcome outcome = Run(source, withJobs);
        EXPECT_EQ(outcome.exit, 5);
        if (reference.empty()) reference = outcome.out;
        EXPECT_EQ(outcome.out, reference) << jobs << " jobs";
    }
    EXPECT_NE(reference.find("prog.asm: ports: FAIL: output: expected nothing, got "),
              std::string::npos)
        << reference;
    // The tick value that ended the wait and the value from 32771 close the output line of every
    // copy.
    EXPECT_NE(reference.find(" 23 946684800\n"), std::string::npos) << reference;
}

// Each report format replaces the per-test lines, and only each report's opening is pinned. The
// source that does not assemble scores 0 and still exits 5.
TEST_F(Runner, CheckReportsReplaceTheLines) {
    WriteAll(dir_ / "ex.toml", kCountDownExercise);
    const std::string right = "IN\nIOPTU 65537\nloop:\nOUT\nSUBU 1\nCMPU 0\nJNN loop\n";
    const Outcome json = Run(right, {"--check", "ex.toml", "--report", "json", "{src}"});
    EXPECT_EQ(json.exit, 0);
    EXPECT_TRUE(json.out.starts_with("{\n  \"title\": \"Count down\",\n")) << json.out;
    const Outcome junit = Run(right, {"--check", "ex.toml", "--report", "junit", "{src}"});
    EXPECT_EQ(junit.exit, 0);
    EXPECT_TRUE(junit.out.starts_with("<?xml")) << junit.out;
    const Outcome gradescope =
        Run("FOO", {"--check", "ex.toml", "--report", "gradescope", "{src}"});
    EXPECT_EQ(gradescope.exit, 5);
    EXPECT_TRUE(gradescope.out.starts_with("{\n  \"score\": 0,\n")) << gradescope.out;
}

#ifdef TAVRIN_XMLLINT
// Names with markup characters, and source bytes that XML does not allow.
TEST_F(Runner, JunitReportIsWellFormedXml) {
    // The title and the test name carry &, <, > and quotes, which the JUnit report must escape.
    WriteAll(dir_ / "ex.toml",
             "title = \"A & <B>\"\n[[test]]\nname = \"'quoted' & <tagged> \\\"too\\\"\"\n"
             "[[test]]\nname = \"second\"\n");
    // The file name itself holds &, < and >. Its parser error quotes control bytes and a lone 0xE9
    // byte, which XML cannot carry as they are.
    WriteAll(dir_ / "bad&<name>.asm", "LDAU 1\nLDAD \"\x01\x08\xE9<&>\x7f\n");
    const Outcome junit =
        Run("STOP", {"--check", "ex.toml", "--report", "junit", "{src}", "bad&<name>.asm"});
    EXPECT_EQ(junit.exit, 5);
    WriteAll(dir_ / "report.xml", junit.out);
    const std::string command = std::string("'") + TAVRIN_XMLLINT + "' --noout '" +
                                (dir_ / "report.xml").string() + "' 2>&1";
    // xmllint exits 0 only when the report parses as well-formed XML; its messages are folded into
    // stdout.
    EXPECT_EQ(std::system(command.c_str()), 0) << junit.out;
}
#endif

// What a page opening the link gets: the fragment inflated by zlib and read.
std::optional<tavrin::share::Payload> OpenLink(const std::string& link) {
    // A link without '#' carries nothing.
    const std::size_t hash = link.find('#');
    if (hash == std::string::npos) return std::nullopt;
    // Each stage passes nothing on when it fails: the prefix check with base64url decoding, then
    // inflating, then decoding the payload.
    const auto data = tavrin::share::FragmentData(std::string_view(link).substr(hash + 1));
    const auto bytes = data ? tavrin::test::Inflate(*data) : std::nullopt;
    return bytes ? tavrin::share::DecodePayload(*bytes) : std::nullopt;
}

TEST_F(Runner, LinkCarriesTheExerciseAndTheSourceByteForByte) {
    using tavrin::share::SharedExerciseFile;
    using tavrin::share::SharedSource;
    WriteAll(dir_ / "ex.toml", kCountDownExercise);
    // CRLF, a lone CR, LF followed by CR, and the bytes 0xE9 and 0xFF: the link must carry all of
    // them unchanged.
    const std::string source = "IN\r\nloop:\n\rOUT # \xe9\xff\rSUBU 1\n";
    const Outcome both =
        Run(source, {"--link", "ex.toml", "{src}", "--base", "https://school.example/t/"});
    EXPECT_EQ(both.exit, 0) << both.err;
    EXPECT_EQ(both.err, "");
    // The fragment follows the base address as given, starting with the v1. prefix.
    ASSERT_TRUE(both.out.starts_with("https://school.example/t/#v1.")) << both.out;
    ASSERT_TRUE(both.out.ends_with("\n"));
    // The source is named prog.asm without its folder, although Run passes the full path. The
    // built-in exercise stays empty and the board classic.
    EXPECT_EQ(OpenLink(both.out.substr(0, both.out.size() - 1)),
              (tavrin::share::Payload{SharedSource{"prog.asm", source},
                                      SharedExerciseFile{"ex.toml", kCountDownExercise},
                                      {}}));

    const Outcome alone =
        Run("", {"--link", (dir_ / "ex.toml").string(), "--embed", "--base", "https://s.example/"});
    EXPECT_EQ(alone.exit, 0) << alone.err;
    ASSERT_TRUE(alone.out.starts_with("https://s.example/?embed#v1.")) << alone.out;
    EXPECT_EQ(OpenLink(alone.out.substr(0, alone.out.size() - 1)),
              (tavrin::share::Payload{{}, SharedExerciseFile{"ex.toml", kCountDownExercise}, {}}));

    // The page opens on the extended board.
    const Outcome chosen = Run("", {"--link", (dir_ / "ex.toml").string(), "--board", "extended",
                                    "--base", "https://s.example/"});
    EXPECT_EQ(chosen.exit, 0) << chosen.err;
    // The fourth field, the extended board, is true only because --board extended was given.
    EXPECT_EQ(
        OpenLink(chosen.out.substr(0, chosen.out.size() - 1)),
        (tavrin::share::Payload{{}, SharedExerciseFile{"ex.toml", kCountDownExercise}, {}, true}));
}

// No link is printed when the page could not open it: the exercise refused,
// the source unreadable, the base already with a fragment, or a link too long.
TEST_F(Runner, LinkRefusesWhatThePageCouldNotOpen) {
    WriteAll(dir_ / "ex.toml", kCountDownExercise);
    WriteAll(dir_ / "refused.toml", "title = \"t\"\n[[test]]\nname = \"a\"\nsteps = 0\n");
    // A fixed seed gives the same 60000 random bytes on every run. Such bytes barely compress, and
    // base64url turns them into about 80000 characters, more than the 64 KiB limit.
    std::mt19937 random(3);
    std::string noise;
    for (int i = 0; i < 60000; ++i) noise += static_cast<char>(random() & 0xffu);
    WriteAll(dir_ / "noise.asm", noise);
    const struct {
        std::vector<std::string> args;
        std::string err;  // the start of stderr
    } cases[] = {
        {{"--link", "refused.toml", "--base", "http://x/"},
         "tavrin-run: refused.toml:4: test.steps: expected a count of at least 1, not 0\n"},
        {{"--link", "ex.toml", "none.asm", "--base", "http://x/"},
         "tavrin-run: cannot read 'none.asm': No such file or directory\n"},
        {{"--link", "ex.toml", "--base", "http://x/#top"},
         "tavrin-run: no link: the base address 'http://x/#top' already holds a fragment ('#')\n"},
        {{"--link", "ex.toml", "noise.asm", "--base", "http://x/"},
         "tavrin-run: no link: the link would be "},
    };
    // Each case must exit 1, print no link, and begin stderr with its reason.
    for (const auto& c : cases) {
        const Outcome outcome = Run("", c.args);
        EXPECT_EQ(outcome.exit, 1) << c.err;
        EXPECT_EQ(outcome.out, "") << c.err;
        EXPECT_TRUE(outcome.err.starts_with(c.err)) << outcome.err;
    }
    // The size in the last message depends on the compressed noise, so only its end is compared,
    // after the start was checked above.
    EXPECT_TRUE(
        Run("", cases[3].args).err.ends_with("KiB long, more than the 64 KiB a link may have\n"));
}

// The whole text: it is the runner's manual at hand.
const std::string kUsageText =
    "Usage: tavrin-run [OPTIONS] FILE\n"
    "       tavrin-run --check EXERCISE [-j N] [--report FORMAT] FILE...\n"
    "       tavrin-run --link EXERCISE [SOURCE] --base URL [--embed] [--board BOARD]\n"
    "Assembles FILE into a fresh 1024-record controller and runs it until it stops.\n"
    "With --check, runs the tests of the exercise file on every FILE instead.\n"
    "With --link, prints a link to the page at URL that opens the exercise and SOURCE.\n"
    "\n"
    "Options:\n"
    "  --steps N       end the run after N executed instructions (exit 4)\n"
    "  --port X=V      IN from Port X (A, B, C or D) returns V until the program writes X\n"
    "  --board KIND    classic (the default) or extended: the interrupt devices on\n"
    "                  ports 32774 to 32777, and the run on the virtual clock\n"
    "  --press X:B@T   at millisecond T, toggle bit B (0 to 31) of Port X's toggles\n"
    "                  (repeatable)\n"
    "  --set X=V@T     at millisecond T, enter the number V in Port X's \"Direct\"\n"
    "                  field (repeatable)\n"
    "  --real-time     the extended board and scripted inputs on the host's clock:\n"
    "                  delays wait, T counts from the run's start\n"
    "  --no-delay      writes to the delay port return at once\n"
    "  --vcd FILE      write the run as a value change dump (VCD) to FILE: Port A to D,\n"
    "                  port 0, the nesting depth and each line entered; the run is on\n"
    "                  the virtual clock unless --real-time\n"
    "  --travel STEP   run to the end, then travel back to STEP and print the\n"
    "                  registers there (with --json, the report --steps STEP gives)\n"
    "  --json          print a one-line JSON report as the last line of stdout\n"
    "  --dump-memory   add all 1024 records to the JSON report (needs --json)\n"
    "  --listing       assemble only and print one line per record\n"
    "  --trace         print one line per executed instruction to stderr\n"
    "  --check EXERCISE  run the tests of EXERCISE (a .toml file) on every FILE and\n"
    "                  print \"FILE: TEST: PASS\" or \"FILE: TEST: FAIL: <difference>\"\n"
    "                  per test and \"FILE: <points>/<max> points\" per file\n"
    "  -j, --jobs N    check N files at a time (default: one per core)\n"
    "  --report FORMAT print a report instead of the lines: json, junit (JUnit XML)\n"
    "                  or gradescope (results.json, for exactly one FILE)\n"
    "  --link EXERCISE print a link that opens EXERCISE (a .toml file) in the page's\n"
    "                  check pane and SOURCE, if given, in its editor\n"
    "  --base URL      the page's address for --link\n"
    "  --embed         the link opens the page embedded: the main window and editor\n"
    "  --help          show this text\n"
    "  --version       show the version\n"
    "\n"
    "Port 0: IN reads a line of stdin (end of input gives 0), OUT prints\n"
    "\"AKKU to Port 0: <value>\". Ports 65537 to 65540 are Port A to Port D; every OUT\n"
    "prints \"Port A: <value>\" (B, C, D likewise).\n"
    "\n"
    "On the extended board, and with --press, --set or --vcd, the run is on the\n"
    "virtual clock: it moves 1 ms per 1000 instructions and by every delay, which\n"
    "does not wait; the tick port, the timer and the times T follow it. --real-time\n"
    "runs on the host's clock instead. The dump's times are that clock's, in\n"
    "microseconds: one per instruction, plus every delay.\n"
    "\n"
    "Exit status: 0 stopped, 1 usage error or unreadable file, 2 parser error,\n"
    "3 machine fault, 4 step limit reached. With --travel: 0 at a STOP, 4 before\n"
    "it, as --steps STEP would end, and 1 for a STEP beyond the run's end.\n"
    "With --check: 0 every test of every FILE\n"
    "passed, 5 some test failed, 1 usage error or refused exercise file.\n"
    "With --link: 0 link printed, 1 usage error, unreadable or refused file, or a link\n"
    "longer than 64 KiB.\n";

// Help and version win over everything but a refused option, with or
// without a FILE.
TEST_F(Runner, HelpAndVersion) {
    // Help prints the whole usage text to stdout and exits 0, even with a FILE, with --dump-memory
    // lacking --json, or with two files.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--help"}, {"-h"}, {"{src}", "--help"}, {"--dump-memory", "-h", "a", "b"}}) {
        const Outcome help = Run("", args);
        EXPECT_EQ(help.exit, 0) << args.front();
        EXPECT_EQ(help.out, kUsageText) << args.front();
        EXPECT_EQ(help.err, "") << args.front();
    }
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--version"}, {"--check", "x", "--version"}}) {
        const Outcome version = Run("", args);
        EXPECT_EQ(version.exit, 0) << args.front();
        // Only the start of the text is pinned, and it must be a single line.
        EXPECT_TRUE(version.out.starts_with("tavrin-run ")) << version.out;
        EXPECT_EQ(LinesOf(version.out).size(), 1u) << version.out;
        EXPECT_EQ(version.err, "") << args.front();
    }
}

}  // namespace
