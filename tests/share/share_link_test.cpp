/*
 * Checks that share links made from a payload open back to the same payload. The local Open helper
 * does what the page does: it takes the text after '#', passes it to FragmentData, inflates the
 * result with the tests' own inflater and decodes it with DecodePayload. The tests cover how the
 * embed flag joins the base address's query, and the refusals for a base that already has a
 * fragment, an empty base and an empty payload. They also cover the 64 KiB length cap and
 * fragments that FragmentData must turn down.
 */
#include "share/share_link.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "share/base64url.h"
#include "tests/share/inflate.h"

namespace {

using namespace tavrin::share;

// What the page does with a link: the fragment's data, inflated, decoded.
std::optional<Payload> Open(const std::string& link) {
    // The fragment begins after the first '#'; a link without one opens to nothing.
    const std::size_t hash = link.find('#');
    if (hash == std::string::npos) return std::nullopt;
    // FragmentData sees only what follows '#', so any version prefix such as "v1." is checked
    // there, not here.
    const auto data = FragmentData(std::string_view(link).substr(hash + 1));
    if (!data) return std::nullopt;
    // A stream that does not inflate, such as one cut short, makes Open return nullopt rather than
    // fail the test.
    const auto bytes = tavrin::test::Inflate(*data);
    if (!bytes) return std::nullopt;
    return DecodePayload(*bytes);
}

// The payload carries both a source and an exercise file, so one round trip checks both parts; the
// third member is left empty.
const Payload kPayload{SharedSource{"untitled.asm", "LDAU 5\r\nSTOP\n\xe9"},
                       SharedExerciseFile{"count_down.toml", "title = \"Count down\"\n"},
                       {}};

TEST(ShareLink, OpensToWhatItCarries) {
    const struct {
        const char* base;
        bool embed;
        const char* start;
    } cases[] = {
        {"https://school.example/tavrin/", false, "https://school.example/tavrin/#v1."},
        {"https://school.example/tavrin/", true, "https://school.example/tavrin/?embed#v1."},
        {"https://school.example/t/index.html?lang=en", true,
         "https://school.example/t/index.html?lang=en&embed#v1."},
    };
    // For each base, the link must start with the expected prefix and open to exactly kPayload.
    for (const auto& c : cases) {
        const MadeLink made = MakeShareLink(c.base, kPayload, c.embed);
        ASSERT_EQ(made.problem, "") << c.base;
        EXPECT_TRUE(made.link.starts_with(c.start)) << made.link;
        // The search starts at the end of the expected prefix; npos means every later character is
        // in the base64url alphabet, with no '=' padding and no percent escapes.
        EXPECT_EQ(made.link.find_first_not_of(
                      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_",
                      std::string_view(c.start).size()),
                  std::string::npos)
            << made.link;
        EXPECT_EQ(Open(made.link), kPayload) << made.link;
    }
}

// Each refusal is reported as text in problem, which is compared word for word.
TEST(ShareLink, RefusesABaseWithAFragmentAndWhatCannotBeCarried) {
    EXPECT_EQ(MakeShareLink("https://x.example/#top", kPayload, false).problem,
              "the base address 'https://x.example/#top' already holds a fragment ('#')");
    EXPECT_EQ(MakeShareLink("", kPayload, false).problem, "the base address is empty");
    EXPECT_EQ(MakeShareLink("https://x.example/", Payload{}, false).problem,
              "a link needs a source or an exercise");
}

// Random bytes barely shrink: the limit is reached at a source of about
// 48 KiB; text of the same size is far below it.
TEST(ShareLink, RefusesLinksOver64KiB) {
    // A fixed seed makes the noise, and so the link's length and the reported KiB, the same on
    // every run.
    std::mt19937 random(7);
    std::string noise;
    for (int i = 0; i < 60000; ++i) noise += static_cast<char>(random() & 0xffu);
    const MadeLink tooLong = MakeShareLink(
        "https://x.example/", Payload{SharedSource{"noise.asm", noise}, {}, {}}, false);
    // A refused link is still returned, so the test can measure how long it would have been.
    EXPECT_TRUE(tooLong.link.size() > kMaxLinkBytes);
    // The size is rounded up to whole KiB, e.g. 65 537 bytes gives (65 537 + 1023) / 1024 = 65.
    EXPECT_EQ(tooLong.problem, "the link would be " +
                                   std::to_string((tooLong.link.size() + 1023) / 1024) +
                                   " KiB long, more than the 64 KiB a link may have");
    std::string text;
    while (text.size() < 60000) text += "loop:   LDAU 1\n        JMP loop  # again\n";
    EXPECT_EQ(
        MakeShareLink("https://x.example/", Payload{SharedSource{"long.asm", text}, {}, {}}, false)
            .problem,
        "");
}

TEST(ShareLink, ForeignAndDamagedFragmentsGiveNoData) {
    // The fragment of a good link is the base from which the damaged variants below are made.
    const std::string link = MakeShareLink("https://x.example/", kPayload, false).link;
    const std::string fragment = link.substr(link.find('#') + 1);
    EXPECT_TRUE(FragmentData(fragment).has_value());
    // These are rejected in turn: empty, a plain anchor, an unknown version, an upper-case prefix,
    // the data without its prefix, trailing '=' padding and a percent escape.
    for (const std::string& foreign :
         {std::string(""), std::string("top"), std::string("v2.AAAA"), "V1." + fragment.substr(3),
          fragment.substr(3), fragment + "=", fragment + "%20"}) {
        EXPECT_FALSE(FragmentData(foreign).has_value()) << foreign;
    }
    // Data cut short is good base64url but no whole DEFLATE stream.
    EXPECT_FALSE(Open(link.substr(0, link.size() - 8)).has_value());
}

}  // namespace
