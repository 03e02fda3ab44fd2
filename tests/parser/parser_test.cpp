/*
 * Tests the assembler through Programm, which assembles into a machine of a given memory size and
 * reports ok, records, wp, error line and text, and whether memory was left empty. Table-driven
 * cases pin down exact records for accepted sources and the exact line and message for refused
 * ones, including sources that overflow memory. Other tests work on the Assembly returned by
 * Assemble, which keeps records, their source statements and the symbol tables, and on a Session
 * that must be reset after a failed load. The cases show a fixed layout: code first, then an
 * appended STOP when there are variables, then one VAR record per variable in bucket order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <string>
#include <utility>
#include <vector>

#include "assembler/assembly.h"
#include "assembler/symbol_table.h"
#include "isa/opcodes.h"
#include "session/session.h"
#include "tests/support/case_name.h"
#include "tests/support/programm.h"

namespace tavrin {
namespace {

using test::Lines;
using test::Programm;
using test::Record;

// ---- sources that assemble -------------------------------------------------

struct GoodCase {
    // Used both for the printed case and, through NameField, as the instance name, so it must be a
    // valid test name.
    const char* name;
    std::string source;
    // Expected memory in order; a label operand is the target address minus one, so a label at
    // address 0 shows as -1.
    std::vector<Record> records;
};

// Prints the source quoted and only the number of records, keeping failure output short.
void PrintTo(const GoodCase& c, std::ostream* os) {
    *os << c.name << ": " << test::Quoted(c.source) << ", " << c.records.size() << " records";
}

class Assembles : public ::testing::TestWithParam<GoodCase> {};

TEST_P(Assembles, IntoTheseRecords) {
    const auto result = Programm(GetParam().source);
    ASSERT_EQ(result.ok, 1) << result.errorLine << ": " << result.errorText;
    EXPECT_EQ(result.records, GetParam().records);
    // wp must equal the record count, e.g. 6 for WorkedExample.
    EXPECT_EQ(result.wp, static_cast<Word>(GetParam().records.size()));
    EXPECT_EQ(result.errorLine, 0);
    EXPECT_EQ(result.errorText, "");
}

// WorkedExample traces the layout: four instructions at 0 to 3, STOP appended at 4, count's VAR at
// 5, so both LDAD and STAD carry 5 and JMP start carries -1.
INSTANTIATE_TEST_SUITE_P(
    Sources, Assembles,
    ::testing::Values(
        GoodCase{"EmptySource", "", {}},
        GoodCase{"OnlyCommentsAndDeclarations", "# x\n\nCONST k 5\nstart:\n", {}},
        GoodCase{
            "WorkedExample",
            "count = 5\nstart:\nLDAD count\nADDU 1\nSTAD count\nJMP start\n",
            {{OP_LDAD, 5}, {OP_ADDU, 1}, {OP_STAD, 5}, {OP_JMP, -1}, {OP_STOP, 0}, {OP_VAR, 5}}},
        GoodCase{"OneVariableOperand", "LDAD a", {{OP_LDAD, 2}, {OP_STOP, 0}, {OP_VAR, 0}}},
        GoodCase{"NoVariablesNoAppendedStop", "LDAU 1", {{OP_LDAU, 1}}},
        GoodCase{"LastStatementStopInAnyCase",
                 "LDAD a\nsToP",
                 {{OP_LDAD, 2}, {OP_STOP, 0}, {OP_VAR, 0}}},
        GoodCase{"LastStatementALabelGetsStop",
                 "LDAD a\nend:",
                 {{OP_LDAD, 2}, {OP_STOP, 0}, {OP_VAR, 0}}},
        GoodCase{"LastStatementADeclarationGetsStop",
                 "LDAD a\nSTOP\nb = 3",
                 {{OP_LDAD, 3}, {OP_STOP, 0}, {OP_STOP, 0}, {OP_VAR, 0}, {OP_VAR, 3}}},
        GoodCase{"PrefixesAlone", "LDAU $\nLDAU %", {{OP_LDAU, 0}, {OP_LDAU, 0}}},
        GoodCase{"NumbersWrap",
                 "LDAU 4294967296\nLDAU $FFFFFFFF\nLDAU 99999999999999999999",
                 {{OP_LDAU, 0}, {OP_LDAU, -1}, {OP_LDAU, 1661992959}}},
        GoodCase{"NumberForms",
                 "LDAU $1f\nLDAU %101\nLDAU 007",
                 {{OP_LDAU, 31}, {OP_LDAU, 5}, {OP_LDAU, 7}}},
        GoodCase{"Constants",
                 "CONST a 5\nCONST b a\nCONST C $10 junk\nLDAU b\nLDAU c",
                 {{OP_LDAU, 5}, {OP_LDAU, 16}}},
        GoodCase{"ConstantNamedLikeAHexDigitWins", "CONST ff 3\nLDAU ff", {{OP_LDAU, 3}}},
        GoodCase{"UseBeforeDeclarationStartsAtZero",
                 "STAD x\nx = 7",
                 {{OP_STAD, 2}, {OP_STOP, 0}, {OP_VAR, 0}}},
        GoodCase{
            "DeclarationBeforeUse", "x = 7\nSTAD x", {{OP_STAD, 2}, {OP_STOP, 0}, {OP_VAR, 7}}},
        GoodCase{"FirstDeclarationWins",
                 "x = 1\nx = 2\nLDAD x",
                 {{OP_LDAD, 2}, {OP_STOP, 0}, {OP_VAR, 1}}},
        GoodCase{"DeclarationValues",
                 "a = abc\nb = 12ab\nc = 5 = 6\nd =\ne = $10\nf = %11\ng = -$10\nh = -1\n"
                 "CONST k 9\nk2 = k\n",
                 // buckets: a 97, b 98, c 99, d 100, e 101, f 102, g 103, h 104, k2 135
                 {{OP_STOP, 0},
                  {OP_VAR, 0},
                  {OP_VAR, 12},
                  {OP_VAR, 5},
                  {OP_VAR, 0},
                  {OP_VAR, 16},
                  {OP_VAR, 3},
                  {OP_VAR, -16},
                  {OP_VAR, -1},
                  {OP_VAR, 0}}},
        GoodCase{"VarStatementInTheProgram",
                 "VAR 7\nLDAU 1\nVAR $ff",
                 {{OP_VAR, 7}, {OP_LDAU, 1}, {OP_VAR, 255}}},
        GoodCase{"SameNameInAllThreeTables",
                 "n:\nLDAD n\nCONST n 3\nLDAU n\nJMP n",
                 {{OP_LDAD, 4}, {OP_LDAU, 3}, {OP_JMP, -1}, {OP_STOP, 0}, {OP_VAR, 0}}},
        GoodCase{"MnemonicAsAName",
                 "ldau:\nLDAD stop\nJMP ldau",
                 {{OP_LDAD, 3}, {OP_JMP, -1}, {OP_STOP, 0}, {OP_VAR, 0}}},
        GoodCase{"LabelsForwardAndBackward",
                 "JMP later\nback:\nLDAU 1\nlater:\nJMP back\nSTOP",
                 {{OP_JMP, 1}, {OP_LDAU, 1}, {OP_JMP, 0}, {OP_STOP, 0}}},
        GoodCase{"TwoLabelsOnePlace",
                 "a:\nb:\nLDAU 1\nJMP a\nJMP b",
                 {{OP_LDAU, 1}, {OP_JMP, -1}, {OP_JMP, -1}}},
        GoodCase{"NamesAreCaseInsensitive",
                 "Loop:\nLDAD Total\nSTAD TOTAL\nJMP LOOP",
                 {{OP_LDAD, 4}, {OP_STAD, 4}, {OP_JMP, -1}, {OP_STOP, 0}, {OP_VAR, 0}}},
        GoodCase{"MnemonicsInAnyCase",
                 "ldau 7\nLdau 7\nLDAU 7",
                 {{OP_LDAU, 7}, {OP_LDAU, 7}, {OP_LDAU, 7}}},
        GoodCase{"SemicolonsAndComment", "LDAU 5 ; ADDU 3 # add", {{OP_LDAU, 5}, {OP_ADDU, 3}}},
        GoodCase{
            "LabelAndInstructionOnOneLine", "loop:;LDAU 5;JMP loop", {{OP_LDAU, 5}, {OP_JMP, -1}}},
        GoodCase{"ThirdWordIgnored", "LDAU 5 6", {{OP_LDAU, 5}}},
        GoodCase{"CommentInsideAWord", "LDAU 5#3", {{OP_LDAU, 5}}},
        GoodCase{"TabsAndBlanks", "  ldau\t\t7  # seven", {{OP_LDAU, 7}}},
        GoodCase{"ZeroByteEndsTheSource", std::string("LDAU 1\0FOO", 10), {{OP_LDAU, 1}}},
        GoodCase{"UnderscoreNames",
                 "_x = 4\nLDAD _x\nCALL _f\n_f:\nRET",
                 {{OP_LDAD, 4}, {OP_CALL, 1}, {OP_RET, 0}, {OP_STOP, 0}, {OP_VAR, 4}}},
        // 'sum' is bucket 43 and 'i' bucket 105, whatever their order in the source.
        GoodCase{"BucketOrderSumBeforeI",
                 "i = 1\nsum = 2\nLDAD i\nLDAD sum",
                 {{OP_LDAD, 4}, {OP_LDAD, 3}, {OP_STOP, 0}, {OP_VAR, 2}, {OP_VAR, 1}}},
        // 'a' (97) before 'b' (98) although declared after it.
        GoodCase{"BucketOrderAB",
                 "b = 1\na = 2\nLDAD a\nLDAD b\nSTOP",
                 {{OP_LDAD, 3}, {OP_LDAD, 4}, {OP_STOP, 0}, {OP_VAR, 2}, {OP_VAR, 1}}},
        // 'hh' and 'pp' share bucket 0; the later entry comes first.
        GoodCase{"SharedBucketLatestFirst",
                 "hh = 1\npp = 2\nLDAD hh\nLDAD pp",
                 {{OP_LDAD, 4}, {OP_LDAD, 3}, {OP_STOP, 0}, {OP_VAR, 2}, {OP_VAR, 1}}},
        GoodCase{"FirstUseEntersTheVariable",
                 "LDAD pp\nhh = 1\nLDAD hh",
                 {{OP_LDAD, 4}, {OP_LDAD, 3}, {OP_STOP, 0}, {OP_VAR, 1}, {OP_VAR, 0}}}),
    test::NameField());

// ---- sources that fail -----------------------------------------------------

struct BadCase {
    // As with GoodCase, the name becomes the instance name.
    const char* name;
    std::string source;
    // The 1-based source line of the refusal; a CR LF pair counts as one line end.
    Word line;
    std::string text;
};

void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name << ": " << test::Quoted(c.source) << " fails in line " << c.line << ": "
        << test::Quoted(c.text);
}

class Fails : public ::testing::TestWithParam<BadCase> {};

TEST_P(Fails, WithLineAndMessageAndAnEmptyMemory) {
    const auto result = Programm(GetParam().source);
    // A refusal leaves wp at 0 and nothing in memory, whatever had been made before the error.
    EXPECT_EQ(result.ok, 0);
    EXPECT_EQ(result.errorLine, GetParam().line);
    EXPECT_EQ(result.errorText, GetParam().text);
    EXPECT_EQ(result.wp, 0);
    EXPECT_TRUE(result.memoryEmpty);
}

// Two passes decide which error is reported: one that collects statements finds unknown commands
// and bad names or values across the whole source first, and only then does emission report
// garbage, missing labels or overflow, in list order.
INSTANTIATE_TEST_SUITE_P(
    Sources, Fails,
    ::testing::Values(
        BadCase{"SignedImmediate", "LDAU -1", 1, "Invalid numerical/constant: LDAU -1"},
        BadCase{"BadBinary", "LDAU %102", 1, "Invalid numerical/constant: LDAU %102"},
        BadCase{"UndeclaredConstant", "LDAU ff", 1, "Invalid numerical/constant: LDAU ff"},
        BadCase{"ConstantUsedBeforeDeclaration", "LDAU k\nCONST k 5", 1,
                "Invalid numerical/constant: LDAU k"},
        BadCase{"MissingImmediate", "LDAU", 1, "Invalid numerical/constant: LDAU"},
        BadCase{"VarWithoutOperand", "VAR", 1, "Invalid numerical/constant: VAR"},
        BadCase{"ConstantTwice", "CONST a 5\nCONST a 7", 2, "Constant already declared: CONST a 7"},
        BadCase{"ConstantWithoutValue", "CONST a", 1, "Invalid numerical/constant: CONST a"},
        BadCase{"ConstAlone", "CONST", 1, "Invalid constant name: CONST"},
        BadCase{"BadConstantNameBeforeBadValue", "CONST 1a x", 1,
                "Invalid constant name: CONST 1a x"},
        BadCase{"BadValueBeforeRepeat", "CONST a 1\nCONST a -1", 2,
                "Invalid numerical/constant: CONST a -1"},
        BadCase{"LabelTwice", "loop:\nLDAU 1\nLoop:", 3, "Lable already declared: Loop:"},
        BadCase{"EmptyLabel", ":", 1, "Invalid lable name: :"},
        BadCase{"BlankInLabel", "loop :", 1, "Invalid lable name: loop :"},
        BadCase{"DeclarationEndingInColon", "x = 5:", 1, "Invalid lable name: x = 5:"},
        BadCase{"ConstWithEquals", "CONST k = 5", 1, "Invalid variable name: CONST k = 5"},
        BadCase{"VariableOperandIsAnAddress", "LDAD 5", 1, "Invalid variable name: LDAD 5"},
        BadCase{"MissingVariable", "STAD", 1, "Invalid variable name: STAD"},
        BadCase{"EmptyDeclarationName", "= 5", 1, "Invalid variable name: = 5"},
        BadCase{"BadLabelOperand", "JMP 1abc", 1, "Invalid lable name: JMP 1abc"},
        BadCase{"MissingLabelOperand", "CALL", 1, "Invalid lable name: CALL"},
        BadCase{"ParameterNotAllowed", "STOP 1", 1, "No parameter allowed: STOP 1"},
        BadCase{"LabelAndInstructionWithoutSemicolon", "loop: LDAU 5", 1,
                "Unknown command: loop: LDAU 5"},
        BadCase{"MnemonicGluedToOperand", "LDAU5", 1, "Unknown command: LDAU5"},
        BadCase{"NonAsciiName", "LDAD caf\xE9", 1, "Invalid variable name: LDAD caf\xE9"},
        BadCase{"NonAsciiMnemonic", "LD\xC4\xB0U 1", 1, "Unknown command: LD\xC4\xB0U 1"},
        BadCase{"LabelNotFound", "LDAU 1\nJMP nowhere\nLDAU 2", 2, "Label not found: JMP nowhere"},
        BadCase{"Garbage", "LDAU 5 6 7", 1, "Garbage at end of line: LDAU 5 6 7"},
        BadCase{"GarbageQuotesNormalisedText", "\n  ldau\t\t7  8 9  # seven", 2,
                "Garbage at end of line: ldau 7 8 9"},
        // The collection pass finishes before any emission check.
        BadCase{"CollectionErrorBeforeEarlierGarbage", "LDAU 1 2 3\n\n\n\n\n\n\n\nFOO", 9,
                "Unknown command: FOO"},
        BadCase{"CollectionErrorBeforeEarlierMissingLabel", "JMP x\nLDAU -1", 2,
                "Invalid numerical/constant: LDAU -1"},
        BadCase{"EmissionErrorsInListOrder", "JMP x\nLDAU 1 2 3", 1, "Label not found: JMP x"},
        BadCase{"SharedLineQuotesOnlyTheStatement", "LDAU 1\nLDAU 1; FOO ; LDAU 2", 2,
                "Unknown command: FOO"},
        BadCase{"CrLfLineNumbers", "LDAU 1\r\n\r\nFOO\r\n", 3, "Unknown command: FOO"},
        BadCase{"LoneCrIsNoLineEnd", "LDAU 1\rFOO\nBAR", 1,
                "Invalid numerical/constant: LDAU 1\rFOO"},
        BadCase{"DeclarationStillChecksTheName", "x y = 1", 1, "Invalid variable name: x y = 1"}),
    test::NameField());

// ---- every mnemonic --------------------------------------------------------

TEST(Vocabulary, EveryMnemonicAssemblesToItsOpcodeWithItsOperandForm) {
    // Every mnemonic is tried with an operand of its own kind, and then with the operand count it
    // must refuse.
    for (const OpcodeInfo& info : kOpcodeTable) {
        // target is declared first, at address 0, so each label operand is expected as -1.
        std::string source = "target:\n";
        std::string line = std::string(info.mnemonic);
        Word expected = 0;
        switch (info.kind) {
            case OperandKind::None:
                break;
            case OperandKind::Immediate:
                line += " 9";
                expected = 9;
                break;
            case OperandKind::Variable:
                line += " v";
                expected = 2;  // behind the record and the appended STOP
                break;
            case OperandKind::Label:
                line += " target";
                expected = -1;
                break;
        }
        const auto result = Programm(source + line);
        ASSERT_EQ(result.ok, 1) << line << ": " << result.errorText;
        ASSERT_FALSE(result.records.empty()) << line;
        EXPECT_EQ(result.records[0], (Record{info.opcode, expected})) << line;
        // A second word where none is allowed, or none where one is needed, fails.
        const auto wrong =
            Programm(info.kind == OperandKind::None ? line + " 1" : std::string(info.mnemonic));
        EXPECT_EQ(wrong.ok, 0) << info.mnemonic;
    }
}

TEST(Vocabulary, MnemonicsAreFoldedWithoutTheLocale) {
    // Under a Turkish locale toupper('i') is not 'I'; the assembler must not care.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // setlocale's returned string may be overwritten by the next call, so it is copied before the
    // locale is switched.
    const std::string saved = previous != nullptr ? previous : "C";
    // Two spellings of the Turkish locale are tried, and the test is skipped when neither exists
    // rather than passing without checking.
    if (std::setlocale(LC_ALL, "tr_TR.UTF-8") == nullptr &&
        std::setlocale(LC_ALL, "tr_TR.ISO-8859-9") == nullptr) {
        GTEST_SKIP() << "no Turkish locale installed";
    }
    const auto result = Programm("ldau 1\nif 1\nlink:\njmp link");
    // The locale is restored before any assertion, since a failing ASSERT returns at once and
    // would leave it changed for later tests.
    std::setlocale(LC_ALL, saved.c_str());
    ASSERT_EQ(result.ok, 1) << result.errorText;
    // link: sits at address 2, so jmp link carries 1; "if" and "link" contain the i that Turkish
    // rules would fold to a dotted capital.
    EXPECT_EQ(result.records, (std::vector<Record>{{OP_LDAU, 1}, {OP_IF, 1}, {OP_JMP, 1}}));
}

// ---- symbol buckets ------------------------------------------------------

TEST(SymbolBuckets, MatchTheHashOfTheLowerCaseName) {
    // Trace with h = h * 63 + c mod 512: 's' 115, then 115*63+117 = 7362 gives 194, then
    // 194*63+109 = 12331 gives 43; "hh" is 104*64 = 6656 = 13*512, hence bucket 0, and "pp"
    // likewise 14*512.
    EXPECT_EQ(SymbolBucket("sum"), 43u);
    EXPECT_EQ(SymbolBucket("i"), 105u);
    EXPECT_EQ(SymbolBucket("hh"), 0u);
    EXPECT_EQ(SymbolBucket("pp"), 0u);
    EXPECT_EQ(SymbolBucket("a"), 97u);
    // h * 63 mod 512 after each step gives the same bucket as the full 32-bit hash.
    std::uint32_t h = 0;
    const std::string long_name = "a_rather_long_variable_name_that_wraps_the_hash_12345";
    // Taking the remainder at each step cannot change the result, because 512 divides 2^32 and the
    // modulo passes through multiplication and addition.
    for (const char c : long_name) h = (h * 63u + static_cast<unsigned char>(c)) % 512u;
    EXPECT_EQ(SymbolBucket(long_name), h);
}

// ---- the memory bound ------------------------------------------------------

struct BoundCase {
    const char* name;
    std::string source;
    Word ok;
    // Only checked when ok is 1; refusals must always leave wp at 0.
    Word wp;  // when ok
    Word line;
    std::string text;
};

// The sources are up to 1100 lines: their line count stands for them.
void PrintTo(const BoundCase& c, std::ostream* os) {
    // The sources are generated one statement per line, so counting LF gives their length.
    const auto lines = std::count(c.source.begin(), c.source.end(), '\n');
    *os << c.name << ": " << lines << " lines, ok " << c.ok << ", wp " << c.wp << ", line "
        << c.line << ": " << test::Quoted(c.text);
}

class MemoryBound : public ::testing::TestWithParam<BoundCase> {};

TEST_P(MemoryBound, RefusesWhatDoesNotFitWithoutWritingOutside) {
    const BoundCase& c = GetParam();
    const auto result = Programm(c.source);
    EXPECT_EQ(result.ok, c.ok);
    EXPECT_EQ(result.errorLine, c.line);
    EXPECT_EQ(result.errorText, c.text);
    // A refusal must also leave memory empty, checked in place of wp.
    if (c.ok == 1) {
        EXPECT_EQ(result.wp, c.wp);
    } else {
        EXPECT_EQ(result.wp, 0);
        EXPECT_TRUE(result.memoryEmpty);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sources, MemoryBound,
    ::testing::Values(
        BoundCase{"Exactly1024Fit", Lines("LDAU 1", 1024), 1, 1024, 0, ""},
        BoundCase{"Record1025IsRefused", Lines("LDAU 1", 1024) + "LDAU 2\n", 0, 0, 1025,
                  "Program too large for memory: LDAU 2"},
        BoundCase{"DeclarationsAndLabelsTakeNoRecord",
                  "CONST k 1\nx:\n" + Lines("LDAU k", 1024) + "y:\n", 1, 1024, 0, ""},
        // 1022 records + STOP + one VAR fill the memory exactly.
        BoundCase{"VariablesFillTheLastRecord", "x = 3\n" + Lines("LDAD x", 1022), 1, 1024, 0, ""},
        // The VAR record of x no longer fits: its declaration is quoted.
        BoundCase{"VarRecordQuotesTheDeclaration", "x = 3\n" + Lines("LDAD x", 1023), 0, 0, 1,
                  "Program too large for memory: x = 3"},
        BoundCase{"VarRecordQuotesTheFirstUse", Lines("LDAU 1", 1022) + "STAD y\ny = 4\n", 0, 0,
                  1023, "Program too large for memory: STAD y"},
        // The appended STOP no longer fits: the last statement is quoted.
        BoundCase{"AppendedStopQuotesTheLastStatement",
                  "LDAD x\n" + Lines("LDAU 1", 1023) + "done:\n", 0, 0, 1025,
                  "Program too large for memory: done:"},
        // Errors found in the collection pass come first, emission errors in list order.
        BoundCase{"CollectionErrorWins", Lines("LDAU 1", 1100) + "FOO\n", 0, 0, 1101,
                  "Unknown command: FOO"},
        BoundCase{"EarlierMissingLabelWins", "JMP nowhere\n" + Lines("LDAU 1", 1100), 0, 0, 1,
                  "Label not found: JMP nowhere"},
        BoundCase{"FirstRecordPastTheEndWinsOverLaterErrors",
                  Lines("LDAU 1", 1025) + "JMP nowhere\n", 0, 0, 1025,
                  "Program too large for memory: LDAU 1"}),
    test::NameField());

TEST(MemoryBound, SmallerMemoriesAreRespectedToo) {
    // Three records without variables fit a memory of 3 exactly.
    EXPECT_EQ(Programm("LDAU 1\nLDAU 2\nLDAU 3", 3).ok, 1);
    // LDAD a forces an appended STOP as the fourth record, which no longer fits in 3; it quotes
    // the last statement, LDAU 3.
    const auto result = Programm("LDAD a\nLDAU 2\nLDAU 3", 3);
    EXPECT_EQ(result.ok, 0);
    EXPECT_EQ(result.errorText, "Program too large for memory: LDAU 3");
    // The overflow refusal is recognised by its message text; other refusals are not.
    EXPECT_TRUE(IsProgramTooLarge(result.errorText));
    EXPECT_FALSE(IsProgramTooLarge("Label not found: JMP x"));
}

// ---- the assembly without a machine --------------------------------------

std::vector<Record> RecordsOf(const Assembly& assembly) {
    std::vector<Record> records;
    for (const Assembly::Record& r : assembly.records)
        records.push_back({r.instruction.opcode, r.instruction.Operand()});
    return records;
}

using Sources = std::vector<std::pair<Word, std::string>>;

// Laid out as LDAD 0, ADDU 1, JMP 2, STOP 3, then m at 4 and n at 5, so LDAD N carries 5 and JMP
// Loop carries -1 for loop at 0.
TEST(Assembly, HoldsTheRecordsWithTheirSourcesAndTheSymbolTables) {
    const Assembly assembly =
        Assemble("n = 2\nm = -$10\n\nCONST k 4\nloop:\nLDAD N\n  ADDU\tk\nJMP Loop\n");
    ASSERT_TRUE(assembly.Ok()) << assembly.error->text;
    // 'm' (bucket 109) is laid out before 'n' (110).
    EXPECT_EQ(
        RecordsOf(assembly),
        (std::vector<Record>{
            {OP_LDAD, 5}, {OP_ADDU, 4}, {OP_JMP, -1}, {OP_STOP, 0}, {OP_VAR, -16}, {OP_VAR, 2}}));
    Sources sources;
    for (const RecordSource& source : assembly.RecordSources())
        sources.emplace_back(source.line, source.text);
    // Appended records have no line; their text is the record itself.
    EXPECT_EQ(sources, (Sources{{6, "LDAD N"},
                                {7, "ADDU k"},
                                {8, "JMP Loop"},
                                {0, "STOP"},
                                {0, "VAR -16"},
                                {0, "VAR 2"}}));
    EXPECT_EQ(assembly.labels.Find("loop")->value, -1);
    EXPECT_EQ(assembly.constants.Find("k")->value, 4);
    EXPECT_EQ(assembly.VariableAddress("N"), 5);
    EXPECT_EQ(assembly.VariableAddress("m"), 4);
    // k is only a constant, so it has no variable address.
    EXPECT_EQ(assembly.VariableAddress("k"), std::nullopt);
}

TEST(Assembly, ARecordThatDoesNotFitQuotesTheStatementItStandsFor) {
    const Assembly assembly = Assemble("x = 3\nLDAD x\nend:");
    ASSERT_EQ(assembly.records.size(), 3u);  // LDAD, the appended STOP, x's VAR
    const std::vector<std::pair<Word, std::string>> expected = {
        {2, "Program too large for memory: LDAD x"},
        {3, "Program too large for memory: end:"},   // the last statement
        {1, "Program too large for memory: x = 3"},  // the variable's first occurrence
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // TooLarge can be asked for any record index, giving the refusal that record would cause
        // wherever memory ends.
        const AssemblyError refusal = assembly.TooLarge(i);
        EXPECT_EQ(std::make_pair(refusal.line, refusal.text), expected[i]) << "record " << i;
    }
}

// A source that fails to assemble, with the records made before its error and the expected
// refusal.
struct PartialCase {
    const char* name;
    std::string source;
    std::vector<Record> records;
    Word line;
    std::string text;
};

void PrintTo(const PartialCase& c, std::ostream* os) {
    *os << c.name << ": " << test::Quoted(c.source) << " fails in line " << c.line;
}

// A failed assembly keeps the records made before its error, so that a session
// loading them reports a record that does not fit first, as it comes first.
class FailedAssembly : public ::testing::TestWithParam<PartialCase> {};

// Assemble itself keeps the records made before its error, unlike Programm, which leaves memory
// empty.
TEST_P(FailedAssembly, KeepsTheRecordsBeforeItsError) {
    const Assembly assembly = Assemble(GetParam().source);
    ASSERT_FALSE(assembly.Ok());
    EXPECT_EQ(RecordsOf(assembly), GetParam().records);
    EXPECT_EQ(assembly.error->line, GetParam().line);
    EXPECT_EQ(assembly.error->text, GetParam().text);
    // A failed assembly gives no variable addresses, even for x that every source here uses.
    EXPECT_EQ(assembly.VariableAddress("x"), std::nullopt);
}

// LDAD x still carries 4 in every case, the address x has when every line and the STOP count as
// records, even where the garbage line makes none.
INSTANTIATE_TEST_SUITE_P(
    Sources, FailedAssembly,
    ::testing::Values(
        PartialCase{"CollectionErrorMakesNoRecord", "LDAD x\nFOO", {}, 2, "Unknown command: FOO"},
        PartialCase{"GarbageMakesNoRecord",
                    "LDAD x\nLDAU 2 3 4\nLDAU 5",
                    {{OP_LDAD, 4}},
                    2,
                    "Garbage at end of line: LDAU 2 3 4"},
        PartialCase{"MissingLabelMakesItsRecord",
                    "LDAD x\nJMP nowhere\nLDAU 5",
                    {{OP_LDAD, 4}, {OP_JMP, 0}},
                    2,
                    "Label not found: JMP nowhere"}),
    test::NameField());

// ---- loading into a session -----------------------------------------------

TEST(Loading, AFailureLeavesTheControllerResetAndCleared) {
    // The memory size; the accumulator is set to 77 first so the test can see it reset to 0.
    Session session(1024);
    session.Machine().State().akku.Set(77);
    const ProgramResult result = session.Programm("LDAU 1\nLDAU 2\nJMP missing");
    ASSERT_FALSE(result.Ok());
    const MachineState& state = session.Machine().State();
    EXPECT_EQ(state.akku.Get(), 0);
    EXPECT_EQ(state.cp.Get(), 0);
    EXPECT_EQ(state.wp.Get(), 0);
    // After the reset the stack pointer is back at the last address of 1024 words, 1023.
    EXPECT_EQ(state.sp.Get(), 1023);
    // Records 0 and 2 read opcode 0 again, though LDAU 1 and the JMP were made before the error.
    EXPECT_EQ(state.memory.RecordAt(0)->opcode, 0);
    EXPECT_EQ(state.memory.RecordAt(2)->opcode, 0);
    EXPECT_EQ(result.ErrorReport(), "Parser Error: [Line: 3] Label not found: JMP missing");
}

// At the end of memory a line with garbage makes no record and is refused for
// its garbage; a jump to a missing label makes its record first, which no
// longer fits.
TEST(Loading, AtTheEndOfMemoryTheFirstErrorInRecordOrderWins) {
    // With a memory of 2, the third line is refused for its garbage because it makes no record
    // that could overflow.
    EXPECT_EQ(Programm("LDAU 1\nLDAU 2\nLDAU 3 4 5", 2).errorText,
              "Garbage at end of line: LDAU 3 4 5");
    // Here JMP nowhere makes its record as the third, which does not fit in 2, so overflow is
    // reported before the missing label.
    EXPECT_EQ(Programm("LDAU 1\nLDAU 2\nJMP nowhere", 2).errorText,
              "Program too large for memory: JMP nowhere");
}

// What a front end without a controller (the language server) reports must be
// what "Programm" reports, the statement it quotes included.
TEST(Loading, LoadErrorIsWhatProgrammReports) {
    // The last two cases cover both branches: "OUT ; FOO" fails, while "OUT\nSTOP" assembles and
    // is skipped after the first check.
    const std::pair<std::string, Word> cases[] = {
        {"LDAU 1\nLDAU 2\nLDAU 3 4 5", 2},
        {"LDAU 1\nLDAU 2\nJMP nowhere", 2},
        {"x = 3\nLDAD x\nend:", 2},
        {"OUT ; FOO\n", 1024},
        {"OUT\nSTOP", 1024},
    };
    for (const auto& [source, memory] : cases) {
        const Assembly assembly = Assemble(source);
        const std::optional<AssemblyError> error =
            assembly.LoadError(static_cast<std::size_t>(memory));
        const auto programmed = Programm(source, memory);
        // LoadError must return an error exactly when Programm refuses the same source at the same
        // memory size.
        ASSERT_EQ(error.has_value(), programmed.ok == 0) << source;
        if (!error) continue;
        EXPECT_EQ(error->line, programmed.errorLine) << source;
        EXPECT_EQ(error->text, programmed.errorText) << source;
        // error->statement indexes assembly.statements; for "OUT ; FOO" it names the statement
        // FOO, whose text ends the message.
        ASSERT_LT(error->statement, assembly.statements.size());
        const Statement& quoted = assembly.statements[error->statement];
        EXPECT_EQ(quoted.line, error->line) << source;
        EXPECT_TRUE(error->text.ends_with(quoted.text)) << source;
    }
}

// ---- any bytes ----------------------------------------------------------------

TEST(AnyBytes, EveryByteValueInEveryPositionIsHandled) {
    // Each byte value as a whole source, as a mnemonic character, as an operand
    // character and as a name character: no crash, and a clear verdict.
    const std::vector<std::pair<std::string, std::string>> frames = {
        {"", ""}, {"LDAU 1", ""}, {"", "LDAU 1"}, {"LD", "U 1"}, {"LDAD x", ""}, {"x", ":"}};
    // 256 bytes in each of six frames give 1536 sources; only a crash or an ok-less result with an
    // empty message fails.
    for (int b = 0; b < 256; ++b) {
        for (const auto& [before, after] : frames) {
            std::string source = before;
            source.push_back(static_cast<char>(b));
            source.append(after);
            const auto result = Programm(source);
            EXPECT_TRUE(result.ok == 1 || !result.errorText.empty()) << "byte " << b;
        }
    }
}

}  // namespace
}  // namespace tavrin
