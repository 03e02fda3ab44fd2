// The assembler: turns a source text into instruction records in a
// Controller's memory, or reports the first failing statement.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assembler/statement.h"
#include "assembler/symbol_table.h"
#include "word/word.h"

namespace tavrin {

class Controller;

// The operations of a parser, in slot order. Free is the destructor.
class IParser {
  public:
    virtual ~IParser() = default;
    // 1 when the whole source was assembled into the controller's memory; 0 on
    // the first error, after which the controller has been reset and cleared.
    // The source is bytes; a zero byte ends it.
    virtual Word Parse(Controller& controller, std::string_view source) = 0;
    virtual Word GetErrorLine() const = 0;
    virtual std::string GetErrorText() const = 0;
};

// The prefix of the error that refuses a program whose records do not all fit
// in the controller's memory.
inline constexpr std::string_view kProgramTooLarge = "Program too large for memory: ";

// True when an error text from GetErrorText() is the "does not fit" refusal.
bool IsProgramTooLarge(std::string_view errorText);

// The one-line report of a failed assembly: "Parser Error: [Line: <n>] <text>".
std::string ParserErrorReport(Word line, std::string_view errorText);

// One assembly: construct, Parse once, read the error, destroy. The tables are
// not emptied by Parse, so every assembly needs a fresh Parser.
class Parser final : public IParser {
  public:
    Parser() = default;

    Word Parse(Controller& controller, std::string_view source) override;
    Word GetErrorLine() const override { return errorLine_; }
    std::string GetErrorText() const override { return errorText_; }

    // Where each written record came from, in record order: its source line
    // (0 for an appended STOP or VAR record) and the statement's normalised
    // text. Filled by a successful Parse.
    struct RecordSource {
        Word line = 0;
        std::string text;
    };
    const std::vector<RecordSource>& RecordSources() const { return recordSources_; }

    // The record address of a variable after a successful Parse, its name
    // matched in any letter case as in the source; nullopt for a name the
    // program does not use.
    std::optional<Word> VariableAddress(std::string_view name) const;

  private:
    bool Collect();
    void Layout();
    bool Emit(Controller& controller);
    bool IsImmediate(std::string_view operand) const;
    Word OperandValue(std::string_view operand) const;
    // Stores the error of a statement; returns false for the caller to pass on.
    bool Fail(const Statement& statement, std::string_view prefix);

    std::string errorText_;
    Word errorLine_ = 0;
    SymbolTable variables_;
    SymbolTable labels_;
    SymbolTable constants_;
    std::vector<Statement> statements_;
    std::vector<RecordSource> recordSources_;
    bool assembled_ = false;
};

}  // namespace tavrin
