// The grammar for the page's editor: where lines end, the classes of a line's
// words and how each class is shown, so that the page restates none of them.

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

// What the last call handed to the page, valid until the next call.
std::vector<web::ClassSpan> classSpans;
web::ArrayView<web::LineClasses, web::ClassSpan> lineClasses;
std::vector<web::SourceLineSpan> lineSpans;
web::ArrayView<web::SourceLineSpans, web::SourceLineSpan> sourceLines;

std::uint32_t Word32(std::size_t value) {
    return static_cast<std::uint32_t>(value);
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

// The classified words of one line (without its end).
const web::LineClasses* tavrin_classify_line(const char* line, int length) {
    classSpans.clear();
    for (const WordSpan& word : ClassifySourceLine(Bytes(line, length))) {
        classSpans.push_back(
            {Word32(word.start), Word32(word.length), static_cast<std::uint32_t>(word.kind)});
    }
    return lineClasses.Lay({}, classSpans);
}

// The source's lines where the assembler sees them.
const web::SourceLineSpans* tavrin_split_lines(const char* bytes, int length) {
    lineSpans.clear();
    for (const LineSpan& line : SplitSourceLines(Bytes(bytes, length))) {
        lineSpans.push_back({Word32(line.start), Word32(line.length), Word32(line.endLength)});
    }
    return sourceLines.Lay({}, lineSpans);
}

}  // extern "C"
