// Writes fuzz_parse's libFuzzer dictionary at build time, from the tables the
// assembler itself reads: the mnemonics, the statement keyword and
// punctuation, the line ends, the number forms, and the numbers where the
// machine's behaviour changes (word limits, memory size, port ranges).
//   parse_dictionary <output file>
#include <cstdio>
#include <fstream>
#include <limits>
#include <set>
#include <string>
#include <string_view>

#include "assembler/grammar.h"
#include "isa/opcodes.h"
#include "machine/io_unit.h"
#include "session/session.h"
#include "word/word_text.h"

namespace {

using tavrin::Word;

// Wraps the bytes in double quotes for a dictionary entry: a quote or backslash gets a backslash
// in front, and any byte below 0x20 or from 0x7F up becomes a \xHH escape, so "a\tb" is written as
// "a\x09b" with the quotes.
std::string Quoted(std::string_view bytes) {
    std::string out = "\"";
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u >= 0x7F) {
            // Four characters for \xHH plus the terminating NUL.
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", u);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string Hex(tavrin::UWord value) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", value);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output file>\n", argv[0]);
        return 2;
    }
    // Binary mode, so the "\n" after each entry is written as a single byte on every platform.
    std::ofstream out(argv[1], std::ios::binary);
    // The set drops duplicates: the same bytes, such as a digit that is also a port number, are
    // written only once.
    std::set<std::string, std::less<>> written;
    auto entry = [&](std::string_view bytes) {
        // Each entry's name is the set size just after a successful insert, so the names run e1,
        // e2, e3 and so on, with no gaps and no repeats.
        if (written.emplace(bytes).second)
            out << "e" << written.size() << "=" << Quoted(bytes) << "\n";
    };

    for (const tavrin::OpcodeInfo& info : tavrin::kOpcodeTable) entry(info.mnemonic);
    entry(tavrin::kConstKeyword);
    for (const char c : {tavrin::kLabelEnd, tavrin::kVariableEquals, tavrin::kStatementSeparator,
                         tavrin::kCommentStart})
        entry(std::string(1, c));
    for (const std::string_view end : tavrin::kLineEnds) entry(end);

    for (const char c :
         {tavrin::kHexPrefix, tavrin::kBinaryPrefix, tavrin::kMinusSign, tavrin::kPlusSign})
        entry(std::string(1, c));
    // Each decimal digit is a separate entry, so the fuzzer can build its own numbers.
    for (char digit = '0'; digit <= '9'; ++digit) entry(std::string(1, digit));
    constexpr Word kMax = std::numeric_limits<Word>::max();
    constexpr Word kMin = std::numeric_limits<Word>::min();
    entry(std::to_string(kMax));
    entry(std::to_string(kMin));
    // One past the largest unsigned word. It is formed in 64 bits so that the +1 does not wrap to
    // 0.
    entry(std::to_string(std::uint64_t{std::numeric_limits<tavrin::UWord>::max()} + 1));
    entry(tavrin::kHexPrefix + Hex(std::numeric_limits<tavrin::UWord>::max()));
    // The minimum signed word, reinterpreted as unsigned, gives its bit pattern in the hex form.
    entry(tavrin::kHexPrefix + Hex(static_cast<tavrin::UWord>(kMin)));
    constexpr Word kRecords = tavrin::Session::kMemoryRecords;
    // The memory record count and the number just below it, on either side of the memory size
    // edge.
    for (const Word n : {kRecords - 1, kRecords}) entry(std::to_string(n));
    namespace ports = tavrin::ports;
    // kLastSystem + 1 is the first number past the system port range.
    for (const Word port :
         {ports::kFirstCell, ports::kLastCell, ports::kConstantOne, ports::kTicks, ports::kDateTime,
          ports::kDelay, ports::kRandom, ports::kLastSystem, ports::kLastSystem + 1})
        entry(std::to_string(port));

    // The stream is closed before its state is checked, so a failure in the final flush counts as
    // well; a file that could not be opened also reaches this check. A write failure exits with 1,
    // a usage error with 2.
    out.close();
    if (!out) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
