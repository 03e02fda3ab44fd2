/*
 * Assemble cuts a source into statements and runs an Assembler over them, writing statements,
 * symbol tables, records and the first error into one Assembly. Collect's error skips Layout and
 * Emit; Emit may still stop part-way and leave the records made before. The functions below the
 * Assembler map records back to their source lines, find variable addresses, and decide which
 * error loading reports first.
 */
#include "assembler/assembly.h"

#include <algorithm>
#include <string>

#include "assembler/grammar.h"
#include "assembler/operands.h"
#include "assembler/source_text.h"
#include "isa/disassembly.h"
#include "isa/opcodes.h"
#include "word/ascii.h"
#include "word/word_text.h"

namespace tavrin {

namespace {

// More words than mnemonic, operand and one ignored word.
constexpr std::size_t kMostInstructionWords = 3;

// Addresses wrap around through WrapAdd instead of overflowing.
Word Next(Word address) {
    return WrapAdd(address, 1);
}

// One pass over the statements enters every name, checks each statement and
// notes the instructions; a second lays out the variables behind them; a third
// makes the records, once every label is known. An error ends the passes.
class Assembler {
  public:
    explicit Assembler(Assembly& out) : out_(out) {}

    void Run() {
        // Layout and Emit run only when every statement passed Collect; Emit can still fail.
        if (Collect()) {
            Layout();
            Emit();
        }
    }

  private:
    // An instruction of the source, as checked by Collect.
    struct Pending {
        // The index of the statement, used both for its record and for quoting it in an error.
        std::size_t statement;
        const OpcodeInfo* info;
        std::string operand;  // in lower case
        bool garbage;         // words behind the ignored third one
    };

    bool Collect();
    void Layout();
    void Emit();
    bool IsImmediate(std::string_view operand) const;
    Word OperandValue(std::string_view operand) const;
    // Notes the error of a statement; returns false for the caller to pass on.
    bool Fail(std::size_t statement, std::string_view prefix);

