/*
 * Produces the hover markdown for a cursor position. Strictly inside a name occurrence, it
 * describes the name from the assembly's symbol table of its kind. Otherwise, on an instruction's
 * mnemonic, it shows that mnemonic's opcode-table entry. The name is checked first, and the
 * hover's range is the hovered word's bytes.
 */
#include "lsp/hover.h"

#include "isa/opcodes.h"
#include "word/word_text.h"

namespace tavrin::lsp {

namespace {

std::string MnemonicText(const OpcodeInfo& info) {
    std::string text = "**";
    text += info.mnemonic;
    text += "** · opcode ";
    text += std::to_string(info.opcode);
    text += " · operand: ";
    text += OperandKindName(info.kind);
    text += "\n\n";
    text += info.effect;
    return text;
}

// The start value of a variable: the VAR record laid out for it.
std::optional<Word> StartValue(const Assembly& assembly, std::size_t origin) {
    for (const Assembly::Record& record : assembly.records) {
        // The record must be appended, come from the statement recorded as the entry's origin, and
        // carry OP_VAR; its operand is the start value.
        if (record.appended && record.statement == origin && record.instruction.opcode == OP_VAR) {
            return record.instruction.Operand();
        }
    }
    return std::nullopt;
}

std::string NameText(const DocumentAnalysis& analysis, const Occurrence& occurrence,
                     std::string_view spelled) {
    std::string name = "`";
    name += Text(spelled);
    name += '`';
    const SymbolTable::Entry* entry =
        TableOf(analysis.assembly, occurrence.kind).Find(occurrence.name);
    switch (occurrence.kind) {
        case NameKind::Label:
            if (entry == nullptr) return "**label** " + name + " (not defined)";
            // Besides the label's value, the text gives the record a jump goes on at, the value
            // plus one: value 5 shows record 6.
            return "**label** " + name + " = " + DecimalText(entry->value) +
                   " (the record before it: a jump goes on at record " +
                   DecimalText(WrapAdd(entry->value, 1)) + ")";
        case NameKind::Constant:
            if (entry == nullptr) return "**constant** " + name + " (not declared before here)";
            return "**constant** " + name + " = " + DecimalText(entry->value);
        case NameKind::Variable:
            // An address is shown only when the whole assembly succeeded; otherwise the
            // placeholder text stands, even if the table holds an entry.
            if (entry != nullptr && analysis.assembly.Ok()) {
                std::string text =
                    "**variable** " + name + " at address " + DecimalText(entry->value);
                if (const auto start = StartValue(analysis.assembly, entry->origin))
                    text += ", start value " + DecimalText(*start);
                return text;
            }
            return "**variable** " + name + " (its address is laid out once the source assembles)";
    }
    return {};
}

Json Markdown(std::string text, const TextDocument& document, ByteRange range) {
    return {{"contents", {{"kind", "markdown"}, {"value", std::move(text)}}},
            {"range", RangeJson(document, range)}};
}

}  // namespace

Json Hover(const TextDocument& document, const DocumentAnalysis& analysis, std::size_t offset) {
    if (const Occurrence* occurrence = analysis.OccurrenceAt(offset);
        occurrence != nullptr && offset < occurrence->start + occurrence->length) {
        const std::string_view spelled =
            std::string_view(document.Bytes()).substr(occurrence->start, occurrence->length);
        return Markdown(NameText(analysis, *occurrence, spelled), document,
                        {occurrence->start, occurrence->start + occurrence->length});
    }
    if (const StatementPlace* place = analysis.StatementAt(offset);
        place != nullptr && place->form.kind == StatementKind::Instruction) {
        const std::size_t start = place->start + place->form.head.start;
        const std::size_t end = start + place->form.head.length;
        // Only the mnemonic's own bytes give the instruction hover; an offset on the operand or on
        // blanks returns null.
        if (offset >= start && offset < end)
            return Markdown(MnemonicText(*place->form.instruction), document, {start, end});
    }
    return nullptr;
}

}  // namespace tavrin::lsp
