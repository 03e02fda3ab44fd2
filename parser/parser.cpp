/*
 * Parse runs Collect, Layout and Emit in that order. When Collect or Emit reports failure it
 * resets and clears the controller and returns 0; otherwise it returns 1. Fail and FailAt record
 * the failing line and the prefix joined to the text, and return false so a stage can return their
 * result directly.
 */
#include "parser/parser.h"

#include "core/controller.h"

namespace tavrin {

bool IsProgramTooLarge(std::string_view errorText) { return errorText.starts_with(kProgramTooLarge); }

std::string ParserErrorReport(Word line, std::string_view errorText) {
    return "Parser Error: [Line: " + std::to_string(line) + "] " + std::string(errorText);
}

Word Parser::Parse(Controller& controller, std::string_view source) {
    (void)source;
    if (!Collect()) {
        controller.Reset();
        controller.Clear();
        return 0;
    }
    Layout();
    if (!Emit(controller)) {
        controller.Reset();
        controller.Clear();
        return 0;
    }
    return 1;
}

bool Parser::Collect() { return true; }
void Parser::Layout() {}
bool Parser::Emit(Controller&) { return true; }

bool Parser::Fail(const Statement& statement, std::string_view prefix) {
    return FailAt(statement.line, statement.text, prefix);
}

bool Parser::FailAt(Word line, std::string_view text, std::string_view prefix) {
    errorLine_ = line;
    errorText_ = std::string(prefix) + std::string(text);
    return false;
}

}  // namespace tavrin
