/*
 * Runs the assembler once over a document, then walks the same lines and statement pieces it
 * reads. The walk records each statement's byte place and form, every name occurrence with its
 * kind, and the grammar's word classes. The lookups answer from these vectors. OccurrenceAt and
 * StatementAt binary-search them by offset and depend on source order; DeclarationOf,
 * OccurrencesOf and Declarations scan the occurrences linearly. TableOf maps a name kind to the
 * assembly's matching symbol table.
 */
#include "lsp/document_analysis.h"

#include <algorithm>
#include <unordered_set>

#include "assembler/operands.h"
#include "word/ascii.h"
#include "word/memory.h"
#include "word/word_text.h"

namespace tavrin::lsp {

namespace {

// The occurrences of names in one statement, as the assembler reads them.
void CollectNames(std::string_view text, const StatementPlace& place, std::size_t statement,
                  std::vector<Occurrence>& out) {
    auto note = [&](TextSpan span, NameKind kind, bool declaration) {
        // The name is lowered before it is checked, so occurrences compare case-insensitively;
        // empty spans and text that IsName rejects add nothing. Offsets become absolute:
        // place.start plus the span's start within the statement.
        const std::string name = AsciiLower(text.substr(span.start, span.length));
        if (span.length == 0 || !IsName(name)) return;
        out.push_back({kind, name, place.start + span.start, span.length, declaration, statement});
    };
    const StatementForm& form = place.form;
    switch (form.kind) {
        case StatementKind::LabelDefinition:
            note(form.name, NameKind::Label, true);
            break;
        case StatementKind::VariableDeclaration:
            note(form.name, NameKind::Variable, true);
            break;
        case StatementKind::ConstantDeclaration:
            note(form.name, NameKind::Constant, true);
            // A CONST's value is noted as a use of kind Constant when it is a name; a number adds
            // nothing, because IsName rejects it.
            note(form.value, NameKind::Constant, false);
            break;
        case StatementKind::Instruction:
            // The mnemonic's operand kind decides which name kind the operand counts as, so "JMP
            // loop" notes a label use and a Variable-kind mnemonic notes a variable use.
            switch (form.instruction->kind) {
                case OperandKind::Label:
                    note(form.value, NameKind::Label, false);
                    break;
                case OperandKind::Variable:
                    note(form.value, NameKind::Variable, false);
                    break;
                case OperandKind::Immediate:
                    note(form.value, NameKind::Constant, false);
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

DocumentAnalysis Analyse(std::string_view bytes) {
    DocumentAnalysis analysis;
    analysis.assembly = Assemble(bytes);
    analysis.error = analysis.assembly.LoadError(kMemoryRecordCount);

    // The same walk as CutStatements, keeping the places it drops.
    const std::size_t zero = bytes.find('\0');
    // Bytes after a zero byte are cut off, so this walk covers the same text as the assembler and
    // the places stay in step with assembly.statements.
    if (zero != std::string_view::npos) bytes = bytes.substr(0, zero);
    const std::vector<LineSpan> lines = SplitSourceLines(bytes);
    analysis.statements.reserve(analysis.assembly.statements.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = bytes.substr(lines[i].start, lines[i].length);
        // A CR left at the end of the final line is dropped, so it joins neither that line's last
        // statement nor its words.
        if (i + 1 == lines.size() && line.ends_with(kCarriageReturn)) line.remove_suffix(1);
        for (const TextSpan piece : SplitLine(line).statements) {
            const std::string_view text = line.substr(piece.start, piece.length);
            const StatementPlace place{lines[i].start + piece.start, piece.length,
                                       RecogniseStatement(text)};
            // The index passed is the vector's size before push_back, which is the index this
            // place is about to take.
            CollectNames(text, place, analysis.statements.size(), analysis.occurrences);
            analysis.statements.push_back(place);
        }
        for (const WordSpan& word : ClassifySourceLine(line)) {
            analysis.words.push_back({lines[i].start + word.start, word.length, word.kind});
        }
    }
    return analysis;
}

const Occurrence* DocumentAnalysis::OccurrenceAt(std::size_t offset) const {
    // Occurrences are in source order: the first that ends at or after the
    // offset is the only candidate.
    const auto it = std::lower_bound(occurrences.begin(), occurrences.end(), offset,
                                     [](const Occurrence& occurrence, std::size_t at) {
                                         // An entry counts as before the offset only if its end is
                                         // strictly less. For an occurrence at 10 with length 4
                                         // (end 14), offset 14 finds it and offset 15 skips it.
                                         return occurrence.start + occurrence.length < at;
                                     });
    // The candidate starts after the offset when the offset falls in a gap between occurrences;
    // that case gives nullptr.
    if (it == occurrences.end() || it->start > offset) return nullptr;
    return &*it;
}

const StatementPlace* DocumentAnalysis::StatementAt(std::size_t offset) const {
    const auto it = std::lower_bound(statements.begin(), statements.end(), offset,
                                     [](const StatementPlace& place, std::size_t at) {
                                         // This is the same search as OccurrenceAt, so the offset
                                         // just past a statement's last byte still finds that
                                         // statement.
                                         return place.start + place.length < at;
                                     });
    if (it == statements.end() || it->start > offset) return nullptr;
    return &*it;
}

const Occurrence* DocumentAnalysis::DeclarationOf(NameKind kind, std::string_view name) const {
    const Occurrence* first = nullptr;
    for (const Occurrence& occurrence : occurrences) {
        if (occurrence.kind != kind || occurrence.name != name) continue;
        // A declaration wins wherever it stands, even after uses. Without one, only a variable
        // falls back to its first use; a label or constant gives nullptr.
        if (occurrence.declaration) return &occurrence;
        if (first == nullptr) first = &occurrence;
    }
    return kind == NameKind::Variable ? first : nullptr;
}

std::vector<const Occurrence*> DocumentAnalysis::OccurrencesOf(NameKind kind,
                                                               std::string_view name) const {
    std::vector<const Occurrence*> found;
    for (const Occurrence& occurrence : occurrences) {
        if (occurrence.kind == kind && occurrence.name == name) found.push_back(&occurrence);
    }
    return found;
}

std::vector<const Occurrence*> DocumentAnalysis::Declarations(NameKind kind) const {
    std::vector<const Occurrence*> found;
    std::unordered_set<std::string_view> seen;
    for (const Occurrence& occurrence : occurrences) {
        // seen holds views into the occurrences' own names, which live as long as the analysis;
        // each name is resolved at most once.
        if (occurrence.kind != kind || seen.contains(occurrence.name)) continue;
        if (const Occurrence* declaration = DeclarationOf(kind, occurrence.name)) {
            seen.insert(occurrence.name);
            found.push_back(declaration);
        }
    }
    // A name used before it is declared gets its declaration pushed at the use's turn, so sorting
    // by start restores source order.
    std::sort(found.begin(), found.end(),
              [](const Occurrence* a, const Occurrence* b) { return a->start < b->start; });
    return found;
}

const SymbolTable& TableOf(const Assembly& assembly, NameKind kind) {
    switch (kind) {
        case NameKind::Label:
            return assembly.labels;
        case NameKind::Variable:
            return assembly.variables;
        case NameKind::Constant:
            // Constant leaves the switch for the shared return, so every kind yields a table.
            break;
    }
    return assembly.constants;
}

}  // namespace tavrin::lsp
