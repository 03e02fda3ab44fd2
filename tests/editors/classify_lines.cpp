// Prints how the grammar classifies every line of a source, for the test of
// the editors' TextMate grammar (editors/vscode/tests/): a JSON array with,
// for each line as SplitSourceLines cuts it, its text (bytes read as Latin-1)
// and its words as [start, length, TextMate scope of the word's class].
//   classify_lines < source
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "assembler/grammar.h"
#include "assembler/word_styles.h"
#include "word/word_text.h"

int main() {
    using namespace tavrin;
    const std::string bytes{std::istreambuf_iterator<char>(std::cin),
                            std::istreambuf_iterator<char>()};
    nlohmann::json lines = nlohmann::json::array();
    for (const LineSpan& span : SplitSourceLines(bytes)) {
        const std::string_view line = std::string_view(bytes).substr(span.start, span.length);
        nlohmann::json words = nlohmann::json::array();
        for (const WordSpan& word : ClassifySourceLine(line))
            words.push_back({word.start, word.length, StyleOf(word.kind).textMateScope});
        lines.push_back({{"text", Latin1ToUtf8(line)}, {"words", words}});
    }
    std::cout << lines.dump() << "\n";
    return std::cout ? 0 : 1;
}
