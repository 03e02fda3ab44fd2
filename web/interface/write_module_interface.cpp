// Writes the page's TypeScript for the WebAssembly modules' interface at build
// time, from the C++ that defines it, and the modules' export lists for the
// linker from the same tables:
//   - module_interface.ts: the board's port count; the halt codes, the
//     controller's halt reasons, the panel modes, the board kinds (with their
//     names), the share payload's fields, the run events' kinds, the
//     timeline's lane kinds and travel's outcomes as enums; an interface and a
//     reader for each view the page takes from the module's memory, arrays
//     of elements and bytes included (TAVRIN_MODULE_VIEWS in
//     web/wasm/module_interface.h);
//   - shared_texts.ts: each text of the table of texts the desktop and the
//     page both show (TAVRIN_SHARED_TEXTS), the halt texts, the step back
//     note and the speeds the inspector offers (session/shared_texts.h);
//   - timeline_texts.ts: the timeline's texts (kTimelineTexts in
//     timeline/timeline_texts.h);
//   - tavrin_web.d.ts, tavrin_check.d.ts: the modules' declarations;
//   - tavrin_web.exports.json, tavrin_check.exports.json: the functions each
//     module exports, for -sEXPORTED_FUNCTIONS.
// It is built with the host's compiler: the views are 32-bit words, laid out
// alike here and in the module (module_interface.h holds both to it).
//   write_module_interface <folder for the TypeScript> <folder for the lists>
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "board/port_model.h"
#include "machine/board_kind.h"
#include "machine/controller.h"
#include "machine/port_map.h"
#include "machine/run_events.h"
#include "session/shared_texts.h"
#include "timeline/timeline.h"
#include "timeline/timeline_texts.h"
#include "web/wasm/check_interface.h"
#include "web/wasm/module_interface.h"

