// Readable values in test failure messages.
#pragma once

#include <ostream>

#include "word/register_table.h"

namespace tavrin {

inline void PrintTo(const RegisterValues& values, std::ostream* out) {
    const char* separator = "{";
    for (const RegisterInfo& info : kRegisterTable) {
        *out << separator << info.name << '=' << values.Get(info.id);
        separator = ", ";
    }
    *out << '}';
}

}  // namespace tavrin
