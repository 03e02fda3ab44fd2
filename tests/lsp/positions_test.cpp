// Bytes and positions: a source byte is one Latin-1 character and one UTF-16
// unit; the editor's lines (LF, CR LF, lone CR) and the assembler's (LF, CR
// LF, LF CR, CR LF CR) meet at byte offsets.
#include <gtest/gtest.h>

#include "lsp/latin1_text.h"
#include "lsp/text_document.h"
#include "tests/lsp/lsp_client.h"

namespace tavrin::lsp::test {
namespace {

TEST(Positions, ALineWithAnAccentCountsOneUnitPerByte) {
    Conversation client;
    // "é" is one byte (0xE9) in the file and one UTF-16 unit in the editor.
    client.Open("# café\nx = 1 # é\n  FOO é\n");
    const int hover = client.At("textDocument/hover", 1, 0);
    client.Run();
    const Json diagnostic = client.Diagnostics().at(0).at(0);
    EXPECT_EQ(diagnostic["range"], Range(2, 2, 2, 7));
    EXPECT_EQ(diagnostic["message"], "Unknown command: FOO é");
    EXPECT_EQ(client.Result(hover)["range"], Range(1, 0, 1, 1));
}

TEST(Positions, ACrLfFileKeepsItsLinesAndItsLineEnds) {
    Conversation client;
    client.Open("LDAU 1\r\nloop:\r\n  FOO\r\nJMP loop\r\n");
    const int definition = client.At("textDocument/definition", 3, 5);
    // One past the line's end is clamped to it, not into the CR LF.
    client.Edit(2, 2, 2, 99, "OUT");
    const int format = client.OnDocument("textDocument/formatting");
    client.Run();
    const auto published = client.Diagnostics();
    ASSERT_EQ(published.size(), 2u);
    EXPECT_EQ(published[0].at(0)["range"], Range(2, 2, 2, 5));
    EXPECT_EQ(published[1], Json::array());
    EXPECT_EQ(client.Result(definition)["range"], Range(1, 0, 1, 4));
    const Json edits = client.Result(format);
    ASSERT_EQ(edits.size(), 3u);
    EXPECT_EQ(edits[0]["range"], Range(0, 0, 0, 6));
    EXPECT_EQ(edits[0]["newText"], "        LDAU  1");
}

TEST(Positions, TheAssemblersOtherLineEndsMapToTheEditorsLines) {
    // Assembler lines: "A" LF CR "FOO" CR LF CR "x" CR "y" — three lines, the
    // CR between x and y an ordinary byte. The editor sees LF, CR, CR LF, CR:
    // lines "A", "", "FOO", "", "x", "y".
    TextDocument document(Latin1FromUtf8("A\n\rFOO\r\n\rx\ry"));
    EXPECT_EQ(document.EditorLineCount(), 6u);
    EXPECT_EQ(document.PositionOf(3), (Position{2, 0}));
    EXPECT_EQ(document.OffsetOf({2, 0}), 3u);
    EXPECT_EQ(document.OffsetOf({5, 0}), 11u);
    EXPECT_EQ(document.OffsetOf({9, 9}), 12u);

    Conversation client;
    client.Open("A:\n\rFOO\r\n\rJMP A\rx");
    client.Run();
    const Json diagnostic = client.Diagnostics().at(0).at(0);
    EXPECT_EQ(diagnostic["message"], "Unknown command: FOO");
    EXPECT_EQ(diagnostic["range"], Range(2, 0, 2, 3));
}

TEST(Positions, OutOfRangePositionsAreClampedNotRefused) {
    Conversation client;
    client.Open("LDAU 1\nOUT");
    const int far = client.At("textDocument/hover", 99, 99);
    const int wide = client.At("textDocument/completion", 0, 1000);
    client.Edit(50, 0, 60, 0, "\nFOO");
    client.Run();
    EXPECT_TRUE(client.Result(far).is_null());
    EXPECT_TRUE(client.Result(wide).is_array());
    EXPECT_EQ(client.Diagnostics().back().at(0)["range"], Range(2, 0, 2, 3));
}

TEST(Positions, CharactersBeyondLatin1KeepPositionsAndAreWarnedOf) {
    // "€" (U+20AC) takes one UTF-16 unit, "😀" (U+1F600) two; each becomes
    // that many '?' bytes, so the FOO after them stays where the editor has it.
    Conversation client;
    client.Open("# € 😀\n€😀 FOO\n");
    client.Run();
    const Json diagnostics = client.Diagnostics().at(0);
    ASSERT_EQ(diagnostics.size(), 2u);
    EXPECT_EQ(diagnostics[0]["message"], "Unknown command: ??? FOO");
    EXPECT_EQ(diagnostics[0]["range"], Range(1, 0, 1, 7));
    EXPECT_EQ(diagnostics[1]["severity"], 2);
    EXPECT_EQ(diagnostics[1]["range"], Range(0, 2, 0, 3));
    EXPECT_EQ(diagnostics[1]["message"],
              "U+20AC has no byte in an 8-bit (Latin-1) source: the assembler reads '?' for it, "
              "and the file cannot be saved as it is shown (3 more such characters)");
}

TEST(Positions, ForeignCharactersFollowEdits) {
    Conversation client;
    client.Open("OUT\n# €\n");
    client.Edit(0, 0, 0, 0, "NOT\n");  // moves the € one line down
    client.Edit(2, 2, 2, 3, "e");      // and replaces it
    client.Run();
    const auto published = client.Diagnostics();
    ASSERT_EQ(published.size(), 3u);
    EXPECT_EQ(published[1].at(0)["range"], Range(2, 2, 2, 3));
    EXPECT_EQ(published[2], Json::array());
}

TEST(Latin1, RoundTripsEveryByte) {
    std::string all;
    for (int byte = 0; byte < 256; ++byte) all.push_back(static_cast<char>(byte));
    const Latin1Bytes back = Latin1FromUtf8(Utf8FromLatin1(all));
    EXPECT_EQ(back.bytes, all);
    EXPECT_TRUE(back.foreign.empty());
}

}  // namespace
}  // namespace tavrin::lsp::test
