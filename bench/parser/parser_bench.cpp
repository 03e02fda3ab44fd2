// Assembly speed: a program that fills the whole memory, and large sources of
// comments, labels and blank lines at two sizes, to show linear time.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "machine/controller.h"
#include "session/session.h"

namespace {

using tavrin::Controller;
using tavrin::ProgramResult;
using tavrin::Session;

// The memory size given to each Session, and the record count the full program must reach.
constexpr int kRecords = 1024;
constexpr int kVariables = 20;

// Concatenation by appending: GCC 12 warns wrongly about "literal" + string.
std::string Join(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (const std::string_view part : parts) out.append(part);
    return out;
}

// Instructions of every operand form, labels, constants and comments; with the
// appended STOP and one VAR per variable it needs exactly 1024 records.
std::string FullMemoryProgram() {
    std::string source = "# fills all 1024 records\nCONST step 5\nCONST limit $FF\n";
    for (int v = 0; v < kVariables; ++v)
        source += Join({"v", std::to_string(v), " = ", std::to_string(v), "\n"});
    int records = 0;
    // The final STOP and the 20 VARs are set aside, leaving 1024 - 1 - 20 = 1003 instruction
    // records. Each block takes 6, so 167 blocks give 1002, and the LDAD that opens block 167
    // makes 1003.
    const int program = kRecords - 1 - kVariables;
    for (int block = 0; records < program; ++block) {
        const std::string label = Join({"loop", std::to_string(block)});
        const std::string variable = Join({"v", std::to_string(block % kVariables)});
        const std::string lines[] = {Join({"LDAD ", variable}), "ADDU step ; MULU %101",
                                     Join({"STAD ", variable}), "CMPU limit   # compare",
                                     Join({"JNZ ", label})};
        source += Join({label, ":\n"});
        for (const std::string& line : lines) {
            // A line yields one record plus one per ';', so "ADDU step ; MULU %101" counts 2; the
            // budget check stops the count early.
            for (std::size_t pos = 0; pos != std::string::npos && records < program;) {
                const std::size_t semicolon = line.find(';', pos);
                ++records;
                pos = semicolon == std::string::npos ? std::string::npos : semicolon + 1;
            }
            source += Join({line, "\n"});
            // Ends the block once the budget is met, and the outer condition then ends the loop.
            if (records >= program) break;
        }
    }
    return source;
}

// Comments, label definitions and blank lines up to the given size.
std::string CommentsAndLabels(std::size_t bytes) {
    std::string source;
    source.reserve(bytes + 64);
    // Stops at the first whole block at or past bytes, so the source runs a little over the
    // requested size. Each label carries i, so no name repeats.
    for (std::size_t i = 0; source.size() < bytes; ++i) {
        source += "# a comment line that the assembler has to read and drop\n";
        source += Join({"label_", std::to_string(i), ":\n"});
        source += "\n   \t \n";
        source += "  # indented comment ; with ; separators\n";
    }
    return source;
}

// Reassembles the same source on one Session in every iteration. If assembly fails, or wp differs
// from expectedRecords, the run is skipped with a reason and the loop is left, as the library
// requires after SkipWithError.
void Assemble(benchmark::State& state, const std::string& source, int expectedRecords) {
    Session session(kRecords);
    const Controller& controller = session.Machine();
    for (auto _ : state) {
        const ProgramResult result = session.Programm(source);
        if (!result.Ok()) {
            state.SkipWithError(result.errorText.c_str());
            break;
        }
        if (controller.State().wp.Get() != expectedRecords) {
            state.SkipWithError("unexpected number of records");
            break;
        }
        benchmark::DoNotOptimize(controller.State().memory.RecordAt(0));
    }
    // Reports throughput, so the 1 MiB and 10 MiB runs can be compared for linear time.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(source.size()));
}

void BM_AssembleFullMemory(benchmark::State& state) {
    // Built on the first run and reused by later runs of this benchmark.
    static const std::string source = FullMemoryProgram();
    Assemble(state, source, kRecords);
}
BENCHMARK(BM_AssembleFullMemory)->Unit(benchmark::kMicrosecond);

void BM_CommentsLabelsBlankLines(benchmark::State& state) {
    const std::string source = CommentsAndLabels(static_cast<std::size_t>(state.range(0)));
    // Comments, labels and blank lines alone must yield no records.
    Assemble(state, source, 0);
}
BENCHMARK(BM_CommentsLabelsBlankLines)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
