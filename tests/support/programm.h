// Programs a source into a fresh session's controller, as "Programm" does,
// and captures what landed in memory.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "session/session.h"

namespace tavrin::test {

struct Record {
    int opcode;
    Word operand;
    bool operator==(const Record&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Record& r) {
        return out << "{" << r.opcode << ", " << r.operand << "}";
    }
};

struct Programmed {
    Word ok = 0;
    Word errorLine = 0;
    std::string errorText;
    Word wp = 0;
    std::vector<Record> records;  // the first wp records
    bool memoryEmpty = true;      // every record opcode 0, operand 0
};

inline Programmed Programm(std::string_view source, Word memorySize = 1024) {
    Session session(memorySize);
    const ProgramResult program = session.Programm(source);
    Programmed result;
    result.ok = program.Ok() ? 1 : 0;
    result.errorLine = program.errorLine;
    result.errorText = program.errorText;
    const MachineState& state = session.Machine().State();
    result.wp = state.wp.Get();
    for (Word a = 0; a < state.memory.RecordCount(); ++a) {
        const Instruction& record = *state.memory.RecordAt(a);
        if (a < result.wp) result.records.push_back({record.opcode, record.Operand()});
        if (record.opcode != 0 || record.Operand() != 0) result.memoryEmpty = false;
    }
    return result;
}

// n copies of a line, each ending in LF.
inline std::string Lines(std::string_view line, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        out += line;
        out += '\n';
    }
    return out;
}

}  // namespace tavrin::test
