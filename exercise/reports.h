// The results of a check as text lines, as a JSON report, as JUnit XML and as
// the results.json of the Gradescope autograder.
#pragma once

#include <string>
#include <vector>

#include "exercise/checker.h"
#include "exercise/exercise.h"

namespace tavrin::exercise {

// "<file>: <test>: PASS" or "<file>: <test>: FAIL: <first difference>".
std::string TestLine(const SubmissionResult& submission, const TestResult& test);
// "<file>: <points>/<max> points".
std::string TotalLine(const SubmissionResult& submission);

// The exercise title, and per file its points, max and tests with name,
// passed, points and message.
std::string JsonReport(const Exercise& exercise, const std::vector<SubmissionResult>& results);

// A testsuite per file, a testcase per test, a failure element per failed test.
std::string JunitReport(const Exercise& exercise, const std::vector<SubmissionResult>& results);

// score, and tests with name, score, max_score, status and output.
std::string GradescopeReport(const SubmissionResult& submission);

}  // namespace tavrin::exercise
