#include "cli/json_report.h"

#include <cstdio>

namespace tavrin::cli {

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte >= 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(byte));
            out += escaped;
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

std::string ParseErrorJson(Word line, std::string_view message) {
    return "{\"halt\":\"parse-error\",\"line\":" + std::to_string(line) +
           ",\"message\":" + JsonString(message) + "}";
}

std::string RunJson(std::string_view halt, const Controller& controller,
                    const std::array<Word, 4>& ports, bool withMemory) {
    const MachineState& state = controller.State();
    std::string out = "{\"halt\":" + JsonString(halt) + ",\"fault\":";
    out += halt == "fault" ? JsonString(FaultText(controller.GetFault().kind)) : "null";
    out += ",\"steps\":" + std::to_string(controller.StepCount());
    out +=
        ",\"registers\":{\"akku\":" + std::to_string(state.akku.Get()) +
        ",\"result\":" + std::to_string(state.result.Get()) +
        ",\"cp\":" + std::to_string(state.cp.Get()) + ",\"sp\":" + std::to_string(state.sp.Get()) +
        ",\"bp\":" + std::to_string(state.bp.Get()) + ",\"wp\":" + std::to_string(state.wp.Get()) +
        ",\"il\":" + std::to_string(state.il.Get()) + "}";
    out += ",\"ports\":{\"A\":" + std::to_string(ports[0]) + ",\"B\":" + std::to_string(ports[1]) +
           ",\"C\":" + std::to_string(ports[2]) + ",\"D\":" + std::to_string(ports[3]) + "}";
    if (withMemory) {
        out += ",\"memory\":[";
        const Memory& memory = state.memory;
        for (Word address = 0; address < memory.RecordCount(); ++address) {
            const Instruction& record = *memory.RecordAt(address);
            if (address > 0) out += ',';
            out +=
                '[' + std::to_string(record.opcode) + ',' + std::to_string(record.Operand()) + ']';
        }
        out += ']';
    }
    out += '}';
    return out;
}

}  // namespace tavrin::cli
