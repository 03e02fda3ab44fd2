// The port map of IN and OUT, the port 0 partner, the delay and the external
// ports.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <map>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/function_ports.h"
#include "tests/support/program.h"
#include "tests/support/scripted_console.h"

namespace tavrin {
namespace {

using namespace std::chrono_literals;
using test::Load;
using test::StepToEnd;

// IN from a port: akku after IOPTU port; IN; STOP.
Word ReadPort(Controller& controller, Word port) {
    Load(controller, {{OP_LDAU, -99}, {OP_IOPTU, port}, {OP_IN}, {OP_STOP}});
    StepToEnd(controller);
    return controller.State().akku.Get();
}

void WritePort(Controller& controller, Word port, Word value) {
    Load(controller, {{OP_LDAU, value}, {OP_IOPTU, port}, {OP_OUT}, {OP_STOP}});
    StepToEnd(controller);
}

TEST(IoUnit, FixedPortsReadAsTheMapSays) {
    Controller controller(1024);
    struct Case {
        Word port;
        Word expected;
    };
    for (const Case& c : {Case{32769, 1},
                          {32772, 0},
                          {32774, 0},
                          {40000, 0},
                          {65536, 0},
                          {65537, 0},
                          {70000, 0},
                          {-1, 0},
                          {INT_MIN, 0},
                          {INT_MAX, 0}}) {
        EXPECT_EQ(ReadPort(controller, c.port), c.expected) << "port " << c.port;
    }
}

TEST(IoUnit, InternalCellsKeepTheirValuesAcrossResetClearAndReprogramming) {
    Controller controller(1024);
    WritePort(controller, 1, 11);
    WritePort(controller, 5, -7);
    WritePort(controller, 32768, 99);
    controller.Reset();
    controller.Clear();
    EXPECT_EQ(ReadPort(controller, 1), 11);
    EXPECT_EQ(ReadPort(controller, 5), -7);
    EXPECT_EQ(ReadPort(controller, 32768), 99);
    EXPECT_EQ(ReadPort(controller, 2), 0);
    // Writes to system ports change nothing.
    WritePort(controller, 32771, 5);
    WritePort(controller, 32769, 5);
    WritePort(controller, 40000, 5);
    EXPECT_EQ(ReadPort(controller, 32769), 1);
    EXPECT_EQ(ReadPort(controller, 40000), 0);
}

TEST(IoUnit, IoptdSelectsFromTheVariableAndDoesNotFollowLaterChanges) {
    Controller controller(1024);
    test::FunctionPorts external(nullptr, [](Word port) { return port == 65538 ? 222 : 0; });
    controller.SetExternalPorts(&external);
    // var at 6 holds 65538; IOPTD; change var; IN.
    Load(controller, {{OP_IOPTD, 6},
                      {OP_LDAU, 3},
                      {OP_STAD, 6},
                      {OP_IN},
                      {OP_STOP},
                      {OP_STOP},
                      {OP_VAR, 65538}});
    StepToEnd(controller);
    EXPECT_EQ(controller.State().akku.Get(), 222);
    EXPECT_EQ(controller.Io().SelectedPort(), 65538);
}

// The host's millisecond tick count, cut to 32 bits like the tick port.
Word HostTicks() {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<Word>(static_cast<std::uint32_t>(ms.count()));
}

// The local clock reading counted as if it were UTC, like the date port.
Word LocalSecondsAsUtc() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return static_cast<Word>(static_cast<std::uint32_t>(timegm(&local)));
}

// Each port reading is bracketed by host readings taken just before and after
// it, so the checks hold however slowly the test runs.
TEST(IoUnit, SystemClockPorts) {
    Controller controller(1024);
    const Word before = HostTicks();
    const Word ticks1 = ReadPort(controller, 32770);
    const Word between1 = HostTicks();
    test::PollUntil([&] { return WrapSub(HostTicks(), between1) >= 20; });
    const Word between2 = HostTicks();
    const Word ticks2 = ReadPort(controller, 32770);
    const Word after = HostTicks();
    EXPECT_GE(WrapSub(ticks1, before), 0);
    EXPECT_GE(WrapSub(between1, ticks1), 0);
    EXPECT_GE(WrapSub(ticks2, ticks1), WrapSub(between2, between1));
    EXPECT_LE(WrapSub(ticks2, ticks1), WrapSub(after, before));

    const Word secondsBefore = LocalSecondsAsUtc();
    const Word seconds = ReadPort(controller, 32771);
    const Word secondsAfter = LocalSecondsAsUtc();
    EXPECT_GE(WrapSub(seconds, secondsBefore), 0);
    EXPECT_GE(WrapSub(secondsAfter, seconds), 0);
}

TEST(IoUnit, RandomNumbersStayInRangeAndVary) {
    Controller controller(1024);
    Load(controller, {{OP_IOPTU, 32773}, {OP_IN}, {OP_JMP, 0}});
    std::map<Word, int> seen;
    for (int i = 0; i < 2000; ++i) {
        controller.Step();
        if (controller.State().cp.Get() == 2) {
            const Word value = controller.State().akku.Get();
            ASSERT_GE(value, 0);
            ++seen[value];
        }
    }
    EXPECT_GT(seen.size(), 600u);
    // Two controllers are seeded differently.
    Controller other(1024);
    EXPECT_NE(ReadPort(other, 32773), ReadPort(controller, 32773));
}

// A clock that answers fixed values and records the delays it was asked for.
class FixedClock final : public SystemClock {
  public:
    Word Ticks() override { return 1234; }
    Word SecondsSince1970() override { return 946684800; }
    void Delay(Word milliseconds) override { delays.push_back(milliseconds); }
    std::vector<Word> delays;
};

TEST(IoUnit, AnInstalledClockAnswersTheTimePortsAndTakesTheDelays) {
    Controller controller(1024);
    FixedClock clock;
    controller.Io().SetClock(&clock);
    EXPECT_EQ(ReadPort(controller, 32770), 1234);
    EXPECT_EQ(ReadPort(controller, 32771), 946684800);
    // Returns at once even though delays are enabled; negative counts wait 0 ms.
    for (const Word ms : {3600000, 0, -5, 7}) WritePort(controller, 32772, ms);
    EXPECT_EQ(clock.delays, (std::vector<Word>{3600000, 7}));
    // Without it the host's clock is back.
    controller.Io().SetClock(nullptr);
    EXPECT_NE(ReadPort(controller, 32771), 946684800);
}

TEST(IoUnit, ASeededRandomPortRepeatsItsSequence) {
    const auto draws = [](std::uint32_t seed) {
        Controller controller(1024);
        controller.Io().SeedRandom(seed);
        std::vector<Word> values;
        for (int i = 0; i < 5; ++i) values.push_back(ReadPort(controller, 32773));
        return values;
    };
    EXPECT_EQ(draws(1), draws(1));
    EXPECT_NE(draws(1), draws(2));
    for (const Word value : draws(7)) EXPECT_GE(value, 0);
}

TEST(IoUnit, UsedCellsAreListedOnceInPortOrderUntilCleared) {
    Controller controller(1024);
    WritePort(controller, 300, 3);
    WritePort(controller, 7, -7);
    ReadPort(controller, 20);  // a read uses a cell too
    WritePort(controller, 300, 4);
    const std::vector<std::pair<Word, Word>> used{{7, -7}, {20, 0}, {300, 4}};
    EXPECT_EQ(controller.Io().UsedCells(), used);
    controller.Io().ClearCells();
    EXPECT_TRUE(controller.Io().UsedCells().empty());
    EXPECT_EQ(controller.Io().Cell(7), 0);
    EXPECT_EQ(controller.Io().Cell(300), 0);
    WritePort(controller, 7, 1);
    EXPECT_EQ(controller.Io().UsedCells(), (std::vector<std::pair<Word, Word>>{{7, 1}}));
}

TEST(IoUnit, ExternalPortsGoToTheInstalledDevice) {
    Controller controller(1024);
    std::vector<std::pair<Word, Word>> written;
    test::FunctionPorts external([&](Word port, Word value) { written.emplace_back(port, value); },
                                 [](Word port) { return port == -5 ? 55 : port + 1; });
    controller.SetExternalPorts(&external);
    EXPECT_EQ(ReadPort(controller, -5), 55);
    EXPECT_EQ(ReadPort(controller, 65537), 65538);
    EXPECT_EQ(ReadPort(controller, 65536), 0);  // a system port, never external
    WritePort(controller, 65540, 7);
    WritePort(controller, -1, 8);
    WritePort(controller, 65536, 9);
    EXPECT_EQ(written, (std::vector<std::pair<Word, Word>>{{65540, 7}, {-1, 8}}));
    // Without one they read 0 and take writes without effect.
    controller.SetExternalPorts(nullptr);
    EXPECT_EQ(ReadPort(controller, 65537), 0);
    WritePort(controller, 65537, 1);
    EXPECT_EQ(written.size(), 2u);
}

TEST(IoUnit, PortZeroReadsTheUsersNumberAndZeroWithoutAnAnswer) {
    struct Case {
        std::optional<Word> answer;
        Word expected;
    };
    for (const Case& c : {Case{42, 42}, {-7, -7}, {INT_MIN, INT_MIN}, {std::nullopt, 0}}) {
        Controller controller(1024);
        test::ScriptedConsole console({c.answer});
        controller.Io().SetConsole(&console);
        EXPECT_EQ(ReadPort(controller, 0), c.expected);
        EXPECT_EQ(console.Asked(), 1);
    }
    // Without a console nobody is asked.
    Controller controller(1024);
    EXPECT_EQ(ReadPort(controller, 0), 0);
}

TEST(IoUnit, PortZeroOutputHandsTheUserTheValue) {
    Controller controller(1024);
    test::ScriptedConsole console;
    controller.Io().SetConsole(&console);
    WritePort(controller, 0, -7);
    WritePort(controller, 0, INT_MIN);
    EXPECT_EQ(console.Shown(), (std::vector<Word>{-7, INT_MIN}));
    EXPECT_EQ(console.Asked(), 0);
}

TEST(IoUnit, AfterResetInWithoutSelectionAsksTheUser) {
    Controller controller(1024);
    test::ScriptedConsole console({3});
    controller.Io().SetConsole(&console);
    Load(controller, {{OP_IOPTU, 5}, {OP_STOP}});
    StepToEnd(controller);
    Load(controller, {{OP_IN}, {OP_STOP}});  // Load resets
    StepToEnd(controller);
    EXPECT_EQ(controller.State().akku.Get(), 3);
}

// A count that wrongly waited (a negative count read as a huge unsigned one,
// or a disabled delay that still slept 100000000 ms) would not return within
// the test's timeout; a positive count waits at least that long.
TEST(IoUnit, DelayWaitsForPositiveCountsOnly) {
    Controller controller(1024);
    const auto start = std::chrono::steady_clock::now();
    WritePort(controller, 32772, 30);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 29ms);
    for (const Word ms : {0, -1, INT_MIN}) WritePort(controller, 32772, ms);
    controller.Io().SetDelayEnabled(false);
    WritePort(controller, 32772, 100000000);
    EXPECT_EQ(controller.State().cp.Get(), 3);  // the OUT completed, the STOP ran
}

}  // namespace
}  // namespace tavrin
