/*
 * Checks the syntax of names and maps upper-case mnemonics to their entries in kOpcodeTable.
 */
#include "assembler/operands.h"

#include <algorithm>
#include <unordered_map>

#include "assembler/source_text.h"

namespace tavrin {

bool IsName(std::string_view text) {
    if (text.empty()) return false;
    // A digit may not come first, so "1x" is not a name, while "_1" is.
    if (!IsAsciiLetter(text.front()) && text.front() != '_') return false;
    return std::all_of(text.begin() + 1, text.end(),
                       [](char c) { return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '_'; });
}

const OpcodeInfo* LookUpMnemonic(std::string_view upperCase) {
    // Built on the first call only. If two entries share a mnemonic, emplace keeps the first one.
    static const std::unordered_map<std::string_view, const OpcodeInfo*> table = [] {
        std::unordered_map<std::string_view, const OpcodeInfo*> map;
        for (const OpcodeInfo& info : kOpcodeTable) map.emplace(info.mnemonic, &info);
        return map;
    }();
    const auto it = table.find(upperCase);
    return it == table.end() ? nullptr : it->second;
}

}  // namespace tavrin
