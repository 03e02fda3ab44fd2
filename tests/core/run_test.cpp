// Run, Stop and IsRunning across the GUI thread and the worker thread.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "tests/support/function_ports.h"
#include "tests/support/program.h"

namespace tavrin {
namespace {

using test::Load;

// Polls like the window does.
void WaitUntilIdle(const Controller& controller) {
    test::PollUntil([&] { return controller.IsRunning() == 0; });
}

// The loops below count in akku on the worker thread.
void WaitForAkkuAbove(Controller& controller, Word floor) {
    test::SnapshotWhen(controller,
                       [floor](const MachineSnapshot& s) { return s.registers.akku > floor; });
}

TEST(Run, NewControllerRunsTheStopAtAddressZero) {
    Controller controller(1024);
    EXPECT_EQ(controller.Run(), 0);
    WaitUntilIdle(controller);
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
    WaitUntilIdle(controller);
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
    WaitForAkkuAbove(controller, 0);
    controller.Stop();
    WaitUntilIdle(controller);
    controller.Wait();
    EXPECT_EQ(controller.LastHalt(), HaltReason::Request);
    const Word counted = controller.State().akku.Get();
    EXPECT_GT(counted, 0);

    controller.Run();
    WaitForAkkuAbove(controller, counted);
    controller.Stop();
    WaitUntilIdle(controller);
    controller.Wait();
    EXPECT_GT(controller.State().akku.Get(), counted);  // went on where it stopped
}

TEST(Run, ResetAndClearAfterARunAsTheWindowUsesThem) {
    Controller controller(1024);
    Load(controller, {{OP_LDAU, 9}, {OP_PUSH}, {OP_STOP}});
    controller.Run();
    WaitUntilIdle(controller);
    controller.Reset();
    EXPECT_EQ(test::Snapshot(controller), (test::Registers{0, 0, 0, 1023, 1023, 0, 0}));
    EXPECT_EQ(controller.State().memory.Get(1023), 9);
    controller.Run();
    WaitUntilIdle(controller);
    EXPECT_EQ(controller.State().cp.Get(), 2);
    controller.Clear();
    EXPECT_EQ(controller.State().memory.RecordAt(0)->opcode, OP_STOP);
}

TEST(Run, FaultEndsTheRunAndIsKeptUntilReset) {
    Controller controller(1024);
    Load(controller, {{OP_LDAU, 1}, {OP_DIVU, 0}, {OP_STOP}});
    controller.Run();
    WaitUntilIdle(controller);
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

// Raised by the destructor of a thread_local object: true once the thread
// that made the object has ended.
struct ThreadEndSignal {
    std::atomic<bool>* ended = nullptr;
    ~ThreadEndSignal() {
        if (ended != nullptr) ended->store(true);
    }
};

TEST(Run, DestroyingARunningControllerStopsAndJoins) {
    std::atomic<bool> workerEnded{false};
    std::atomic<int> outs{0};
    auto controller = std::make_unique<Controller>(1024);
    test::FunctionPorts external([&](Word, Word) {
        thread_local ThreadEndSignal signal;
        signal.ended = &workerEnded;
        ++outs;
    });
    controller->SetExternalPorts(&external);
    // OUT to Port A again and again.
    Load(*controller, {{OP_IOPTU, 65537}, {OP_OUT}, {OP_JMP, 0}});
    controller->Run();
    test::PollUntil([&] { return outs.load() > 0; });
    controller.reset();  // must neither hang nor leave the worker running
    EXPECT_TRUE(workerEnded.load());
}

// The delay's wait ends on a stop request, whether the request comes while it
// waits or just before it begins; a lost wake-up would wait for more than a
// day, far beyond the test's timeout.
TEST(Run, StopCutsALongDelayShort) {
    Controller controller(1024);
    // The run begins with the OUT itself, akku = 100000000 ms and the delay
    // port selected, so that the stop cannot land before it.
    Load(controller, {{OP_OUT}, {OP_LDAU, 5}, {OP_STOP}});
    controller.State().akku.Set(100000000);
    controller.Io().SelectPort(32772);
    controller.Run();
    ASSERT_EQ(controller.IsRunning(), 1);
    controller.Stop();
    WaitUntilIdle(controller);
    controller.Wait();
    // The OUT completed and the run ended before the next instruction.
    EXPECT_EQ(controller.State().cp.Get(), 1);
    EXPECT_EQ(controller.State().akku.Get(), 100000000);
    EXPECT_EQ(controller.LastHalt(), HaltReason::Request);
}

}  // namespace
}  // namespace tavrin
