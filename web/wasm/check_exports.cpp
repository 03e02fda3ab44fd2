// The exercise checks' C interface, called by the page's check worker on a
// module instance of its own: reading an exercise file and running its tests
// on a source. Never touches the main window's machine (board.h); every test
// runs on a fresh session, as on the desktop.
//
// The answers are JSON in UTF-8. Exercise files are UTF-8; messages that quote
// source text are bytes, read one byte, one character (Latin-1), as the
// desktop's check panel shows them.

#include <exception>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "exercise/checker.h"
#include "exercise/exercise_file.h"
#include "session/shared_texts.h"
#include "session/source_file.h"
#include "web/wasm/check_interface.h"
#include "word/word_text.h"

namespace {

using namespace tavrin;
using Json = nlohmann::ordered_json;

// The last answer, valid until the next call.
std::string answer;

const char* Answer(const Json& json) {
    // Text from a file that is not valid UTF-8 is shown with U+FFFD rather
    // than refused.
    answer = json.dump(-1, ' ', false, Json::error_handler_t::replace);
    return answer.c_str();
}

std::string_view Bytes(const char* data, int length) {
    return data != nullptr && length > 0 ? std::string_view(data, static_cast<std::size_t>(length))
                                         : std::string_view();
}

Json Refused(const std::string& error) {
    return Json{{"ok", false}, {"error", error}};
}

Json ResultJson(const exercise::SubmissionResult& result) {
    Json tests = Json::array();
    for (const exercise::TestResult& test : result.tests) {
        tests.push_back({{"name", test.name},
                         {"passed", test.passed},
                         {"points", test.points},
                         {"maxPoints", test.maxPoints},
                         {"message", Latin1ToUtf8(test.message)},
                         {"errorLine", test.errorLine}});
    }
    return Json{{"ok", true},
                {"tests", std::move(tests)},
                {"points", result.points},
                {"maxPoints", result.maxPoints}};
}

}  // namespace

extern "C" {

// Reads an exercise file (fileName only names it in the messages):
// {"ok":true,"title","description","tests","maxPoints"}, or {"ok":false,"error"}
// with one line per problem.
const char* tavrin_exercise_parse(const char* text, int length, const char* fileName) {
    try {
        const exercise::LoadedExercise loaded =
            exercise::ParseExercise(Bytes(text, length), fileName != nullptr ? fileName : "");
        if (!loaded.exercise) return Answer(Refused(loaded.error));
        const exercise::Exercise& found = *loaded.exercise;
        return Answer(Json{{"ok", true},
                           {"title", found.title},
                           {"description", found.description},
                           {"tests", found.tests.size()},
                           {"maxPoints", found.MaxPoints()}});
    } catch (const std::exception& error) {
        return Answer(Refused(std::string("internal error: ") + error.what()));
    }
}

// Runs the tests of the exercise file on the source: {"ok":true,"tests":[{"name",
// "passed","points","maxPoints","message","errorLine"}],"points","maxPoints"},
// or {"ok":false,"error"} when the exercise is refused, with "source":true
// when the source is beyond the size of any source file. Runs to the end; the
// page ends a check it no longer wants by ending the worker.
const char* tavrin_exercise_check(const char* exerciseText, int exerciseLength,
                                  const char* fileName, const char* source, int sourceLength) {
    try {
        const exercise::LoadedExercise loaded = exercise::ParseExercise(
            Bytes(exerciseText, exerciseLength), fileName != nullptr ? fileName : "");
        if (!loaded.exercise) return Answer(Refused(loaded.error));
        if (sourceLength < 0 || static_cast<std::size_t>(sourceLength) > kMaxSourceBytes)
            return Answer(Json{
                {"ok", false}, {"error", std::string(texts::kCantOpenFile)}, {"source", true}});
        exercise::SubmissionResult result;
        try {
            result = exercise::CheckSource(*loaded.exercise, Bytes(source, sourceLength));
        } catch (const std::exception& error) {
            // As the desktop: every test fails with what went wrong.
            result = exercise::FailEveryTest(*loaded.exercise,
                                             std::string("internal error: ") + error.what());
        }
        return Answer(ResultJson(result));
    } catch (const std::exception& error) {
        return Answer(Refused(std::string("internal error: ") + error.what()));
    }
}

}  // extern "C"
