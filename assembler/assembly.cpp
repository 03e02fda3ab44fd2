#include "assembler/assembly.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "assembler/grammar.h"
#include "assembler/operands.h"
#include "assembler/source_text.h"
#include "machine/controller.h"
#include "word/word_text.h"

namespace tavrin {

namespace {

constexpr std::string_view kInvalidLabel = "Invalid lable name: ";
constexpr std::string_view kLabelTwice = "Lable already declared: ";
constexpr std::string_view kInvalidVariable = "Invalid variable name: ";
constexpr std::string_view kInvalidNumber = "Invalid numerical/constant: ";
constexpr std::string_view kNoParameter = "No parameter allowed: ";
constexpr std::string_view kInvalidConstant = "Invalid constant name: ";
constexpr std::string_view kConstantTwice = "Constant already declared: ";
constexpr std::string_view kUnknownCommand = "Unknown command: ";
constexpr std::string_view kGarbage = "Garbage at end of line: ";
constexpr std::string_view kLabelNotFound = "Label not found: ";

// The first three blank-separated words of a statement; missing ones are empty.
// Normalised statements hold single blanks only, with none at either end.
std::array<std::string_view, 3> FirstWords(std::string_view text) {
    std::array<std::string_view, 3> words{};
    for (std::string_view& word : words) {
        const std::size_t blank = text.find(' ');
        word = text.substr(0, blank);
        if (blank == std::string_view::npos) break;
        text = text.substr(blank + 1);
    }
    return words;
}

Word Next(Word address) {
    return WrapAdd(address, 1);
}

}  // namespace

bool IsProgramTooLarge(std::string_view errorText) {
    return errorText.starts_with(kProgramTooLarge);
}

std::string ParserErrorReport(Word line, std::string_view errorText) {
    return "Parser Error: [Line: " + DecimalText(line) + "] " + std::string(errorText);
}

Word Parser::Parse(Controller& controller, std::string_view source) {
    statements_ = CutStatements(source);
    if (Collect()) {
        Layout();
        if (Emit(controller)) {
            assembled_ = true;
            return 1;
        }
    }
    recordSources_.clear();
    controller.Reset();
    controller.Clear();
    return 0;
}

std::optional<Word> Parser::VariableAddress(std::string_view name) const {
    if (!assembled_) return std::nullopt;  // addresses are only laid out by a successful Parse
    const SymbolTable::Entry* variable = variables_.Find(AsciiLower(name));
    if (variable == nullptr) return std::nullopt;
    return variable->value;
}

bool Parser::IsImmediate(std::string_view operand) const {
    if (operand.empty()) return false;
    return constants_.Find(operand) != nullptr || IsNumberText(operand);
}

Word Parser::OperandValue(std::string_view operand) const {
    if (const SymbolTable::Entry* constant = constants_.Find(operand)) return constant->value;
    return NumberValue(operand);
}

bool Parser::Collect() {
    Word address = 0;
    for (std::size_t index = 0; index < statements_.size(); ++index) {
        Statement& statement = statements_[index];
        const std::string_view text = statement.text;
        const StatementForm form = RecogniseStatement(text);
        auto part = [&](TextSpan span) { return AsciiLower(text.substr(span.start, span.length)); };

        switch (form.kind) {
            case StatementKind::LabelDefinition: {
                const std::string name = part(form.name);
                if (!IsName(name)) return Fail(statement, kInvalidLabel);
                if (labels_.Find(name) != nullptr) return Fail(statement, kLabelTwice);
                labels_.Insert(name, WrapSub(address, 1), index);
                statement.emits = false;
                continue;
            }
            case StatementKind::VariableDeclaration: {
                const std::string name = part(form.name);
                if (!IsName(name)) return Fail(statement, kInvalidVariable);
                if (variables_.Find(name) == nullptr)
                    variables_.Insert(name, NumberValue(part(form.value)), index);
                statement.emits = false;
                continue;
            }
            case StatementKind::ConstantDeclaration: {
                const std::string name = part(form.name);
                const std::string value = part(form.value);
                if (!IsName(name)) return Fail(statement, kInvalidConstant);
                if (!IsImmediate(value)) return Fail(statement, kInvalidNumber);
                if (constants_.Find(name) != nullptr) return Fail(statement, kConstantTwice);
                constants_.Insert(name, OperandValue(value), index);
                statement.emits = false;
                continue;
            }
            case StatementKind::Unknown:
                return Fail(statement, kUnknownCommand);
            case StatementKind::Instruction:
                break;
        }

        const std::string operand = part(form.value);
        switch (form.instruction->kind) {
            case OperandKind::Variable:
                if (!IsName(operand)) return Fail(statement, kInvalidVariable);
                if (variables_.Find(operand) == nullptr) variables_.Insert(operand, 0, index);
                break;
            case OperandKind::Immediate:
                if (!IsImmediate(operand)) return Fail(statement, kInvalidNumber);
                break;
            case OperandKind::Label:
                if (!IsName(operand)) return Fail(statement, kInvalidLabel);
                break;
            case OperandKind::None:
                if (!operand.empty()) return Fail(statement, kNoParameter);
                break;
        }
        address = Next(address);
    }
    return true;
}

void Parser::Layout() {
    if (variables_.Empty()) return;
    // Counted again rather than carried over, so that Layout needs nothing from
    // Collect but the statements and the tables.
    const auto emitting = std::count_if(statements_.begin(), statements_.end(),
                                        [](const Statement& s) { return s.emits; });
    Word address = static_cast<Word>(static_cast<UWord>(emitting));

    const std::size_t last = statements_.size() - 1;
    if (AsciiUpper(statements_[last].text) != "STOP") {
        statements_.push_back(Statement{0, true, "STOP", last});
        address = Next(address);
    }
    variables_.ForEachInBucketOrder([&](SymbolTable::Entry& variable) {
        statements_.push_back(
            Statement{0, true, "VAR " + DecimalText(variable.value), variable.origin});
        variable.value = address;
        address = Next(address);
    });
}

bool Parser::Emit(Controller& controller) {
    for (const Statement& statement : statements_) {
        if (!statement.emits) continue;
        if (std::count(statement.text.begin(), statement.text.end(), ' ') >= 3) {
            return Fail(statement, kGarbage);
        }
        const auto words = FirstWords(statement.text);
        const OpcodeInfo* info = LookUpMnemonic(AsciiUpper(words[0]));
        const std::string operand = AsciiLower(words[1]);

        Word value = 0;
        bool labelMissing = false;
        switch (info->kind) {
            case OperandKind::None:
                break;
            case OperandKind::Immediate:
                value = OperandValue(operand);
                break;
            case OperandKind::Variable:
                value = variables_.Find(operand)->value;
                break;
            case OperandKind::Label:
                if (const SymbolTable::Entry* label = labels_.Find(operand)) {
                    value = label->value;
                } else {
                    labelMissing = true;
                }
                break;
        }

        if (controller.WriteInstruction(info->opcode, value) == Controller::kWriteRefused) {
            // The appended STOP and VAR records quote the source statement they
            // stand for, since their own line 0 means nothing to the reader.
            const Statement& quoted = statement.origin == Statement::kOwnOrigin
                                          ? statement
                                          : statements_[statement.origin];
            return Fail(quoted, kProgramTooLarge);
        }
        if (labelMissing) return Fail(statement, kLabelNotFound);
        recordSources_.push_back({statement.line, statement.text});
    }
    return true;
}

bool Parser::Fail(const Statement& statement, std::string_view prefix) {
    errorLine_ = statement.line;
    errorText_ = std::string(prefix) + statement.text;
    return false;
}

}  // namespace tavrin
