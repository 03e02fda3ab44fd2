// Checking many files: results in file order whatever the number of threads,
// the same on every run, and unreadable files failing every test.
#include "exercise/batch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "exercise/exercise_file.h"

namespace tavrin::exercise {
namespace {

namespace fs = std::filesystem;

// Shows three random numbers, the tick count after a delay and a busy wait, and the date.
const char* const kSystemPorts =
    "IOPTU 32773\nIN\nIOPTU 0\nOUT\nIOPTU 32773\nIN\nIOPTU 0\nOUT\n"
    "IOPTU 32772\nLDAU 250\nOUT\nIOPTU 32770\nwait:\nIN\nCMPU 253\nJN wait\nIOPTU 0\nOUT\n"
    "IOPTU 32771\nIN\nIOPTU 0\nOUT\n";

// Flattens a result into one string holding the file, the points over the maximum, and each test's
// verdict with its message. This lets whole runs be compared by plain string equality.
std::string Outcome(const SubmissionResult& result) {
    std::string text =
        result.file + " " + std::to_string(result.points) + "/" + std::to_string(result.maxPoints);
    for (const TestResult& test : result.tests)
        text += "\n" + test.name + (test.passed ? " PASS" : " FAIL " + test.message);
    return text;
}

class Batch : public ::testing::Test {
  protected:
    // The directory is named after the running test, so the two tests never share files. TearDown
    // removes it again.
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("tavrin-batch-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Binary mode writes the text byte for byte. The returned path string is the form that
    // CheckFiles takes.
    std::string Write(const std::string& name, const std::string& text) {
        const fs::path path = dir_ / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    fs::path dir_;
};

TEST_F(Batch, ResultsComeInFileOrderAndAlikeForAnyNumberOfThreads) {
    // The expected output makes every test fail with the values actually read in its message.
    const LoadedExercise loaded = ParseExercise(
        "title = \"t\"\n"
        "[[test]]\nname = \"seed 1\"\n[test.expect]\noutput = [0]\n"
        "[[test]]\nname = \"seed 9\"\nseed = 9\ntime = 86400\n[test.expect]\noutput = [0]\n",
        "e.toml");
    ASSERT_TRUE(loaded.exercise) << loaded.error;
    std::vector<std::string> files;
    for (int i = 0; i < 6; ++i) {
        // Appended: GCC 12 misreads "p" + std::to_string(i) as an overlapping copy.
        std::string name = "p";
        name += std::to_string(i);
        name += ".asm";
        files.push_back(Write(name, i % 3 == 2 ? "LDAU 1\nFOO\n" : kSystemPorts));
    }
    // This path is never written, so every test of it must fail on reading.
    files.push_back((dir_ / "missing.asm").string());

    std::vector<std::string> reference;
    // One job runs both first and last. The last run checks that a repeat gives the same text, and
    // the first run's list becomes the reference for all the others.
    for (const unsigned jobs : {1u, 2u, 4u, 1u}) {
        std::vector<std::string> seen;
        const auto results =
            CheckFiles(*loaded.exercise, files, jobs,
                       [&](const SubmissionResult& r) { seen.push_back(Outcome(r)); });
        std::vector<std::string> returned;
        for (const auto& result : results) returned.push_back(Outcome(result));
        // The callback must see results in the same order that CheckFiles returns them.
        EXPECT_EQ(seen, returned) << jobs << " jobs";
        if (reference.empty()) {
            reference = returned;
        } else {
            EXPECT_EQ(returned, reference) << jobs << " jobs";
        }
    }
    ASSERT_EQ(reference.size(), files.size());
    for (std::size_t i = 0; i < files.size(); ++i) EXPECT_TRUE(reference[i].starts_with(files[i]));
    // The first value printed is a random draw, which is compared against 0, so the message
    // carries the value actually read.
    EXPECT_NE(reference[0].find("seed 1 FAIL output: expected 0, got "), std::string::npos);
    EXPECT_NE(reference[2].find("Parser Error: [Line: 2] Unknown command: FOO"), std::string::npos);
    // An unreadable file scores 0 of the 2 points, and each of its tests fails with the read
    // error.
    EXPECT_EQ(reference.back(), files.back() +
                                    " 0/2\nseed 1 FAIL cannot read the file: No such file or "
                                    "directory\nseed 9 FAIL cannot read the file: No such file or "
                                    "directory");
}

TEST_F(Batch, NoFilesNoResults) {
    const LoadedExercise loaded =
        ParseExercise("title = \"t\"\n[[test]]\nname = \"a\"\n", "e.toml");
    ASSERT_TRUE(loaded.exercise);
    // An empty file list returns nothing, even when four jobs are asked for.
    EXPECT_TRUE(CheckFiles(*loaded.exercise, {}, 4).empty());
}

}  // namespace
}  // namespace tavrin::exercise
