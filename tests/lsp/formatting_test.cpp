// "Format document" changes blanks only where the assembler does not read
// them: every example assembles to the same records, statement texts and
// lines before and after, and formatting twice changes nothing more.
#include "lsp/formatting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "assembler/assembly.h"

namespace tavrin::lsp {
namespace {

// Read in binary so that the bytes, including '\r', reach the formatter unchanged.
std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Flattens the records into one string, so that one comparison covers all of them.
std::string RecordBytes(const Assembly& assembly) {
    std::string bytes;
    for (const Assembly::Record& record : assembly.records) {
        bytes.push_back(static_cast<char>(record.instruction.opcode));
        bytes.append(reinterpret_cast<const char*>(record.instruction.operand), 4);
    }
    return bytes;
}

// Two sources count as the same program when their records, statement lines and texts match. Any
// error must sit on the same line with the same text.
void ExpectSameProgram(const std::string& before, const std::string& after,
                       const std::string& what) {
    const Assembly a = Assemble(before);
    const Assembly b = Assemble(after);
    EXPECT_EQ(RecordBytes(a), RecordBytes(b)) << what;
    ASSERT_EQ(a.statements.size(), b.statements.size()) << what;
    for (std::size_t i = 0; i < a.statements.size(); ++i) {
        EXPECT_EQ(a.statements[i].line, b.statements[i].line) << what;
        EXPECT_EQ(a.statements[i].text, b.statements[i].text) << what;
    }
    EXPECT_EQ(a.error.has_value(), b.error.has_value()) << what;
    if (a.error && b.error) {
        EXPECT_EQ(a.error->line, b.error->line) << what;
        EXPECT_EQ(a.error->text, b.error->text) << what;
    }
}

// Formats every .asm file in the examples folder and its exercises subfolder. The count of at
// least 12 makes sure the folders were found and read, not silently skipped.
TEST(Formatting, EveryExampleAssemblesToTheSameRecordsAndFormatsOnce) {
    int checked = 0;
    for (const char* folder : {"", "exercises"}) {
        for (const auto& entry :
             std::filesystem::directory_iterator(std::filesystem::path(TAVRIN_EXAMPLES) / folder)) {
            if (entry.path().extension() != ".asm") continue;
            const std::string source = ReadBytes(entry.path());
            const std::string formatted = FormatSource(source);
            ExpectSameProgram(source, formatted, entry.path().string());
            // Formatting must reach a fixed point after one pass.
            EXPECT_EQ(FormatSource(formatted), formatted) << entry.path();
            ++checked;
        }
    }
    EXPECT_GE(checked, 12);
}

struct FormatCase {
    const char* name;
    std::string source;
    std::string formatted;
};

class FormatLines : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatLines, AlignWithoutChangingTheProgram) {
    const FormatCase& c = GetParam();
    const std::string formatted = FormatSource(c.source);
    EXPECT_EQ(formatted, c.formatted);
    ExpectSameProgram(c.source, formatted, c.name);
    EXPECT_EQ(FormatSource(formatted), formatted);
}

// Declarations and lone comments stay at column 0 while statements move to column 8, and comments
// go to column 32. Empty statements between ';' vanish. Each line keeps its own ending ("\r\n",
// "\n\r", "\r"), but a '\r' followed by text stays part of the line. Unknown words are spaced and
// not padded. The explicit length 12 keeps the embedded zero byte in the string, and such a source
// is returned as is.
INSTANTIATE_TEST_SUITE_P(
    Sources, FormatLines,
    ::testing::Values(
        FormatCase{
            "Columns", "loop:\n LDAU 1 # one\n\tOUT\n  JNZ   loop\n",
            "loop:\n        LDAU  1                 # one\n        OUT\n        JNZ   loop\n"},
        FormatCase{"Declarations", "  x   =  5   #start\n\tCONST\tk\t$FF\n",
                   "x = 5                           #start\nCONST k $FF\n"},
        FormatCase{"SeveralStatements", "LDAU 1;PUSH ;  ; OUT\n", "        LDAU 1; PUSH; OUT\n"},
        FormatCase{"CommentsAloneKeepTheirSide", "# head\n   # body  \n",
                   "# head\n        # body\n"},
        FormatCase{"LineEndsStay", "OUT\r\nNOT\n\rSTOP\r\n\rPUSH\r",
                   "        OUT\r\n        NOT\n\r        STOP\r\n\r        PUSH\r"},
        FormatCase{"LoneCrIsText", "LDAU 1\r2\n", "        LDAU  1\r2\n"},
        FormatCase{"ErrorsStayErrors", "  FOO   bar\nLDAU  1 2 3\n",
                   "        FOO bar\n        LDAU  1 2 3\n"},
        FormatCase{"BlanksOnly", "   \t\n", "\n"},
        FormatCase{"ZeroByteLeavesAllAlone", std::string("  OUT\n\0  NOT", 12),
                   std::string("  OUT\n\0  NOT", 12)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavrin::lsp
