/*
 * Tests the share payload, which can hold a source, an exercise file, a built-in exercise name and
 * an extended-board flag, in that aggregate order. Every carriable payload must give an empty
 * PayloadProblem and come back equal after EncodePayload and DecodePayload. Names and combinations
 * that cannot be carried must give the expected messages. DecodePayload must return nothing for
 * any byte string it refuses, including cut, repeated, mistagged or byte-changed encodings.
 */
#include "share/payload.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace tavrin::share;

// All 256 byte values in order, so a source carries every byte, including zero and CR.
std::string AllBytes() {
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    return all;
}

struct Case {
    const char* name;
    Payload payload;
};

// Every case here is valid: an empty source, every byte value, every mix of CR and LF, UTF-8 names
// and both board settings. Contents must therefore come back byte for byte.
std::vector<Case> Carried() {
    return {
        {"a source alone", {SharedSource{"untitled.asm", "LDAU 5\nSTOP\n"}, {}, {}}},
        {"an empty source", {SharedSource{"empty.asm", ""}, {}, {}}},
        {"8-bit bytes and every line end",
         {SharedSource{"bytes.asm", AllBytes() + "\r\n\n\r\r" + AllBytes()}, {}, {}}},
        {"an exercise file alone",
         {{}, SharedExerciseFile{"count_down.toml", "title = \"Count\"\r\n"}, {}}},
        {"a built-in exercise with a source",
         {SharedSource{"add_two.asm", "STOP"}, {}, "add_two.toml"}},
        {"a source and an exercise file with UTF-8 names",
         {SharedSource{"\xc3\x9c"
                       "bung 1.asm",
                       "NOP\n"},
          SharedExerciseFile{"\xe2\x82\xac.toml", std::string(300, 'x')},
          {}}},
        {"a source on the extended board", {SharedSource{"timer.asm", "NOP\n"}, {}, {}, true}},
        {"a built-in exercise on the extended board", {{}, {}, "blink.toml", true}},
    };
}

TEST(Payload, EverythingCarriedComesBackExactly) {
    for (const Case& c : Carried()) {
        // PayloadProblem is checked first, so a refused payload is told apart from a broken round
        // trip.
        EXPECT_EQ(PayloadProblem(c.payload), "") << c.name;
        EXPECT_EQ(DecodePayload(EncodePayload(c.payload)), c.payload) << c.name;
    }
}

TEST(Payload, NamesAndCombinationsThatCannotBeCarried) {
    const struct {
        const char* name;
        Payload payload;
        const char* problem;
    } cases[] = {
        {"nothing", {}, "a link needs a source or an exercise"},
        {"two exercises",
         {{}, SharedExerciseFile{"a.toml", ""}, "b.toml"},
         "a link carries one exercise, not a file and a built-in one"},
        {"an empty name", {SharedSource{"", "x"}, {}, {}}, "the source's name is empty"},
        {"a folder",
         {SharedSource{"../x.asm", "x"}, {}, {}},
         "the source's name '../x.asm' names a folder"},
        {"a Windows folder",
         {{}, SharedExerciseFile{"a\\b.toml", ""}, {}},
         "the exercise's name 'a\\b.toml' names a folder"},
        {"a dot", {{}, {}, ".."}, "the built-in exercise's name '..' is no file name"},
        {"a control character",
         {SharedSource{"a\nb.asm", ""}, {}, {}},
         "the source's name 'a\nb.asm' holds a control character"},
        {"Latin-1",
         {SharedSource{"\xdc"
                       "bung.asm",
                       ""},
          {},
          {}},
         "the source's name '\xdc"
         "bung.asm' is not UTF-8 text"},
        {"a cut UTF-8 character",
         {SharedSource{"a\xc3", ""}, {}, {}},
         "the source's name 'a\xc3' is not UTF-8 text"},
        {"an overlong UTF-8 form",
         {SharedSource{"\xc0\xaf", ""}, {}, {}},
         "the source's name '\xc0\xaf' is not UTF-8 text"},
        {"a surrogate",
         {SharedSource{"\xed\xa0\x80", ""}, {}, {}},
         "the source's name '\xed\xa0\x80' is not UTF-8 text"},
        {"a long name",
         {SharedSource{std::string(256, 'a'), ""}, {}, {}},
         "the source's name is longer than 255 bytes"},
    };
    for (const auto& c : cases) {
        const std::string problem = PayloadProblem(c.payload);
        // For the 256-byte name, only the message's ending is checked, so the wording before it is
        // not pinned.
        if (std::string(c.name) == "a long name") {
            EXPECT_TRUE(problem.ends_with("is longer than 255 bytes")) << problem;
        } else {
            EXPECT_EQ(problem, c.problem) << c.name;
        }
    }
}

