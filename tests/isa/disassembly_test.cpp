#include "isa/disassembly.h"

#include <gtest/gtest.h>

#include "isa/opcodes.h"
#include "tests/support/case_name.h"

namespace tavrin {
namespace {

TEST(Listing, MnemonicsComeFromTheOpcodeTable) {
    for (const OpcodeInfo& info : kOpcodeTable) EXPECT_EQ(MnemonicOf(info.opcode), info.mnemonic);
    EXPECT_EQ(MnemonicOf(61), "???");
    EXPECT_EQ(MnemonicOf(255), "???");
}

// One record, given as its opcode and operand, with both texts it must produce.
struct TextCase {
    std::uint8_t opcode;
    Word operand;
    const char* disassembly;
    const char* listing;  // at address 12
};

void PrintTo(const TextCase& c, std::ostream* os) {
    *os << "opcode " << int{c.opcode} << ", operand " << c.operand << ": "
        << test::Quoted(c.disassembly);
}

class RecordTexts : public ::testing::TestWithParam<TextCase> {};

TEST_P(RecordTexts, ReadLikeSource) {
    const TextCase& c = GetParam();
    const Instruction record = Instruction::Make(c.opcode, c.operand);
    EXPECT_EQ(DisassemblyText(record), c.disassembly);
    // Each expected listing holds the address 12, the opcode number, the mnemonic and the operand
    // in fixed columns, so an unknown opcode still shows its number (200).
    EXPECT_EQ(ListingLine(12, record), c.listing);
}

INSTANTIATE_TEST_SUITE_P(
    Records, RecordTexts,
    ::testing::Values(TextCase{OP_LDAU, 5, "LDAU 5", "  12    6  LDAU            5"},
                      TextCase{OP_JMP, -1, "JMP -1", "  12   33  JMP            -1"},
                      TextCase{OP_STOP, 0, "STOP", "  12    0  STOP            0"},
                      // A patched operand of an operand-less instruction stays visible.
                      TextCase{OP_PUSH, 7, "PUSH 7", "  12   49  PUSH            7"},
                      TextCase{OP_VAR, -2147483647 - 1, "VAR -2147483648",
                               "  12    1  VAR   -2147483648"},
                      TextCase{200, 3, "??? 3", "  12  200  ???             3"}),
    [](const auto& info) { return test::CaseName(info.param.disassembly); });

}  // namespace
}  // namespace tavrin
