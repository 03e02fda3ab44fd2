/*
 * Builds the runner's one-line JSON reports with nlohmann's ordered_json, so keys appear in the
 * order they are set. RunReport gathers halt, fault, steps, registers, ports and optionally
 * memory; RunJson dumps it as is, TravelJson adds the I/O and interrupt state first. Every report
 * goes through Dump, which serializes with ensure_ascii and then rewrites the short control
 * escapes.
 */
#include "cli/json_report.h"

#include <nlohmann/json.hpp>

#include "word/word_text.h"

namespace tavrin::cli {

namespace {

using Json = nlohmann::ordered_json;

// The library writes BS, TAB, LF, FF and CR as \b, \t, \n, \f, \r; the report
// has always written every control character as \u00XX. Outside strings a
// JSON text has no backslash, and inside one a backslash always starts an
// escape, so walking escape by escape is exact.
constexpr std::string_view kShortEscapes = "btnfr";
// Paired with kShortEscapes by position, two hex digits each: the escape at index at uses
// characters 2*at and 2*at+1, so 'n' at index 2 gives 0a.
constexpr std::string_view kShortEscapeCodes = "08090a0c0d";

std::string ControlCharactersAsUnicodeEscapes(const std::string& json) {
    std::string out;
    out.reserve(json.size());
    for (std::size_t i = 0; i < json.size(); ++i) {
        // A backslash at the very end has nothing after it to rewrite and is copied unchanged.
        if (json[i] != '\\' || i + 1 >= json.size()) {
            out += json[i];
            continue;
        }
        // Consuming the escape's character here means an escaped backslash is copied whole and its
        // second backslash is never taken as the start of another escape.
        const char kind = json[++i];
        out += '\\';
        if (const std::size_t at = kShortEscapes.find(kind); at != std::string_view::npos) {
            out += "u00";
            out += kShortEscapeCodes[at * 2];
            out += kShortEscapeCodes[at * 2 + 1];
        } else {
            out += kind;
        }
    }
    return out;
}

std::string Dump(const Json& report) {
    return ControlCharactersAsUnicodeEscapes(report.dump(-1, ' ', /*ensure_ascii=*/true));
}

}  // namespace

std::string ParseErrorJson(Word line, std::string_view message) {
    Json report;
    report["halt"] = "parse-error";
    report["line"] = line;
    report["message"] = Latin1ToUtf8(message);
    return Dump(report);
}

namespace {

Json RunReport(std::string_view halt, const Controller& controller,
               const std::array<Word, ports::kBoardPorts>& ports, bool withMemory) {
    const MachineState& state = controller.State();
    Json report;
    report["halt"] = std::string(halt);
    // The key is present in every report, null unless the halt is a fault.
    report["fault"] =
        halt == "fault" ? Json(std::string(FaultText(controller.GetFault().kind))) : Json(nullptr);
    report["steps"] = controller.StepCount();
    Json registers = Json::object();
    for (const RegisterInfo& info : kRegisterTable)
        registers[std::string(info.name)] = state.RegisterOf(info.id).Get();
    report["registers"] = std::move(registers);
    Json portValues = Json::object();  // "A" to "D"
    // Keys are letters by index: ports[0] is "A", ports[3] is "D".
    for (std::size_t i = 0; i < ports.size(); ++i)
        portValues[std::string(1, static_cast<char>('A' + i))] = ports[i];
    report["ports"] = std::move(portValues);
    if (withMemory) {
        Json memory = Json::array();
        const Memory& records = state.memory;
        // Each record from address 0 up to RecordCount becomes an [opcode, operand] pair.
        for (Word address = 0; address < records.RecordCount(); ++address) {
            const Instruction& record = *records.RecordAt(address);
            memory.push_back(Json::array({record.opcode, record.Operand()}));
        }
        report["memory"] = std::move(memory);
    }
    return report;
}

}  // namespace

std::string RunJson(std::string_view halt, const Controller& controller,
                    const std::array<Word, ports::kBoardPorts>& ports, bool withMemory) {
    return Dump(RunReport(halt, controller, ports, withMemory));
}

std::string TravelJson(std::string_view halt, Controller& controller,
                       const std::array<Word, ports::kBoardPorts>& ports, bool withMemory) {
    Json report = RunReport(halt, controller, ports, withMemory);
    report["selectedPort"] = controller.Io().SelectedPort();
    Json cells = Json::array();
    // Each used internal cell as a [port, value] pair, in the order UsedCells yields them.
    for (const auto& [port, value] : controller.Io().UsedCells())
        cells.push_back(Json::array({port, value}));
    report["cells"] = std::move(cells);
    const InterruptView view = controller.ViewInterrupts();
    Json lines = Json::array();
    // Each line as [line, vector, pending].
    for (const InterruptLineState& line : view.lines)
        lines.push_back(Json::array({line.line, line.vector, line.pending}));
    report["interrupts"] = {{"depth", view.depth}, {"lines", std::move(lines)}};
    report["devices"] = {{"selectedLine", view.devices.selectedLine},
                         {"period", view.devices.period},
                         {"remaining", view.devices.remaining}};
    return Dump(report);
}

}  // namespace tavrin::cli
