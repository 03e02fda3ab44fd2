/*
 * Cuts raw source bytes into lines, a line into statements and a comment, and a statement into
 * classified words. SplitSourceLines works on the whole source, while SplitLine and
 * RecogniseStatement work on the text of one line without its end. ClassifySourceLine chains
 * SplitLine, RecogniseStatement and the local ClassifyStatement. Along the way it adds each
 * statement's start to the statement-relative offsets, so every WordSpan indexes the line.
 */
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
        // The check textEnd > start keeps a CR that the previous LF already took from being taken
        // again: "a\n\r\nb" gives {0,1,2}, {3,0,1}, {4,1,0}, because start is already past the CR
        // at 2.
        if (textEnd > start && bytes[textEnd - 1] == kCarriageReturn) --textEnd;
        std::size_t next = lf + 1;
        if (next < bytes.size() && bytes[next] == kCarriageReturn) ++next;
        lines.push_back({start, textEnd - start, next - textEnd});
        start = next;
    }
    // The last line has no end, so a source ending in LF gets an empty last line, and an empty
    // source gives one empty line.
    lines.push_back({start, bytes.size() - start, 0});
    return lines;
}

namespace {

// Narrows [first, last) past blanks on both sides; an all-blank range comes back with length 0.
TextSpan Trimmed(std::string_view line, std::size_t first, std::size_t last) {
    while (first < last && IsBlank(line[first])) ++first;
    while (last > first && IsBlank(line[last - 1])) --last;
    return {first, last - first};
}

std::string_view TextOf(std::string_view line, TextSpan span) {
    return line.substr(span.start, span.length);
}

// Parts from RecogniseStatement are offsets into the statement, so mark shifts them by
// statement.start; empty parts are skipped, so a missing name or operand adds nothing.
void ClassifyStatement(std::string_view line, TextSpan statement, std::vector<WordSpan>& out) {
    const std::string_view text = TextOf(line, statement);
    const StatementForm form = RecogniseStatement(text);
    auto mark = [&](TextSpan part, WordClass kind) {
        if (part.length > 0) out.push_back({statement.start + part.start, part.length, kind});
    };
    // An operand is a number, or else a name of the given class.
    auto operand = [&](TextSpan part, WordClass nameClass) {
        mark(part, IsNumberText(TextOf(text, part)) ? WordClass::Number : nameClass);
    };
    switch (form.kind) {
        case StatementKind::LabelDefinition:
            // The whole text, ":" included, is the label word, not just form.name.
            mark({0, text.size()}, WordClass::Label);
            break;
        case StatementKind::VariableDeclaration:
            mark(form.name, WordClass::Name);
            // A variable's value is marked only when it reads as a signed number; otherwise it
            // stays unclassified, unlike constant and operand values, which fall back to a name
            // class.
            if (IsNumberText(TextOf(text, form.value), kSignedNumber))
                mark(form.value, WordClass::Number);
            break;
        case StatementKind::ConstantDeclaration:
            mark(form.head, WordClass::Keyword);
            mark(form.name, WordClass::Name);
            operand(form.value, WordClass::Name);
            break;
        case StatementKind::Instruction:
            mark(form.head, WordClass::Mnemonic);
            // form.instruction is set together with the Instruction kind, so it is not null here.
            switch (form.instruction->kind) {
                case OperandKind::Immediate:  // a number or a constant's name
                case OperandKind::Variable:
                    operand(form.value, WordClass::Name);
                    break;
                case OperandKind::Label:
                    operand(form.value, WordClass::Label);
                    break;
                case OperandKind::None:
                    break;
            }
            break;
        case StatementKind::Unknown:
            break;
    }
}

}  // namespace

// Forms are tried in order, so a trailing ":" wins over "=": "a = b:" is a label. For "x = 5 = 6",
// equals is 2 and second is 6, giving name {0,1} and value {4,1}.
StatementForm RecogniseStatement(std::string_view text) {
    StatementForm form;
    if (text.empty()) return form;
    if (text.back() == kLabelEnd) {
        form.kind = StatementKind::LabelDefinition;
        form.name = {0, text.size() - 1};
        return form;
    }
    if (const std::size_t equals = text.find(kVariableEquals); equals != std::string_view::npos) {
        const std::size_t second = text.find(kVariableEquals, equals + 1);
        form.kind = StatementKind::VariableDeclaration;
        form.name = Trimmed(text, 0, equals);
        form.value =
            Trimmed(text, equals + 1, second == std::string_view::npos ? text.size() : second);
        return form;
    }
    // The first three words; the rest are only counted.
    std::array<TextSpan, 3> words{};
    // Each pass skips blanks, then takes one run of non-blanks; i == start happens only at the end
    // of the text.
    for (std::size_t i = 0; i < text.size();) {
        while (i < text.size() && IsBlank(text[i])) ++i;
        const std::size_t start = i;
        while (i < text.size() && !IsBlank(text[i])) ++i;
        if (i == start) break;
        if (form.wordCount < words.size()) words[form.wordCount] = {start, i - start};
        ++form.wordCount;
    }
    form.head = words[0];
    // Upper-cased so CONST and mnemonics match in any letter case, as LookUpMnemonic expects upper
    // case.
    const std::string head = AsciiUpper(TextOf(text, words[0]));
    if (head == kConstKeyword) {
        form.kind = StatementKind::ConstantDeclaration;
        form.name = words[1];
        form.value = words[2];
    } else if (const OpcodeInfo* info = LookUpMnemonic(head)) {
        form.kind = StatementKind::Instruction;
        form.instruction = info;
        form.value = words[1];
    }
    return form;
}

// For "a ; ; b # c;d": the comment is {8,5}; the pieces are {0,1}, an empty one between the
// semicolons that is dropped, and {6,1}.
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
        // Searching only up to the first "#" keeps a ";" inside the comment from splitting
        // anything.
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
    // Statements are appended left to right and the comment, which ends the line, last, so spans
    // come out ordered by start.
    for (const TextSpan statement : pieces.statements) ClassifyStatement(line, statement, spans);
    if (pieces.hasComment)
        spans.push_back({pieces.comment.start, pieces.comment.length, WordClass::Comment});
    return spans;
}

}  // namespace tavrin
