// The assembler: turns a source text into the records of a program, with the
// source line of each and the symbol tables, or reports the first failing
// statement. It writes into no machine; the session loads what it returns.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assembler/statement.h"
#include "assembler/symbol_table.h"
#include "word/memory.h"
#include "word/word.h"

namespace tavrin {

// The assembler's refusals, each followed by the normalised statement it
// refuses; the language server's rename says them of a name too.
inline constexpr std::string_view kInvalidLabel = "Invalid lable name: ";
inline constexpr std::string_view kLabelTwice = "Lable already declared: ";
inline constexpr std::string_view kInvalidVariable = "Invalid variable name: ";
inline constexpr std::string_view kInvalidNumber = "Invalid numerical/constant: ";
inline constexpr std::string_view kNoParameter = "No parameter allowed: ";
inline constexpr std::string_view kInvalidConstant = "Invalid constant name: ";
inline constexpr std::string_view kConstantTwice = "Constant already declared: ";
inline constexpr std::string_view kUnknownCommand = "Unknown command: ";
inline constexpr std::string_view kGarbage = "Garbage at end of line: ";
inline constexpr std::string_view kLabelNotFound = "Label not found: ";

// The prefix of the error that refuses a program whose records do not all fit
// in the controller's memory.
inline constexpr std::string_view kProgramTooLarge = "Program too large for memory: ";

// True when an error text is the "does not fit" refusal.
bool IsProgramTooLarge(std::string_view errorText);

// The one-line report of a failed assembly: "Parser Error: [Line: <n>] <text>".
std::string ParserErrorReport(Word line, std::string_view errorText);

// Where a record came from, as the inspector shows it: its statement's source
// line and normalised text; line 0 and the record's own text for the STOP and
// VAR records appended behind the program.
struct RecordSource {
    Word line = 0;
    std::string text;
};

// A refusal: the line of the statement it quotes, and the message with it.
struct AssemblyError {
    Word line = 0;
    std::string text;
    std::size_t statement = 0;  // the index of the statement it quotes
};

// What a source assembles to. The records come in memory order from address
// 0: the instructions of the source, then, when there are variables, a STOP
// unless the last statement is one, then a VAR record for each variable.
struct Assembly {
    struct Record {
        Instruction instruction;
        // The statement it was assembled from; for an appended record the
        // statement an error about it quotes (the last statement for the
        // STOP, the variable's first occurrence for a VAR).
        std::size_t statement = 0;
        bool appended = false;
    };

    // Every statement of the source, in order.
    std::vector<Statement> statements;
    // On success the whole program. On an error found while the records were
    // made (a missing label, garbage at the end of a line), the records made
    // before it, the failing one included when it was made: whoever loads
    // them must report a record that does not fit before that error, as it
    // comes first.
    std::vector<Record> records;
    // Names in lower case. A label's value is the address of the record before
    // its place (a jump lands behind it), a variable's the address of its VAR
    // record, a constant's its value.
    SymbolTable labels;
    SymbolTable variables;
    SymbolTable constants;
    std::optional<AssemblyError> error;

    bool Ok() const { return !error; }
    RecordSource SourceOf(std::size_t record) const;
    std::vector<RecordSource> RecordSources() const;
    // The record address of a variable, its name matched in any letter case
    // as in the source; nullopt for a name the program does not use, and
    // when the source did not assemble.
    std::optional<Word> VariableAddress(std::string_view name) const;
    // The refusal of a program whose record `record` does not fit in memory.
    AssemblyError TooLarge(std::size_t record) const;
    // What loading the records into a memory of `memoryRecords` reports
    // first: the record that does not fit, else the assembler's error.
    std::optional<AssemblyError> LoadError(std::size_t memoryRecords) const;
};

// Assembles a source: bytes, ending at the first zero byte if any.
Assembly Assemble(std::string_view source);

}  // namespace tavrin
