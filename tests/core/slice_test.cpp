// Runs in slices on the calling thread, as a host without threads drives them:
// a run cut into slices of any size ends exactly as one run on the worker, and
// single steps there step, and step back, as they do on the worker.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/function_ports.h"
#include "tests/support/program.h"

namespace tavrin {
namespace {

using test::Load;

constexpr Word kCounter = 100;
constexpr Word kHandlerRuns = 101;
constexpr Word kRaisingPort = 70000;

// Counts to 40 in a variable; every turn calls a subroutine that stores into
// cell 5 and writes to an outside port whose device raises interrupt line 1
// on every seventh value. The handler counts its runs in another variable.
void LoadBusyProgram(Controller& controller) {
    Load(controller, {
                         {OP_LDAU, 0},              // 0
                         {OP_STAD, kCounter},       // 1
                         {OP_LDAD, kCounter},       // 2  loop
                         {OP_ADDU, 1},              // 3
                         {OP_STAD, kCounter},       // 4
                         {OP_CALL, 19},             // 5  -> 20
                         {OP_IOPTU, kRaisingPort},  // 6
                         {OP_OUT},                  // 7
                         {OP_LDAD, kCounter},       // 8
                         {OP_CMPU, 40},             // 9
                         {OP_JNZ, 1},               // 10 -> 2
                         {OP_STOP},                 // 11
                     });
    auto place = [&](Word address, std::initializer_list<test::Rec> records) {
        for (const test::Rec& r : records) {
            controller.State().memory.Write(address++, Instruction::Make(r.opcode, r.operand));
        }
    };
    place(20, {{OP_PUSH}, {OP_IOPTU, 5}, {OP_OUT}, {OP_POP}, {OP_RET}});
    place(30, {{OP_PUSH},
               {OP_LDAD, kHandlerRuns},
               {OP_ADDU, 1},
               {OP_STAD, kHandlerRuns},
               {OP_POP},
               {OP_RETN, -1}});
    ASSERT_EQ(controller.Interrupts().SetVector(1, 30), 0);
}

// A controller with the busy program and the outside port that raises the
// interrupts.
struct BusyMachine {
    BusyMachine() {
        LoadBusyProgram(controller);
        controller.SetExternalPorts(&raiser);
    }
    Controller controller{1024};
    test::FunctionPorts raiser{[this](Word port, Word value) {
        if (port == kRaisingPort && value % 7 == 0) controller.Interrupts().Raise(1, nullptr);
    }};
};

class SlicedRun : public ::testing::TestWithParam<std::uint64_t> {};

TEST_P(SlicedRun, EndsExactlyAsOneRunOnTheWorker) {
    BusyMachine referenceMachine;
    Controller& reference = referenceMachine.controller;
    reference.Run();
    reference.Wait();
    ASSERT_EQ(reference.LastHalt(), HaltReason::Stop);
    ASSERT_GT(reference.State().memory.Get(kHandlerRuns), 0);  // the interrupts did happen

    BusyMachine slicedMachine;
    Controller& sliced = slicedMachine.controller;
    const std::uint64_t size = GetParam();
    std::optional<HaltReason> halt;
    std::uint64_t slices = 0;
    while (!halt) {
        halt = sliced.RunSlice(size);
        ++slices;
        if (!halt) {
            EXPECT_EQ(sliced.StepCount(), slices * size);
            EXPECT_EQ(sliced.IsRunning(), 0);
        }
        ASSERT_LE(slices, reference.StepCount()) << "does not end";
    }
    EXPECT_EQ(*halt, HaltReason::Stop);
    EXPECT_EQ(sliced.LastHalt(), HaltReason::Stop);
    EXPECT_EQ(sliced.StepCount(), reference.StepCount());
    const test::Machine expected = test::WholeMachine(reference);
    const test::Machine actual = test::WholeMachine(sliced);
    EXPECT_EQ(actual, expected) << test::Differences(actual, expected);
}

INSTANTIATE_TEST_SUITE_P(OfSize, SlicedRun, ::testing::Values(1, 2, 3, 7, 64, 1000, 1u << 30),
                         [](const ::testing::TestParamInfo<std::uint64_t>& info) {
                             return std::to_string(info.param);
                         });

// A run that ends inside a slice: the slice returns why, with the steps that
// counted and the record the run ended on.
struct EndCase {
    const char* name;
    std::vector<test::Rec> program;
    HaltReason halt;
    std::uint64_t steps;
    Word cp;
    FaultKind fault = FaultKind::None;
};

void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.name;
}

class SliceEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(SliceEnd, ReportsTheRunsEnd) {
    const EndCase& c = GetParam();
    Controller controller(1024);
    controller.Clear();
    for (const test::Rec& r : c.program) controller.WriteInstruction(r.opcode, r.operand);
    EXPECT_EQ(controller.RunSlice(1000), c.halt);
    EXPECT_EQ(controller.LastHalt(), c.halt);
    EXPECT_EQ(controller.StepCount(), c.steps);
    EXPECT_EQ(controller.State().cp.Get(), c.cp);
    EXPECT_EQ(controller.GetFault().kind, c.fault);
    EXPECT_EQ(controller.IsRunning(), 0);
}

std::vector<test::Rec> UnassignedOpcodesThenStop() {
    std::vector<test::Rec> records;
    for (int opcode = kAssignedOpcodes; opcode <= 255; ++opcode) {
        records.push_back({static_cast<std::uint8_t>(opcode), -1});
    }
    records.push_back({OP_STOP});
    return records;
}

INSTANTIATE_TEST_SUITE_P(
    Ends, SliceEnd,
    ::testing::Values(EndCase{"Stop", {{OP_LDAU, 1}, {OP_STOP}}, HaltReason::Stop, 2, 1},
                      EndCase{"DivisionByZero",
                              {{OP_LDAU, 4}, {OP_DIVU, 0}},
                              HaltReason::Fault,
                              1,
                              1,
                              FaultKind::DivisionByZero},
                      EndCase{"StoreOutsideMemory",
                              {{OP_STAD, 1024}},
                              HaltReason::Fault,
                              0,
                              0,
                              FaultKind::DataOutsideMemory},
                      EndCase{"JumpPastTheEnd",
                              {{OP_JMP, 5000}},
                              HaltReason::Fault,
                              1,
                              5001,
                              FaultKind::CodeOutsideMemory},
                      EndCase{"JumpBelowZero",
                              {{OP_JMP, -2}},
                              HaltReason::Fault,
                              1,
                              -1,
                              FaultKind::CodeOutsideMemory},
                      EndCase{"UnassignedOpcodesPassOver", UnassignedOpcodesThenStop(),
                              HaltReason::Stop, 256 - kAssignedOpcodes + 1,
                              256 - kAssignedOpcodes}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

// The full-speed loop has a copy of each instruction's code of its own: every
// opcode, with an operand inside memory, one outside it and a negative one,
// does there what a single step does, faults included.
TEST(Slice, EveryOpcodeDoesAtFullSpeedWhatAStepDoes) {
    for (int opcode = 0; opcode <= 255; ++opcode) {
        if (opcode == OP_IN || opcode == OP_OUT) continue;  // port 0 asks the user
        for (const Word operand : {3, 250, -2}) {
            SCOPED_TRACE(testing::Message() << "opcode " << opcode << ", operand " << operand);
            Controller sliced(1024);
            Controller stepped(1024);
            for (Controller* c : {&sliced, &stepped}) {
                c->Clear();
                c->WriteInstruction(opcode, operand);
                for (Word address = 1; address < 8; ++address)
                    c->State().memory.Set(address, address * 7);
                RegisterValues start = c->State().Registers();
                start.akku = 12;
                start.result = -5;
                start.sp = 150;
                start.bp = 5;
                start.il = 2;
                c->State().SetRegisters(start);
            }
            sliced.RunSlice(1);
            stepped.Step();
            EXPECT_EQ(sliced.State().Registers(), stepped.State().Registers());
            EXPECT_EQ(sliced.GetFault().kind, stepped.GetFault().kind);
            for (Word address = 0; address < 204; ++address)
                ASSERT_EQ(sliced.State().memory.Get(address), stepped.State().memory.Get(address))
                    << address;
        }
    }
}

TEST(Slice, ANewRunAfterAnEndStartsAgainAtCp) {
    Controller controller(1024);
    Load(controller, {{OP_LDAU, 1}, {OP_STOP}});
    ASSERT_EQ(controller.RunSlice(10), HaltReason::Stop);
    // As after Run: cp still addresses the STOP, which halts again.
    EXPECT_EQ(controller.RunSlice(10), HaltReason::Stop);
    EXPECT_EQ(controller.StepCount(), 3u);
}

TEST(Slice, AStopWhilePausedEndsTheRunWithoutExecutingAndTheNextSliceStartsAnew) {
    Controller controller(1024);
    Load(controller, {{OP_ADDU, 1}, {OP_JMP, -1}});
    ASSERT_EQ(controller.RunSlice(3), std::nullopt);
    controller.Stop();
    EXPECT_EQ(controller.RunSlice(10), HaltReason::Request);
    EXPECT_EQ(controller.StepCount(), 3u);
    EXPECT_EQ(controller.State().akku.Get(), 2);
    EXPECT_EQ(controller.RunSlice(2), std::nullopt);  // the request was for that run only
    EXPECT_EQ(controller.StepCount(), 5u);
    EXPECT_EQ(controller.State().akku.Get(), 3);
}

TEST(Slice, AStopFromAnExternalDeviceEndsTheSliceAfterItsInstruction) {
    Controller controller(1024);
    Load(controller, {{OP_IOPTU, kRaisingPort}, {OP_ADDU, 1}, {OP_OUT}, {OP_JMP, 0}});
    test::FunctionPorts stopper([&controller](Word, Word value) {
        if (value == 3) controller.Stop();
    });
    controller.SetExternalPorts(&stopper);
    EXPECT_EQ(controller.RunSlice(1000), HaltReason::Request);
    EXPECT_EQ(controller.State().akku.Get(), 3);
    EXPECT_EQ(controller.State().cp.Get(), 3);  // the OUT ran, the JMP did not
    EXPECT_EQ(controller.StepCount(), 1u + 3 * 3 - 1);
}

TEST(Slice, ABreakpointAtThePausePointHaltsTheNextSliceAsOneRunWould) {
    Controller controller(1024);
    Load(controller, {{OP_ADDU, 1}, {OP_ADDU, 1}, {OP_ADDU, 1}, {OP_STOP}});
    controller.SetBreakpoint(2, true);
    ASSERT_EQ(controller.RunSlice(2), std::nullopt);
    EXPECT_EQ(controller.RunSlice(5), HaltReason::Breakpoint);
    EXPECT_EQ(controller.StepCount(), 2u);
    EXPECT_EQ(controller.State().cp.Get(), 2);
    // A new run leaves from the breakpoint, as Run does.
    EXPECT_EQ(controller.RunSlice(5), HaltReason::Stop);
    EXPECT_EQ(controller.State().akku.Get(), 3);
}

// A host that carries a run on in pieces of its own (after serving a dialog,
// or pacing a slowed run in batches) must not pass over a breakpoint where a
// piece begins; a fresh run still leaves from its own breakpoint.
TEST(Slice, AContinuedPieceStopsAtABreakpointOnItsFirstInstruction) {
    using Piece = std::optional<HaltReason> (*)(Controller&, bool);
    const std::pair<const char*, Piece> pieces[] = {
        {"RunSlice", [](Controller& c, bool continuing) { return c.RunSlice(5, continuing); }},
        {"RunStepsHere",
         [](Controller& c, bool continuing) { return c.RunStepsHere(5, continuing); }},
    };
    for (const auto& [name, piece] : pieces) {
        Controller controller(1024);
        Load(controller, {{OP_ADDU, 1}, {OP_ADDU, 1}, {OP_ADDU, 1}, {OP_STOP}});
        controller.SetBreakpoint(0, true);
        controller.SetBreakpoint(2, true);
        EXPECT_EQ(controller.RunStepsHere(2), HaltReason::StepLimit) << name;
        EXPECT_EQ(piece(controller, true), HaltReason::Breakpoint) << name;
        EXPECT_EQ(controller.State().cp.Get(), 2) << name;
        EXPECT_EQ(controller.StepCount(), 2u) << name;
        EXPECT_EQ(piece(controller, false), HaltReason::Stop) << name;
        EXPECT_EQ(controller.State().akku.Get(), 3) << name;
    }
}

TEST(Slice, NothingRunsForAnEmptyBudgetOrBesideTheWorker) {
    Controller controller(1024);
    Load(controller, {{OP_ADDU, 1}, {OP_JMP, -1}});
    EXPECT_EQ(controller.RunSlice(0), std::nullopt);
    EXPECT_EQ(controller.StepCount(), 0u);
    ASSERT_EQ(controller.Run(), 0);
    EXPECT_EQ(controller.RunSlice(10), std::nullopt);  // refused: the worker owns the machine
    controller.Stop();
    controller.Wait();
    EXPECT_EQ(controller.LastHalt(), HaltReason::Request);
}

TEST(StepsHere, StepAndStepBackExactlyAsOnTheWorker) {
    BusyMachine workerMachine;
    BusyMachine hereMachine;
    Controller& worker = workerMachine.controller;
    Controller& here = hereMachine.controller;
    auto expectSame = [&](const char* when, std::uint64_t step) {
        const test::Machine expected = test::WholeMachine(worker);
        const test::Machine actual = test::WholeMachine(here);
        ASSERT_EQ(actual, expected)
            << when << " step " << step << test::Differences(actual, expected);
        ASSERT_EQ(here.StepCount(), worker.StepCount()) << when << " step " << step;
        ASSERT_EQ(here.UndoDepth(), worker.UndoDepth()) << when << " step " << step;
    };
    std::optional<HaltReason> halt;
    do {
        ASSERT_EQ(worker.RunSteps(1), 0);
        worker.Wait();
        halt = here.RunStepsHere(1);
        ASSERT_EQ(halt, worker.LastHalt());
        EXPECT_EQ(here.IsRunning(), 0);
        expectSame("after", worker.StepCount());
    } while (halt == HaltReason::StepLimit);
    EXPECT_EQ(halt, HaltReason::Stop);
    EXPECT_GT(here.State().memory.Get(kHandlerRuns), 0);  // the interrupts did happen
    while (worker.StepBack()) {
        ASSERT_TRUE(here.StepBack());
        expectSame("back to", worker.StepCount());
    }
    EXPECT_FALSE(here.StepBack());
}

TEST(StepsHere, NothingRunsForNoStepsOrBesideTheWorker) {
    Controller controller(1024);
    Load(controller, {{OP_ADDU, 1}, {OP_JMP, -1}});
    EXPECT_EQ(controller.RunStepsHere(0), std::nullopt);
    ASSERT_EQ(controller.Run(), 0);
    EXPECT_EQ(controller.RunStepsHere(3), std::nullopt);  // the worker owns the machine
    controller.Stop();
    controller.Wait();
    const std::uint64_t before = controller.StepCount();
    EXPECT_EQ(controller.RunStepsHere(3), HaltReason::StepLimit);
    EXPECT_EQ(controller.StepCount(), before + 3);
}

}  // namespace
}  // namespace tavrin
