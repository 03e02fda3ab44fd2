// The grammar for the page's editor: where lines end, the classes of a line's
// words and how each class is shown, so that the page restates none of them.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "parser/grammar.h"
#include "parser/word_styles.h"

namespace {

using namespace tavrin;

std::string StylesJson() {
    std::string json = "[";
    for (const WordStyle& style : kWordStyles) {
        if (json.size() > 1) json += ",";
        json += "{\"name\":\"" + std::string(style.name) + "\",\"colour\":[" +
                std::to_string(style.red) + "," + std::to_string(style.green) + "," +
                std::to_string(style.blue) + "],\"bold\":" + (style.bold ? "true" : "false") +
                ",\"italic\":" + (style.italic ? "true" : "false") + "}";
    }
    return json + "]";
}

// Spans handed to the page: a count, then that many triples, valid until the
// next call.
std::vector<std::uint32_t> spans;

std::string_view Bytes(const char* bytes, int length) {
    return {bytes, static_cast<std::size_t>(length > 0 ? length : 0)};
}

}  // namespace

extern "C" {

// The word classes' styles as JSON, indexed by class: name, colour, bold, italic.
EMSCRIPTEN_KEEPALIVE const char* tavrin_word_styles() {
    static const std::string styles = StylesJson();
    return styles.c_str();
}

// The classified words of one line (without its end): count, then start,
// length and class of each.
EMSCRIPTEN_KEEPALIVE const std::uint32_t* tavrin_classify_line(const char* line, int length) {
    spans.assign(1, 0);
    for (const WordSpan& word : ClassifySourceLine(Bytes(line, length))) {
        spans.insert(spans.end(), {static_cast<std::uint32_t>(word.start),
                                   static_cast<std::uint32_t>(word.length),
                                   static_cast<std::uint32_t>(word.kind)});
        ++spans[0];
    }
    return spans.data();
}

// The source's lines where the assembler sees them: count, then start, length
// and the length of the line end of each.
EMSCRIPTEN_KEEPALIVE const std::uint32_t* tavrin_split_lines(const char* bytes, int length) {
    spans.assign(1, 0);
    for (const LineSpan& line : SplitSourceLines(Bytes(bytes, length))) {
        spans.insert(spans.end(), {static_cast<std::uint32_t>(line.start),
                                   static_cast<std::uint32_t>(line.length),
                                   static_cast<std::uint32_t>(line.endLength)});
        ++spans[0];
    }
    return spans.data();
}

}  // extern "C"
