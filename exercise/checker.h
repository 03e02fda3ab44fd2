// Runs the tests of an exercise on a submitted source and tells, per test,
// whether it passed and else its first difference. Reproducible: each test
// runs on a fresh controller with a virtual clock, a fixed date and a seeded
// random port.
#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "exercise/exercise.h"

namespace tavrin::exercise {

struct TestResult {
    std::string name;
    bool passed = false;
    std::int64_t points = 0;  // earned
    std::int64_t maxPoints = 0;
    std::string message;  // the first difference; empty when passed
    Word errorLine = 0;   // the source line of a parser error, 0 for any other failure
    // The moment of the first difference, as a step of the test's run: the
    // write of the first value that differs (or is one too many), else the
    // run's end. None when the test passed or did not run, or when the run's
    // record no longer reaches that write.
    std::optional<std::uint64_t> differenceStep;
};

struct SubmissionResult {
    std::string file;
    std::vector<TestResult> tests;
    std::int64_t points = 0;
    std::int64_t maxPoints = 0;

    bool AllPassed() const;
};

// Checks a source against every test. A source that does not assemble fails
// every test with the parser's report. A stop request ends the check between
// two slices of instructions; the result is then incomplete and not to be shown.
SubmissionResult CheckSource(const Exercise& exercise, std::string_view source,
                             std::stop_token stop = {});

// A submission that could not be read fails every test with this message.
SubmissionResult FailEveryTest(const Exercise& exercise, std::string_view message);

}  // namespace tavrin::exercise
