/*
 * Runs each test of an exercise on one source and scores it. CheckSource first assembles the
 * source once so that a source with parser errors fails every test at once. RunTest then gives
 * each test a fresh Session with an ExerciseBench for port 0 and Port A to D, scripted input
 * events, a virtual clock and a seeded random port, assembles the source there and runs it up to
 * the step limit. FirstDifference checks the halt, the recorded port values, registers and
 * variables in that order and keeps only the first mismatch, and StepOfWrite turns a mismatching
 * write into a step of the run.
 */
#include "exercise/checker.h"

#include <algorithm>
#include <optional>

#include "exercise/exercise_bench.h"
#include "machine/virtual_clock.h"
#include "session/session.h"
#include "word/register_table.h"
#include "word/word_text.h"

namespace tavrin::exercise {

namespace {

// Joins the values in decimal with single spaces, for quoting whole lists in a message.
std::string ValueList(const std::vector<Word>& values) {
    if (values.empty()) return "nothing";
    std::string text;
    for (const Word value : values) {
        if (!text.empty()) text += ' ';
        text += DecimalText(value);
    }
    return text;
}

// A first difference: its message, and where in the run it shows: the
// write of a port's value (the port and which write, counted from 0) or,
// without one, the run's end.
struct Difference {
    std::string message;
    Word port = 0;
    // Set only when the difference lies on a write the program made; a missing value has none.
    std::optional<std::uint64_t> write;
};

// A difference that shows at the run's end.
Difference AtEnd(std::string message) {
    return Difference{std::move(message), 0, std::nullopt};
}

// The first difference between the expected values and the recorded ones of
// `port`, or nothing when they are the same.
std::optional<Difference> CompareValues(std::string_view what, Word port,
                                        const std::vector<Word>& expected,
                                        const Recording& actual) {
    // Both must match: values holds only the first keep writes, while count includes every write.
    if (actual.count == expected.size() && actual.values == expected) return std::nullopt;
    // mismatch stops at the first unequal pair or at the end of the shorter list: expected {1,2,3}
    // against recorded {1,2} stops at index 2 with got at the end; against {1,2,3,4} wanted
    // reaches the end at index 3.
    const auto [wanted, got] =
        std::mismatch(expected.begin(), expected.end(), actual.values.begin(), actual.values.end());
    // The write that differs or is one too many; a missing value shows at the end.
    const auto at = static_cast<std::uint64_t>(wanted - expected.begin());
    Difference difference{std::string(what) + ": ", port, std::nullopt};
    // Only an index below count is a write: in the first example above, 2 is not below 2, so none
    // is named; in the second, write 3 is the extra one.
    if (at < actual.count) difference.write = at;
    // keep is at least kValuesShownInFull for any expected list, so when count is within that
    // limit, values holds every recorded value and the quote is complete.
    if (expected.size() <= kValuesShownInFull && actual.count <= kValuesShownInFull) {
        difference.message +=
            "expected " + ValueList(expected) + ", got " + ValueList(actual.values);
    } else if (wanted != expected.end() && got != actual.values.end()) {
        difference.message += "value " + std::to_string(at + 1) + ": expected " +
                              DecimalText(*wanted) + ", got " + DecimalText(*got);
    } else {
        // One list is a prefix of the other, so only the lengths differ.
        difference.message += "expected " + std::to_string(expected.size()) + " values, got " +
                              std::to_string(actual.count);
    }
    return difference;
}

// The step of the program's write number `write` (from 0) to `port`, from the
// run's events; none when the record no longer holds its start.
std::optional<std::uint64_t> StepOfWrite(const Controller& controller, Word port,
                                         std::uint64_t write) {
    // If the record has dropped its oldest events, counting writes from its start would point at
    // the wrong write, so no step is given.
    if (controller.Events().Kept().first != 0) return std::nullopt;
    std::vector<RunEvent> events;
    controller.Events().CopyFrom(0, events);
    for (const RunEvent& event : events) {
        if (event.kind != RunEventKind::PortWrite || event.subject != port) continue;
        // write counts down at each write to the port; write 2 skips two such events and returns
        // the step of the third.
        if (write-- == 0) return event.step;
    }
    return std::nullopt;
}

struct RunOutcome {
    Halt halt = Halt::Stop;
    std::uint64_t steps = 0;
    std::string fault;
};

// Runs on the calling thread up to the test's step limit, on the virtual clock.
std::optional<RunOutcome> RunClocked(Session& session, VirtualClock& clock, std::uint64_t limit,
                                     const std::stop_token& stop) {
    Controller& controller = session.Machine();
    const std::optional<HaltReason> halt =
        RunOnVirtualClock(controller, clock, limit, [&stop] { return stop.stop_requested(); });
    // No halt reason means the stop request ended the run; the test then yields no result.
    if (!halt) return std::nullopt;
    const std::uint64_t steps = controller.StepCount();
    if (halt == HaltReason::Stop) return RunOutcome{Halt::Stop, steps, {}};
    if (halt == HaltReason::Fault)
        return RunOutcome{Halt::Fault, steps, session.FaultReport().value_or("")};
    // Any other halt reason counts as reaching the step limit.
    return RunOutcome{Halt::Limit, steps, {}};
}

std::string HaltText(const RunOutcome& run) {
    std::string text = std::string(HaltName(run.halt)) + " after " + std::to_string(run.steps) +
                       (run.steps == 1 ? " step" : " steps");
    if (run.halt == Halt::Fault) text += ": " + run.fault;
    return text;
}

// The first expectation that does not hold, or nothing.
std::optional<Difference> FirstDifference(const Expectation& expect, const RunOutcome& run,
                                          const ExerciseBench& bench, const Session& session) {
    // The halt is checked first, and its difference is placed at the run's end.
    if (run.halt != expect.halt) {
        return AtEnd("halt: expected " + std::string(HaltName(expect.halt)) + ", got " +
                     HaltText(run));
    }
    if (expect.output) {
        if (auto difference = CompareValues("output", ports::kUser, *expect.output, bench.Output()))
            return difference;
    }
    // Board port index 0 is ports::kPortA, and each later index is the next port number.
    for (std::size_t port = 0; port < ports::kBoardPorts; ++port) {
        if (!expect.ports[port]) continue;
        const std::string name = BoardPortName(port);
        if (auto difference = CompareValues(name, ports::kPortA + static_cast<Word>(port),
                                            *expect.ports[port], bench.Written(port)))
            return difference;
    }
    const MachineState& state = session.Machine().State();
    const RegisterValues registers = state.Registers();
    for (const NamedValue& wanted : expect.registers) {
        const Word value = registers.Get(FindRegister(wanted.name)->id);
        if (value != wanted.value) {
            return AtEnd("register " + wanted.name + ": expected " + DecimalText(wanted.value) +
                         ", got " + DecimalText(value));
        }
    }
    for (const NamedValue& wanted : expect.variables) {
        const auto address = session.VariableAddress(wanted.name);
        // A variable the program does not define fails the test with its own message.
        if (!address) return AtEnd("variable " + wanted.name + ": not in the program");
        const Word value = state.memory.Get(*address);
        if (value != wanted.value) {
            return AtEnd("variable " + wanted.name + ": expected " + DecimalText(wanted.value) +
                         ", got " + DecimalText(value));
        }
    }
    return std::nullopt;
}

std::optional<TestResult> RunTest(BoardKind board, const TestCase& test, std::string_view source,
                                  const std::stop_token& stop) {
    // Each test gets its own session, bench and clock, so no state carries over from one test to
    // the next.
    Session session;
    Controller& controller = session.Machine();
    controller.SetBoardKind(board);
    ExerciseBench bench(test);
    bench.Attach(controller);
    // Only with events to give: a listener has the clock read every 1000 instructions.
    ScriptedInputs inputs(bench.Ports(), test.inputEvents);
    if (!test.inputEvents.empty()) controller.SetTimeListener(&inputs);
    VirtualClock clock(test.time);
    session.Machine().Io().SetClock(&clock);
    session.Machine().Io().SeedRandom(test.seed);
    const ProgramResult program = session.Programm(source);
    // A failed assembly still gives a result: no points, the parser's report and its line.
    if (!program.Ok())
        return TestResult{test.name,         false,       0, test.points, program.ErrorReport(),
                          program.errorLine, std::nullopt};
    const auto run = RunClocked(session, clock, test.steps, stop);
    if (!run) return std::nullopt;
    // A test starts as passed with full points; the first difference takes them away.
    TestResult result{test.name, true, test.points, test.points, {}, 0, std::nullopt};
    if (auto difference = FirstDifference(test.expect, *run, bench, session)) {
        result.passed = false;
        result.points = 0;
        result.message = std::move(difference->message);
        // A difference on a write is placed at that write's step; any other difference is placed
        // at the step count where the run ended.
        result.differenceStep = difference->write
                                    ? StepOfWrite(controller, difference->port, *difference->write)
                                    : run->steps;
    }
    return result;
}

// Adds onto the submission's current totals, so it must run once per submission, starting from
// zero.
void Total(SubmissionResult& submission) {
    for (const TestResult& test : submission.tests) {
        submission.points += test.points;
        submission.maxPoints += test.maxPoints;
    }
}

}  // namespace

bool SubmissionResult::AllPassed() const {
    // Also true for a submission with no tests.
    return std::all_of(tests.begin(), tests.end(), [](const TestResult& t) { return t.passed; });
}

SubmissionResult FailEveryTest(const Exercise& exercise, std::string_view message) {
    SubmissionResult submission;
    // Each test keeps its maxPoints but earns none, so the totals show everything lost.
    for (const TestCase& test : exercise.tests)
        submission.tests.push_back(
            {test.name, false, 0, test.points, std::string(message), 0, std::nullopt});
    Total(submission);
    return submission;
}

SubmissionResult CheckSource(const Exercise& exercise, std::string_view source,
                             std::stop_token stop) {
    // A source that does not assemble is told once, not assembled again per test.
    if (const ProgramResult program = Session().Programm(source); !program.Ok()) {
        // Every test gets the parser's report and its error line.
        SubmissionResult submission = FailEveryTest(exercise, program.ErrorReport());
        for (TestResult& test : submission.tests) test.errorLine = program.errorLine;
        return submission;
    }
    SubmissionResult submission;
    for (const TestCase& test : exercise.tests) {
        auto result = RunTest(exercise.board, test, source, stop);
        // After a stop request this test and the later ones are left out, and the totals cover
        // only the tests that ran.
        if (!result) break;
        submission.tests.push_back(std::move(*result));
    }
    Total(submission);
    return submission;
}

}  // namespace tavrin::exercise
