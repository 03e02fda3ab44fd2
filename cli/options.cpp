#include "cli/options.h"

#include <charconv>

#include "assembler/operands.h"
#include "word/word_text.h"

namespace tavrin::cli {

namespace {

// More threads than this would only wait for each other.
constexpr std::uint64_t kMaxJobs = 1024;

ParsedOptions Error(std::string message) {
    return ParsedOptions{std::nullopt, std::move(message)};
}

// A positive decimal count.
std::optional<std::uint64_t> ParseCount(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value == 0) return std::nullopt;
    return value;
}

// "X=V" with X one of A to D and V a number as the assembler writes it, with an
// optional sign.
bool ParsePort(std::string_view text, Options& options) {
    if (text.size() < 3 || text[1] != '=') return false;
    const char letter = text[0];
    int index = -1;
    if (letter >= 'A' && letter <= 'D') index = letter - 'A';
    if (letter >= 'a' && letter <= 'd') index = letter - 'a';
    if (index < 0) return false;
    const std::string_view value = text.substr(2);
    if (!IsNumberText(value, kSignedNumber)) return false;
    options.ports[static_cast<std::size_t>(index)] = NumberValue(value);
    return true;
}

}  // namespace

ParsedOptions ParseOptions(const std::vector<std::string_view>& args) {
    Options options;
    bool optionsEnded = false;
    bool jobsGiven = false;
    bool reportGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        const auto value = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= args.size()) return std::nullopt;
            return args[++i];
        };
        if (!optionsEnded && arg.starts_with("-") && arg.size() > 1) {
            if (arg == "--") {
                optionsEnded = true;
            } else if (arg == "--steps") {
                const auto text = value();
                if (!text) return Error("--steps needs a count");
                const auto count = ParseCount(*text);
                if (!count)
                    return Error("--steps needs a positive decimal count, not '" +
                                 std::string(*text) + "'");
                options.steps = *count;
            } else if (arg == "--port") {
                const auto text = value();
                if (!text) return Error("--port needs X=V");
                if (!ParsePort(*text, options)) {
                    return Error("--port needs X=V with X one of A, B, C, D and V a number, not '" +
                                 std::string(*text) + "'");
                }
            } else if (arg == "--check") {
                const auto text = value();
                if (!text || text->empty()) return Error("--check needs an exercise file");
                options.exercise = std::string(*text);
            } else if (arg == "--link") {
                const auto text = value();
                if (!text || text->empty()) return Error("--link needs an exercise file");
                options.linkExercise = std::string(*text);
            } else if (arg == "--base") {
                const auto text = value();
                if (!text || text->empty()) return Error("--base needs the page's address");
                options.base = std::string(*text);
            } else if (arg == "--embed") {
                options.embed = true;
            } else if (arg == "-j" || arg == "--jobs") {
                const auto text = value();
                const auto count = text ? ParseCount(*text) : std::nullopt;
                if (!count || *count > kMaxJobs) {
                    return Error(std::string(arg) + " needs a count from 1 to " +
                                 std::to_string(kMaxJobs));
                }
                options.jobs = static_cast<unsigned>(*count);
                jobsGiven = true;
            } else if (arg == "--report") {
                const auto text = value();
                if (text == "json") {
                    options.report = CheckReport::Json;
                } else if (text == "junit") {
                    options.report = CheckReport::Junit;
                } else if (text == "gradescope") {
                    options.report = CheckReport::Gradescope;
                } else {
                    return Error("--report needs json, junit or gradescope");
                }
                reportGiven = true;
            } else if (arg == "--no-delay") {
                options.noDelay = true;
            } else if (arg == "--json") {
                options.json = true;
            } else if (arg == "--dump-memory") {
                options.dumpMemory = true;
            } else if (arg == "--listing") {
                options.listing = true;
            } else if (arg == "--trace") {
                options.trace = true;
            } else if (arg == "--help" || arg == "-h") {
                options.help = true;
            } else if (arg == "--version") {
                options.version = true;
            } else {
                return Error("unknown option '" + std::string(arg) + "'");
            }
            continue;
        }
        options.files.emplace_back(arg);
    }
    if (options.help || options.version) return ParsedOptions{options, {}};
    const bool linkOnly = !options.base.empty() || options.embed;
    if (options.Linking()) {
        if (options.Checking() || jobsGiven || reportGiven || options.steps != 0 ||
            options.ports != std::array<Word, 4>{} || options.noDelay || options.json ||
            options.dumpMemory || options.listing || options.trace) {
            return Error(
                "--link makes a link only; it takes no other options than --base and --embed");
        }
        if (options.base.empty()) return Error("--link needs --base URL, the page's address");
        if (options.files.size() > 1) return Error("--link takes at most one SOURCE");
        if (!options.files.empty()) options.linkSource = options.files.front();
        return ParsedOptions{options, {}};
    }
    if (linkOnly) return Error("--base and --embed need --link");
    if (options.files.empty()) return Error("no FILE given");
    if (options.Checking()) {
        if (options.steps != 0 || options.ports != std::array<Word, 4>{} || options.noDelay ||
            options.json || options.dumpMemory || options.listing || options.trace) {
            return Error(
                "--check takes its steps, ports and inputs from the exercise; it cannot be "
                "combined with --steps, --port, --no-delay, --json, --dump-memory, --listing or "
                "--trace");
        }
        if (options.report == CheckReport::Gradescope && options.files.size() != 1)
            return Error("--report gradescope checks exactly one FILE");
        return ParsedOptions{options, {}};
    }
    if (jobsGiven || reportGiven) return Error("-j and --report need --check");
    if (options.files.size() > 1) return Error("only one FILE may be given");
    options.file = options.files.front();
    if (options.dumpMemory && !options.json) return Error("--dump-memory needs --json");
    if (options.listing && (options.json || options.trace || options.steps != 0)) {
        return Error(
            "--listing assembles only; it cannot be combined with --json, --trace or --steps");
    }
    return ParsedOptions{options, {}};
}

