// The one list of the machine's seven registers, in the machine's order. The
// machine state, the register copies of the debugger, the trace, the runner's
// report, the inspector and the tests are all generated from it; nothing else
// restates a register name.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "word/word.h"

namespace tavrin {

// X(name, named): `named` registers can be read by name through GetRegister.
#define TAVRIN_REGISTERS(X) \
    X(akku, true)           \
    X(result, true)         \
    X(cp, true)             \
    X(sp, true)             \
    X(bp, true)             \
    X(wp, false)            \
    X(il, false)

enum class RegisterId : std::uint8_t {
#define TAVRIN_REGISTER_ID(name, named) name,
    TAVRIN_REGISTERS(TAVRIN_REGISTER_ID)
#undef TAVRIN_REGISTER_ID
};

struct RegisterInfo {
    std::string_view name;
    RegisterId id;
    bool named;
};

inline constexpr std::array<RegisterInfo, 7> kRegisterTable = {{
#define TAVRIN_REGISTER_INFO(name, named) {#name, RegisterId::name, named},
    TAVRIN_REGISTERS(TAVRIN_REGISTER_INFO)
#undef TAVRIN_REGISTER_INFO
}};
inline constexpr std::size_t kRegisterCount = kRegisterTable.size();

// The register of a name in any ASCII letter case, or nullptr.
const RegisterInfo* FindRegister(std::string_view name);

// The values of the seven registers at one moment.
struct RegisterValues {
#define TAVRIN_REGISTER_VALUE(name, named) Word name = 0;
    TAVRIN_REGISTERS(TAVRIN_REGISTER_VALUE)
#undef TAVRIN_REGISTER_VALUE

    bool operator==(const RegisterValues&) const = default;

    Word Get(RegisterId id) const {
        switch (id) {
#define TAVRIN_REGISTER_GET(name, named) \
    case RegisterId::name:               \
        return name;
            TAVRIN_REGISTERS(TAVRIN_REGISTER_GET)
#undef TAVRIN_REGISTER_GET
        }
        return 0;
    }
    void Set(RegisterId id, Word value) {
        switch (id) {
#define TAVRIN_REGISTER_SET(name, named) \
    case RegisterId::name:               \
        name = value;                    \
        break;
            TAVRIN_REGISTERS(TAVRIN_REGISTER_SET)
#undef TAVRIN_REGISTER_SET
        }
    }
};

}  // namespace tavrin
