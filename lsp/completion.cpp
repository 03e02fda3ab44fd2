/*
 * Builds the language server's completion list from the text of the cursor's line that lies before
 * the cursor. TypedBefore isolates the statement that holds the cursor, meaning the part after the
 * last statement separator. It splits that statement into blank-separated words and notes which
 * word the cursor is in. Completion picks the offers by that position. In the first word it offers
 * every mnemonic plus the CONST keyword. In the second word it offers the declared names of the
 * kind the mnemonic's operand takes, and in the third word of a CONST statement it offers
 * constants. AddNames turns DocumentAnalysis declarations into items, with the text taken from the
 * document bytes; nothing is offered inside a comment.
 */
#include "lsp/completion.h"

#include "assembler/grammar.h"
#include "assembler/operands.h"
#include "word/ascii.h"

namespace tavrin::lsp {

namespace {

// CompletionItemKind values of the protocol.
constexpr int kFunctionItem = 3;
constexpr int kVariableItem = 6;
constexpr int kKeywordItem = 14;
constexpr int kConstantItem = 21;

// The words of the statement before the cursor; `current` is the index of
// the word the cursor is in (or about to start); none in a comment.
struct Typed {
    std::vector<std::string_view> words;
    std::size_t current = 0;
    bool inComment = false;
    // The document offset of the statement's first byte. It is used as the cut-off for which
    // constants are already declared.
    std::size_t statementStart = 0;  // byte offset
};

// Finds the line start by searching back for LF from the byte before the cursor. For "A\nLDAU x"
// with offset 8, the LF is found at 1, so the line starts at 2.
Typed TypedBefore(std::string_view bytes, std::size_t offset) {
    std::size_t lineStart = bytes.rfind(kLineFeed, offset == 0 ? 0 : offset - 1);
    lineStart = lineStart == std::string_view::npos || offset == 0 ? 0 : lineStart + 1;
    // A CR right after the LF belongs to that line end (LF CR).
    if (lineStart < offset && lineStart > 0 && bytes[lineStart] == kCarriageReturn) ++lineStart;
    std::string_view before = bytes.substr(lineStart, offset - lineStart);
    Typed typed;
    // A comment start anywhere before the cursor on this line means the cursor is in a comment,
    // and no words are collected.
    if (before.find(kCommentStart) != std::string_view::npos) {
        typed.inComment = true;
        return typed;
    }
    // Only the statement after the last separator on the line counts. Earlier statements on the
    // same line are dropped.
    if (const std::size_t separator = before.rfind(kStatementSeparator);
        separator != std::string_view::npos) {
        before.remove_prefix(separator + 1);
    }
    // before is a view into bytes, so the pointer difference is the statement's offset in the
    // document.
    typed.statementStart = static_cast<std::size_t>(before.data() - bytes.data());
    for (std::size_t i = 0; i < before.size();) {
        while (i < before.size() && IsBlank(before[i])) ++i;
        const std::size_t start = i;
        while (i < before.size() && !IsBlank(before[i])) ++i;
        if (i > start) typed.words.push_back(before.substr(start, i - start));
    }
    // If the text ends in a blank or is empty, the cursor starts a new word. "LDAU " gives the
    // words {LDAU} with current 1, while "LDA" gives current 0. The -1 is reached only when the
    // last byte is not blank, so at least one word exists.
    const bool afterBlank = before.empty() || IsBlank(before.back());
    typed.current = afterBlank ? typed.words.size() : typed.words.size() - 1;
    return typed;
}

// The declared names of a kind; constants only where declared before the
// statement at `offset`, since the assembler knows a constant from its CONST on.
void AddNames(Json& items, const TextDocument& document, const DocumentAnalysis& analysis,
              NameKind kind, std::size_t offset) {
    // Rows are chosen by NameKind's integer value: the kinds with values 0, 1 and 2 get the label,
    // variable and constant rows.
    static constexpr std::pair<int, const char*> kItems[] = {
        {kFunctionItem, "label"}, {kVariableItem, "variable"}, {kConstantItem, "constant"}};
    const auto& [itemKind, detail] = kItems[static_cast<int>(kind)];
    for (const Occurrence* declaration : analysis.Declarations(kind)) {
        // The loop stops at the first constant declared at or after the statement start; no entry
        // listed after it is offered.
        if (kind == NameKind::Constant && declaration->start >= offset) break;
        items.push_back({{"label", Text(std::string_view(document.Bytes())
                                            .substr(declaration->start, declaration->length))},
                         {"kind", itemKind},
                         {"detail", detail}});
    }
}

}  // namespace

Json Completion(const TextDocument& document, const DocumentAnalysis& analysis,
                std::size_t offset) {
    const Typed typed = TypedBefore(document.Bytes(), offset);
    Json items = Json::array();
    if (typed.inComment) return items;
    // In the first word, all 61 mnemonics are offered, each with its operand kind and effect,
    // followed by CONST.
    if (typed.current == 0) {
        for (const OpcodeInfo& info : kOpcodeTable) {
            items.push_back({{"label", std::string(info.mnemonic)},
                             {"kind", kKeywordItem},
                             {"detail", "operand: " + std::string(OperandKindName(info.kind))},
                             {"documentation", std::string(info.effect)}});
        }
        items.push_back({{"label", std::string(kConstKeyword)},
                         {"kind", kKeywordItem},
                         {"detail", "declares a constant"}});
        return items;
    }
    // The first word is uppercased before matching against mnemonics and the CONST keyword, so
    // lowercase typing still gets completions.
    const std::string head = AsciiUpper(typed.words[0]);
    // In the operand position, a label operand gets labels and a variable operand gets variables.
    // A number operand gets the constants declared before this statement, and an operand-less
    // mnemonic gets nothing.
    if (typed.current == 1) {
        if (const OpcodeInfo* info = LookUpMnemonic(head)) {
            switch (info->kind) {
                case OperandKind::Label:
                    AddNames(items, document, analysis, NameKind::Label, typed.statementStart);
                    break;
                case OperandKind::Variable:
                    AddNames(items, document, analysis, NameKind::Variable, typed.statementStart);
                    break;
                case OperandKind::Immediate:
                    AddNames(items, document, analysis, NameKind::Constant, typed.statementStart);
                    break;
                case OperandKind::None:
                    break;
            }
        }
    } else if (typed.current == 2 && head == kConstKeyword) {
        AddNames(items, document, analysis, NameKind::Constant, typed.statementStart);
    }
    return items;
}

}  // namespace tavrin::lsp
