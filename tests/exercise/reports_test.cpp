// The report formats: the JSON parses with its fields, the JUnit XML is
// escaped, the Gradescope report has the autograder's fields.
#include "exercise/reports.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace tavrin::exercise {
namespace {

using Json = nlohmann::json;

// Only the title and the test count are needed by the reports. The quotes in the title exercise
// JSON and XML escaping.
Exercise TwoTests() {
    Exercise exercise;
    exercise.title = "Count \"down\"";
    exercise.tests.resize(2);
    return exercise;
}

// A graded submission with one passing test worth 2 and one failing test worth 1, so it scores 2
// of 3.
SubmissionResult Graded(std::string file) {
    SubmissionResult submission;
    submission.file = std::move(file);
    submission.tests = {{"from 3", true, 2, 2, "", 0, std::nullopt},
                        {"from 0", false, 0, 1, "Port A: expected 0, got nothing", 0, 7}};
    submission.points = 2;
    submission.maxPoints = 3;
    return submission;
}

TEST(Reports, JsonHasTheTitleAndPerFileItsPointsAndTests) {
    SubmissionResult broken = Graded("b.asm");
    // Each test becomes a failure whose message holds the control byte 0x01 and the byte 0xE9,
    // which on its own is not valid UTF-8.
    for (TestResult& test : broken.tests) {
        test = {test.name,
                false,
                0,
                test.maxPoints,
                "Parser Error: [Line: 2] Unknown command: FOO\x01\xE9",
                2,
                std::nullopt};
    }
    broken.points = 0;
    const Json report = Json::parse(JsonReport(TwoTests(), {Graded("a.asm"), broken}));
    EXPECT_EQ(report["title"], "Count \"down\"");
    ASSERT_EQ(report["files"].size(), 2u);
    const Json& first = report["files"][0];
    EXPECT_EQ(first["file"], "a.asm");
    EXPECT_EQ(first["points"], 2);
    EXPECT_EQ(first["max"], 3);
    ASSERT_EQ(first["tests"].size(), 2u);
    // Comparing against the whole object shows that a passed test carries exactly these four
    // fields.
    EXPECT_EQ(first["tests"][0],
              Json::parse(R"({"name":"from 3","passed":true,"points":2,"message":""})"));
    EXPECT_EQ(first["tests"][1]["passed"], false);
    EXPECT_EQ(first["tests"][1]["points"], 0);
    EXPECT_EQ(first["tests"][1]["message"], "Port A: expected 0, got nothing");
    // Source text that is not UTF-8 is read as Latin-1.
    EXPECT_EQ(report["files"][1]["tests"][0]["message"],
              "Parser Error: [Line: 2] Unknown command: FOO\x01\xC3\xA9");
}

// Each case gives a file name as bytes and the UTF-8 that the JSON report must carry for it.
TEST(Reports, FileNamesStayUtf8WhenTheyAreAndAreReadAsLatin1WhenNot) {
    struct Case {
        std::string file;
        std::string inReport;
    };
    // Valid UTF-8 is kept as it is. A lone 0xFC is not UTF-8, so the whole name is read as
    // Latin-1. The bytes ED A0 80 encode a surrogate, which UTF-8 forbids, so each of the three
    // bytes becomes its own two-byte character. A lead byte with nothing after it, 0xC3, becomes
    // C3 83.
    for (const Case& c : {Case{"M\xC3\xBCller.asm", "M\xC3\xBCller.asm"},
                          Case{"M\xFCller.asm", "M\xC3\xBCller.asm"},
                          Case{"\xED\xA0\x80.asm", "\xC3\xAD\xC2\xA0\xC2\x80.asm"},  // a surrogate
                          Case{"\xC3", "\xC3\x83"}}) {
        const Json report = Json::parse(JsonReport(TwoTests(), {Graded(c.file)}));
        EXPECT_EQ(report["files"][0]["file"], c.inReport);
    }
}

// The Gradescope report holds one submission: its total score and, for each test, name, score,
// max_score, status and output.
TEST(Reports, GradescopeHasScoreAndPerTestScoreMaxScoreAndOutput) {
    const Json report = Json::parse(GradescopeReport(Graded("a.asm")));
    EXPECT_EQ(report["score"], 2);
    ASSERT_EQ(report["tests"].size(), 2u);
    EXPECT_EQ(
        report["tests"][0],
        Json::parse(R"({"name":"from 3","score":2,"max_score":2,"status":"passed","output":""})"));
    EXPECT_EQ(report["tests"][1],
              Json::parse(R"({"name":"from 0","score":0,"max_score":1,"status":"failed",)"
                          R"("output":"Port A: expected 0, got nothing"})"));
}

// Ampersand, angle brackets and both quote kinds become entities. The byte 0x01, which XML
// forbids, becomes U+FFFD. A tab stays raw in the failure text but is written as &#9; in the
// attribute, where a parser would otherwise turn it into a space. Only failing tests get a failure
// element; a passing test closes itself.
TEST(Reports, JunitHasASuitePerFileACasePerTestAndEscapesWhatXmlForbids) {
    SubmissionResult submission = Graded("a&b.asm");
    submission.tests[0].name = "<3>";
    submission.tests[1].message = "Parser Error: [Line: 1] Unknown command: 'x\x01\tX\"";
    EXPECT_EQ(JunitReport(TwoTests(), {submission}),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<testsuites name=\"Count &quot;down&quot;\" tests=\"2\" failures=\"1\">\n"
              "  <testsuite name=\"a&amp;b.asm\" tests=\"2\" failures=\"1\">\n"
              "    <properties>\n"
              "      <property name=\"points\" value=\"2\"/>\n"
              "      <property name=\"max\" value=\"3\"/>\n"
              "    </properties>\n"
              "    <testcase name=\"&lt;3&gt;\" classname=\"a&amp;b.asm\"/>\n"
              "    <testcase name=\"from 0\" classname=\"a&amp;b.asm\">\n"
              "      <failure message=\"Parser Error: [Line: 1] Unknown command: "
              "&apos;x\xEF\xBF\xBD&#9;X&quot;\">Parser Error: [Line: 1] Unknown command: "
              "&apos;x\xEF\xBF\xBD\tX&quot;</failure>\n"
              "    </testcase>\n"
              "  </testsuite>\n"
              "</testsuites>\n");
}

// Each line starts with the file name; a failing test's line also carries its message, and the
// total line shows points over maximum.
TEST(Reports, TextLines) {
    const SubmissionResult submission = Graded("a.asm");
    EXPECT_EQ(TestLine(submission, submission.tests[0]), "a.asm: from 3: PASS");
    EXPECT_EQ(TestLine(submission, submission.tests[1]),
              "a.asm: from 0: FAIL: Port A: expected 0, got nothing");
    EXPECT_EQ(TotalLine(submission), "a.asm: 2/3 points");
}

}  // namespace
}  // namespace tavrin::exercise
