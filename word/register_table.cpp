/*
 * Looks up a register by name after ASCII lowering, so "AKKU" finds akku. An unknown name gives
 * nullptr.
 */
#include "word/register_table.h"

#include "word/ascii.h"

namespace tavrin {

const RegisterInfo* FindRegister(std::string_view name) {
    const std::string lower = AsciiLower(name);
    for (const RegisterInfo& info : kRegisterTable)
        if (info.name == lower) return &info;
    return nullptr;
}

}  // namespace tavrin
