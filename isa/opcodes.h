// The one table of the machine's 61 instructions. The assembler, the listing, the
// trace, the disassembly, the dispatch in Controller::Step and the language
// server's hover are all generated from these lists; nothing else restates an
// opcode, a mnemonic, an operand kind or an effect (docs/language.md's
// instruction table is checked against it by a test).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tavrin {

// What an instruction's operand names: nothing, a number written in the source, a variable, or a
// label to jump or call to.
enum class OperandKind : std::uint8_t { None, Immediate, Variable, Label };

// X(opcode, MNEMONIC, operand kind, effect). The effect is one short line, as
// the language guide and an editor's hover show it. Opcodes 0 to 5 are carried
// out by the Controller's Step and the I/O unit, 6 to 60 by the InstructionSet.
#define TAVRIN_STEP_OPCODES(X)                                                       \
    X(0, STOP, None, "ends the run; the code pointer stays on the STOP")             \
    X(1, VAR, Immediate, "a data word in the program; running over it does nothing") \
    X(2, IN, None, "akku := the value read from the selected port")                  \
    X(3, OUT, None, "writes akku to the selected port")                              \
    X(4, IOPTU, Immediate, "selects the port with that number")                      \
    X(5, IOPTD, Variable, "selects the port whose number the variable holds")

// Opcodes 6 to 60 in ascending order. Most operations come as a pair: an Immediate form that uses
// the number n, followed by a Variable form that uses the variable's word in the same way.
#define TAVRIN_ISA_OPCODES(X)                                                            \
    X(6, LDAU, Immediate, "akku := n")                                                   \
    X(7, LDAD, Variable, "akku := the variable")                                         \
    X(8, STAD, Variable, "the variable := akku")                                         \
    X(9, LEA, Variable, "akku := the variable's address")                                \
    X(10, ADDU, Immediate, "akku := akku + n")                                           \
    X(11, ADDD, Variable, "akku := akku + the variable")                                 \
    X(12, SUBU, Immediate, "akku := akku - n")                                           \
    X(13, SUBD, Variable, "akku := akku - the variable")                                 \
    X(14, MULU, Immediate, "akku := akku * n (low 32 bits)")                             \
    X(15, MULD, Variable, "akku := akku * the variable")                                 \
    X(16, DIVU, Immediate, "akku := akku / n, rounded toward zero")                      \
    X(17, DIVD, Variable, "akku := akku / the variable")                                 \
    X(18, MODU, Immediate, "akku := remainder of akku / n (sign of akku)")               \
    X(19, MODD, Variable, "akku := remainder of akku / the variable")                    \
    X(20, ANDU, Immediate, "akku := akku AND n, bit by bit")                             \
    X(21, ANDD, Variable, "akku := akku AND the variable")                               \
    X(22, ORU, Immediate, "akku := akku OR n")                                           \
    X(23, ORD, Variable, "akku := akku OR the variable")                                 \
    X(24, XORU, Immediate, "akku := akku XOR n")                                         \
    X(25, XORD, Variable, "akku := akku XOR the variable")                               \
    X(26, NOT, None, "akku := akku with all 32 bits inverted")                           \
    X(27, SHLU, Immediate, "akku shifted left by n (n mod 32), zeros come in")           \
    X(28, SHLD, Variable, "akku shifted left by the variable")                           \
    X(29, SHRU, Immediate, "akku shifted right by n (n mod 32), the sign bit is copied") \
    X(30, SHRD, Variable, "akku shifted right by the variable")                          \
    X(31, CMPU, Immediate, "result := akku - n; akku stays")                             \
    X(32, CMPD, Variable, "result := akku - the variable")                               \
    X(33, JMP, Label, "goes on at the label")                                            \
    X(34, JP, Label, "jumps if result > 0")                                              \
    X(35, JNP, Label, "jumps if result <= 0")                                            \
    X(36, JN, Label, "jumps if result < 0")                                              \
    X(37, JNN, Label, "jumps if result >= 0")                                            \
    X(38, JZ, Label, "jumps if result = 0")                                              \
    X(39, JNZ, Label, "jumps if result is not 0")                                        \
    X(40, IF, Immediate, "if result = 0: skips the next n records")                      \
    X(41, IFN, Immediate, "if result is not 0: skips the next n records")                \
    X(42, CALL, Label, "pushes the return address and jumps to the label")               \
    X(43, RET, None, "returns to the instruction after the CALL")                        \
    X(44, RETN, Immediate, "returns, then drops n words of arguments from the stack")    \
    X(45, NEWB, None, "pushes bp and makes bp point at the new frame")                   \
    X(46, OLDB, None, "pops the caller's bp")                                            \
    X(47, RES, Immediate, "reserves n stack words (sp := sp - n)")                       \
    X(48, RED, Immediate, "releases n stack words (sp := sp + n)")                       \
    X(49, PUSH, None, "pushes akku")                                                     \
    X(50, POP, None, "akku := the word popped from the stack")                           \
    X(51, STL, Immediate, "the word at bp + n := akku")                                  \
    X(52, LDL, Immediate, "akku := the word at bp + n")                                  \
    X(53, ADL, Immediate, "akku := akku + the word at bp + n")                           \
    X(54, SBL, Immediate, "akku := akku - the word at bp + n")                           \
    X(55, CPL, Immediate, "result := akku - the word at bp + n")                         \
    X(56, STLI, Immediate, "the word whose address is at bp + n := akku")                \
    X(57, LDLI, Immediate, "akku := the word whose address is at bp + n")                \
    X(58, ADLI, Immediate, "akku := akku + the word whose address is at bp + n")         \
    X(59, SBLI, Immediate, "akku := akku - the word whose address is at bp + n")         \
    X(60, CPLI, Immediate, "result := akku - the word whose address is at bp + n")

