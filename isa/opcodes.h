// The one table of the machine's 61 instructions. The assembler, the listing, the
// trace, the disassembly and the dispatch in Controller::Step are all generated
// from these lists; nothing else restates an opcode, a mnemonic or an operand kind.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tavrin {

enum class OperandKind : std::uint8_t { None, Immediate, Variable, Label };

// X(opcode, MNEMONIC, operand kind). Opcodes 0 to 5 are carried out by the
// Controller's Step and the I/O unit, 6 to 60 by the InstructionSet.
#define TAVRIN_STEP_OPCODES(X) \
    X(0, STOP, None)           \
    X(1, VAR, Immediate)       \
    X(2, IN, None)             \
    X(3, OUT, None)            \
    X(4, IOPTU, Immediate)     \
    X(5, IOPTD, Variable)

#define TAVRIN_ISA_OPCODES(X) \
    X(6, LDAU, Immediate)     \
    X(7, LDAD, Variable)      \
    X(8, STAD, Variable)      \
    X(9, LEA, Variable)       \
    X(10, ADDU, Immediate)    \
    X(11, ADDD, Variable)     \
    X(12, SUBU, Immediate)    \
    X(13, SUBD, Variable)     \
    X(14, MULU, Immediate)    \
    X(15, MULD, Variable)     \
    X(16, DIVU, Immediate)    \
    X(17, DIVD, Variable)     \
    X(18, MODU, Immediate)    \
    X(19, MODD, Variable)     \
    X(20, ANDU, Immediate)    \
    X(21, ANDD, Variable)     \
    X(22, ORU, Immediate)     \
    X(23, ORD, Variable)      \
    X(24, XORU, Immediate)    \
    X(25, XORD, Variable)     \
    X(26, NOT, None)          \
    X(27, SHLU, Immediate)    \
    X(28, SHLD, Variable)     \
    X(29, SHRU, Immediate)    \
    X(30, SHRD, Variable)     \
    X(31, CMPU, Immediate)    \
    X(32, CMPD, Variable)     \
    X(33, JMP, Label)         \
    X(34, JP, Label)          \
    X(35, JNP, Label)         \
    X(36, JN, Label)          \
    X(37, JNN, Label)         \
    X(38, JZ, Label)          \
    X(39, JNZ, Label)         \
    X(40, IF, Immediate)      \
    X(41, IFN, Immediate)     \
    X(42, CALL, Label)        \
    X(43, RET, None)          \
    X(44, RETN, Immediate)    \
    X(45, NEWB, None)         \
    X(46, OLDB, None)         \
    X(47, RES, Immediate)     \
    X(48, RED, Immediate)     \
    X(49, PUSH, None)         \
    X(50, POP, None)          \
    X(51, STL, Immediate)     \
    X(52, LDL, Immediate)     \
    X(53, ADL, Immediate)     \
    X(54, SBL, Immediate)     \
    X(55, CPL, Immediate)     \
    X(56, STLI, Immediate)    \
    X(57, LDLI, Immediate)    \
    X(58, ADLI, Immediate)    \
    X(59, SBLI, Immediate)    \
    X(60, CPLI, Immediate)

#define TAVRIN_ALL_OPCODES(X) TAVRIN_STEP_OPCODES(X) TAVRIN_ISA_OPCODES(X)

enum Opcode : std::uint8_t {
#define TAVRIN_OPCODE_ENUM(op, name, kind) OP_##name = op,
    TAVRIN_ALL_OPCODES(TAVRIN_OPCODE_ENUM)
#undef TAVRIN_OPCODE_ENUM
};

struct OpcodeInfo {
    std::uint8_t opcode;
    std::string_view mnemonic;
    OperandKind kind;
};

inline constexpr std::array<OpcodeInfo, 61> kOpcodeTable = {{
#define TAVRIN_OPCODE_INFO(op, name, kind) {op, #name, OperandKind::kind},
    TAVRIN_ALL_OPCODES(TAVRIN_OPCODE_INFO)
#undef TAVRIN_OPCODE_INFO
}};

inline constexpr int kAssignedOpcodes = static_cast<int>(kOpcodeTable.size());

// The entry of an assigned opcode, or nullptr for 61 to 255.
constexpr const OpcodeInfo* FindOpcode(std::uint8_t opcode) {
    return opcode < kOpcodeTable.size() ? &kOpcodeTable[opcode] : nullptr;
}

}  // namespace tavrin

namespace tavrin {
namespace detail {
constexpr bool TableIsInOpcodeOrder() {
    for (std::size_t i = 0; i < kOpcodeTable.size(); ++i) {
        if (kOpcodeTable[i].opcode != i) return false;
    }
    return true;
}
}  // namespace detail
static_assert(detail::TableIsInOpcodeOrder(), "opcode table must be indexed by opcode");
}  // namespace tavrin
