/*
 * Tests that a Session turns source text or a file into machine records, resets or clears the
 * machine, finds variables by name, reports parser errors and faults, and runs on its worker until
 * stopped. It also tests the source reader, which accepts files up to a size cap and refuses other
 * paths with a reason. TempDir gives each test its own folder to write files into. The Refusal
 * cases feed one parameterized test that expects no bytes and a given error text.
 */
#include "session/session.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "session/source_file.h"
#include "tests/support/program.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;

// A fresh folder for the files of one test, removed afterwards.
class TempDir {
  public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "tavrin-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the buffer itself, so the buffer must be writable and the
        // changed text is the created folder.
        path_ = ::mkdtemp(pattern.data());
    }
    // remove_all deletes the folder together with every file a test wrote into it.
    ~TempDir() { fs::remove_all(path_); }
    std::string Write(const std::string& name, const std::string& bytes) const {
        const std::string file = (path_ / name).string();
        // Binary mode keeps CR, NUL and high bytes as given, and the temporary stream flushes and
        // closes at the end of the statement, so the file is complete when its path is returned.
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
    // Path creates nothing, so it serves for names that must not exist; an empty name gives the
    // folder itself.
    std::string Path(const std::string& name) const { return (path_ / name).string(); }

  private:
    fs::path path_;
};

TEST(Session, ProgrammAssemblesResetsAndKeepsTheRecordSources) {
    Session session;
    session.Machine().State().akku.Set(9);
    // The declaration "n = 4" adds no instruction, so the three instructions plus the STOP and VAR
    // records the test expects give wp 5.
    const ProgramResult result = session.Programm("n = 4\nLDAD n\nADDU 1\nSTAD n\n");
    ASSERT_TRUE(result.Ok());
    EXPECT_EQ(session.Machine().State().akku.Get(), 0);  // reset before assembling
    EXPECT_EQ(session.Machine().State().wp.Get(), 5);    // three, STOP and VAR
    ASSERT_EQ(session.RecordSources().size(), 5u);
    EXPECT_EQ(session.RecordSources()[1].text, "ADDU 1");
    EXPECT_EQ(session.RecordSources()[1].line, 3);

    EXPECT_EQ(session.RunHere(), HaltReason::Stop);
    // Record 4 is n's VAR cell: its initial 4 plus the ADDU 1 gives 5.
    EXPECT_EQ(session.Machine().State().memory.Get(4), 5);
    EXPECT_FALSE(session.FaultReport());
}

TEST(Session, AParserErrorLeavesTheMemoryClearAndReportsTheLine) {
    Session session;
    ASSERT_TRUE(session.Programm("LDAU 1\n").Ok());
    const ProgramResult result = session.Programm("LDAU 1\n\nJMP nowhere\n");
    EXPECT_EQ(result.outcome, ProgramResult::Outcome::ParserError);
    EXPECT_EQ(result.ErrorReport(), "Parser Error: [Line: 3] Label not found: JMP nowhere");
    EXPECT_TRUE(session.RecordSources().empty());
    EXPECT_EQ(session.Machine().State().wp.Get(), 0);
    // The program assembled earlier in this test is gone too, so a failed assembly leaves no old
    // records behind.
    EXPECT_EQ(session.Machine().State().memory.RecordAt(0)->opcode, 0);
}

TEST(Session, ClearForgetsTheProgramAndResetRestartsIt) {
    Session session;
    ASSERT_TRUE(session.Programm("LDAU 7\nSTOP\n").Ok());
    EXPECT_EQ(session.RunHere(), HaltReason::Stop);
    // cp stays on the STOP at record 1 rather than moving past it.
    EXPECT_EQ(session.Machine().State().cp.Get(), 1);
    session.Reset();
    EXPECT_EQ(session.Machine().State().cp.Get(), 0);
    EXPECT_EQ(session.Machine().State().akku.Get(), 0);
    EXPECT_EQ(session.Machine().State().memory.RecordAt(0)->Operand(), 7);  // program kept
    session.Clear();
    EXPECT_TRUE(session.RecordSources().empty());
    EXPECT_EQ(session.Machine().State().memory.RecordAt(0)->opcode, 0);
}

// Checks read the final value of a variable by the name the source gives it.
TEST(VariableAddress, IsWhereTheVarRecordWasPlacedInAnyLetterCase) {
    Session session;
    ASSERT_TRUE(session.Programm("Total = 7\nLDAD count\nSTAD TOTAL\n").Ok());
    const Memory& memory = session.Machine().State().memory;
    for (const char* name : {"total", "Total", "TOTAL", "count"}) {
        const auto address = session.VariableAddress(name);
        ASSERT_TRUE(address) << name;
        EXPECT_EQ(memory.RecordAt(*address)->opcode, OP_VAR) << name;
    }
    EXPECT_EQ(memory.Get(*session.VariableAddress("total")), 7);
    EXPECT_FALSE(session.VariableAddress("other"));

    session.Clear();
    EXPECT_FALSE(session.VariableAddress("total"));
    ASSERT_TRUE(session.Programm("LDAD n\n").Ok());
    EXPECT_TRUE(session.VariableAddress("n"));
    // A failed assembly also drops the names of the program that was loaded before.
    EXPECT_FALSE(session.Programm("LDAD n\nJMP nowhere\n").Ok());
    EXPECT_FALSE(session.VariableAddress("n"));
}

