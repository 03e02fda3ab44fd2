// Each feature of the server, driven through its message loop as a client
// drives it.
#include <gtest/gtest.h>

#include <set>

#include "assembler/word_styles.h"
#include "isa/opcodes.h"
#include "tests/lsp/lsp_client.h"
#include "tests/support/programm.h"

namespace tavrin::lsp::test {
namespace {

// A source with exactly one error, and the zero-based range that diagnostic must cover.
struct DiagnosticCase {
    const char* name;
    std::string source;
    Json range;
};

class Diagnostic : public ::testing::TestWithParam<DiagnosticCase> {};

// The message is the one the window shows after "Parser Error: [Line: n] ",
// over the statement it quotes.
TEST_P(Diagnostic, IsTheWindowsMessageOverItsStatement) {
    const DiagnosticCase& c = GetParam();
    Conversation client;
    client.Open(c.source);
    client.Run();
    const auto published = client.Diagnostics();
    ASSERT_EQ(published.size(), 1u);
    ASSERT_EQ(published[0].size(), 1u) << published[0].dump();
    // Programm gives the window's verdict on the same source. Here ok is 0, errorText is the
    // message and errorLine is one-based, which is why the published zero-based start line gets 1
    // added.
    const auto window = tavrin::test::Programm(c.source);
    ASSERT_EQ(window.ok, 0);
    EXPECT_EQ(published[0][0]["message"], window.errorText);
    EXPECT_EQ(published[0][0]["range"], c.range);
    EXPECT_EQ(published[0][0]["severity"], 1);
    EXPECT_EQ(static_cast<int>(published[0][0]["range"]["start"]["line"]) + 1, window.errorLine);
}

std::string ManyRecords(int count) {
    std::string source;
    for (int i = 0; i < count; ++i) source += "NOT\n";
    return source;
}

// The ranges cover the statement only. In "  FOO   2  # why" that is columns 2 to 9, without the
// leading blanks or the comment. A second statement after ';' gets its own columns 9 to 15.
INSTANTIATE_TEST_SUITE_P(
    Sources, Diagnostic,
    ::testing::Values(
        DiagnosticCase{"UnknownCommand", "LDAU 1\n  FOO   2  # why\n", Range(1, 2, 1, 9)},
        DiagnosticCase{"SecondStatementOfALine", "LDAU 1 ; LDAD 5\n", Range(0, 9, 0, 15)},
        DiagnosticCase{"MissingLabel", "JMP nowhere\nSTOP\n", Range(0, 0, 0, 11)},
        DiagnosticCase{"ConstantTwice", "CONST k 1\nCONST k 2", Range(1, 0, 1, 9)},
        DiagnosticCase{"RecordBeyondMemory", ManyRecords(1025), Range(1024, 0, 1024, 3)}),
    [](const auto& info) { return std::string(info.param.name); });

// Three publications are expected. The first reports FOO, then an empty array once the edit makes
// "OUT" of it, then a new error after "OUT" becomes "JMP x".
TEST(Diagnostics, AreClearedWhenTheTextAssembles) {
    Conversation client;
    client.Open("LDAU 1\nFOO 2\n");
    client.Edit(1, 0, 1, 5, "OUT");
    client.Edit(1, 0, 1, 3, "JMP x");
    client.Run();
    const auto published = client.Diagnostics();
    ASSERT_EQ(published.size(), 3u);
    EXPECT_EQ(published[0][0]["message"], "Unknown command: FOO 2");
    EXPECT_EQ(published[1], Json::array());
    EXPECT_EQ(published[2][0]["message"], "Label not found: JMP x");
}

// (line, start, length, token type) of each token, from the relative encoding.
std::vector<std::array<int, 4>> Decode(const Json& data) {
    std::vector<std::array<int, 4>> tokens;
    int line = 0, start = 0;
    for (std::size_t i = 0; i + 5 <= data.size(); i += 5) {
        const int deltaLine = data[i];
        line += deltaLine;
        // The start counts from the previous token only on the same line. After a line change it
        // is absolute. For example, (0,0,5) then (0,6,1) arrive with start values 0 and 6, while a
        // first token at column 1 of a new line arrives as 1.
        start =
            deltaLine == 0 ? start + static_cast<int>(data[i + 1]) : static_cast<int>(data[i + 1]);
        tokens.push_back({line, start, data[i + 2], data[i + 3]});
    }
    return tokens;
}

TEST(SemanticTokens, ColourEachWordByItsClassWithTheStyleTablesLegend) {
    Conversation client;
    client.Open("CONST k $10\nloop: ; LDAU k # c\n\tJMP loop\nx = -3\nFOO bar\n");
    const int id = client.OnDocument("textDocument/semanticTokens/full");
    client.Run();
    // Id 0 is the initialize reply from the conversation's own start. Its legend must list token
    // types so that index i is the type of WordClass value i.
    const Json legend =
        client.Result(0)["capabilities"]["semanticTokensProvider"]["legend"]["tokenTypes"];
    ASSERT_EQ(legend.size(), kWordStyles.size());
    for (const WordStyle& style : kWordStyles)
        EXPECT_EQ(legend[static_cast<std::size_t>(style.kind)], style.tokenType);
    auto type = [](WordClass kind) { return static_cast<int>(kind); };
    // The line "FOO bar" yields no tokens, and ';' is not a token. "-3" is one Number of length 2
    // at column 4, and "$10" one of length 3.
    const std::vector<std::array<int, 4>> expected = {
        {0, 0, 5, type(WordClass::Keyword)},  {0, 6, 1, type(WordClass::Name)},
        {0, 8, 3, type(WordClass::Number)},   {1, 0, 5, type(WordClass::Label)},
        {1, 8, 4, type(WordClass::Mnemonic)}, {1, 13, 1, type(WordClass::Name)},
        {1, 15, 3, type(WordClass::Comment)}, {2, 1, 3, type(WordClass::Mnemonic)},
        {2, 5, 4, type(WordClass::Label)},    {3, 0, 1, type(WordClass::Name)},
        {3, 4, 2, type(WordClass::Number)},
    };
    EXPECT_EQ(Decode(client.Result(id)["data"]), expected);
}

TEST(Hover, OnEveryMnemonicShowsOpcodeOperandKindAndEffectFromTheTable) {
    Conversation client;
    std::string source;
    // Each mnemonic goes on its own line, indented by two blanks. The hover at column 3 falls
    // inside the word, and the expected range starts at column 2.
    for (const OpcodeInfo& info : kOpcodeTable) source += "  " + std::string(info.mnemonic) + "\n";
    client.Open(source);
    std::vector<int> ids;
    for (std::size_t line = 0; line < kOpcodeTable.size(); ++line)
        ids.push_back(client.At("textDocument/hover", static_cast<int>(line), 3));
    client.Run();
    for (std::size_t line = 0; line < kOpcodeTable.size(); ++line) {
        const OpcodeInfo& info = kOpcodeTable[line];
        const Json hover = client.Result(ids[line]);
        const std::string text = hover["contents"]["value"];
        EXPECT_EQ(text, "**" + std::string(info.mnemonic) + "** · opcode " +
                            std::to_string(info.opcode) +
                            " · operand: " + std::string(OperandKindName(info.kind)) + "\n\n" +
                            std::string(info.effect));
        EXPECT_EQ(hover["range"], Range(static_cast<int>(line), 2, static_cast<int>(line),
                                        2 + static_cast<int>(info.mnemonic.size())));
    }
}

TEST(Hover, OnANameShowsItsKindAndValueOrAddress) {
    Conversation client;
    client.Open(
        "CONST Limit $10\ncount = 7\nLDAU limit\nloop:\nLDAD COUNT\nJMP loop\nLDAD other\n");
    // Names match in any letter case. The constant is declared "Limit" but used as "limit", and
    // the hover shows the spelling under the cursor.
    const int constant = client.At("textDocument/hover", 2, 6);
    const int variable = client.At("textDocument/hover", 4, 7);
    const int label = client.At("textDocument/hover", 5, 5);
    const int undeclared = client.At("textDocument/hover", 6, 5);
    // Column 4 of "LDAU limit" is the blank between the words, so there is no hover.
    const int blank = client.At("textDocument/hover", 2, 4);
    client.Run();
    auto text = [&](int id) { return client.Result(id)["contents"]["value"].get<std::string>(); };
    // "$10" is hexadecimal, so the constant's value is 16.
    EXPECT_EQ(text(constant), "**constant** `limit` = 16");
    // Records: LDAU, LDAD, JMP, LDAD, then STOP; the VARs follow in bucket order.
    EXPECT_EQ(text(label),
              "**label** `loop` = 0 (the record before it: a jump goes on at record 1)");
    const std::string countText = text(variable);
    EXPECT_TRUE(countText.starts_with("**variable** `COUNT` at address ")) << countText;
    EXPECT_TRUE(countText.ends_with(", start value 7")) << countText;
    // "other" is never declared, yet it is still a variable with start value 0.
    EXPECT_TRUE(text(undeclared).ends_with(", start value 0")) << text(undeclared);
    EXPECT_TRUE(client.Result(blank).is_null());
}

// "FOO" stops the assembly, so no address exists to show for x.
TEST(Hover, OnAVariableOfASourceThatDoesNotAssembleSaysWhy) {
    Conversation client;
    client.Open("x = 1\nLDAD x\nFOO\n");
    const int id = client.At("textDocument/hover", 1, 5);
    client.Run();
    EXPECT_EQ(client.Result(id)["contents"]["value"],
              "**variable** `x` (its address is laid out once the source assembles)");
}

struct CompletionCase {
    const char* name;
    std::string line;  // the cursor at its end
    std::set<std::string> expected;
};

class Completion : public ::testing::TestWithParam<CompletionCase> {};

TEST_P(Completion, OffersWhatTheStatementTakesThere) {
    const CompletionCase& c = GetParam();
    Conversation client;
    // Later is declared after the cursor: the assembler would not know it there.
    client.Open("CONST Ten 10\ncount = 1\nlimit = 2\nStart:\nloop:\n" + c.line +
                "\nCONST Later 5\n");
    const int id = client.At("textDocument/completion", 5, static_cast<int>(c.line.size()));
    client.Run();
    std::set<std::string> labels;
    for (const Json& item : client.Result(id)) labels.insert(item["label"].get<std::string>());
    EXPECT_EQ(labels, c.expected);
}

// The first word of a statement can be any mnemonic or CONST.
std::set<std::string> Mnemonics() {
    std::set<std::string> all{"CONST"};
    for (const OpcodeInfo& info : kOpcodeTable) all.insert(std::string(info.mnemonic));
    return all;
}

// A lower-case "jnz" still asks for labels, and a partly typed operand keeps the whole label list.
// D-form operands take variables, U-form operands and CONST values take constants. "Later" never
// appears because it comes after the cursor. After STOP or inside a comment, nothing is offered.
INSTANTIATE_TEST_SUITE_P(
    Contexts, Completion,
    ::testing::Values(CompletionCase{"EmptyLine", "", Mnemonics()},
                      CompletionCase{"FirstWord", "  LD", Mnemonics()},
                      CompletionCase{"AfterSemicolon", "OUT ; ", Mnemonics()},
                      CompletionCase{"JumpTakesLabels", "  jnz ", {"Start", "loop"}},
                      CompletionCase{"CallTakesLabelsWhileTyped", "CALL St", {"Start", "loop"}},
                      CompletionCase{"DFormTakesVariables", "LDAD ", {"count", "limit"}},
                      CompletionCase{"UFormTakesConstants", "ADDU ", {"Ten"}},
                      CompletionCase{"ConstValueTakesConstants", "CONST k ", {"Ten"}},
                      CompletionCase{"NoOperand", "STOP ", {}},
                      CompletionCase{"InAComment", "OUT # LDAD ", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Completion, MnemonicItemsCarryOperandKindAndEffect) {
    Conversation client;
    client.Open("");
    const int id = client.At("textDocument/completion", 0, 0);
    client.Run();
    for (const Json& item : client.Result(id)) {
        if (item["label"] != "LDAD") continue;
        EXPECT_EQ(item["detail"], "operand: variable");
        // The table is indexed by opcode value here, so OP_LDAD selects LDAD's entry.
        EXPECT_EQ(item["documentation"], std::string(kOpcodeTable[OP_LDAD].effect));
        return;
    }
    ADD_FAILURE() << "no LDAD";
}

const char* kNamesSource =
    "CONST k 3\n"    // 0
    "x = 5\n"        // 1
    "loop:\n"        // 2
    "LDAD X\n"       // 3
    "ADDU K\n"       // 4
    "STAD x\n"       // 5
    "JMP LOOP\n"     // 6
    "LDAD fresh\n"   // 7
    "STAD fresh\n";  // 8

// Each position sits inside a word. The label's range stops before the colon, and the constant's
// range covers only "k" within "CONST k 3". A mnemonic has no definition and gives null.
TEST(Navigation, DefinitionFindsTheDeclarationInAnyLetterCase) {
    Conversation client;
    client.Open(kNamesSource);
    const int label = client.At("textDocument/definition", 6, 6);
    const int variable = client.At("textDocument/definition", 5, 5);
    const int constant = client.At("textDocument/definition", 4, 5);
    const int firstUse = client.At("textDocument/definition", 8, 6);
    const int mnemonic = client.At("textDocument/definition", 6, 1);
    client.Run();
    EXPECT_EQ(client.Result(label)["range"], Range(2, 0, 2, 4));
    EXPECT_EQ(client.Result(variable)["range"], Range(1, 0, 1, 1));
    EXPECT_EQ(client.Result(constant)["range"], Range(0, 6, 0, 7));
    // A variable without a declaration is declared where it first occurs.
    EXPECT_EQ(client.Result(firstUse)["range"], Range(7, 5, 7, 10));
    EXPECT_EQ(client.Result(label)["uri"], kUri);
    EXPECT_TRUE(client.Result(mnemonic).is_null());
}

TEST(Navigation, ReferencesListEveryOccurrenceOfThatKindOnly) {
    Conversation client;
    // The added "CONST x 1" is a constant, a different name from variable x. It must not show up
    // among x's references.
    client.Open(kNamesSource + std::string("CONST x 1\n"));
    const int all =
        client.At("textDocument/references", 3, 5, {{"context", {{"includeDeclaration", true}}}});
    const int uses =
        client.At("textDocument/references", 3, 5, {{"context", {{"includeDeclaration", false}}}});
    client.Run();
    std::vector<Json> ranges;
    for (const Json& location : client.Result(all)) ranges.push_back(location["range"]);
    // The constant x of the last line is another name.
    EXPECT_EQ(ranges, (std::vector<Json>{Range(1, 0, 1, 1), Range(3, 5, 3, 6), Range(5, 5, 5, 6)}));
    EXPECT_EQ(client.Result(uses).size(), 2u);
}

TEST(Rename, EditsEveryOccurrence) {
    Conversation client;
    client.Open(kNamesSource);
    const int prepare = client.At("textDocument/prepareRename", 3, 5);
    const int id = client.At("textDocument/rename", 3, 5, {{"newName", "total"}});
    client.Run();
    EXPECT_EQ(client.Result(prepare)["range"], Range(3, 5, 3, 6));
    // The placeholder keeps the spelling at the cursor, "X", while the edits cover all three
    // occurrences, starting with the declaration.
    EXPECT_EQ(client.Result(prepare)["placeholder"], "X");
    const Json edits = client.Result(id)["changes"][kUri];
    ASSERT_EQ(edits.size(), 3u);
    for (const Json& edit : edits) EXPECT_EQ(edit["newText"], "total");
    EXPECT_EQ(edits[0]["range"], Range(1, 0, 1, 1));
}

struct RefusedRename {
    const char* name;
    int line, character;
    std::string newName;
    std::string message;
};

class RenameRefusal : public ::testing::TestWithParam<RefusedRename> {};

// The extra lines add the label "other" and a jump to the missing label "gone". Renaming loop to
// OTHER clashes with "other" regardless of case. Renaming it to "gone" would make the dangling
// jump resolve, which changes the program. Every refusal answers -32803 with its own message.
TEST_P(RenameRefusal, SaysWhy) {
    const RefusedRename& c = GetParam();
    Conversation client;
    client.Open(kNamesSource + std::string("other:\nJMP gone\n"));
    const int id = client.At("textDocument/rename", c.line, c.character, {{"newName", c.newName}});
    client.Run();
    EXPECT_EQ(client.ErrorCode(id), -32803);
    EXPECT_EQ(client.ErrorMessage(id), c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Names, RenameRefusal,
    ::testing::Values(
        RefusedRename{"LabelNoName", 6, 5, "1st", "Invalid lable name: 1st"},
        RefusedRename{"VariableNoName", 3, 5, "a b", "Invalid variable name: a b"},
        RefusedRename{"ConstantNoName", 0, 6, "k#", "Invalid constant name: k#"},
        RefusedRename{"LabelTaken", 2, 1, "OTHER", "A label `OTHER` exists already"},
        RefusedRename{"VariableTaken", 3, 5, "Fresh", "A variable `Fresh` exists already"},
        RefusedRename{"WouldMeetAMissingLabel", 2, 1, "gone",
                      "The renamed program would not be the same program"},
        RefusedRename{"NothingThere", 6, 1, "y", "No label, variable or constant here"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DocumentSymbols, ListTheLabelsVariablesAndConstantsOnce) {
    Conversation client;
    client.Open(kNamesSource);
    const int id = client.OnDocument("textDocument/documentSymbol");
    client.Run();
    std::vector<std::pair<std::string, int>> symbols;
    for (const Json& symbol : client.Result(id))
        symbols.emplace_back(symbol["name"], symbol["kind"]);
    // The numbers are LSP SymbolKind values: 14 for constant, 13 for variable, 12 for function
    // (used for labels). Each name appears once, in order of first occurrence, and "fresh" counts
    // from its first use.
    EXPECT_EQ(symbols, (std::vector<std::pair<std::string, int>>{
                           {"k", 14}, {"x", 13}, {"loop", 12}, {"fresh", 13}}));
}

TEST(Formatting, EditsOnlyTheLinesThatChange) {
    Conversation client;
    client.Open("x = 5\n\tLDAU 1   # one\n        OUT\nloop:\n");
    const int id = client.OnDocument("textDocument/formatting",
                                     {{"options", {{"tabSize", 4}, {"insertSpaces", true}}}});
    client.Run();
    const Json edits = client.Result(id);
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0]["range"], Range(1, 0, 1, 15));
    EXPECT_EQ(edits[0]["newText"], "        LDAU  1                 # one");
}

}  // namespace
}  // namespace tavrin::lsp::test
