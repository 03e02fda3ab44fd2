/*
 * Reads an exercise from TOML text into an Exercise and collects every problem instead of stopping
 * at the first. ParseExercise parses the text with toml++, then checks the top-level keys and each
 * [[test]] table through helpers that share one Reader. Each helper records a problem with its
 * line and key and leaves the default wherever a value is refused. The exercise is returned only
 * when no problem was recorded; otherwise the result carries a report sorted by line.
 * LoadExerciseFile reads the file first and turns a read failure into a message of the same form.
 */
#include "exercise/exercise_file.h"

#include <toml++/toml.h>

#include <algorithm>
#include <map>

#include "assembler/operands.h"
#include "machine/user_console.h"
#include "session/source_file.h"
#include "word/register_table.h"

namespace tavrin::exercise {

namespace {

// A key's position in this string is its port index: A is 0, D is 3.
constexpr std::string_view kPortKeys = "ABCD";
static_assert(kPortKeys.size() == ports::kBoardPorts, "one key for each of Port A to Port D");

// Names a node's type for messages; any type not listed here falls to the default.
std::string_view TypeName(const toml::node& node) {
    switch (node.type()) {
        case toml::node_type::string:
            return "a string";
        case toml::node_type::integer:
            return "an integer";
        case toml::node_type::floating_point:
            return "a floating-point number";
        case toml::node_type::boolean:
            return "a boolean";
        case toml::node_type::array:
            return "an array";
        case toml::node_type::table:
            return "a table";
        default:
            return "a date or time";
    }
}

// Collects the problems of one file and turns nodes into model values.
class Reader {
  public:
    // Problems are kept with their lines; file_ opens each line of the report.
    explicit Reader(std::string_view fileName) : file_(fileName) {}

    void Fail(toml::source_index line, std::string_view key, std::string_view problem) {
        // A line below 1 is raised to 1, so a node without a source position still gets a usable
        // line number.
        problems_.push_back({std::max<toml::source_index>(line, 1),
                             std::string(key) + ": " + std::string(problem)});
    }
    void Fail(const toml::node& node, std::string_view key, std::string_view problem) {
        Fail(node.source().begin.line, key, problem);
    }
    void WrongType(const toml::node& node, std::string_view key, std::string_view expected) {
        Fail(node, key,
             "expected " + std::string(expected) + ", not " + std::string(TypeName(node)));
    }

    bool Refused() const { return !problems_.empty(); }
    std::string Report() {
        // stable_sort keeps problems of one line in the order they were found. Each report line
        // reads file:line: key: problem, for example ex.toml:7: test.points: expected an integer
        // from 0 to 1000000, not -3.
        std::stable_sort(problems_.begin(), problems_.end(),
                         [](const Problem& a, const Problem& b) { return a.line < b.line; });
        std::string report;
        for (const Problem& problem : problems_) {
            if (!report.empty()) report += '\n';
            report += file_ + ':' + std::to_string(problem.line) + ": " + problem.text;
        }
        return report;
    }

    // Refuses every key of the table that is not one of the known ones.
    template <std::size_t N>
    void OnlyKeys(const toml::table& table, std::string_view prefix,
                  const std::array<std::string_view, N>& known) {
        // Every unknown key is reported, each at the line of the key itself.
        for (const auto& [key, node] : table) {
            if (std::find(known.begin(), known.end(), key.str()) != known.end()) continue;
            // With an empty prefix Join gives the bare key, which is how top-level keys are named.
            Fail(key.source().begin.line, Join(prefix, key.str()), "unknown key");
        }
    }

    std::optional<std::string> String(const toml::node& node, std::string_view key) {
        if (const auto* value = node.as_string()) {
            // An empty string counts as a problem, so an accepted name or title has text.
            if (value->get().empty()) {
                Fail(node, key, "must not be empty");
                return std::nullopt;
            }
            return value->get();
        }
        WrongType(node, key, "a string");
        return std::nullopt;
    }

