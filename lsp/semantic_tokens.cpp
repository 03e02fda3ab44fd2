/*
 * Turns the analysis's classified words into LSP's relative token encoding. A token's type is its
 * word class as an integer, and the legend lists the style table's token types in that same order,
 * so the two indices agree.
 */
#include "lsp/semantic_tokens.h"

#include "assembler/word_styles.h"

namespace tavrin::lsp {

Json SemanticTokensLegend() {
    Json types = Json::array();
    for (const WordStyle& style : kWordStyles) types.push_back(std::string(style.tokenType));
    return {{"tokenTypes", types}, {"tokenModifiers", Json::array()}};
}

Json SemanticTokens(const TextDocument& document, const DocumentAnalysis& analysis) {
    std::vector<std::size_t> data;
    data.reserve(analysis.words.size() * 5);
    Position previous;
    auto emit = [&](Position at, std::size_t length, WordClass kind) {
        // Each token is encoded against the one before it. A token at (3,10) after one at (3,4)
        // gives 0,6, and one at (5,2) gives 2,2. Words must arrive in increasing position, or the
        // unsigned differences would wrap.
        const std::size_t deltaLine = at.line - previous.line;
        const std::size_t deltaStart =
            deltaLine == 0 ? at.character - previous.character : at.character;
        data.insert(data.end(), {deltaLine, deltaStart, length, static_cast<std::size_t>(kind), 0});
        previous = at;
    };
    for (const ClassifiedWord& word : analysis.words) {
        // A lone CR inside a word (a comment, say) ends the editor's line, not
        // the assembler's: the token is cut into one piece per editor line.
        std::size_t start = word.start;
        const std::size_t end = word.start + word.length;
        while (start < end) {
            const std::size_t line = document.EditorLineOf(start);
            // Each piece stops at the editor line's text end, before its line terminator.
            const std::size_t pieceEnd = std::min(end, document.EditorLineEnd(line));
            // A word starting exactly at a line end yields an empty piece, which emits nothing.
            if (pieceEnd > start) emit(document.PositionOf(start), pieceEnd - start, word.kind);
            if (line + 1 >= document.EditorLineCount()) break;
            // For the word "ab\rcd" at offset 0, the first piece is 0 to 2 and the next line
            // starts at 3, giving a second piece from 3 to 5. pieceEnd + 1 makes start advance
            // even when the line table gives no larger offset.
            start = std::max(pieceEnd + 1, document.OffsetOf({line + 1, 0}));
        }
    }
    return {{"data", data}};
}

}  // namespace tavrin::lsp
