// Run, Stop and IsRunning across the GUI thread and the worker thread.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/support/program.h"

namespace tavrin {
namespace {

using namespace std::chrono_literals;
using test::Load;

// Polls like the window does, with a generous deadline against hangs.
bool WaitUntilIdle(const Controller& controller, std::chrono::milliseconds deadline = 5s) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (controller.IsRunning() != 0) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

TEST(Run, NewControllerRunsTheStopAtAddressZero) {
    Controller controller(1024);
    EXPECT_EQ(controller.Run(), 0);
    ASSERT_TRUE(WaitUntilIdle(controller));
    controller.Wait();
    EXPECT_EQ(controller.State().cp.Get(), 0);
    EXPECT_EQ(controller.LastHalt(), HaltReason::Stop);
    EXPECT_EQ(controller.StepCount(), 1u);
}

TEST(Run, ProgramRunsToStopOnTheWorker) {
    Controller controller(1024);
    // Count to 100000 in akku.
    Load(controller, {{OP_ADDU, 1}, {OP_CMPU, 100000}, {OP_JNZ, -1}, {OP_STOP}});
    controller.Run();
    ASSERT_TRUE(WaitUntilIdle(controller));
    controller.Wait();
    EXPECT_EQ(controller.State().akku.Get(), 100000);
    EXPECT_EQ(controller.StepCount(), 300001u);
    // A second Run without Reset halts again at once on the same STOP.
    controller.Run();
    controller.Wait();
    EXPECT_EQ(controller.State().cp.Get(), 3);
    EXPECT_EQ(controller.State().akku.Get(), 100000);
}

TEST(Run, StopEndsAnEndlessLoopAndRunResumes) {
    Controller controller(1024);
    Load(controller, {{OP_ADDU, 1}, {OP_JMP, -1}});
    controller.Run();
    EXPECT_EQ(controller.IsRunning(), 1);
    EXPECT_EQ(controller.Run(), 0);  // ignored: one worker only
    std::this_thread::sleep_for(20ms);
    controller.Stop();
    ASSERT_TRUE(WaitUntilIdle(controller));
    controller.Wait();
    EXPECT_EQ(controller.LastHalt(), HaltReason::Request);
    const Word counted = controller.State().akku.Get();
    EXPECT_GT(counted, 0);

    controller.Run();
    std::this_thread::sleep_for(20ms);
    controller.Stop();
    ASSERT_TRUE(WaitUntilIdle(controller));
    controller.Wait();
    EXPECT_GT(controller.State().akku.Get(), counted);  // went on where it stopped
}

TEST(Run, ResetAndClearAfterARunAsTheWindowUsesThem) {
    Controller controller(1024);
    Load(controller, {{OP_LDAU, 9}, {OP_PUSH}, {OP_STOP}});
    controller.Run();
    ASSERT_TRUE(WaitUntilIdle(controller));
    controller.Reset();
    EXPECT_EQ(test::Snapshot(controller), (test::Registers{0, 0, 0, 1023, 1023, 0, 0}));
    EXPECT_EQ(controller.State().memory.Get(1023), 9);
    controller.Run();
    ASSERT_TRUE(WaitUntilIdle(controller));
    EXPECT_EQ(controller.State().cp.Get(), 2);
    controller.Clear();
    EXPECT_EQ(controller.State().memory.RecordAt(0)->opcode, OP_STOP);
}

TEST(Run, FaultEndsTheRunAndIsKeptUntilReset) {
    Controller controller(1024);
    Load(controller, {{OP_LDAU, 1}, {OP_DIVU, 0}, {OP_STOP}});
    controller.Run();
    ASSERT_TRUE(WaitUntilIdle(controller));
    controller.Wait();
    EXPECT_EQ(controller.LastHalt(), HaltReason::Fault);
    EXPECT_EQ(controller.GetFault().kind, FaultKind::DivisionByZero);
    EXPECT_EQ(controller.GetFault().cp, 1);
    EXPECT_EQ(controller.StepCount(), 1u);
    controller.Reset();
    EXPECT_FALSE(controller.GetFault());
    EXPECT_EQ(controller.LastHalt(), HaltReason::None);
}

TEST(Run, StepLimitAndTraceSeeEveryInstruction) {
    Controller controller(1024);
    Load(controller, {{OP_ADDU, 2}, {OP_JMP, -1}});
    std::vector<Word> cps;
    controller.SetTraceHook([&](const TraceEvent& e) { cps.push_back(e.cp); });
    controller.SetStepLimit(5);
    controller.Run();
    controller.Wait();
    EXPECT_EQ(controller.LastHalt(), HaltReason::StepLimit);
    EXPECT_EQ(controller.StepCount(), 5u);
    EXPECT_EQ(cps, (std::vector<Word>{0, 1, 0, 1, 0}));
    EXPECT_EQ(controller.State().akku.Get(), 6);
}

TEST(Run, DestroyingARunningControllerStopsAndJoins) {
    auto controller = std::make_unique<Controller>(1024);
    Load(*controller, {{OP_JMP, -1}});
    controller->Run();
    controller.reset();  // must not hang or touch freed memory
    SUCCEED();
}

TEST(Run, StopCutsALongDelayShort) {
    Controller controller(1024);
    // akku := 100000000 ms (more than a day), OUT to the delay port, then count.
    Load(controller, {{OP_LDAU, 100000000}, {OP_IOPTU, 32772}, {OP_OUT}, {OP_LDAU, 5}, {OP_STOP}});
    controller.Run();
    std::this_thread::sleep_for(50ms);
    ASSERT_EQ(controller.IsRunning(), 1);
    const auto start = std::chrono::steady_clock::now();
    controller.Stop();
    ASSERT_TRUE(WaitUntilIdle(controller, 2s));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    controller.Wait();
    // The OUT completed and the run ended before the next instruction.
    EXPECT_EQ(controller.State().cp.Get(), 3);
    EXPECT_EQ(controller.LastHalt(), HaltReason::Request);
}

}  // namespace
}  // namespace tavrin