    // low and high are inclusive; range is how the message words them.
    std::optional<std::int64_t> Integer(const toml::node& node, std::string_view key,
                                        std::int64_t low, std::int64_t high,
                                        std::string_view range) {
        const auto* value = node.as_integer();
        if (value == nullptr) {
            WrongType(node, key, "an integer");
            return std::nullopt;
        }
        if (value->get() < low || value->get() > high) {
            Fail(node, key,
                 "expected " + std::string(range) + ", not " + std::to_string(value->get()));
            return std::nullopt;
        }
        return value->get();
    }

    // A 32-bit value, signed or unsigned: 0xFFFFFFFF and -1 are the same word.
    std::optional<Word> WordValue(const toml::node& node, std::string_view key) {
        // The range admits both spellings of a word; the cast through UWord gives 4294967295 and
        // -1 the same bits.
        const auto value = Integer(node, key, INT32_MIN, UINT32_MAX,
                                   "a 32-bit integer (-2147483648 to 4294967295)");
        if (!value) return std::nullopt;
        return static_cast<Word>(static_cast<UWord>(*value));
    }

    std::optional<std::vector<Word>> WordList(const toml::node& node, std::string_view key) {
        const auto* array = node.as_array();
        if (array == nullptr) {
            WrongType(node, key, "an array of integers");
            return std::nullopt;
        }
        std::vector<Word> values;
        // Every element is checked, so each bad one gets its own problem; the list is returned
        // only when all of them were good.
        bool complete = true;
        for (const toml::node& element : *array) {
            const auto value = WordValue(element, key);
            complete = complete && value.has_value();
            if (value) values.push_back(*value);
        }
        if (!complete) return std::nullopt;
        return values;
    }

    // name = value pairs of a table, checked by isName.
    template <class IsName>
    std::vector<NamedValue> NamedValues(const toml::node& node, std::string_view key,
                                        IsName&& isName, std::string_view notAName) {
        // On a non-table the list is empty, and the recorded problem refuses the file.
        std::vector<NamedValue> values;
        const auto* table = node.as_table();
        if (table == nullptr) {
            WrongType(node, key, "a table");
            return values;
        }
        for (const auto& [name, valueNode] : *table) {
            const std::string path = Join(key, name.str());
            // A bad name is reported at the name's own line, and its value is not read.
            if (!isName(name.str())) {
                Fail(name.source().begin.line, path, notAName);
                continue;
            }
            if (const auto value = WordValue(valueNode, path))
                values.push_back({std::string(name.str()), *value});
        }
        // A table iterates in key order; the file's order reads better in messages.
        std::stable_sort(values.begin(), values.end(),
                         [&](const NamedValue& a, const NamedValue& b) {
                             // PositionOf compares by line and then by column.
                             return PositionOf(*table, a.name) < PositionOf(*table, b.name);
                         });
        return values;
    }

    // Builds dotted key paths: test.expect and registers give test.expect.registers.
    static std::string Join(std::string_view prefix, std::string_view key) {
        return prefix.empty() ? std::string(key) : std::string(prefix) + '.' + std::string(key);
    }

  private:
    static std::pair<toml::source_index, toml::source_index> PositionOf(const toml::table& table,
                                                                        std::string_view key) {
        // The name came from this same table, so find returns an entry for it.
        const toml::source_position where = table.find(key)->first.source().begin;
        return {where.line, where.column};
    }

