// What the assembler and the grammar make of a document, in byte offsets:
// the assembly itself (records, symbol tables, first error), where each
// statement stands in the bytes, and every occurrence of a label, variable
// or constant name. Every feature of the server reads this; none re-parses.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assembler/assembly.h"
#include "assembler/grammar.h"

namespace tavrin::lsp {

enum class NameKind { Label, Variable, Constant };

// A statement's place: its bytes (no blanks at either end) and its form,
// whose spans are relative to `start`.
struct StatementPlace {
    std::size_t start = 0;
    std::size_t length = 0;
    StatementForm form;
};

struct Occurrence {
    NameKind kind = NameKind::Label;
    std::string name;  // lower case, as the symbol tables hold it
    std::size_t start = 0;
    std::size_t length = 0;
    bool declaration = false;  // a label definition, variable or CONST declaration
    std::size_t statement = 0;
};

// A word the grammar classified, in byte offsets.
struct ClassifiedWord {
    std::size_t start = 0;
    std::size_t length = 0;
    WordClass kind = WordClass::Name;
};

struct DocumentAnalysis {
    Assembly assembly;
    // What "Programm" reports first, a record beyond memory included.
    std::optional<AssemblyError> error;
    // In the order of assembly.statements.
    std::vector<StatementPlace> statements;
    std::vector<Occurrence> occurrences;
    std::vector<ClassifiedWord> words;

    // The occurrence at a byte offset (its end included, where a cursor
    // stands after typing), or nullptr.
    const Occurrence* OccurrenceAt(std::size_t offset) const;
    // The statement holding a byte offset, or nullptr.
    const StatementPlace* StatementAt(std::size_t offset) const;
    // The declaration of a name: its first declaring occurrence, else (a
    // variable used without one) its first occurrence; nullptr if none.
    const Occurrence* DeclarationOf(NameKind kind, std::string_view name) const;
    // Every occurrence of a name, in source order.
    std::vector<const Occurrence*> OccurrencesOf(NameKind kind, std::string_view name) const;
    // The first declaration of each name of a kind, in source order.
    std::vector<const Occurrence*> Declarations(NameKind kind) const;
};

DocumentAnalysis Analyse(std::string_view bytes);

// The symbol table of a kind in an assembly.
const SymbolTable& TableOf(const Assembly& assembly, NameKind kind);

}  // namespace tavrin::lsp
