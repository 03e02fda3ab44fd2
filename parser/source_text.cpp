#include "parser/source_text.h"

#include <cstddef>

namespace tavrin {

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
char AsciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string AsciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = AsciiLower(c);
    return out;
}

std::string AsciiUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = AsciiUpper(c);
    return out;
}

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsAsciiHexDigit(char c) {
    return IsAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::string_view TrimBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

namespace {

// Replaces every non-overlapping occurrence of the two-byte pair (a, b), left
// to right in one sweep, by the single byte a or b given as `keep`.
std::string ReplacePair(std::string_view text, char a, char b, char keep) {
    std::string out;
    out.reserve(text.size() + 1);
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(a, from);
        if (at == std::string_view::npos) break;
        if (at + 1 < text.size() && text[at + 1] == b) {
            out.append(text.substr(from, at - from));
            out.push_back(keep);
            from = at + 2;
        } else {
            out.append(text.substr(from, at + 1 - from));
            from = at + 1;
        }
    }
    out.append(text.substr(from));
    return out;
}

}  // namespace

std::string NormaliseSource(std::string_view source) {
    const std::size_t end = source.find('\0');
    if (end != std::string_view::npos) source = source.substr(0, end);

    // The order matters: LF CR first, so that "CR LF CR" keeps its CR LF pair.
    std::string text = ReplacePair(source, '\n', '\r', '\n');
    text.push_back('\n');
    text = ReplacePair(text, '\r', '\n', '\n');

    // TABs become blanks; repeated pair sweeps would leave one blank of any
    // run, so one pass that drops a blank after a blank gives the same text.
    std::string out;
    out.reserve(text.size());
    for (const char raw : text) {
        const char c = raw == '\t' ? ' ' : raw;
        if (c == ' ' && !out.empty() && out.back() == ' ') continue;
        out.push_back(c);
    }
    return out;
}

std::vector<Statement> CutStatements(std::string_view normalised) {
    std::vector<Statement> statements;
    Word lineNumber = 0;
    std::size_t start = 0;
    while (start < normalised.size()) {
        std::size_t lf = normalised.find('\n', start);
        if (lf == std::string_view::npos) break;  // normalised text always ends in LF
        std::string_view line = normalised.substr(start, lf - start);
        start = lf + 1;
        // Wraps rather than overflows on a (theoretical) source of 2^31 lines.
        lineNumber = static_cast<Word>(static_cast<UWord>(lineNumber) + 1u);

        line = TrimBlanks(line);
        const std::size_t hash = line.find('#');
        if (hash != std::string_view::npos) line = TrimBlanks(line.substr(0, hash));
        if (line.empty()) continue;

        std::size_t pieceStart = 0;
        for (;;) {
            const std::size_t semicolon = line.find(';', pieceStart);
            const std::size_t pieceEnd =
                semicolon == std::string_view::npos ? line.size() : semicolon;
            const std::string_view piece =
                TrimBlanks(line.substr(pieceStart, pieceEnd - pieceStart));
            if (!piece.empty())
                statements.push_back(Statement{lineNumber, true, std::string(piece)});
            if (semicolon == std::string_view::npos) break;
            pieceStart = semicolon + 1;
        }
    }
    return statements;
}

}  // namespace tavrin