    struct Problem {
        toml::source_index line;
        std::string text;
    };
    std::string file_;
    std::vector<Problem> problems_;
};

std::optional<Halt> HaltOf(std::string_view name) {
    // Only the exact names that HaltName gives are accepted.
    for (const Halt halt : {Halt::Stop, Halt::Fault, Halt::Limit}) {
        if (HaltName(halt) == name) return halt;
    }
    return std::nullopt;
}

std::optional<std::size_t> PortIndex(std::string_view key) {
    // Only a single character from A to D counts; "a" or "AB" gives none.
    if (key.size() != 1 || kPortKeys.find(key[0]) == std::string_view::npos) return std::nullopt;
    return kPortKeys.find(key[0]);
}

void ReadExpectation(Reader& reader, const toml::node& node, Expectation& expect) {
    const auto* table = node.as_table();
    if (table == nullptr) {
        reader.WrongType(node, "test.expect", "a table");
        return;
    }
    // Unknown keys are reported, and reading goes on with the known ones.
    reader.OnlyKeys(*table, "test.expect",
                    std::array<std::string_view, 8>{"halt", "output", "A", "B", "C", "D",
                                                    "registers", "variables"});
    if (const toml::node* halt = table->get("halt")) {
        if (const auto* name = halt->as_string()) {
            if (const auto value = HaltOf(name->get())) {
                expect.halt = *value;
            } else {
                reader.Fail(
                    *halt, "test.expect.halt",
                    "expected \"stop\", \"fault\" or \"limit\", not \"" + name->get() + '"');
            }
        } else {
            reader.WrongType(*halt, "test.expect.halt", "\"stop\", \"fault\" or \"limit\"");
        }
    }
    // A refused list leaves output without a value; the recorded problem refuses the file anyway.
    if (const toml::node* output = table->get("output"))
        expect.output = reader.WordList(*output, "test.expect.output");
    for (std::size_t port = 0; port < ports::kBoardPorts; ++port) {
        const std::string key(1, kPortKeys[port]);
        if (const toml::node* values = table->get(key))
            expect.ports[port] = reader.WordList(*values, "test.expect." + key);
    }
    if (const toml::node* registers = table->get("registers")) {
        // The message lists every name in kRegisterTable, separated by commas.
        std::string names;
        for (const RegisterInfo& info : kRegisterTable)
            names += (names.empty() ? "" : ", ") + std::string(info.name);
        expect.registers = reader.NamedValues(
            *registers, "test.expect.registers",
            [](std::string_view name) { return FindRegister(name) != nullptr; },
            "not a register (" + names + ")");
    }
    if (const toml::node* variables = table->get("variables")) {
        // IsName decides what counts as a variable name.
        expect.variables =
            reader.NamedValues(*variables, "test.expect.variables", IsName,
                               "not a variable name (a letter or _, then letters, digits or _)");
    }
}

void ReadInput(Reader& reader, const toml::node& node, std::vector<Word>& input) {
    const auto* array = node.as_array();
    if (array == nullptr) {
        reader.WrongType(node, "test.input", "an array of integers or strings");
        return;
    }
    for (const toml::node& answer : *array) {
        if (const auto* text = answer.as_string()) {
            // Text as if typed into the input dialog.
            input.push_back(*TypedAnswer(text->get()));
        } else if (const auto value = reader.WordValue(answer, "test.input")) {
            input.push_back(*value);
        }
    }
}

void ReadPorts(Reader& reader, const toml::node& node,
               std::array<Word, ports::kBoardPorts>& ports) {
    const auto* table = node.as_table();
    if (table == nullptr) {
        reader.WrongType(node, "test.ports", "a table");
        return;
    }
    // A port that is not named keeps the 0 of TestCase's value-initialised array.
    for (const auto& [key, value] : *table) {
        const std::string path = "test.ports." + std::string(key.str());
        const auto port = PortIndex(key.str());
        if (!port) {
            reader.Fail(key.source().begin.line, path, "unknown key (the ports are A, B, C, D)");
        } else if (const auto word = reader.WordValue(value, path)) {
            ports[*port] = *word;
        }
    }
}

// One [[test.input_events]] table: the port, a bit to toggle or a value to
// enter, and the time.
std::optional<InputEvent> ReadInputEvent(Reader& reader, const toml::table& table) {
    constexpr std::string_view kKey = "test.input_events";
    reader.OnlyKeys(table, kKey, std::array<std::string_view, 4>{"port", "bit", "value", "at"});
    InputEvent event;
    bool complete = true;
    if (const toml::node* port = table.get("port")) {
        const auto* name = port->as_string();
        // A port that is not a string is treated as an unknown name; the message then gives its
        // type instead of quoting it.
        const auto index = name != nullptr ? PortIndex(name->get()) : std::nullopt;
        if (index) {
            event.port = *index;
        } else {
            complete = false;
            reader.Fail(
                *port, "test.input_events.port",
                std::string("expected \"A\", \"B\", \"C\" or \"D\", not ") +
                    (name != nullptr ? '"' + name->get() + '"' : std::string(TypeName(*port))));
        }
    } else {
        complete = false;
        // A missing key has no node, so it is reported at the table's own line.
        reader.Fail(table, "test.input_events.port", "missing; every input event names its port");
    }
    const toml::node* bit = table.get("bit");
    const toml::node* value = table.get("value");
    // Exactly one of bit and value must be given: both missing and both present are refused.
    if ((bit == nullptr) == (value == nullptr)) {
        complete = false;
        reader.Fail(table, kKey,
                    bit == nullptr ? "needs bit (a toggle pressed) or value (a number entered)"
                                   : "takes bit (a toggle pressed) or value (a number entered), "
                                     "not both");
    } else if (bit != nullptr) {
        event.kind = InputKind::Press;
        const auto number =
            reader.Integer(*bit, "test.input_events.bit", 0, 31, "a bit from 0 to 31");
        complete = complete && number.has_value();
        if (number) event.bit = static_cast<int>(*number);
    } else {
        event.kind = InputKind::Set;
        const auto number = reader.WordValue(*value, "test.input_events.value");
        complete = complete && number.has_value();
        if (number) event.value = *number;
    }
    if (const toml::node* at = table.get("at")) {
        const auto time =
            reader.Integer(*at, "test.input_events.at", 0, static_cast<std::int64_t>(kMaxInputTime),
                           "milliseconds from 0 to 2147483647");
        complete = complete && time.has_value();
        if (time) event.at = static_cast<std::uint64_t>(*time);
    } else {
        complete = false;
        reader.Fail(table, "test.input_events.at",
                    "missing; every input event needs its time in milliseconds");
    }
    // Every field is checked before returning, so one event can yield several problems; only a
    // complete event is kept.
    if (!complete) return std::nullopt;
    return event;
}

void ReadInputEvents(Reader& reader, const toml::node& node, std::vector<InputEvent>& events) {
    const auto* array = node.as_array();
    // With this check, as_table below gives a table for each element.
    if (array == nullptr || !array->is_array_of_tables()) {
        reader.WrongType(node, "test.input_events", "[[test.input_events]] tables");
        return;
    }
    for (const toml::node& element : *array) {
        if (auto event = ReadInputEvent(reader, *element.as_table())) events.push_back(*event);
    }
}

std::optional<std::uint64_t> Steps(Reader& reader, const toml::node& node, std::string_view key) {
    // The integer is read signed, so INT64_MAX is the top, and the cast to unsigned below keeps
    // its value.
    const auto steps = reader.Integer(node, key, 1, INT64_MAX, "a count of at least 1");
    if (!steps) return std::nullopt;
    return static_cast<std::uint64_t>(*steps);
}

// steps is the exercise-wide limit, which a test's own steps key replaces.
TestCase ReadTest(Reader& reader, const toml::table& table, std::uint64_t steps) {
    reader.OnlyKeys(table, "test",
                    std::array<std::string_view, 9>{"name", "points", "steps", "input", "ports",
                                                    "seed", "time", "input_events", "expect"});
    TestCase test;
    test.steps = steps;
    if (const toml::node* name = table.get("name")) {
        if (auto text = reader.String(*name, "test.name")) test.name = std::move(*text);
    } else {
        // The rest of the test is still read, so its other problems are reported too.
        reader.Fail(table, "test.name", "missing; every test needs a name");
    }
    if (const toml::node* points = table.get("points")) {
        const auto value =
            reader.Integer(*points, "test.points", 0, kMaxPoints, "an integer from 0 to 1000000");
        if (value) test.points = *value;
    }
    if (const toml::node* own = table.get("steps")) {
        if (const auto value = Steps(reader, *own, "test.steps")) test.steps = *value;
    }
    if (const toml::node* input = table.get("input")) ReadInput(reader, *input, test.input);
    if (const toml::node* ports = table.get("ports")) ReadPorts(reader, *ports, test.ports);
    if (const toml::node* seed = table.get("seed")) {
        const auto value =
            reader.Integer(*seed, "test.seed", 0, UINT32_MAX, "an integer from 0 to 4294967295");
        if (value) test.seed = static_cast<std::uint32_t>(*value);
    }
    if (const toml::node* time = table.get("time")) {
        // Seconds since 1970; the date port reads the low 32 bits, as it does of the host's clock.
        const auto value = reader.Integer(*time, "test.time", INT64_MIN, INT64_MAX, "an integer");
        // The cast through uint64_t keeps the low 32 bits of a negative time: -1 becomes the word
        // with every bit set.
        if (value)
            test.time = static_cast<Word>(static_cast<UWord>(static_cast<std::uint64_t>(*value)));
    }
    if (const toml::node* events = table.get("input_events"))
        ReadInputEvents(reader, *events, test.inputEvents);
    if (const toml::node* expect = table.get("expect"))
        ReadExpectation(reader, *expect, test.expect);
    return test;
}

}  // namespace

LoadedExercise ParseExercise(std::string_view text, std::string_view fileName) {
    Reader reader(fileName);
    toml::table root;
    try {
        root = toml::parse(text, fileName);
    } catch (const toml::parse_error& error) {
        // A syntax error ends reading at once, so it is the only problem reported, at its line.
        return {std::nullopt,
                std::string(fileName) + ':' +
                    std::to_string(std::max<toml::source_index>(error.source().begin.line, 1)) +
                    ": " + std::string(error.description())};
    }

    reader.OnlyKeys(
        root, "",
        std::array<std::string_view, 5>{"title", "description", "board", "steps", "test"});
    Exercise exercise;
    if (const toml::node* title = root.get("title")) {
        if (auto value = reader.String(*title, "title")) exercise.title = std::move(*value);
    } else {
        reader.Fail(1, "title", "missing; every exercise needs a title");
    }
    if (const toml::node* description = root.get("description")) {
        if (const auto* value = description->as_string()) {
            exercise.description = value->get();
        } else {
            reader.WrongType(*description, "description", "a string");
        }
    }
    if (const toml::node* board = root.get("board")) {
        const auto* name = board->as_string();
        // A board that is not a string gives no kind and is reported as a wrong type; an unknown
        // string is quoted back.
        const auto kind = name != nullptr ? ParseBoardKind(name->get()) : std::nullopt;
        if (kind) {
            exercise.board = *kind;
        } else if (name != nullptr) {
            reader.Fail(*board, "board",
                        "expected \"classic\" or \"extended\", not \"" + name->get() + '"');
        } else {
            reader.WrongType(*board, "board", "\"classic\" or \"extended\"");
        }
    }
    // Read before the tests, which start from it.
    std::uint64_t steps = kDefaultSteps;
    if (const toml::node* node = root.get("steps")) {
        if (const auto value = Steps(reader, *node, "steps")) steps = *value;
    }

    const toml::node* tests = root.get("test");
    if (tests == nullptr) {
        reader.Fail(1, "test", "missing; an exercise needs at least one [[test]]");
    } else if (const auto* array = tests->as_array();
               array == nullptr || !array->is_array_of_tables()) {
        reader.WrongType(*tests, "test", "[[test]] tables");
    } else {
        // Maps each test name to the line where it first appears; std::less<> allows lookup
        // without building a string.
        std::map<std::string, toml::source_index, std::less<>> lineOfName;
        for (const toml::node& node : *array) {
            TestCase test = ReadTest(reader, *node.as_table(), steps);
            // A test whose name was missing or refused has an empty name and takes no part in the
            // duplicate check.
            if (!test.name.empty()) {
                const toml::source_index line = node.as_table()->get("name")->source().begin.line;
                // emplace keeps the first line for a name, so a second test with that name is
                // reported at its own line, pointing back to the first.
                const auto [at, added] = lineOfName.emplace(test.name, line);
                if (!added) {
                    reader.Fail(line, "test.name",
                                "\"" + test.name + "\" is already the name of the test on line " +
                                    std::to_string(at->second));
                }
            }
            // Every test is kept, even one with problems, since any problem drops the whole
            // exercise below.
            exercise.tests.push_back(std::move(test));
        }
    }
    // A problem found anywhere refuses the whole exercise.
    if (reader.Refused()) return {std::nullopt, reader.Report()};
    return {std::move(exercise), {}};
}

LoadedExercise LoadExerciseFile(const std::string& path) {
    const SourceRead read = ReadSourceFile(path);
    // The message has the same path: text form as the parser's messages.
    if (!read.bytes) return {std::nullopt, path + ": cannot read the file: " + read.error};
    return ParseExercise(*read.bytes, path);
}

}  // namespace tavrin::exercise
