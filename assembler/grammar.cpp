#include "assembler/grammar.h"

#include "assembler/operands.h"
#include "word/ascii.h"
#include "word/word_text.h"

namespace tavrin {

std::vector<LineSpan> SplitSourceLines(std::string_view bytes) {
    std::vector<LineSpan> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t lf = bytes.find(kLineFeed, start);
        if (lf == std::string_view::npos) break;
        // A CR before the LF belongs to the line end unless the previous line
        // end already took it (LF CR); a CR after the LF always does.
        std::size_t textEnd = lf;
        if (textEnd > start && bytes[textEnd - 1] == kCarriageReturn) --textEnd;
        std::size_t next = lf + 1;
        if (next < bytes.size() && bytes[next] == kCarriageReturn) ++next;
        lines.push_back({start, textEnd - start, next - textEnd});
        start = next;
    }
    lines.push_back({start, bytes.size() - start, 0});
    return lines;
}

namespace {

TextSpan Trimmed(std::string_view line, std::size_t first, std::size_t last) {
    while (first < last && IsBlank(line[first])) ++first;
    while (last > first && IsBlank(line[last - 1])) --last;
    return {first, last - first};
}

std::string_view TextOf(std::string_view line, TextSpan span) {
    return line.substr(span.start, span.length);
}

std::vector<TextSpan> Words(std::string_view line, TextSpan statement) {
    std::vector<TextSpan> words;
    std::size_t i = statement.start;
    const std::size_t end = statement.start + statement.length;
    while (i < end) {
        while (i < end && IsBlank(line[i])) ++i;
        const std::size_t start = i;
        while (i < end && !IsBlank(line[i])) ++i;
        if (i > start) words.push_back({start, i - start});
    }
    return words;
}

void ClassifyStatement(std::string_view line, TextSpan statement, std::vector<WordSpan>& out) {
    const std::string_view text = TextOf(line, statement);
    if (text.back() == kLabelEnd) {
        out.push_back({statement.start, statement.length, WordClass::Label});
        return;
    }
    if (const std::size_t equals = text.find(kVariableEquals); equals != std::string_view::npos) {
        const std::size_t at = statement.start + equals;
        const TextSpan name = Trimmed(line, statement.start, at);
        if (name.length > 0) out.push_back({name.start, name.length, WordClass::Name});
        const std::size_t second = text.find(kVariableEquals, equals + 1);
        const TextSpan value =
            Trimmed(line, at + 1,
                    second == std::string_view::npos ? statement.start + statement.length
                                                     : statement.start + second);
        if (IsNumberText(TextOf(line, value), kSignedNumber))
            out.push_back({value.start, value.length, WordClass::Number});
        return;
    }
    const std::vector<TextSpan> words = Words(line, statement);
    const std::string head = AsciiUpper(TextOf(line, words[0]));
    auto operand = [&](std::size_t index, WordClass nameClass) {
        if (words.size() <= index) return;
        const TextSpan w = words[index];
        out.push_back(
            {w.start, w.length, IsNumberText(TextOf(line, w)) ? WordClass::Number : nameClass});
    };
    if (head == kConstKeyword) {
        out.push_back({words[0].start, words[0].length, WordClass::Keyword});
        if (words.size() > 1) out.push_back({words[1].start, words[1].length, WordClass::Name});
        operand(2, WordClass::Name);
        return;
    }
    const OpcodeInfo* info = LookUpMnemonic(head);
    if (info == nullptr) return;
    out.push_back({words[0].start, words[0].length, WordClass::Mnemonic});
    switch (info->kind) {
        case OperandKind::Immediate:  // a number or a constant's name
        case OperandKind::Variable:
            operand(1, WordClass::Name);
            break;
        case OperandKind::Label:
            operand(1, WordClass::Label);
            break;
        case OperandKind::None:
            break;
    }
}

}  // namespace

LinePieces SplitLine(std::string_view line) {
    LinePieces pieces;
    const std::size_t hash = line.find(kCommentStart);
    const std::size_t code = hash == std::string_view::npos ? line.size() : hash;
    if (hash != std::string_view::npos) {
        pieces.hasComment = true;
        pieces.comment = {hash, line.size() - hash};
    }
    std::size_t pieceStart = 0;
    for (;;) {
        const std::size_t semicolon = line.substr(0, code).find(kStatementSeparator, pieceStart);
        const std::size_t pieceEnd = semicolon == std::string_view::npos ? code : semicolon;
        const TextSpan piece = Trimmed(line, pieceStart, pieceEnd);
        if (piece.length > 0) pieces.statements.push_back(piece);
        if (semicolon == std::string_view::npos) break;
        pieceStart = pieceEnd + 1;
    }
    return pieces;
}

std::vector<WordSpan> ClassifySourceLine(std::string_view line) {
    std::vector<WordSpan> spans;
    const LinePieces pieces = SplitLine(line);
    for (const TextSpan statement : pieces.statements) ClassifyStatement(line, statement, spans);
    if (pieces.hasComment)
        spans.push_back({pieces.comment.start, pieces.comment.length, WordClass::Comment});
    return spans;
}

}  // namespace tavrin
