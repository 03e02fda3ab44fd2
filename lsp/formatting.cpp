/*
 * Re-lays each line's blanks into fixed columns. FormatLine rebuilds one line from its statement
 * pieces and comment. FormatEdits compares each line with its formatted form and keeps those that
 * differ as byte-offset edits, and FormatSource and FormattingEdits apply or convert those edits.
 * The edits come in line order, which FormatSource needs because it copies the untouched bytes
 * between them.
 */
#include "lsp/formatting.h"

#include "assembler/grammar.h"
#include "assembler/source_text.h"

namespace tavrin::lsp {

namespace {

void PadTo(std::string& text, std::size_t column) {
    // At least one blank is always added, so text already at or past the column stays apart: text
    // of 11 bytes gains 3 to reach 14, and text of 15 bytes gains 1.
    text.append(text.size() < column ? column - text.size() : 1, ' ');
}

std::string_view TrimEnd(std::string_view text) {
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

std::string FormatLine(std::string_view line) {
    const LinePieces pieces = SplitLine(line);
    const std::string_view comment =
        pieces.hasComment ? TrimEnd(line.substr(pieces.comment.start)) : std::string_view{};
    std::string out;
    if (pieces.statements.empty()) {
        // A comment alone keeps to the margin or to the instructions.
        if (pieces.hasComment && pieces.comment.start > 0) out.assign(kInstructionColumn, ' ');
        out += comment;
        return out;
    }
    std::vector<std::string> texts;
    for (const TextSpan piece : pieces.statements)
        texts.push_back(NormaliseBlanks(line.substr(piece.start, piece.length)));
    const StatementForm first = RecogniseStatement(texts.front());
    const bool declares = first.kind == StatementKind::LabelDefinition ||
                          first.kind == StatementKind::VariableDeclaration ||
                          first.kind == StatementKind::ConstantDeclaration;
    // Label, variable and CONST declarations start at the margin; every other line is indented to
    // column 8.
    if (!declares) out.assign(kInstructionColumn, ' ');
    if (texts.size() == 1 && first.kind == StatementKind::Instruction && first.wordCount > 1) {
        // The operand in its column: the blank run after the mnemonic grows.
        const std::string& text = texts.front();
        const std::size_t headEnd = first.head.start + first.head.length;
        out += text.substr(0, headEnd);
        PadTo(out, kOperandColumn);
        // The byte after the mnemonic is skipped and the padding takes its place. For "JMP loop",
        // headEnd is 3: out holds 8 blanks plus "JMP" (11 bytes), gains 3 blanks to reach 14, then
        // "loop".
        out += text.substr(headEnd + 1);
    } else {
        // Several statements on one line, or an instruction without an operand, are joined by the
        // separator and one blank, with no operand column.
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (i > 0) {
                out += kStatementSeparator;
                out += ' ';
            }
            out += texts[i];
        }
    }
    if (pieces.hasComment) {
        PadTo(out, kCommentColumn);
        out += comment;
    }
    return out;
}

std::vector<LineEdit> FormatEdits(std::string_view bytes) {
    std::vector<LineEdit> edits;
    if (bytes.find('\0') != std::string_view::npos) return edits;
    const std::vector<LineSpan> lines = SplitSourceLines(bytes);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = bytes.substr(lines[i].start, lines[i].length);
        // A CR ending the source pairs with the line end the assembler reads
        // there: it stays where it is, outside the line's text.
        if (i + 1 == lines.size() && line.ends_with(kCarriageReturn)) line.remove_suffix(1);
        std::string formatted = FormatLine(line);
        // The edit ends before the line end, so FormatSource copies each line end unchanged with
        // the bytes that follow.
        if (formatted != line)
            edits.push_back({lines[i].start, lines[i].start + line.size(), std::move(formatted)});
    }
    return edits;
}

std::string FormatSource(std::string_view bytes) {
    std::string out;
    std::size_t copied = 0;
    for (const LineEdit& edit : FormatEdits(bytes)) {
        out.append(bytes.substr(copied, edit.start - copied));
        out += edit.text;
        copied = edit.end;
    }
    out.append(bytes.substr(copied));
    return out;
}

Json FormattingEdits(const TextDocument& document) {
    Json edits = Json::array();
    for (const LineEdit& edit : FormatEdits(document.Bytes()))
        edits.push_back(
            {{"range", RangeJson(document, {edit.start, edit.end})}, {"newText", Text(edit.text)}});
    return edits;
}

}  // namespace tavrin::lsp
