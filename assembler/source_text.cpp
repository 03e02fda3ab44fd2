#include "assembler/source_text.h"

#include <cstddef>

#include "assembler/grammar.h"

namespace tavrin {

std::string_view TrimBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

std::string NormaliseBlanks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char raw : text) {
        const char c = IsBlank(raw) ? ' ' : raw;
        if (c == ' ' && !out.empty() && out.back() == ' ') continue;
        out.push_back(c);
    }
    return out;
}

std::vector<Statement> CutStatements(std::string_view source) {
    const std::size_t end = source.find('\0');
    if (end != std::string_view::npos) source = source.substr(0, end);

    std::vector<Statement> statements;
    const std::vector<LineSpan> lines = SplitSourceLines(source);
    Word lineNumber = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Wraps rather than overflows on a (theoretical) source of 2^31 lines.
        lineNumber = static_cast<Word>(static_cast<UWord>(lineNumber) + 1u);
        std::string_view line = source.substr(lines[i].start, lines[i].length);
        // The source is read as if it ended in a line end, so a CR at its very
        // end pairs with that and ends the last line.
        if (i + 1 == lines.size() && line.ends_with(kCarriageReturn)) line.remove_suffix(1);
        for (const TextSpan piece : SplitLine(line).statements) {
            statements.push_back(
                Statement{lineNumber, NormaliseBlanks(line.substr(piece.start, piece.length))});
        }
    }
    return statements;
}

}  // namespace tavrin
