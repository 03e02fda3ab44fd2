// The grammar for the page's editor: where lines end, the classes of a line's
// words and how each class is shown, so that the page restates none of them.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "assembler/grammar.h"
#include "assembler/word_styles.h"
#include "web/wasm/module_interface.h"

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

// Lays out the triples of `items` in `spans` for the page.
template <class Item, class Triple>
const std::uint32_t* Spans(const std::vector<Item>& items, Triple triple) {
    spans.assign(1, static_cast<std::uint32_t>(items.size()));
    for (const Item& item : items) {
        for (const std::size_t value : triple(item))
            spans.push_back(static_cast<std::uint32_t>(value));
    }
    return spans.data();
}

std::string_view Bytes(const char* bytes, int length) {
    return {bytes, static_cast<std::size_t>(length > 0 ? length : 0)};
}

}  // namespace

extern "C" {

// The word classes' styles as JSON, indexed by class: name, colour, bold, italic.
const char* tavrin_word_styles() {
    static const std::string styles = StylesJson();
    return styles.c_str();
}

// The classified words of one line (without its end): count, then start,
// length and class of each.
const std::uint32_t* tavrin_classify_line(const char* line, int length) {
    return Spans(ClassifySourceLine(Bytes(line, length)), [](const WordSpan& word) {
        return std::array{word.start, word.length, static_cast<std::size_t>(word.kind)};
    });
}

// The source's lines where the assembler sees them: count, then start, length
// and the length of the line end of each.
const std::uint32_t* tavrin_split_lines(const char* bytes, int length) {
    return Spans(SplitSourceLines(Bytes(bytes, length)), [](const LineSpan& line) {
        return std::array{line.start, line.length, line.endLength};
    });
}

}  // extern "C"