// Bytes that no encoder makes: each cut short, a field twice, an unknown
// tag, no end, half of a pair, a length that runs past the end or beyond any
// payload, a bad name, more after the end.
TEST(Payload, DamagedBytesAreRefused) {
    // Every strict prefix of a valid two-part encoding, the empty string included, must be
    // refused. A payload cut at a field boundary is therefore never read as a shorter valid one.
    const Payload both{SharedSource{"a.asm", "LDAU 1\n"}, SharedExerciseFile{"a.toml", "t"}, {}};
    const std::string good = EncodePayload(both);
    for (std::size_t length = 0; length < good.size(); ++length)
        EXPECT_FALSE(DecodePayload(good.substr(0, length)).has_value()) << "cut at " << length;
    const std::string source = EncodePayload({SharedSource{"a.asm", "x"}, {}, {}});
    // As the classic bytes further down show, an encoding ends in '.'. Several entries drop that
    // last byte and append other fields or nothing, so each is refused for the one change made to
    // it.
    const std::string refused[] = {
        source + source,
        source.substr(0, source.size() - 1) + std::string("Q\x01x.", 4),
        source.substr(0, source.size() - 1),
        std::string("N\x05"
                    "a.asm.",
                    8),
        std::string("X\x01t.", 4),
        std::string("B\x00.", 3),
        std::string("N\x05"
                    "a.asm"
                    "S\xff\xff\xff\xff\x7f.",
                    14),
        std::string("N\x05"
                    "a/asm"
                    "S\x00.",
                    10),
        std::string("N\x05"
                    "a.asm"
                    "S\x00..",
                    11),
    };
    for (const std::string& bytes : refused)
        EXPECT_FALSE(DecodePayload(bytes).has_value()) << testing::PrintToString(bytes);
    // The same ten bytes with an empty source text are accepted. This shows that the "a/asm" entry
    // is refused for its name and the "S\x00.." entry for the byte after the end.
    EXPECT_TRUE(DecodePayload(std::string("N\x05"
                                          "a.asm"
                                          "S\x00.",
                                          10))
                    .has_value());
}

// The classic board writes no board field, so its links are the bytes they
// were before the board could be chosen and old links open on it; the
// extended board adds one field that older readers refuse rather than run on
// the wrong board.
TEST(Payload, TheBoardIsOneFieldOnlyOnTheExtendedBoard) {
    // The length bytes 0x05 and 0x01 match the five-byte name "a.asm" and the one-byte text "x".
    const std::string classic = std::string("N\x05") + "a.asm" + "S\x01" + "x.";
    Payload payload{SharedSource{"a.asm", "x"}, {}, {}};
    EXPECT_EQ(EncodePayload(payload), classic);
    EXPECT_EQ(DecodePayload(classic), payload);
    EXPECT_FALSE(DecodePayload(classic)->extendedBoard);
    payload.extendedBoard = true;
    // The extended form drops the final '.' and appends the board field before a new '.'. Its
    // length byte 0x08 matches the eight bytes of "extended".
    const std::string extended = classic.substr(0, classic.size() - 1) + "K\x08" + "extended.";
    EXPECT_EQ(EncodePayload(payload), extended);
    EXPECT_EQ(DecodePayload(extended), payload);

    const std::string body = classic.substr(0, classic.size() - 1);
    // A wrong value, a different letter case, an empty value, the field given twice and a board
    // field with nothing to open must all be refused.
    const std::string refused[] = {
        body + "K\x07" + "classic.",        body + "K\x08" + "EXTENDED.",
        body + std::string("K\x00.", 3),    body + "K\x08" + "extended" + "K\x08" + "extended.",
        std::string("K\x08") + "extended.",  // a board alone carries nothing to open
    };
    for (const std::string& bytes : refused)
        EXPECT_FALSE(DecodePayload(bytes).has_value()) << testing::PrintToString(bytes);
    // A board flag alone also gives the same problem as an empty payload.
    EXPECT_EQ(PayloadProblem(Payload{{}, {}, {}, true}), "a link needs a source or an exercise");
}

}  // namespace

namespace {

// Every byte of a payload changed to a few other values: each result is either
// refused or a payload that encodes and decodes to itself (run under the
// sanitizers, this also shows that no read leaves the bytes).
TEST(Payload, ChangedBytesAreRefusedOrReadWhole) {
    const Payload payload{SharedSource{"a.asm", std::string(200, 'x') + "\r\n"},
                          SharedExerciseFile{"a.toml", "title = \"t\"\n"},
                          {}};
    const std::string good = EncodePayload(payload);
    for (std::size_t at = 0; at < good.size(); ++at) {
        // 0x2e is '.', and 0x42, 0x4e, 0x53 and 0x58 are 'B', 'N', 'S' and 'X', the bytes that
        // begin fields in the strings above. Writing them anywhere can end the payload early or
        // turn one field into another.
        for (const int value : {0x00, 0x01, 0x2e, 0x42, 0x45, 0x4e, 0x53, 0x58, 0x7f, 0x80, 0xff}) {
            std::string changed = good;
            changed[at] = static_cast<char>(value);
            const auto decoded = DecodePayload(changed);
            if (decoded) {
                // Any accepted result must be a fixed point, so re-encoding what was read must
                // decode to the same payload.
                EXPECT_EQ(DecodePayload(EncodePayload(*decoded)), decoded) << at;
            }
        }
    }
}

}  // namespace
