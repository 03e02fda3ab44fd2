/*
 * Turns the runner's argument list into an Options value or a usage error, and builds the options
 * part of the usage text. Each option is one row of kOptions, holding its names, value name, help
 * lines, refusal wording and a take function. ParseOptions looks each argument up with FindOption,
 * passes the following argument as the value when the row names one, and lets take store it; a
 * missing or refused value becomes a message through Refused. Once every argument is read,
 * Combined applies the rules between options and files. OptionLines prints the same table, so a
 * row added there is both parsed and listed.
 */
#include "cli/options.h"

#include <charconv>

#include "assembler/operands.h"
#include "word/word_text.h"

namespace tavrin::cli {

namespace {

// More threads than this would only wait for each other (the -j row tells it).
constexpr std::uint64_t kMaxJobs = 1024;

// A positive decimal count.
std::optional<std::uint64_t> ParseCount(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars takes no sign or blank, so "", "+5", "-5" and " 5" fail, as do "5x" (text left
    // over), a value above 2^64-1 (out of range) and "0".
    if (ec != std::errc() || end != text.data() + text.size() || value == 0) return std::nullopt;
    return value;
}

// --steps takes a count from 1 upward; 0, which Options reads as no limit, cannot be given.
bool TakeSteps(std::string_view text, Options& options) {
    const auto count = ParseCount(text);
    if (!count) return false;
    options.steps = *count;
    return true;
}

// The letter of Port A to D in either case.
std::optional<std::size_t> PortLetter(char letter) {
    // Unsigned: a letter before 'A' wraps far beyond the board.
    std::size_t index = static_cast<unsigned char>(letter) - static_cast<std::size_t>('A');
    // Lower case is counted from 'a' instead, so 'c' and 'C' both give index 2.
    if (letter >= 'a') index = static_cast<unsigned char>(letter) - static_cast<std::size_t>('a');
    // Any index from kBoardPorts up is refused, so only as many letters as the board has ports
    // pass.
    if (index >= ports::kBoardPorts) return std::nullopt;
    return index;
}

// A decimal count from 0 to `most`, the whole text.
std::optional<std::uint64_t> ParseUpTo(std::string_view text, std::uint64_t most) {
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Unlike ParseCount, 0 is accepted; a number past `most`, or past 2^64-1, is refused.
    if (ec != std::errc() || end != text.data() + text.size() || value > most) return std::nullopt;
    return value;
}

// "X<separator>WHAT@T": the port, WHAT and the time in milliseconds.
struct TimedInput {
    std::size_t port;
    std::string_view what;
    std::uint64_t at;
};
// The last '@' splits off the time, so WHAT may itself contain '@'; atSign < 2 rejects an '@'
// where the letter or separator must be. Example: "B:3@250" gives port index 1, WHAT "3" and 250
// ms, while "A:@5" leaves WHAT empty for the caller to refuse.
std::optional<TimedInput> ParseTimedInput(std::string_view text, char separator) {
    const std::size_t atSign = text.rfind('@');
    if (text.size() < 2 || text[1] != separator || atSign == std::string_view::npos || atSign < 2)
        return std::nullopt;
    const auto port = PortLetter(text[0]);
    // The time is bounded by kMaxInputTime; a later time is refused like a malformed one.
    const auto at = ParseUpTo(text.substr(atSign + 1), kMaxInputTime);
    if (!port || !at) return std::nullopt;
    return TimedInput{*port, text.substr(2, atSign - 2), *at};
}

// "X=V" with X one of A to D and V a number as the assembler writes it, with an
// optional sign.
bool TakePort(std::string_view text, Options& options) {
    // At least three characters, so the value after '=' is never empty.
    if (text.size() < 3 || text[1] != '=') return false;
    const auto index = PortLetter(text[0]);
    if (!index) return false;
    const std::string_view value = text.substr(2);
    if (!IsNumberText(value, kSignedNumber)) return false;
    // Overwrites any earlier --port for the same letter, so the last one given wins.
    options.ports[*index] = NumberValue(value);
    return true;
}

// "X:B@T": toggle bit B of Port X at millisecond T.
bool TakePress(std::string_view text, Options& options) {
    const auto input = ParseTimedInput(text, ':');
    if (!input) return false;
    // Bits 0 to 31 only, and the number must be the whole of WHAT.
    const auto bit = ParseUpTo(input->what, 31);
    if (!bit) return false;
    // Press events carry the bit and a zero value, appended in the order the options were given.
    options.inputs.push_back({input->at, input->port, InputKind::Press, static_cast<int>(*bit), 0});
    return true;
}

// "X=V@T": enter the number V in Port X's "Direct" field at millisecond T.
bool TakeSet(std::string_view text, Options& options) {
    const auto input = ParseTimedInput(text, '=');
    if (!input || !IsNumberText(input->what, kSignedNumber)) return false;
    // Set events carry bit 0 and the number; NumberValue reads text that IsNumberText has just
    // accepted.
    options.inputs.push_back({input->at, input->port, InputKind::Set, 0, NumberValue(input->what)});
    return true;
}

bool TakeVcd(std::string_view text, Options& options) {
    // An empty FILE is refused because an empty vcd string means no dump.
    if (text.empty()) return false;
    options.vcd = std::string(text);
    return true;
}

// Any step a run can reach, from 0.
bool TakeTravel(std::string_view text, Options& options) {
    // The bound is the largest 64-bit value, so only text that is not a whole decimal number, or
    // overflows, is refused; step 0 is valid.
    const auto step = ParseUpTo(text, ~std::uint64_t{0});
    if (!step) return false;
    // travel becomes engaged even for step 0, and Combined tests whether it is engaged, not its
    // value.
    options.travel = *step;
    return true;
}

bool TakeBoard(std::string_view text, Options& options) {
    // ParseBoardKind decides which spellings are accepted; the help row names classic and
    // extended.
    const auto kind = ParseBoardKind(text);
    if (!kind) return false;
    options.board = *kind;
    return true;
}

bool TakeExercise(std::string_view text, Options& options) {
    // Empty is refused: Checking() treats an empty exercise as no --check.
    if (text.empty()) return false;
    options.exercise = std::string(text);
    return true;
}

bool TakeLinkExercise(std::string_view text, Options& options) {
    // Likewise, Linking() reads an empty linkExercise as no --link.
    if (text.empty()) return false;
    options.linkExercise = std::string(text);
    return true;
}

bool TakeBase(std::string_view text, Options& options) {
    // Combined reads an empty base as missing, so it cannot be given as "".
    if (text.empty()) return false;
    options.base = std::string(text);
    return true;
}

bool TakeJobs(std::string_view text, Options& options) {
    const auto count = ParseCount(text);
    // Only 1 to kMaxJobs; 0 stays the default of one per core, and the cast to unsigned keeps
    // every value in that range.
    if (!count || *count > kMaxJobs) return false;
    options.jobs = static_cast<unsigned>(*count);
    return true;
}

bool TakeReport(std::string_view text, Options& options) {
    // Only the three machine-readable forms can be named; Text is reached only as the default, and
    // a later --report overwrites an earlier one.
    if (text == "json") {
        options.report = CheckReport::Json;
    } else if (text == "junit") {
        options.report = CheckReport::Junit;
    } else if (text == "gradescope") {
        options.report = CheckReport::Gradescope;
    } else {
        return false;
    }
    return true;
}

// An option without a value switches one field on.
template <bool Options::*field>
bool SwitchOn(std::string_view /*value*/, Options& options) {
    // Instantiated once per flag, so each row's take is a plain function pointer; giving the flag
    // twice leaves it on.
    options.*field = true;
    return true;
}

// One option: how the usage text shows it, what it sets, and how a missing or
// refused value is told.
struct OptionRow {
    std::string_view names;  // as the usage text shows them: "--steps", "-j, --jobs"
    std::string_view alias;  // one more name that the usage text leaves out, or ""
    std::string_view value;  // the value's name; "" for an option without one
    std::string_view help;   // the usage text's description, '\n' between its lines
    // A value missing or refused: "<name as given> needs <needs>". With
    // `needsQuoted`, a refused value is told "<name> needs <needsQuoted>, not '<value>'".
    std::string_view needs;
    std::string_view needsQuoted;
    // Valueless options are called with an empty view.
    bool (*take)(std::string_view value, Options& options);  // false: the value is refused
};

// In the order of the usage text. Columns: names, alias, value, help, needs,
// needsQuoted, take.
constexpr OptionRow kOptions[] = {
    {"--steps", "", "N", "end the run after N executed instructions (exit 4)", "a count",
     "a positive decimal count", TakeSteps},
    {"--port", "", "X=V", "IN from Port X (A, B, C or D) returns V until the program writes X",
     "X=V", "X=V with X one of A, B, C, D and V a number", TakePort},
    {"--board", "", "KIND",
     "classic (the default) or extended: the interrupt devices on\n"
     "ports 32774 to 32777, and the run on the virtual clock",
     "classic or extended", "classic or extended", TakeBoard},
    {"--press", "", "X:B@T",
     "at millisecond T, toggle bit B (0 to 31) of Port X's toggles\n"
     "(repeatable)",
     "X:B@T", "X:B@T with X one of A, B, C, D, B a bit from 0 to 31 and T milliseconds", TakePress},
    {"--set", "", "X=V@T",
     "at millisecond T, enter the number V in Port X's \"Direct\"\n"
     "field (repeatable)",
     "X=V@T", "X=V@T with X one of A, B, C, D, V a number and T milliseconds", TakeSet},
    {"--real-time", "", "",
     "the extended board and scripted inputs on the host's clock:\n"
     "delays wait, T counts from the run's start",
     "", "", SwitchOn<&Options::realTime>},
    {"--no-delay", "", "", "writes to the delay port return at once", "", "",
     SwitchOn<&Options::noDelay>},
    {"--vcd", "", "FILE",
     "write the run as a value change dump (VCD) to FILE: Port A to D,\n"
     "port 0, the nesting depth and each line entered; the run is on\n"
     "the virtual clock unless --real-time",
     "a file to write", "", TakeVcd},
    {"--travel", "", "STEP",
     "run to the end, then travel back to STEP and print the\n"
     "registers there (with --json, the report --steps STEP gives)",
     "a step", "a step, a decimal count from 0", TakeTravel},
    {"--json", "", "", "print a one-line JSON report as the last line of stdout", "", "",
     SwitchOn<&Options::json>},
    {"--dump-memory", "", "", "add all 1024 records to the JSON report (needs --json)", "", "",
     SwitchOn<&Options::dumpMemory>},
    {"--listing", "", "", "assemble only and print one line per record", "", "",
     SwitchOn<&Options::listing>},
    {"--trace", "", "", "print one line per executed instruction to stderr", "", "",
     SwitchOn<&Options::trace>},
    {"--check", "", "EXERCISE",
     "run the tests of EXERCISE (a .toml file) on every FILE and\n"
     "print \"FILE: TEST: PASS\" or \"FILE: TEST: FAIL: <difference>\"\n"
     "per test and \"FILE: <points>/<max> points\" per file",
     "an exercise file", "", TakeExercise},
    {"-j, --jobs", "", "N", "check N files at a time (default: one per core)",
     "a count from 1 to 1024", "", TakeJobs},
    {"--report", "", "FORMAT",
     "print a report instead of the lines: json, junit (JUnit XML)\n"
     "or gradescope (results.json, for exactly one FILE)",
     "json, junit or gradescope", "", TakeReport},
    {"--link", "", "EXERCISE",
     "print a link that opens EXERCISE (a .toml file) in the page's\n"
     "check pane and SOURCE, if given, in its editor",
     "an exercise file", "", TakeLinkExercise},
    {"--base", "", "URL", "the page's address for --link", "the page's address", "", TakeBase},
    {"--embed", "", "", "the link opens the page embedded: the main window and editor", "", "",
     SwitchOn<&Options::embed>},
    {"--help", "-h", "", "show this text", "", "", SwitchOn<&Options::help>},
    {"--version", "", "", "show the version", "", "", SwitchOn<&Options::version>},
};

// An option matches its alias or any of its comma-separated names: "-j, --jobs" is tried as "-j",
// then "--jobs". An empty alias never matches, since ParseOptions passes only arguments of two or
// more characters.
bool Names(const OptionRow& option, std::string_view arg) {
    if (arg == option.alias) return true;
    for (std::string_view names = option.names; !names.empty();) {
        const std::size_t comma = names.find(", ");
        if (names.substr(0, comma) == arg) return true;
        names = comma == std::string_view::npos ? std::string_view() : names.substr(comma + 2);
    }
    return false;
}

// The first matching row in table order wins; all names in the table differ, so the order shapes
// only the usage text.
const OptionRow* FindOption(std::string_view arg) {
    for (const OptionRow& option : kOptions) {
        if (Names(option, arg)) return &option;
    }
    return nullptr;
}

// A failed result: no options, the message as error.
ParsedOptions Error(std::string message) {
    return ParsedOptions{std::nullopt, std::move(message)};
}

// A value missing (none) or refused.
ParsedOptions Refused(const OptionRow& option, std::string_view given,
                      std::optional<std::string_view> value) {
    // `given` is the name as typed, so "-j" and "--jobs" each show in their own messages. Example:
    // "--steps 0" gives "--steps needs a positive decimal count, not '0'", "--steps" as the last
    // argument gives "--steps needs a count", and "-j 2000", whose row has no needsQuoted, gives
    // "-j needs a count from 1 to 1024".
    std::string message = std::string(given) + " needs ";
    if (!value || option.needsQuoted.empty()) return Error(message.append(option.needs));
    return Error(message.append(option.needsQuoted).append(", not '").append(*value).append("'"));
}

// The rules between options and files, once every argument is read.
ParsedOptions Combined(Options options) {
    // --help and --version win over every other rule, even a missing FILE.
    if (options.help || options.version) return ParsedOptions{options, {}};
    // --link is tested before --check, so giving both is told as a --link error; only --base,
    // --embed and --board may go with it.
    if (options.Linking()) {
        if (options.Checking() || options.jobs != 0 || options.report != CheckReport::Text ||
            options.steps != 0 || options.ports != decltype(options.ports){} || options.noDelay ||
            options.json || options.dumpMemory || options.listing || options.trace ||
            !options.inputs.empty() || options.realTime || !options.vcd.empty() || options.travel) {
            return Error(
                "--link makes a link only; it takes no other options than --base, --embed and "
                "--board");
        }
        if (options.base.empty()) return Error("--link needs --base URL, the page's address");
        if (options.files.size() > 1) return Error("--link takes at most one SOURCE");
        // The single FILE, if any, becomes the link's SOURCE; files keeps it as well.
        if (!options.files.empty()) options.linkSource = options.files.front();
        return ParsedOptions{options, {}};
    }
    // From here on there is no --link, so its companions --base and --embed are out of place.
    if (!options.base.empty() || options.embed) return Error("--base and --embed need --link");
    if (options.files.empty()) return Error("no FILE given");
    // With --check, many files are allowed and the board must stay classic; only -j and --report
    // go with it.
    if (options.Checking()) {
        if (options.steps != 0 || options.ports != decltype(options.ports){} || options.noDelay ||
            options.json || options.dumpMemory || options.listing || options.trace ||
            options.board != BoardKind::Classic || !options.inputs.empty() || options.realTime ||
            !options.vcd.empty() || options.travel) {
            return Error(
                "--check takes its board, steps, ports and inputs from the exercise; it cannot be "
                "combined with --board, --press, --set, --real-time, --steps, --port, "
                "--no-delay, --json, --dump-memory, --listing, --trace, --vcd or --travel");
        }
        // Gradescope's report is for one file, so exactly one FILE is needed.
        if (options.report == CheckReport::Gradescope && options.files.size() != 1)
            return Error("--report gradescope checks exactly one FILE");
        return ParsedOptions{options, {}};
    }
    // A plain run: the check-only options are refused, and the one FILE is copied into file.
    if (options.jobs != 0 || options.report != CheckReport::Text)
        return Error("-j and --report need --check");
    if (options.files.size() > 1) return Error("only one FILE may be given");
    options.file = options.files.front();
    if (options.dumpMemory && !options.json) return Error("--dump-memory needs --json");
    // --listing still allows --port, --board and --no-delay, but nothing that runs or reports a
    // run; --dump-memory is excluded through its need for --json.
    if (options.listing &&
        (options.json || options.trace || options.steps != 0 || !options.inputs.empty() ||
         options.realTime || !options.vcd.empty() || options.travel)) {
        return Error(
            "--listing assembles only; it cannot be combined with --json, --trace, --steps, "
            "--press, --set, --real-time, --vcd or --travel");
    }
    // --real-time only matters where VirtualTime() would otherwise be true; on a classic board
    // with no inputs and no dump it would change nothing, so it is refused.
    if (options.realTime && options.board != BoardKind::Extended && options.inputs.empty() &&
        options.vcd.empty()) {
        return Error(
            "--real-time needs --board extended, --press, --set or --vcd; without them the run "
            "is on the host's clock already");
    }
    return ParsedOptions{options, {}};
}

// The options' lines of the usage text: the names and value in a column this
// wide (names that fill it keep two blanks before the description), the
// description's further lines below its first.
constexpr std::size_t kNameColumn = 16;

// Each row prints as two blanks, the names and value padded to kNameColumn, then the first help
// line; further help lines start 2 + kNameColumn blanks in, under the first. Example: "--steps N"
// is 9 characters, so 7 blanks follow, while "--check EXERCISE" fills all 16 and gets 2.
std::string OptionLines() {
    std::string lines;
    for (const OptionRow& option : kOptions) {
        std::string names(option.names);
        if (!option.value.empty()) names.append(" ").append(option.value);
        lines.append("  ").append(names);
        lines.append(names.size() < kNameColumn ? kNameColumn - names.size() : 2, ' ');
        std::string_view help = option.help;
        for (bool first = true; !help.empty(); first = false) {
            const std::size_t end = help.find('\n');
            if (!first) lines.append(2 + kNameColumn, ' ');
            lines.append(help.substr(0, end)).append("\n");
            // The last help line has no '\n', so npos empties help and ends the loop.
            help = end == std::string_view::npos ? std::string_view() : help.substr(end + 1);
        }
    }
    return lines;
}

}  // namespace

// Reads the arguments left to right. A valued option always takes the next argument, even one
// starting with '-': "--steps --json" refuses '--json' as a count. "--steps=5" is not split and is
// an unknown option. Scalar options given twice keep the last value, while --press and --set add
// up. The first error ends parsing.
ParsedOptions ParseOptions(const std::vector<std::string_view>& args) {
    Options options;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // "-" alone is a FILE, and after "--" everything is.
        if (optionsEnded || !arg.starts_with("-") || arg.size() == 1) {
            options.files.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        const OptionRow* option = FindOption(arg);
        if (option == nullptr) return Error("unknown option '" + std::string(arg) + "'");
        std::string_view value;
        if (!option->value.empty()) {
            // No argument is left: Refused gets no value and uses the row's needs text.
            if (i + 1 >= args.size()) return Refused(*option, arg, std::nullopt);
            value = args[++i];
        }
        if (!option->take(value, options)) return Refused(*option, arg, value);
    }
    // The cross-option rules run only after all arguments are read, so the order of options never
    // changes which combinations are accepted.
    return Combined(std::move(options));
}

// The fixed text is adjacent string literals; appending OptionLines()'s std::string makes the
// whole a std::string.
std::string UsageText() {
    return "Usage: tavrin-run [OPTIONS] FILE\n"
           "       tavrin-run --check EXERCISE [-j N] [--report FORMAT] FILE...\n"
           "       tavrin-run --link EXERCISE [SOURCE] --base URL [--embed] [--board BOARD]\n"
           "Assembles FILE into a fresh 1024-record controller and runs it until it stops.\n"
           "With --check, runs the tests of the exercise file on every FILE instead.\n"
           "With --link, prints a link to the page at URL that opens the exercise and SOURCE.\n"
           "\n"
           "Options:\n" +
           OptionLines() +
           "\n"
           "Port 0: IN reads a line of stdin (end of input gives 0), OUT prints\n"
           "\"AKKU to Port 0: <value>\". Ports 65537 to 65540 are Port A to Port D; every OUT\n"
           "prints \"Port A: <value>\" (B, C, D likewise).\n"
           "\n"
           "On the extended board, and with --press, --set or --vcd, the run is on the\n"
           "virtual clock: it moves 1 ms per 1000 instructions and by every delay, which\n"
           "does not wait; the tick port, the timer and the times T follow it. --real-time\n"
           "runs on the host's clock instead. The dump's times are that clock's, in\n"
           "microseconds: one per instruction, plus every delay.\n"
           "\n"
           "Exit status: 0 stopped, 1 usage error or unreadable file, 2 parser error,\n"
           "3 machine fault, 4 step limit reached. With --travel: 0 at a STOP, 4 before\n"
           "it, as --steps STEP would end, and 1 for a STEP beyond the run's end.\n"
           "With --check: 0 every test of every FILE\n"
           "passed, 5 some test failed, 1 usage error or refused exercise file.\n"
           "With --link: 0 link printed, 1 usage error, unreadable or refused file, or a link\n"
           "longer than 64 KiB.\n";
}

}  // namespace tavrin::cli
