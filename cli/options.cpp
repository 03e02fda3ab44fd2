#include "cli/options.h"

#include <charconv>

#include "core/word_text.h"
#include "parser/operands.h"

namespace tavrin::cli {

namespace {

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
    bool haveFile = false;
    bool optionsEnded = false;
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
        if (haveFile) return Error("only one FILE may be given");
        options.file = std::string(arg);
        haveFile = true;
    }
    if (options.help || options.version) return ParsedOptions{options, {}};
    if (!haveFile) return Error("no FILE given");
    if (options.dumpMemory && !options.json) return Error("--dump-memory needs --json");
    if (options.listing && (options.json || options.trace || options.steps != 0)) {
        return Error(
            "--listing assembles only; it cannot be combined with --json, --trace or --steps");
    }
    return ParsedOptions{options, {}};
}

std::string UsageText() {
    return "Usage: tavrin-run [OPTIONS] FILE\n"
           "Assembles FILE into a fresh 1024-record controller and runs it until it stops.\n"
           "\n"
           "Options:\n"
           "  --steps N       end the run after N executed instructions (exit 4)\n"
           "  --port X=V      IN from Port X (A, B, C or D) returns V until the program writes X\n"
           "  --no-delay      writes to the delay port return at once\n"
           "  --json          print a one-line JSON report as the last line of stdout\n"
           "  --dump-memory   add all 1024 records to the JSON report (needs --json)\n"
           "  --listing       assemble only and print one line per record\n"
           "  --trace         print one line per executed instruction to stderr\n"
           "  --help          show this text\n"
           "  --version       show the version\n"
           "\n"
           "Port 0: IN reads a line of stdin (end of input gives 0), OUT prints\n"
           "\"AKKU to Port 0: <value>\". Ports 65537 to 65540 are Port A to Port D; every OUT\n"
           "prints \"Port A: <value>\" (B, C, D likewise).\n"
           "\n"
           "Exit status: 0 stopped, 1 usage error or unreadable file, 2 parser error,\n"
           "3 machine fault, 4 step limit reached.\n";
}

}  // namespace tavrin::cli
