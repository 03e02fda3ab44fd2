/*
 * Turns the results of a check into text lines, a JSON report, JUnit XML and a Gradescope results
 * file. Every name, title and message put into the JSON and XML reports first passes through
 * ReportText, so those reports are UTF-8 even when the input was Latin-1. XmlText then escapes
 * that text for element content or attributes, and Failures supplies the failed-test counts that
 * JUnit needs per suite and in total.
 */
#include "exercise/reports.h"

#include <nlohmann/json.hpp>

#include "word/word_text.h"

namespace tavrin::exercise {

namespace {

using Json = nlohmann::ordered_json;

// The length of the UTF-8 sequence at the start of text, or 0 when it is not
// a well-formed one (overlong forms, surrogates and values past U+10FFFF
// included).
std::size_t Utf8SequenceLength(std::string_view text) {
    // text must not be empty, since byte(0) is read before any size check; ReportText always
    // passes a non-empty tail.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    // Narrowing the second byte's range is what rejects bad forms: after E0 it must be A0..BF (no
    // overlong), after ED 80..9F (no surrogates), after F0 90..BF (no overlong), after F4 80..8F
    // (nothing past U+10FFFF).
    unsigned char low = 0x80;
    unsigned char high = 0xBF;  // the allowed range of the second byte
    // C0 and C1 are left out because they could only start overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // The size check comes before byte(1) is read, so a sequence cut off at the end returns 0
    // instead of reading past the view.
    if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
    // The bytes after the second only need the 10xxxxxx continuation pattern.
    for (std::size_t i = 2; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
    }
    return length;
}

// Reports are UTF-8. Exercise files are UTF-8 already; file names and source
// text usually are, and when not they are read as Latin-1, as the runner's
// JSON report reads source text.
std::string ReportText(std::string_view text) {
    bool valid = true;
    // The loop stops at the first bad sequence, since a length of 0 would never move i on.
    for (std::size_t i = 0; i < text.size() && valid;) {
        const std::size_t length = Utf8SequenceLength(text.substr(i));
        valid = length != 0;
        i += length;
    }
    // A single bad sequence converts the whole text: "\xE9x" fails because E9 wants a continuation
    // byte and 'x' is below 0x80, so both bytes are read as Latin-1.
    return valid ? std::string(text) : Latin1ToUtf8(text);
}

// XML 1.0 allows no control characters but TAB, LF and CR, not even as
// references; others become U+FFFD. In attributes TAB, LF and CR are written
// as references, which keeps them from being read as blanks.
std::string XmlText(std::string_view raw, bool attribute) {
    std::string out;
    // Bytes of multi-byte UTF-8 characters are all 0x80 or above, so they reach the default case
    // and are copied unchanged.
    for (const char c : ReportText(raw)) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            case '\t':
                out += attribute ? "&#9;" : "\t";
                break;
            case '\n':
                out += attribute ? "&#10;" : "\n";
                break;
            case '\r':
                // CR is always written as a reference, even in element text.
                out += "&#13;";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    out += "\xEF\xBF\xBD";
                } else {
                    out += c;
                }
        }
    }
    return out;
}

std::string Attribute(std::string_view name, std::string_view value) {
    // Only the value is escaped; the name is inserted as given.
    return ' ' + std::string(name) + "=\"" + XmlText(value, true) + '"';
}

std::size_t Failures(const SubmissionResult& submission) {
    std::size_t failures = 0;
    for (const TestResult& test : submission.tests) failures += test.passed ? 0 : 1;
    return failures;
}

}  // namespace

// These plain lines keep names and messages as the bytes they are, without the UTF-8 conversion
// the reports apply.
std::string TestLine(const SubmissionResult& submission, const TestResult& test) {
    return submission.file + ": " + test.name + ": " +
           (test.passed ? std::string("PASS") : "FAIL: " + test.message);
}

std::string TotalLine(const SubmissionResult& submission) {
    return submission.file + ": " + std::to_string(submission.points) + '/' +
           std::to_string(submission.maxPoints) + " points";
}

// ordered_json keeps keys in insertion order, so each object is written in the order its keys are
// listed here.
std::string JsonReport(const Exercise& exercise, const std::vector<SubmissionResult>& results) {
    Json files = Json::array();
    for (const SubmissionResult& submission : results) {
        Json tests = Json::array();
        for (const TestResult& test : submission.tests) {
            tests.push_back({{"name", ReportText(test.name)},
                             {"passed", test.passed},
                             {"points", test.points},
                             {"message", ReportText(test.message)}});
        }
        files.push_back({{"file", ReportText(submission.file)},
                         {"points", submission.points},
                         {"max", submission.maxPoints},
                         {"tests", std::move(tests)}});
    }
    Json report;
    report["title"] = ReportText(exercise.title);
    report["files"] = std::move(files);
    return report.dump(2) + '\n';
}

// The totals are counted in a first pass because they go into the attributes of the opening
// testsuites tag.
std::string JunitReport(const Exercise& exercise, const std::vector<SubmissionResult>& results) {
    std::size_t tests = 0;
    std::size_t failures = 0;
    for (const SubmissionResult& submission : results) {
        tests += submission.tests.size();
        failures += Failures(submission);
    }
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites" +
                      Attribute("name", exercise.title) +
                      Attribute("tests", std::to_string(tests)) +
                      Attribute("failures", std::to_string(failures)) + ">\n";
    for (const SubmissionResult& submission : results) {
        xml += "  <testsuite" + Attribute("name", submission.file) +
               Attribute("tests", std::to_string(submission.tests.size())) +
               Attribute("failures", std::to_string(Failures(submission))) + ">\n";
        // A file's points and maximum go into property elements of its suite.
        xml += "    <properties>\n      <property" + Attribute("name", "points") +
               Attribute("value", std::to_string(submission.points)) + "/>\n      <property" +
               Attribute("name", "max") + Attribute("value", std::to_string(submission.maxPoints)) +
               "/>\n    </properties>\n";
        for (const TestResult& test : submission.tests) {
            xml += "    <testcase" + Attribute("name", test.name) +
                   Attribute("classname", submission.file);
            // A passed test is a self-closing testcase with no children.
            if (test.passed) {
                xml += "/>\n";
                continue;
            }
            // The message appears twice, as an attribute and as element text, where TAB and LF
            // stay literal.
            xml += ">\n      <failure" + Attribute("message", test.message) + ">" +
                   XmlText(test.message, false) + "</failure>\n    </testcase>\n";
        }
        xml += "  </testsuite>\n";
    }
    return xml + "</testsuites>\n";
}

// One report covers a single submission, its score being the submission's points; each test gets
// its own max_score.
std::string GradescopeReport(const SubmissionResult& submission) {
    Json tests = Json::array();
    for (const TestResult& test : submission.tests) {
        tests.push_back({{"name", ReportText(test.name)},
                         {"score", test.points},
                         {"max_score", test.maxPoints},
                         {"status", test.passed ? "passed" : "failed"},
                         {"output", ReportText(test.message)}});
    }
    Json report;
    report["score"] = submission.points;
    report["tests"] = std::move(tests);
    return report.dump(2) + '\n';
}

}  // namespace tavrin::exercise