std::string UsageText() {
    return "Usage: tavrin-run [OPTIONS] FILE\n"
           "       tavrin-run --check EXERCISE [-j N] [--report FORMAT] FILE...\n"
           "       tavrin-run --link EXERCISE [SOURCE] --base URL [--embed]\n"
           "Assembles FILE into a fresh 1024-record controller and runs it until it stops.\n"
           "With --check, runs the tests of the exercise file on every FILE instead.\n"
           "With --link, prints a link to the page at URL that opens the exercise and SOURCE.\n"
           "\n"
           "Options:\n"
           "  --steps N       end the run after N executed instructions (exit 4)\n"
           "  --port X=V      IN from Port X (A, B, C or D) returns V until the program writes X\n"
           "  --no-delay      writes to the delay port return at once\n"
           "  --json          print a one-line JSON report as the last line of stdout\n"
           "  --dump-memory   add all 1024 records to the JSON report (needs --json)\n"
           "  --listing       assemble only and print one line per record\n"
           "  --trace         print one line per executed instruction to stderr\n"
           "  --check EXERCISE  run the tests of EXERCISE (a .toml file) on every FILE and\n"
           "                  print \"FILE: TEST: PASS\" or \"FILE: TEST: FAIL: <difference>\"\n"
           "                  per test and \"FILE: <points>/<max> points\" per file\n"
           "  -j, --jobs N    check N files at a time (default: one per core)\n"
           "  --report FORMAT print a report instead of the lines: json, junit (JUnit XML)\n"
           "                  or gradescope (results.json, for exactly one FILE)\n"
           "  --link EXERCISE print a link that opens EXERCISE (a .toml file) in the page's\n"
           "                  check pane and SOURCE, if given, in its editor\n"
           "  --base URL      the page's address for --link\n"
           "  --embed         the link opens the page embedded: the main window and editor\n"
           "  --help          show this text\n"
           "  --version       show the version\n"
           "\n"
           "Port 0: IN reads a line of stdin (end of input gives 0), OUT prints\n"
           "\"AKKU to Port 0: <value>\". Ports 65537 to 65540 are Port A to Port D; every OUT\n"
           "prints \"Port A: <value>\" (B, C, D likewise).\n"
           "\n"
           "Exit status: 0 stopped, 1 usage error or unreadable file, 2 parser error,\n"
           "3 machine fault, 4 step limit reached. With --check: 0 every test of every FILE\n"
           "passed, 5 some test failed, 1 usage error or refused exercise file.\n"
           "With --link: 0 link printed, 1 usage error, unreadable or refused file, or a link\n"
           "longer than 64 KiB.\n";
}

}  // namespace tavrin::cli
