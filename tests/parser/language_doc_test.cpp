// The instruction table of the language guide must list every mnemonic of the
// machine once, with its opcode, operand form and the table's effect text, and
// an example that assembles to that opcode.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "isa/opcodes.h"
#include "tests/support/programm.h"

namespace tavrin {
namespace {

struct DocRow {
    int opcode;
    std::string form;
    std::string example;
    std::string effect;
};

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Rows "| opcode | MNEMONIC | form | `example` | effect |" of the guide.
std::map<std::string, DocRow> InstructionRows() {
    std::ifstream in(TAVRIN_LANGUAGE_DOC);
    std::map<std::string, DocRow> rows;
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells;
        std::istringstream cellsIn(line);
        for (std::string cell; std::getline(cellsIn, cell, '|');) cells.push_back(Trim(cell));
        if (cells.size() < 6 || cells[1].empty() ||
            cells[1].find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const std::string example =
            cells[4].size() > 2 ? cells[4].substr(1, cells[4].size() - 2) : "";
        EXPECT_TRUE(
            rows.emplace(cells[2], DocRow{std::stoi(cells[1]), cells[3], example, cells[5]}).second)
            << cells[2] << " listed twice";
    }
    return rows;
}

TEST(LanguageGuide, ListsEveryMnemonicWithAWorkingExample) {
    const auto rows = InstructionRows();
    ASSERT_EQ(rows.size(), kOpcodeTable.size());
    for (const OpcodeInfo& info : kOpcodeTable) {
        const auto it = rows.find(std::string(info.mnemonic));
        ASSERT_NE(it, rows.end()) << info.mnemonic << " missing from the guide";
        EXPECT_EQ(it->second.opcode, info.opcode) << info.mnemonic;
        EXPECT_EQ(it->second.form, OperandKindName(info.kind)) << info.mnemonic;
        EXPECT_EQ(it->second.effect, info.effect) << info.mnemonic;
        const auto result = test::Programm(it->second.example + "\nloop:\nsub:\n");
        ASSERT_EQ(result.ok, 1) << it->second.example << ": " << result.errorText;
        ASSERT_FALSE(result.records.empty());
        EXPECT_EQ(result.records[0].opcode, info.opcode) << it->second.example;
    }
}

}  // namespace
}  // namespace tavrin
