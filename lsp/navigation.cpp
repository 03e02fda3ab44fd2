/*
 * Answers navigation requests from an analysis that is already finished. Each request first finds
 * the occurrence at the byte offset, then its declaration or every occurrence of the same kind and
 * name. Byte ranges become protocol ranges through the TextDocument. Rename also checks the new
 * name and its uniqueness, and it reassembles the edited source to confirm the result before
 * returning edits. Names sent back are cut from the source bytes and passed through Text, so
 * Latin-1 characters arrive as UTF-8.
 */
#include "lsp/navigation.h"

#include "assembler/operands.h"
#include "word/ascii.h"

namespace tavrin::lsp {

namespace {

ByteRange RangeOf(const Occurrence& occurrence) {
    return {occurrence.start, occurrence.start + occurrence.length};
}

Json Location(const std::string& uri, const TextDocument& document, ByteRange range) {
    return {{"uri", uri}, {"range", RangeJson(document, range)}};
}

std::string_view KindWord(NameKind kind) {
    switch (kind) {
        case NameKind::Label:
            return "label";
        case NameKind::Variable:
            return "variable";
        case NameKind::Constant:
            break;
    }
    return "constant";
}

// The assembler's refusal of a name that is no name.
std::string_view InvalidNameText(NameKind kind) {
    switch (kind) {
        case NameKind::Label:
            return kInvalidLabel;
        case NameKind::Variable:
            return kInvalidVariable;
        case NameKind::Constant:
            break;
    }
    return kInvalidConstant;
}

// Whether two assemblies are the same program up to where the variables lie
// (their order follows the names' hashes) and fail, if at all, on the same
// line.
bool SameProgram(const Assembly& a, const Assembly& b) {
    // Operands are not compared. Variable addresses that move with the new names' hashes therefore
    // do not count as a different program; only the opcode sequence and the failing line do.
    if (a.records.size() != b.records.size()) return false;
    for (std::size_t i = 0; i < a.records.size(); ++i) {
        if (a.records[i].instruction.opcode != b.records[i].instruction.opcode) return false;
    }
    if (a.error.has_value() != b.error.has_value()) return false;
    return !a.error || a.error->line == b.error->line;
}

}  // namespace

Json Definition(const std::string& uri, const TextDocument& document,
                const DocumentAnalysis& analysis, std::size_t offset) {
    const Occurrence* occurrence = analysis.OccurrenceAt(offset);
    // Null is the protocol's "no result" for a definition.
    if (occurrence == nullptr) return nullptr;
    const Occurrence* declaration = analysis.DeclarationOf(occurrence->kind, occurrence->name);
    if (declaration == nullptr) return nullptr;
    return Location(uri, document, RangeOf(*declaration));
}

Json References(const std::string& uri, const TextDocument& document,
                const DocumentAnalysis& analysis, std::size_t offset, bool includeDeclaration) {
    Json locations = Json::array();
    const Occurrence* occurrence = analysis.OccurrenceAt(offset);
    // Where no name lies under the cursor, the answer is an empty array rather than null.
    if (occurrence == nullptr) return locations;
    const Occurrence* declaration = analysis.DeclarationOf(occurrence->kind, occurrence->name);
    for (const Occurrence* found : analysis.OccurrencesOf(occurrence->kind, occurrence->name)) {
        // The declaration is recognised by pointer identity with the Occurrence that DeclarationOf
        // returned.
        if (!includeDeclaration && found == declaration) continue;
        locations.push_back(Location(uri, document, RangeOf(*found)));
    }
    return locations;
}

Json PrepareRename(const TextDocument& document, const DocumentAnalysis& analysis,
                   std::size_t offset) {
    const Occurrence* occurrence = analysis.OccurrenceAt(offset);
    if (occurrence == nullptr) return nullptr;
    return {
        {"range", RangeJson(document, RangeOf(*occurrence))},
        {"placeholder",
         Text(std::string_view(document.Bytes()).substr(occurrence->start, occurrence->length))}};
}

Json Rename(const std::string& uri, const TextDocument& document, const DocumentAnalysis& analysis,
            std::size_t offset, const std::string& newNameBytes) {
    const Occurrence* occurrence = analysis.OccurrenceAt(offset);
    if (occurrence == nullptr)
        throw ResponseError(ErrorCode::RequestFailed, "No label, variable or constant here");
    const NameKind kind = occurrence->kind;
    // Names are checked and compared in lower case, as the assembler matches them. The edits still
    // write the bytes exactly as the user typed them.
    const std::string newName = AsciiLower(newNameBytes);
    if (!IsName(newName)) {
        throw ResponseError(ErrorCode::RequestFailed,
                            Text(std::string(InvalidNameText(kind)) + newNameBytes));
    }
    const std::vector<const Occurrence*> targets = analysis.OccurrencesOf(kind, occurrence->name);
    // A name that differs only in letter case passes this test, so a rename that changes only case
    // is allowed.
    if (newName != occurrence->name && analysis.DeclarationOf(kind, newName) != nullptr) {
        throw ResponseError(ErrorCode::RequestFailed, "A " + std::string(KindWord(kind)) + " `" +
                                                          Text(newNameBytes) + "` exists already");
    }

    // The renamed source must assemble to what the source does, or fail the
    // same way; otherwise the assembler's own refusal says why not.
    std::string renamed = document.Bytes();
    // Going from the back means each replacement that changes length moves only the offsets after
    // it, provided the occurrences come in source order.
    for (auto it = targets.rbegin(); it != targets.rend(); ++it)
        renamed.replace((*it)->start, (*it)->length, newNameBytes);
    // The whole renamed text is assembled again, so the cost of a rename grows with the document.
    const Assembly after = Assemble(renamed);
    if (!SameProgram(analysis.assembly, after)) {
        throw ResponseError(ErrorCode::RequestFailed,
                            after.error ? Text(after.error->text)
                                        : "The renamed program would not be the same program");
    }

    Json edits = Json::array();
    // The ranges refer to the unedited document, as the edits of a workspace edit do.
    for (const Occurrence* target : targets)
        edits.push_back(
            {{"range", RangeJson(document, RangeOf(*target))}, {"newText", Text(newNameBytes)}});
    return {{"changes", {{uri, edits}}}};
}

Json DocumentSymbols(const TextDocument& document, const DocumentAnalysis& analysis) {
    // SymbolKind values of the protocol.
    static constexpr std::pair<NameKind, int> kKinds[] = {
        {NameKind::Label, 12}, {NameKind::Variable, 13}, {NameKind::Constant, 14}};
    std::vector<const Occurrence*> all;
    for (const auto& [kind, symbolKind] : kKinds) {
        for (const Occurrence* declaration : analysis.Declarations(kind))
            all.push_back(declaration);
    }
    // Declarations of all three kinds are merged and sorted by start offset, so the symbols come
    // in source order.
    std::sort(all.begin(), all.end(),
              [](const Occurrence* a, const Occurrence* b) { return a->start < b->start; });
    Json symbols = Json::array();
    for (const Occurrence* declaration : all) {
        // The symbol's range spans its whole statement, while selectionRange covers just the name.
        const StatementPlace& place = analysis.statements[declaration->statement];
        symbols.push_back(
            {{"name", Text(std::string_view(document.Bytes())
                               .substr(declaration->start, declaration->length))},
             {"detail", std::string(KindWord(declaration->kind))},
             {"kind", kKinds[static_cast<int>(declaration->kind)].second},
             {"range", RangeJson(document, {place.start, place.start + place.length})},
             {"selectionRange", RangeJson(document, RangeOf(*declaration))}});
    }
    return symbols;
}

}  // namespace tavrin::lsp
