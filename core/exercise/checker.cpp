/*
 * Grades one program source against the test cases of an exercise. CheckSource first assembles the
 * source once; if that fails, it reports the parser error on every test. Otherwise each test gets
 * its own controller, test bench, virtual clock and random seed in RunTest, runs in slices through
 * RunSliced and is judged by FirstDifference. A stop request through the stop token ends grading
 * early, and the result then holds only the tests that finished.
 */
#include "core/exercise/checker.h"

#include <algorithm>
#include <optional>

#include "core/controller.h"
#include "core/exercise/test_bench.h"
#include "core/exercise/virtual_clock.h"
#include "parser/number_value.h"
#include "parser/parser.h"

namespace tavrin::exercise {

namespace {

constexpr Word kMemoryRecords = 1024;

struct ParseFailure {
    Word line = 0;
    std::string text;
};

// Assembles the source into the controller as the window's "Programm" does.
std::optional<ParseFailure> Programm(Controller& controller, Parser& parser,
                                     std::string_view source) {
    // Registers go back to their start values and every record is zeroed, so nothing of an earlier
    // program remains.
    controller.Reset();
    controller.Clear();
    // A nonzero result from Parse means the source assembled; only otherwise are the failure line
    // and text collected.
    if (parser.Parse(controller, source) != 0) return std::nullopt;
    return ParseFailure{parser.GetErrorLine(), parser.GetErrorText()};
}

std::string ValueList(const std::vector<Word>& values) {
    if (values.empty()) return "nothing";
    std::string text;
    for (const Word value : values) {
        if (!text.empty()) text += ' ';
        text += DecimalText(value);
    }
    return text;
}

// The first difference between the expected values and the recorded ones, or
// nothing when they are the same.
std::optional<std::string> CompareValues(std::string_view what, const std::vector<Word>& expected,
                                         const Recording& actual) {
    // Equal only when the recorded count and the recorded values both match the expectation.
    if (actual.count == expected.size() && actual.values == expected) return std::nullopt;
    const std::string prefix = std::string(what) + ": ";
    // When both lists are short enough they are shown whole, e.g. "output: expected 1 2 3, got 1
    // 5".
    if (expected.size() <= kValuesShownInFull && actual.count <= kValuesShownInFull)
        return prefix + "expected " + ValueList(expected) + ", got " + ValueList(actual.values);
    // Longer lists name the first differing position, counted from 1: expected 4 7 9 against
    // recorded 4 8 gives "value 2: expected 7, got 8". When one list is a prefix of the other, no
    // value differs, and the message compares the counts instead.
    const auto [wanted, got] =
        std::mismatch(expected.begin(), expected.end(), actual.values.begin(), actual.values.end());
    if (wanted != expected.end() && got != actual.values.end()) {
        return prefix + "value " + std::to_string(wanted - expected.begin() + 1) + ": expected " +
               DecimalText(*wanted) + ", got " + DecimalText(*got);
    }
    return prefix + "expected " + std::to_string(expected.size()) + " values, got " +
           std::to_string(actual.count);
}

Word RegisterValue(const MachineState& state, std::string_view name) {
    if (name == "akku") return state.akku.Get();
    if (name == "result") return state.result.Get();
    if (name == "cp") return state.cp.Get();
    if (name == "sp") return state.sp.Get();
    if (name == "bp") return state.bp.Get();
    if (name == "wp") return state.wp.Get();
    // Every name other than the six above reads the il register.
    return state.il.Get();
}

struct RunOutcome {
    Halt halt = Halt::Stop;
    std::uint64_t steps = 0;
    std::string fault;
    std::string error;  // the run could not go on
};

// Runs up to the test's step limit in slices of kStepsPerTick instructions,
// the virtual clock one millisecond further after each.
std::optional<RunOutcome> RunSliced(Controller& controller, VirtualClock& clock,
                                    std::uint64_t limit, const std::stop_token& stop) {
    // The step limit is absolute, so each pass sets it to the steps done so far plus the slice. A
    // limit of two and a half slices therefore runs two whole slices and then a half one.
    for (;;) {
        if (stop.stop_requested()) return std::nullopt;
        const std::uint64_t done = controller.StepCount();
        controller.SetStepLimit(done + std::min(kStepsPerTick, limit - done));
        if (controller.Run() == Controller::kRunFailed)
            return RunOutcome{Halt::Limit, done, {}, "cannot run: " + controller.RunError()};
        controller.Wait();
        const std::uint64_t steps = controller.StepCount();
        // Breakpoint, request and step-limit halts all fall through to the limit test, so only
        // STOP and faults end the run before the limit.
        switch (controller.LastHalt()) {
            case HaltReason::Stop:
                return RunOutcome{Halt::Stop, steps, {}, {}};
            case HaltReason::Fault:
                return RunOutcome{Halt::Fault, steps, FaultReport(controller.GetFault()), {}};
            default:
                break;
        }
        // Reaching the limit is an ordinary outcome, Halt::Limit, which a test may expect.
        if (steps >= limit) return RunOutcome{Halt::Limit, steps, {}, {}};
        clock.Advance(1);
    }
}

std::string HaltText(const RunOutcome& run) {
    std::string text = std::string(HaltName(run.halt)) + " after " + std::to_string(run.steps) +
                       (run.steps == 1 ? " step" : " steps");
    if (run.halt == Halt::Fault) text += ": " + run.fault;
    return text;
}

// The first expectation that does not hold, or nothing.
std::optional<std::string> FirstDifference(const Expectation& expect, const RunOutcome& run,
                                           const TestBench& bench, const Controller& controller,
                                           const Parser& parser) {
    // Checks go in a fixed order: run error, halt, output, ports, registers, then variables. Only
    // the first failure is reported.
    if (!run.error.empty()) return run.error;
    if (run.halt != expect.halt)
        return "halt: expected " + std::string(HaltName(expect.halt)) + ", got " + HaltText(run);
    if (expect.output) {
        if (auto difference = CompareValues("output", *expect.output, bench.Output()))
            return difference;
    }
    for (std::size_t port = 0; port < kBoardPorts; ++port) {
        if (!expect.ports[port]) continue;
        // Ports are named by letter from A, so port index 2 reads "Port C".
        const std::string name = std::string("Port ") + static_cast<char>('A' + port);
        if (auto difference = CompareValues(name, *expect.ports[port], bench.Written(port)))
            return difference;
    }
    const MachineState& state = controller.State();
    for (const NamedValue& wanted : expect.registers) {
        const Word value = RegisterValue(state, wanted.name);
        if (value != wanted.value) {
            return "register " + wanted.name + ": expected " + DecimalText(wanted.value) +
                   ", got " + DecimalText(value);
        }
    }
    for (const NamedValue& wanted : expect.variables) {
        const auto address = parser.VariableAddress(wanted.name);
        // A variable name the parser did not define fails the test rather than reading some
        // address.
        if (!address) return "variable " + wanted.name + ": not in the program";
        const Word value = state.memory.Get(*address);
        if (value != wanted.value) {
            return "variable " + wanted.name + ": expected " + DecimalText(wanted.value) +
                   ", got " + DecimalText(value);
        }
    }
    return std::nullopt;
}

std::optional<TestResult> RunTest(const TestCase& test, std::string_view source,
                                  const std::stop_token& stop) {
    // A new controller per test, so no register, memory or cell value carries over from an earlier
    // test.
    Controller controller(kMemoryRecords);
    TestBench bench(test);
    bench.Attach(controller);
    VirtualClock clock(test.time);
    controller.Io().SetClock(&clock);
    controller.Io().SeedRandom(test.seed);
    Parser parser;
    // The source is assembled again into this controller; a failure here gives zero points and
    // records the error line.
    if (const auto failure = Programm(controller, parser, source)) {
        return TestResult{
            test.name,    false, 0, test.points, ParserErrorReport(failure->line, failure->text),
            failure->line};
    }
    const auto run = RunSliced(controller, clock, test.steps, stop);
    // Nullopt only on a stop request, which the caller turns into ending the whole submission.
    if (!run) return std::nullopt;
    // Starts as passed with full points; the first difference takes both away.
    TestResult result{test.name, true, test.points, test.points, {}, 0};
    if (auto difference = FirstDifference(test.expect, *run, bench, controller, parser)) {
        result.passed = false;
        result.points = 0;
        result.message = std::move(*difference);
    }
    return result;
}

void Total(SubmissionResult& submission) {
    for (const TestResult& test : submission.tests) {
        // Adds to the fields, so the submission must start at zero points.
        submission.points += test.points;
        submission.maxPoints += test.maxPoints;
    }
}

}  // namespace

bool SubmissionResult::AllPassed() const {
    return std::all_of(tests.begin(), tests.end(), [](const TestResult& t) { return t.passed; });
}

SubmissionResult FailEveryTest(const Exercise& exercise, std::string_view message) {
    SubmissionResult submission;
    for (const TestCase& test : exercise.tests)
        submission.tests.push_back({test.name, false, 0, test.points, std::string(message), 0});
    Total(submission);
    return submission;
}

SubmissionResult CheckSource(const Exercise& exercise, std::string_view source,
                             std::stop_token stop) {
    // A source that does not assemble is told once, not assembled again per test.
    {
        Controller controller(kMemoryRecords);
        Parser parser;
        if (const auto failure = Programm(controller, parser, source)) {
            SubmissionResult submission =
                FailEveryTest(exercise, ParserErrorReport(failure->line, failure->text));
            for (TestResult& test : submission.tests) test.errorLine = failure->line;
            return submission;
        }
    }
    SubmissionResult submission;
    for (const TestCase& test : exercise.tests) {
        auto result = RunTest(test, source, stop);
        // A stop ends grading; the tests already run are totalled and returned.
        if (!result) break;
        submission.tests.push_back(std::move(*result));
    }
    Total(submission);
    return submission;
}

}  // namespace tavrin::exercise