// The step list must come first. Expanding both lists gives the opcodes 0 to 60 in order, and
// FindOpcode and the static_assert below depend on that order.
#define TAVRIN_ALL_OPCODES(X) TAVRIN_STEP_OPCODES(X) TAVRIN_ISA_OPCODES(X)

// One enumerator per table row, named after the mnemonic, e.g. OP_LDAU = 6 and OP_STOP = 0.
enum Opcode : std::uint8_t {
#define TAVRIN_OPCODE_ENUM(op, name, kind, effect) OP_##name = op,
    TAVRIN_ALL_OPCODES(TAVRIN_OPCODE_ENUM)
#undef TAVRIN_OPCODE_ENUM
};

// The operand kind as the language guide and the editors name it.
constexpr std::string_view OperandKindName(OperandKind kind) {
    // Every enumerator has a case. The empty string is returned only for a value outside the four,
    // such as one produced by a cast.
    switch (kind) {
        case OperandKind::None:
            return "none";
        case OperandKind::Immediate:
            return "number";
        case OperandKind::Variable:
            return "variable";
        case OperandKind::Label:
            return "label";
    }
    return "";
}

// One row of the table. The mnemonic is the stringized macro name and the effect is a string
// literal, so both views point at static storage.
struct OpcodeInfo {
    std::uint8_t opcode;
    std::string_view mnemonic;
    OperandKind kind;
    std::string_view effect;
};

// The size 61 must match the number of X rows. With too many rows the code does not compile. With
// too few, the trailing elements are value-initialised with opcode 0, and TableIsInOpcodeOrder
// then rejects the table.
inline constexpr std::array<OpcodeInfo, 61> kOpcodeTable = {{
#define TAVRIN_OPCODE_INFO(op, name, kind, effect) {op, #name, OperandKind::kind, effect},
    TAVRIN_ALL_OPCODES(TAVRIN_OPCODE_INFO)
#undef TAVRIN_OPCODE_INFO
}};

// 61, the number of opcodes in use; opcode bytes from 61 up are unassigned.
inline constexpr int kAssignedOpcodes = static_cast<int>(kOpcodeTable.size());

// The entry of an assigned opcode, or nullptr for 61 to 255.
constexpr const OpcodeInfo* FindOpcode(std::uint8_t opcode) {
    // Lookup is direct indexing, valid only because row i holds opcode i. For example, 7 gives
    // kOpcodeTable[7] (LDAD), while 61 and above give nullptr.
    return opcode < kOpcodeTable.size() ? &kOpcodeTable[opcode] : nullptr;
}

}  // namespace tavrin

namespace tavrin {
namespace detail {
// Evaluated at compile time through the static_assert. It checks that every row's opcode equals
// its index.
constexpr bool TableIsInOpcodeOrder() {
    for (std::size_t i = 0; i < kOpcodeTable.size(); ++i) {
        if (kOpcodeTable[i].opcode != i) return false;
    }
    return true;
}
}  // namespace detail
static_assert(detail::TableIsInOpcodeOrder(), "opcode table must be indexed by opcode");
}  // namespace tavrin
