// The language server's answer to an edit of a 5000-line source: the change
// applied, the source analysed (assembled, names and words found) and the
// diagnostics written as the JSON that goes to the editor. Target: under
// 50 ms per change on the project's two-core machine.
#include <benchmark/benchmark.h>

#include <string>

#include "lsp/language_server.h"

namespace {

using tavrin::lsp::Json;
using tavrin::lsp::LanguageServer;

constexpr int kLines = 5000;

// Blocks of five lines: a comment, a label, a jump with a comment, a blank
// line and a variable's use; 1000 instructions and 20 variables fill the
// memory nearly to its 1024 records.
std::string FiveThousandLines(bool withError) {
    std::string source;
    for (int block = 0; block < kLines / 5; ++block) {
        const std::string n = std::to_string(block);
        source += "# block " + n + " of the program\n";
        source += "label_" + n + ":\n";
        source += (block % 2 == 0 ? "        JMP   label_" : "        STAD  v_") +
                  (block % 2 == 0 ? n : std::to_string(block % 20)) + "        # on\n";
        source += "\n";
        source += "v_" + std::to_string(block % 20) + " = " + n + "\n";
    }
    if (withError) source += "FOO 2\n";
    return source;
}

std::string Change(int line, int start, int end, const std::string& text) {
    return Json{{"jsonrpc", "2.0"},
                {"method", "textDocument/didChange"},
                {"params",
                 {{"textDocument", {{"uri", "file:///bench.asm"}, {"version", 2}}},
                  {"contentChanges",
                   {{{"range",
                      {{"start", {{"line", line}, {"character", start}}},
                       {"end", {{"line", line}, {"character", end}}}}},
                     {"text", text}}}}}}}
        .dump();
}

void BM_DiagnosticsAfterChange(benchmark::State& state) {
    std::size_t written = 0;
    std::size_t diagnostics = 0;
    LanguageServer server([&](const Json& message) {
        written += message.dump().size();
        if (message.contains("params")) diagnostics = message["params"]["diagnostics"].size();
    });
    server.Receive(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})");
    server.Receive(Json{{"jsonrpc", "2.0"},
                        {"method", "textDocument/didOpen"},
                        {"params",
                         {{"textDocument",
                           {{"uri", "file:///bench.asm"},
                            {"version", 1},
                            {"text", FiveThousandLines(state.range(0) != 0)}}}}}}
                       .dump());
    if (diagnostics != static_cast<std::size_t>(state.range(0))) {
        state.SkipWithError("the source does not give the diagnostics it is made for");
        return;
    }
    // Typing into, and deleting from, a comment in the middle of the file.
    const std::string typed = Change(kLines / 2, 2, 2, "x");
    const std::string deleted = Change(kLines / 2, 2, 3, "");
    bool type = true;
    for (auto _ : state) {
        server.Receive(type ? typed : deleted);
        type = !type;
    }
    benchmark::DoNotOptimize(written);
    state.SetLabel(state.range(0) != 0 ? "with an error" : "assembles");
}
BENCHMARK(BM_DiagnosticsAfterChange)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