TEST(Session, AFaultIsReportedWithItsRecord) {
    Session session;
    ASSERT_TRUE(session.Programm("LDAU 1\nDIVU 0\n").Ok());
    EXPECT_EQ(session.RunHere(), HaltReason::Fault);
    EXPECT_EQ(session.FaultReport(), "division by zero at record 1 (address 1)");
}

TEST(Session, RunsOnTheWorkerAndStopsOnRequest) {
    Session session;
    ASSERT_TRUE(session.Programm("loop:\nJMP loop\n").Ok());
    // The loop never ends, so only Stop ends the run, and Wait must return before the halt reason
    // is read.
    ASSERT_EQ(session.Run(), 0);
    session.Stop();
    session.Wait();
    EXPECT_FALSE(session.IsRunning());
    EXPECT_EQ(session.LastHalt(), HaltReason::Request);
}

TEST(Session, ProgrammFileSaysWhyNothingWasProgrammed) {
    TempDir dir;
    Session session;
    // No path has been set yet, so nothing is read.
    EXPECT_EQ(session.ProgrammFile().outcome, ProgramResult::Outcome::NoFile);

    session.SetSourcePath(dir.Path("missing.asm"));
    ProgramResult result = session.ProgrammFile();
    EXPECT_EQ(result.outcome, ProgramResult::Outcome::CannotRead);
    EXPECT_EQ(result.readError, "No such file or directory");

    // CRLF line ends are accepted, and the two source lines give two records.
    session.SetSourcePath(dir.Write("ok.asm", "LDAU 3\r\nSTOP\r\n"));
    EXPECT_TRUE(session.ProgrammFile().Ok());
    EXPECT_EQ(session.Machine().State().wp.Get(), 2);
}

// --- the one reader --------------------------------------------------------------

TEST(ReadSourceFile, ReadsEveryByteUpToTheCap) {
    TempDir dir;
    // The explicit length of 10 keeps the embedded NUL, and the read must return every byte
    // unchanged.
    const std::string bytes("LDAU 1\0\xFF\r\n", 10);
    EXPECT_EQ(ReadSourceFile(dir.Write("bytes.asm", bytes)).bytes, bytes);
    const SourceRead atCap =
        ReadSourceFile(dir.Write("cap.asm", std::string(kMaxSourceBytes, 'x')));
    // A file of exactly kMaxSourceBytes is still read; one byte more is refused in the cases
    // below.
    ASSERT_TRUE(atCap.bytes);
    EXPECT_EQ(atCap.bytes->size(), kMaxSourceBytes);
}

// name labels the case in output, make builds the path inside the test's folder, and error is the
// reason expected.
struct Refusal {
    const char* name;
    std::string (*make)(const TempDir&);
    const char* error;
};

void PrintTo(const Refusal& refusal, std::ostream* out) {
    *out << refusal.name;
}

class ReadSourceFileRefuses : public ::testing::TestWithParam<Refusal> {};

TEST_P(ReadSourceFileRefuses, WithAReason) {
    TempDir dir;
    const SourceRead read = ReadSourceFile(GetParam().make(dir));
    EXPECT_FALSE(read.bytes);
    EXPECT_EQ(read.error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReadSourceFileRefuses,
    ::testing::Values(
        Refusal{"folder", [](const TempDir& d) { return d.Path(""); }, "is a folder"},
        Refusal{"missing", [](const TempDir& d) { return d.Path("none.asm"); },
                "No such file or directory"},
        Refusal{"empty name", [](const TempDir&) { return std::string(); }, "no file name"},
        Refusal{"over the cap",
                [](const TempDir& d) {
                    return d.Write("big.asm", std::string(kMaxSourceBytes + 1, ' '));
                },
                "larger than 16 MiB"},
        // A device that never ends, and a FIFO without a writer that would
        // block a plain open: both refused before any read.
        Refusal{"endless device", [](const TempDir&) { return std::string("/dev/zero"); },
                "not a regular file"},
        Refusal{"fifo",
                [](const TempDir& d) {
                    const std::string path = d.Path("pipe");
                    ::mkfifo(path.c_str(), 0600);
                    return path;
                },
                "not a regular file"}),
    [](const ::testing::TestParamInfo<Refusal>& info) {
        // Test names allow only letters, digits and underscores, so "empty name" becomes
        // "empty_name".
        std::string name = info.param.name;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

TEST(ReadSourceFile, AnUnreadableFileGivesTheSystemsReason) {
    // root ignores permission bits, so the refusal could not be seen.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    TempDir dir;
    const std::string path = dir.Write("secret.asm", "STOP\n");
    ::chmod(path.c_str(), 0);
    EXPECT_EQ(ReadSourceFile(path).error, "Permission denied");
}

}  // namespace
}  // namespace tavrin
