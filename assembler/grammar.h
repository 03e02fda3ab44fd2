// The source grammar in one place: where lines end, where statements and
// comments are, and what class each word of a statement has. The assembler
// reads programs through it, and the editor's line numbers and colours come
// from it, so that both always see a source alike.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "isa/opcodes.h"

namespace tavrin {

// The bytes that end lines: LF, alone or with a CR on either side or both.
inline constexpr char kLineFeed = '\n';
inline constexpr char kCarriageReturn = '\r';
// Every form of line end, as SplitSourceLines takes them.
inline constexpr std::array<std::string_view, 4> kLineEnds = {"\n", "\r\n", "\n\r", "\r\n\r"};

// The punctuation of statements.
inline constexpr char kStatementSeparator = ';';
inline constexpr char kCommentStart = '#';
inline constexpr char kLabelEnd = ':';        // "loop:" defines a label
inline constexpr char kVariableEquals = '=';  // "count = 5" declares a variable

// One line of raw source bytes: its text and the bytes that end it.
struct LineSpan {
    std::size_t start = 0;
    std::size_t length = 0;     // the text, without its end
    std::size_t endLength = 0;  // 0 for the last line
    bool operator==(const LineSpan&) const = default;
};

// Cuts raw bytes into lines where the assembler sees a line end: LF, CR LF,
// LF CR and CR LF CR each end one line; a CR elsewhere is an ordinary byte.
// There is always one line more than there are line ends.
std::vector<LineSpan> SplitSourceLines(std::string_view bytes);

// A piece of a line, as offsets into it.
struct TextSpan {
    std::size_t start = 0;
    std::size_t length = 0;
    bool operator==(const TextSpan&) const = default;
};

// A blank is a space or a TAB (the assembler makes every TAB a blank).
constexpr bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The statements of one line without its end: the pieces between ";" before
// the first "#", without blanks at either end, empty ones left out; and the
// comment from "#" to the end of the line, if any.
struct LinePieces {
    std::vector<TextSpan> statements;
    bool hasComment = false;
    TextSpan comment;
};
LinePieces SplitLine(std::string_view line);

// The statement keyword that declares a constant, matched in any letter case.
inline constexpr std::string_view kConstKeyword = "CONST";

// What a statement is, by its form alone; the first form that fits wins, in
// this order. Whether its names and numbers are valid is the assembler's
// business.
enum class StatementKind {
    LabelDefinition,      // ends in ":"
    VariableDeclaration,  // holds "="
    ConstantDeclaration,  // first word CONST
    Instruction,          // first word a mnemonic
    Unknown,
};

// The parts of one statement, as offsets into it; a missing part is empty.
struct StatementForm {
    StatementKind kind = StatementKind::Unknown;
    // LabelDefinition: the text before ":"; VariableDeclaration: the text before
    // the first "=", without blanks at either end; ConstantDeclaration: the
    // second word.
    TextSpan name;
    // VariableDeclaration: the text between the first "=" and the next "=" or
    // the end, without blanks at either end; ConstantDeclaration: the third
    // word; Instruction: the second word, the operand.
    TextSpan value;
    // ConstantDeclaration and Instruction: the first word.
    TextSpan head;
    const OpcodeInfo* instruction = nullptr;  // Instruction: the mnemonic's entry
    std::size_t wordCount = 0;                // ConstantDeclaration and Instruction
};

// The one recogniser of statements, for the assembler and the highlighter. The
// statement is one piece of SplitLine (no ";" or "#", no blanks at either end,
// not empty), its blanks normalised or not.
StatementForm RecogniseStatement(std::string_view statement);

// What a word of a statement is to the assembler.
enum class WordClass { Mnemonic, Keyword, Number, Name, Label, Comment };
inline constexpr int kWordClassCount = 6;

struct WordSpan {
    std::size_t start = 0;
    std::size_t length = 0;
    WordClass kind = WordClass::Name;
    bool operator==(const WordSpan&) const = default;
};

// The classified words of one line, left to right: label definitions,
// mnemonics and the CONST keyword, numbers, names and labels as operands, and
// the comment. A statement whose first word the assembler would reject stays
// unclassified. The line is 8-bit text, one byte per character.
std::vector<WordSpan> ClassifySourceLine(std::string_view line);

}  // namespace tavrin