    Assembly& out_;
    std::vector<Pending> instructions_;
    std::vector<Assembly::Record> appended_;
};

// A constant counts only when it was declared by an earlier statement, because Collect enters
// constants in source order; a constant used before its CONST fails as an invalid number.
bool Assembler::IsImmediate(std::string_view operand) const {
    if (operand.empty()) return false;
    return out_.constants.Find(operand) != nullptr || IsNumberText(operand);
}

Word Assembler::OperandValue(std::string_view operand) const {
    if (const SymbolTable::Entry* constant = out_.constants.Find(operand)) return constant->value;
    return NumberValue(operand);
}

bool Assembler::Collect() {
    Word address = 0;
    for (std::size_t index = 0; index < out_.statements.size(); ++index) {
        const std::string_view text = out_.statements[index].text;
        const StatementForm form = RecogniseStatement(text);
        auto part = [&](TextSpan span) { return text.substr(span.start, span.length); };

        switch (form.kind) {
            case StatementKind::LabelDefinition: {
                const std::string name = AsciiLower(part(form.name));
                if (!IsName(name)) return Fail(index, kInvalidLabel);
                if (out_.labels.Find(name) != nullptr) return Fail(index, kLabelTwice);
                // The label's value is the address before its place, wrapping below 0: after two
                // instructions address is 2 and the label holds 1.
                out_.labels.Insert(name, WrapSub(address, 1), index);
                continue;
            }
            case StatementKind::VariableDeclaration: {
                const std::string name = AsciiLower(part(form.name));
                if (!IsName(name)) return Fail(index, kInvalidVariable);
                // A second declaration of a variable, or one after its first use as an operand, is
                // ignored without error, so the first value seen is kept.
                if (out_.variables.Find(name) == nullptr)
                    out_.variables.Insert(name, NumberValue(part(form.value)), index);
                continue;
            }
            case StatementKind::ConstantDeclaration: {
                const std::string name = AsciiLower(part(form.name));
                const std::string value = AsciiLower(part(form.value));
                if (!IsName(name)) return Fail(index, kInvalidConstant);
                // The value may be an earlier constant, whose value is copied in here through
                // OperandValue.
                if (!IsImmediate(value)) return Fail(index, kInvalidNumber);
                if (out_.constants.Find(name) != nullptr) return Fail(index, kConstantTwice);
                out_.constants.Insert(name, OperandValue(value), index);
                continue;
            }
            case StatementKind::Unknown:
                return Fail(index, kUnknownCommand);
            case StatementKind::Instruction:
                break;
        }

        std::string operand = AsciiLower(part(form.value));
        switch (form.instruction->kind) {
            case OperandKind::Variable:
                if (!IsName(operand)) return Fail(index, kInvalidVariable);
                if (out_.variables.Find(operand) == nullptr)
                    out_.variables.Insert(operand, 0, index);
                break;
            case OperandKind::Immediate:
                if (!IsImmediate(operand)) return Fail(index, kInvalidNumber);
                break;
            case OperandKind::Label:
                if (!IsName(operand)) return Fail(index, kInvalidLabel);
                // Only the name is checked; whether the label exists is left to Emit, since it may
                // be defined further down.
                break;
            case OperandKind::None:
                if (!operand.empty()) return Fail(index, kNoParameter);
                break;
        }
        // Garbage is only flagged here and reported by Emit at that instruction's turn, after the
        // records before it are made.
        instructions_.push_back(Pending{index, form.instruction, std::move(operand),
                                        form.wordCount > kMostInstructionWords});
        address = Next(address);
    }
    return true;
}

void Assembler::Layout() {
    // With no variables nothing is appended, not even a STOP.
    if (out_.variables.Empty()) return;
    Word address = static_cast<Word>(static_cast<UWord>(instructions_.size()));
    // Safe because a variable can only come from some statement, so statements is not empty.
    const std::size_t last = out_.statements.size() - 1;
    // Any last statement whose text is not exactly STOP, including a label or declaration, gets a
    // STOP appended.
    if (AsciiUpper(out_.statements[last].text) != "STOP") {
        appended_.push_back({Instruction::Make(OP_STOP, 0), last, true});
        address = Next(address);
    }
    // Each VAR record carries the variable's initial value, and then the variable's value becomes
    // its record's address: with three instructions and a non-STOP end, the STOP takes 3 and the
    // variables 4, 5 and on in bucket order rather than source order.
    out_.variables.ForEachInBucketOrder([&](SymbolTable::Entry& variable) {
        appended_.push_back({Instruction::Make(OP_VAR, variable.value), variable.origin, true});
        variable.value = address;
        address = Next(address);
    });
}

void Assembler::Emit() {
    out_.records.reserve(instructions_.size() + appended_.size());
    for (const Pending& pending : instructions_) {
        // Garbage fails before its own record is made.
        if (pending.garbage) {
            Fail(pending.statement, kGarbage);
            return;
        }
        Word value = 0;
        bool labelMissing = false;
        switch (pending.info->kind) {
            case OperandKind::None:
                break;
            case OperandKind::Immediate:
                value = OperandValue(pending.operand);
                break;
            case OperandKind::Variable:
                // Never null: Collect entered every variable operand.
                value = out_.variables.Find(pending.operand)->value;
                break;
            case OperandKind::Label:
                if (const SymbolTable::Entry* label = out_.labels.Find(pending.operand)) {
                    value = label->value;
                } else {
                    labelMissing = true;
                }
                break;
        }
        // The record of a missing label is still made: a record that does not
        // fit in memory is the earlier error.
        out_.records.push_back({Instruction::Make(pending.info->opcode, value), pending.statement});
        if (labelMissing) {
            Fail(pending.statement, kLabelNotFound);
            return;
        }
    }
    // Appended records are added only when every instruction was made without error.
    out_.records.insert(out_.records.end(), appended_.begin(), appended_.end());
}

// The message is the prefix followed by the quoted statement's normalised text, e.g. "Label not
// found: " plus that statement.
bool Assembler::Fail(std::size_t statement, std::string_view prefix) {
    const Statement& quoted = out_.statements[statement];
    out_.error = AssemblyError{quoted.line, std::string(prefix) + quoted.text, statement};
    return false;
}

}  // namespace

bool IsProgramTooLarge(std::string_view errorText) {
    return errorText.starts_with(kProgramTooLarge);
}

std::string ParserErrorReport(Word line, std::string_view errorText) {
    return "Parser Error: [Line: " + DecimalText(line) + "] " + std::string(errorText);
}

RecordSource Assembly::SourceOf(std::size_t record) const {
    const Record& made = records[record];
    // An appended record stands for no statement of its own: its line 0
    // means nothing to the reader, its text is the record itself.
    if (made.appended) return {0, DisassemblyText(made.instruction)};
    const Statement& statement = statements[made.statement];
    return {statement.line, statement.text};
}

std::vector<RecordSource> Assembly::RecordSources() const {
    std::vector<RecordSource> sources;
    sources.reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) sources.push_back(SourceOf(i));
    return sources;
}

std::optional<Word> Assembly::VariableAddress(std::string_view name) const {
    if (!Ok()) return std::nullopt;  // addresses are only laid out for a whole program
    // Lowered because every name is stored in lower case.
    const SymbolTable::Entry* variable = variables.Find(AsciiLower(name));
    if (variable == nullptr) return std::nullopt;
    return variable->value;
}

AssemblyError Assembly::TooLarge(std::size_t record) const {
    const std::size_t statement = records[record].statement;
    const Statement& quoted = statements[statement];
    return {quoted.line, std::string(kProgramTooLarge) + quoted.text, statement};
}

std::optional<AssemblyError> Assembly::LoadError(std::size_t memoryRecords) const {
    // The first record that does not fit is the one at index memoryRecords: with 256 records of
    // memory and 300 records, record 256's statement is quoted, ahead of any assembler error.
    if (records.size() > memoryRecords) return TooLarge(memoryRecords);
    return error;
}

Assembly Assemble(std::string_view source) {
    Assembly assembly;
    // Statements are cut once; the Assembler then reads and fills this same Assembly.
    assembly.statements = CutStatements(source);
    Assembler(assembly).Run();
    return assembly;
}

}  // namespace tavrin