namespace {

using namespace tavrin;
// The views' field types, as their tables name them.
using web::RegisterWords;
using web::WasmAddress;
using web::WideWord;

constexpr std::string_view kWrittenBy =
    "// Written by the build (web/interface/write_module_interface.cpp): do not edit.\n";

// ---- Enums. A switch over every enumerator: a new one that is not named
// here fails this program's build (-Wswitch), so the page cannot miss it.

constexpr std::string_view NameOf(web::Halt halt) {
    switch (halt) {
        case web::Halt::Running:
            return "Running";
        case web::Halt::Stop:
            return "Stop";
        case web::Halt::Fault:
            return "Fault";
        case web::Halt::Request:
            return "Request";
        case web::Halt::Ask:
            return "Ask";
        case web::Halt::Tell:
            return "Tell";
        case web::Halt::Delay:
            return "Delay";
        case web::Halt::Breakpoint:
            return "Breakpoint";
        case web::Halt::Stepped:
            return "Stepped";
    }
    return {};
}

constexpr std::string_view NameOf(web::ShareField field) {
    switch (field) {
        case web::ShareField::SourceName:
            return "SourceName";
        case web::ShareField::SourceBytes:
            return "SourceBytes";
        case web::ShareField::ExerciseName:
            return "ExerciseName";
        case web::ShareField::ExerciseText:
            return "ExerciseText";
        case web::ShareField::BuiltInExercise:
            return "BuiltInExercise";
        case web::ShareField::Board:
            return "Board";
    }
    return {};
}

constexpr std::string_view NameOf(HaltReason reason) {
    switch (reason) {
        case HaltReason::None:
            return "None";
        case HaltReason::Stop:
            return "Stop";
        case HaltReason::Fault:
            return "Fault";
        case HaltReason::Request:
            return "Request";
        case HaltReason::StepLimit:
            return "StepLimit";
        case HaltReason::Breakpoint:
            return "Breakpoint";
    }
    return {};
}

constexpr std::string_view NameOf(BoardKind kind) {
    switch (kind) {
        case BoardKind::Classic:
            return "Classic";
        case BoardKind::Extended:
            return "Extended";
    }
    return {};
}

constexpr std::string_view NameOf(PortMode mode) {
    switch (mode) {
        case PortMode::Taster:
            return "Taster";
        case PortMode::Leds:
            return "Leds";
        case PortMode::SevenSegment:
            return "SevenSegment";
        case PortMode::SevenSegmentBcd:
            return "SevenSegmentBcd";
        case PortMode::Direct:
            return "Direct";
    }
    return {};
}

constexpr std::string_view NameOf(RunEventKind kind) {
    switch (kind) {
        case RunEventKind::PortWrite:
            return "PortWrite";
        case RunEventKind::PortInput:
            return "PortInput";
        case RunEventKind::PortStart:
            return "PortStart";
        case RunEventKind::Answer:
            return "Answer";
        case RunEventKind::Enter:
            return "Enter";
        case RunEventKind::Return:
            return "Return";
        case RunEventKind::Tick:
            return "Tick";
        case RunEventKind::Delay:
            return "Delay";
        case RunEventKind::Stop:
            return "Stop";
        case RunEventKind::Fault:
            return "Fault";
        case RunEventKind::Clock:
            return "Clock";
    }
    return {};
}

constexpr std::string_view NameOf(LaneKind kind) {
    switch (kind) {
        case LaneKind::Port:
            return "Port";
        case LaneKind::PortBit:
            return "PortBit";
        case LaneKind::Port0:
            return "Port0";
        case LaneKind::Line:
            return "Line";
        case LaneKind::Marks:
            return "Marks";
        case LaneKind::End:
            return "End";
    }
    return {};
}

constexpr std::string_view NameOf(TravelOutcome outcome) {
    switch (outcome) {
        case TravelOutcome::Done:
            return "Done";
        case TravelOutcome::Running:
            return "Running";
        case TravelOutcome::BeforeEarliest:
            return "BeforeEarliest";
        case TravelOutcome::BeyondEnd:
            return "BeyondEnd";
    }
    return {};
}

// The named values of an enum, in the order of their values (at most 256).
template <class Enum>
std::vector<std::pair<std::string_view, int>> Enumerators() {
    std::vector<std::pair<std::string_view, int>> named;
    for (int value = 0; value < 256; ++value) {
        const std::string_view name = NameOf(static_cast<Enum>(value));
        if (!name.empty()) named.emplace_back(name, value);
    }
    return named;
}

template <class Enum>
void WriteEnum(std::ostream& out, std::string_view comment, std::string_view name) {
    out << "\n// " << comment << "\nexport const enum " << name << " {\n";
    for (const auto& [enumerator, value] : Enumerators<Enum>())
        out << "  " << enumerator << " = " << value << ",\n";
    out << "}\n";
}

// ---- Views.

struct Field {
    std::string_view name;
    std::size_t word;       // its offset in 32-bit words
    std::string_view heap;  // the module's heap view that reads it
    std::size_t count;      // words; more than one for an array
    bool address;
    bool wide;  // a WideWord: two words read as one number
};

template <class T>
struct FieldKind {
    static_assert(std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::uint32_t> ||
                      std::is_same_v<T, web::WasmAddress>,
                  "a view field the page cannot read yet");
    static constexpr std::string_view heap = std::is_same_v<T, std::int32_t> ? "HEAP32" : "HEAPU32";
    static constexpr std::size_t count = 1;
    static constexpr bool address = std::is_same_v<T, web::WasmAddress>;
    static constexpr bool wide = false;
};

template <class T, std::size_t N>
struct FieldKind<std::array<T, N>> {
    static constexpr std::string_view heap = FieldKind<T>::heap;
    static constexpr std::size_t count = N;
    static constexpr bool address = false;
    static constexpr bool wide = false;
};

template <>
struct FieldKind<web::WideWord> {
    static constexpr std::string_view heap = "HEAPU32";
    static constexpr std::size_t count = 2;
    static constexpr bool address = false;
    static constexpr bool wide = true;
};

// Appends a field behind the ones before it: module_interface.h holds every
// view to fields without gaps, so this is where the field lies.
template <class Type>
void AddField(std::vector<Field>& fields, std::string_view name) {
    using Kind = FieldKind<Type>;
    const std::size_t word = fields.empty() ? 0 : fields.back().word + fields.back().count;
    fields.push_back(Field{name, word, Kind::heap, Kind::count, Kind::address, Kind::wide});
}

#define TAVRIN_ADD_FIELD(type, name) AddField<type>(fields, #name);
#define TAVRIN_FIELDS(LAYOUT)      \
    [] {                           \
        std::vector<Field> fields; \
        LAYOUT(TAVRIN_ADD_FIELD)   \
        return fields;             \
    }()

std::size_t WordsOf(const std::vector<Field>& fields) {
    return fields.empty() ? 0 : fields.back().word + fields.back().count;
}

// "InterruptLine" -> "INTERRUPT_LINE", "CantOpenFile" -> "CANT_OPEN_FILE".
std::string UpperSnake(std::string_view name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (i > 0 && c >= 'A' && c <= 'Z') out += '_';
        out += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return out;
}

// The interface's members, one a field.
void WriteMembers(std::ostream& out, const std::vector<Field>& fields) {
    for (const Field& f : fields) {
        out << "  " << f.name << ": " << (f.count > 1 && !f.wide ? "number[]" : "number") << ";"
            << (f.address ? " // an address in the module's memory" : "") << "\n";
    }
}

// The expression that reads a field of the words from `base` on.
std::string FieldReader(const Field& f, std::string_view base) {
    std::ostringstream out;
    const std::string at = std::string(base) + " + " + std::to_string(f.word);
    if (f.wide) {
        out << "heap." << f.heap << "[" << at << "] + heap." << f.heap << "[" << base << " + "
            << f.word + 1 << "] * 2 ** 32";
    } else if (f.count > 1) {
        out << "Array.from(heap." << f.heap << ".subarray(" << at << ", " << base << " + "
            << f.word + f.count << "))";
    } else {
        out << "heap." << f.heap << "[" << at << "]";
    }
    return out.str();
}

// An interface with the view's fields and a function that reads them from
// the module's memory, where the module returned the view's address.
void WriteView(std::ostream& out, std::string_view comment, std::string_view name,
               const std::vector<Field>& fields) {
    out << "\n// " << comment << " (" << name << " in web/wasm/module_interface.h).\n";
    out << "export interface " << name << "Words {\n";
    WriteMembers(out, fields);
    out << "}\n\nexport function read" << name << "(heap: ModuleHeap, address: number): " << name
        << "Words {\n  const at = address >> 2;\n  return {\n";
    for (const Field& f : fields) out << "    " << f.name << ": " << FieldReader(f, "at") << ",\n";
    out << "  };\n}\n";
}

// An array view: the header's interface and the element's, a reader of the
// header with its elements, and the header alone with the elements' words in
// place, for a reader that compares or copies them rather than reading each.
void WriteArrayView(std::ostream& out, std::string_view comment, std::string_view name,
                    const std::vector<Field>& header, std::string_view elements,
                    std::string_view element, const std::vector<Field>& layout) {
    const std::size_t headerWords = WordsOf(header);
    const std::size_t elementWords = WordsOf(layout);
    std::size_t countWord = 0;
    for (const Field& f : header) {
        if (f.name == "count") countWord = f.word;
    }
    out << "\n// " << comment << ".\n// " << name << " in web/wasm/module_interface.h: its header, "
        << "then `count` " << element << "s.\n";
    out << "export interface " << element << "Words {\n";
    WriteMembers(out, layout);
    out << "}\n\nexport interface " << name << "Header {\n";
    WriteMembers(out, header);
    out << "}\n\nexport interface " << name << "Words extends " << name << "Header {\n"
        << "  " << elements << ": " << element << "Words[];\n}\n";
    out << "\n// The words of one " << element << ".\nexport const " << UpperSnake(element)
        << "_WORDS = " << elementWords << ";\n";
    out << "\nexport function read" << name << "(heap: ModuleHeap, address: number): " << name
        << "Words {\n  const at = address >> 2;\n"
        << "  const count = heap.HEAPU32[at + " << countWord << "];\n"
        << "  const " << elements << ": " << element << "Words[] = [];\n"
        << "  for (let e = at + " << headerWords << "; " << elements
        << ".length < count; e += " << elementWords << ") {\n    " << elements << ".push({";
    for (std::size_t i = 0; i < layout.size(); ++i)
        out << (i == 0 ? " " : ", ") << layout[i].name << ": " << FieldReader(layout[i], "e");
    out << " });\n  }\n  return {\n";
    for (const Field& f : header) out << "    " << f.name << ": " << FieldReader(f, "at") << ",\n";
    out << "    " << elements << ",\n  };\n}\n";
    out << "\n// The header alone, for a reader that takes the " << elements << " in place (wordsOf"
        << name << ").\n"
        << "export function read" << name << "Header(heap: ModuleHeap, address: number): " << name
        << "Header {\n  const at = address >> 2;\n  return {\n";
    for (const Field& f : header) out << "    " << f.name << ": " << FieldReader(f, "at") << ",\n";
    out << "  };\n}\n";
    out << "\n// The " << elements << "' words where the module keeps them, " << UpperSnake(element)
        << "_WORDS to an element;\n// valid until the module's memory grows.\n"
        << "export function wordsOf" << name
        << "(heap: ModuleHeap, address: number): Int32Array {\n"
        << "  const at = address >> 2;\n"
        << "  return heap.HEAP32.subarray(at + " << headerWords << ", at + " << headerWords << " + "
        << elementWords << " * heap.HEAPU32[at + " << countWord << "]);\n}\n";
}

// A count, then that many bytes: a copy of the bytes.
void WriteBytesView(std::ostream& out, std::string_view comment, std::string_view name,
                    std::size_t headerBytes) {
    out << "\n// " << comment << ".\n// " << name
        << " in web/wasm/module_interface.h: a count, then that many bytes.\n"
        << "export function read" << name << "(heap: ModuleHeap, address: number): Uint8Array {\n"
        << "  const start = address + " << headerBytes << ";\n"
        << "  return heap.HEAPU8.slice(start, start + heap.HEAPU32[address >> 2]);\n}\n";
}

#define TAVRIN_WRITE_VIEW(Name, LAYOUT, text) WriteView(out, text, #Name, TAVRIN_FIELDS(LAYOUT));
#define TAVRIN_WRITE_ARRAY(Name, HEADER, elements, Element, LAYOUT, text)        \
    WriteArrayView(out, text, #Name, TAVRIN_FIELDS(HEADER), #elements, #Element, \
                   TAVRIN_FIELDS(LAYOUT));
#define TAVRIN_WRITE_BYTES(Name, text) WriteBytesView(out, text, #Name, sizeof(web::Name));

void WriteViews(std::ostream& out) {
    TAVRIN_MODULE_VIEWS(TAVRIN_WRITE_VIEW, TAVRIN_WRITE_ARRAY, TAVRIN_WRITE_BYTES)
}

// ---- Exports.

template <class Function>
struct Signature;
template <class Result, class... Parameters>
struct Signature<Result(Parameters...)> {
    static constexpr std::size_t arity = sizeof...(Parameters);
    static constexpr bool returnsVoid = std::is_void_v<Result>;
};

struct Export {
    std::string_view name;
    std::string_view type;  // as written in the table, with the parameters' names
    std::size_t arity;
    bool returnsVoid;
};

#define TAVRIN_EXPORT_ENTRY(name, type) \
    Export{#name, #type, Signature<type>::arity, Signature<type>::returnsVoid},

std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The parameters' names of "int(const char* source, int length)".
std::vector<std::string_view> ParameterNames(std::string_view type) {
    const std::size_t open = type.find('(');
    const std::string_view list = Trimmed(type.substr(open + 1, type.rfind(')') - open - 1));
    std::vector<std::string_view> names;
    if (list.empty() || list == "void") return names;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = list.find(',', start);
        const std::string_view parameter = Trimmed(list.substr(start, comma - start));
        const std::size_t name = parameter.find_last_not_of(
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_");
        names.push_back(parameter.substr(name == std::string_view::npos ? 0 : name + 1));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return names;
}

// What every module offers besides its own functions: the runtime's heap
// views and text reader, and the C library's allocator.
constexpr std::string_view kRuntimeMembers =
    "  HEAPU8: Uint8Array;\n"
    "  HEAP32: Int32Array;\n"
    "  HEAPU32: Uint32Array;\n"
    "  UTF8ToString(pointer: number): string;\n"
    "  _malloc(size: number): number;\n"
    "  _free(pointer: number): void;\n";
constexpr std::string_view kLibraryExports = "\"_malloc\",\"_free\"";

bool WriteDeclarations(std::ostream& out, std::string_view comment, std::string_view interface,
                       std::string_view factory, const std::vector<Export>& exports) {
    out << kWrittenBy << "// " << comment << "\nexport interface " << interface << " {\n"
        << kRuntimeMembers;
    for (const Export& e : exports) {
        const std::vector<std::string_view> names = ParameterNames(e.type);
        if (names.size() != e.arity) {
            std::fprintf(stderr, "%.*s: name every parameter in its type\n",
                         static_cast<int>(e.name.size()), e.name.data());
            return false;
        }
        out << "  _" << e.name << "(";
        for (std::size_t i = 0; i < names.size(); ++i)
            out << (i == 0 ? "" : ", ") << names[i] << ": number";
        out << "): " << (e.returnsVoid ? "void" : "number") << ";\n";
    }
    out << "}\nexport default function " << factory << "(options?: object): Promise<"
        << interface << ">;\n";
    return true;
}

void WriteExportList(std::ostream& out, const std::vector<Export>& exports) {
    out << "[" << kLibraryExports;
    for (const Export& e : exports) out << ",\"_" << e.name << "\"";
    out << "]\n";
}

// ---- Texts.

std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

void WriteTexts(std::ostream& out) {
    out << kWrittenBy
        << "// The texts the desktop and the page both show (session/shared_texts.h). In a\n"
           "// text, \"%1\" and \"%2\" stand for the values that fillIn (texts.ts) puts in.\n"
           "import { HaltReason } from \"./module_interface\";\n\n";
    for (const texts::SharedText& text : texts::kSharedTexts)
        out << "export const " << UpperSnake(text.name) << " = " << Quoted(text.text) << ";\n";
    out << "\n// The inspector's status after a run: %1 the record at cp, %2 the fault report.\n"
           "export const HALT_TEXTS: Readonly<Record<HaltReason, string>> = {\n";
    for (const auto& [name, value] : Enumerators<HaltReason>()) {
        out << "  [HaltReason." << name
            << "]: " << Quoted(texts::HaltTextOf(static_cast<HaltReason>(value))) << ",\n";
    }
    out << "};\n\nexport const STEP_BACK_NOTE = " << Quoted(texts::StepBackNote()) << ";\n";
    out << "\n// The speeds the inspector offers, instructions per second; 0 is full speed.\n"
           "export const INSPECTOR_SPEEDS: readonly number[] = [";
    for (std::size_t i = 0; i < texts::kInspectorSpeeds.size(); ++i)
        out << (i == 0 ? "" : ", ") << texts::kInspectorSpeeds[i];
    out << "];\n";
}

void WriteTimelineTexts(std::ostream& out) {
    out << kWrittenBy
        << "// The timeline's texts (kTimelineTexts in timeline/timeline_texts.h). In a\n"
           "// text, \"%1\" to \"%9\" stand for the values that fillIn (texts.ts) puts in.\n\n";
    for (const TimelineTextEntry& entry : kTimelineTexts)
        out << "export const " << entry.name << " = " << Quoted(entry.text) << ";\n";
}

void WriteModuleInterface(std::ostream& out) {
    out << kWrittenBy
        << "// The WebAssembly module's interface as the worker reads it\n"
           "// (web/wasm/module_interface.h and the headers it names).\n\n"
           "// The module's memory, as the views are read from it.\n"
           "export interface ModuleHeap {\n  HEAPU8: Uint8Array;\n  HEAP32: Int32Array;\n  "
           "HEAPU32: "
           "Uint32Array;\n}\n"
           "\n// The board's ports, Port A to Port D: the panels the module keeps "
           "(machine/port_map.h).\n"
           "export const BOARD_PORTS = "
        << ports::kBoardPorts << ";\n";
    WriteEnum<web::Halt>(out,
                         "How a piece of a run ended, as tavrin_run_slice and tavrin_run_steps "
                         "return it.",
                         "Halt");
    WriteEnum<HaltReason>(out, "Why the last run ended, as the controller records it.",
                          "HaltReason");
    WriteEnum<PortMode>(out, "A port panel's view.", "PortMode");
    WriteEnum<BoardKind>(out, "The board the machine runs on, as tavrin_set_board takes it.",
                         "BoardKind");
    out << "\n// Each board's name, as links and the page's settings keep it "
           "(machine/board_kind.h).\n"
           "export const BOARD_NAMES: Readonly<Record<BoardKind, string>> = {\n";
    for (const auto& [name, value] : Enumerators<BoardKind>()) {
        out << "  [BoardKind." << name
            << "]: " << Quoted(BoardKindName(static_cast<BoardKind>(value))) << ",\n";
    }
    out << "};\n";
    WriteEnum<web::ShareField>(out, "The fields of a share link's payload.", "ShareField");
    WriteEnum<RunEventKind>(out, "What a run's event is (machine/run_events.h).", "RunEventKind");
    WriteEnum<LaneKind>(out, "A timeline lane's kind (timeline/timeline.h).", "LaneKind");
    WriteEnum<TravelOutcome>(out, "What a travel came to (machine/controller.h).", "TravelOutcome");
    WriteViews(out);
}

// Written whole or not at all: the build must not go on with half a file.
bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary);
    file << text;
    file.close();
    if (!file) std::fprintf(stderr, "write_module_interface: cannot write %s\n", path.c_str());
    return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <folder for the TypeScript> <folder for the lists>\n",
                     argv[0]);
        return 2;
    }
    const std::string page = std::string(argv[1]) + "/";
    const std::string lists = std::string(argv[2]) + "/";
    const std::vector<Export> webExports = {TAVRIN_WEB_EXPORTS(TAVRIN_EXPORT_ENTRY)};
    const std::vector<Export> checkExports = {TAVRIN_CHECK_EXPORTS(TAVRIN_EXPORT_ENTRY)};

    std::ostringstream interface, texts, timelineTexts, web, check, webList, checkList;
    WriteModuleInterface(interface);
    WriteTexts(texts);
    WriteTimelineTexts(timelineTexts);
    if (!WriteDeclarations(web,
                           "The main module (web/wasm/module_interface.h), copied beside the "
                           "worker's script by the build.",
                           "TavrinModule", "createTavrin", webExports) ||
        !WriteDeclarations(check,
                           "The exercise checks' module (web/wasm/check_interface.h), copied "
                           "beside the check worker's script by the build.",
                           "CheckModule", "createChecker", checkExports)) {
        return 1;
    }
    WriteExportList(webList, webExports);
    WriteExportList(checkList, checkExports);
    const bool written = WriteFile(page + "module_interface.ts", interface.str()) &&
                         WriteFile(page + "shared_texts.ts", texts.str()) &&
                         WriteFile(page + "timeline_texts.ts", timelineTexts.str()) &&
                         WriteFile(page + "tavrin_web.d.ts", web.str()) &&
                         WriteFile(page + "tavrin_check.d.ts", check.str()) &&
                         WriteFile(lists + "tavrin_web.exports.json", webList.str()) &&
                         WriteFile(lists + "tavrin_check.exports.json", checkList.str());
    return written ? 0 : 1;
}
