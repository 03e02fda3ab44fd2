/*
 * Builds the JSON diagnostics list that the server publishes for a document. It holds at most one
 * error, spanning the whole statement the analysis blames, and at most one warning, at the first
 * character beyond an 8-bit code, whose message counts the others. A document past the size cap
 * gets a single error at its start instead.
 */
#include "lsp/diagnostics.h"

#include <cstdio>

#include "assembler/source_text.h"

namespace tavrin::lsp {

namespace {

constexpr int kError = 1;
constexpr int kWarning = 2;
constexpr std::string_view kSource = "tavrin";

}  // namespace

std::string ForeignCharacterText(char32_t codePoint, std::size_t more) {
    char code[16];
    // "%04X" pads to four hex digits and widens past them when needed: 0x20AC gives "U+20AC" and
    // 0x1F600 gives "U+1F600"; 16 bytes hold either with the terminator.
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(codePoint));
    std::string text = std::string(code) +
                       " has no byte in an 8-bit (Latin-1) source: the assembler reads '?' "
                       "for it, and the file cannot be saved as it is shown";
    if (more > 0) text += " (" + std::to_string(more) + " more such characters)";
    return text;
}

Json Diagnostics(const TextDocument& document, const DocumentAnalysis& analysis) {
    Json list = Json::array();
    // An error whose statement index lies beyond the recorded places is left out, so the list is
    // never read past its end.
    if (analysis.error && analysis.error->statement < analysis.statements.size()) {
        const StatementPlace& place = analysis.statements[analysis.error->statement];
        list.push_back({{"range", RangeJson(document, {place.start, place.start + place.length})},
                        {"severity", kError},
                        {"source", kSource},
                        {"message", Text(analysis.error->text)}});
    }
    if (!document.Foreign().empty()) {
        const ForeignCharacter& first = document.Foreign().front();
        // The warning spans only the first foreign character, with its length taken from
        // ReplacementLength of its code point; for three foreign characters, more is 2.
        list.push_back(
            {{"range", RangeJson(document, {first.offset,
                                            first.offset + ReplacementLength(first.codePoint)})},
             {"severity", kWarning},
             {"source", kSource},
             {"message", ForeignCharacterText(first.codePoint, document.Foreign().size() - 1)}});
    }
    return list;
}

Json TooLargeDiagnostics() {
    return Json::array({{{"range", {{"start", PositionJson({})}, {"end", PositionJson({})}}},
                         {"severity", kError},
                         {"source", kSource},
                         {"message", "The source is " + std::string(kSourceTooLarge)}}});
}

}  // namespace tavrin::lsp
