// tavrin-run: assembles a source file like the window's "Programm" and runs it
// headless on the calling thread, for batch checks and tests.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli/board_ports.h"
#include "cli/json_report.h"
#include "cli/options.h"
#include "cli/stdio_console.h"
#include "cli/trace_line.h"
#include "exercise/batch.h"
#include "exercise/exercise_file.h"
#include "exercise/reports.h"
#include "isa/disassembly.h"
#include "machine/virtual_clock.h"
#include "session/session.h"
#include "session/source_file.h"
#include "share/share_link.h"
#include "timeline/vcd_writer.h"

namespace {

using namespace tavrin;

enum Exit : int {
    kStopped = 0,
    kUsage = 1,
    kParseError = 2,
    kFault = 3,
    kLimit = 4,
    kTestFailed = 5,
};

void PrintLine(std::FILE* stream, const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fputc('\n', stream);
}

// The registers after a travel, on one line.
std::string RegistersLine(std::uint64_t step, const MachineState& state) {
    std::string line = "Step " + std::to_string(step) + ":";
    for (const RegisterInfo& info : kRegisterTable) {
        line.append(" ").append(info.name).append(" ");
        line.append(std::to_string(state.RegisterOf(info.id).Get()));
    }
    return line;
}

int Run(const cli::Options& options) {
    const SourceRead source = ReadSourceFile(options.file);
    if (!source.bytes) {
        PrintLine(stderr, "tavrin-run: cannot read '" + options.file + "': " + source.error);
        return kUsage;
    }
    // A dump that cannot be written is told before anything runs.
    std::ofstream dump;
    if (!options.vcd.empty()) {
        errno = 0;
        dump.open(options.vcd, std::ios::binary | std::ios::trunc);
        if (!dump) {
            const int reason = errno;
            PrintLine(stderr, "tavrin-run: cannot write '" + options.vcd + "': " +
                                  (reason != 0 ? std::strerror(reason) : "cannot be opened"));
            return kUsage;
        }
    }

    Session session;
    Controller& controller = session.Machine();
    controller.SetBoardKind(options.board);
    cli::BoardPorts board(options.ports, stdout);
    board.Attach(controller);
    // Only with inputs to give: a listener has the clock read every 1000 instructions.
    ScriptedInputs inputs(board.Ports(), options.inputs);
    if (!options.inputs.empty()) controller.SetTimeListener(&inputs);
    // The date stays the host's, read once: only the ticks are virtual.
    VirtualClock clock(HostSecondsSince1970());
    if (options.VirtualTime()) controller.Io().SetClock(&clock);
    cli::StdioConsole console(stdin, stdout, cli::StdinIsTerminal());
    controller.Io().SetConsole(&console);

    const ProgramResult program = session.Programm(*source.bytes);
    if (!program.Ok()) {
        PrintLine(stderr, program.ErrorReport());
        if (options.json)
            PrintLine(stdout, cli::ParseErrorJson(program.errorLine, program.errorText));
        return kParseError;
    }

    if (options.listing) {
        const Word written = controller.State().wp.Get();
        for (Word address = 0; address < written; ++address) {
            PrintLine(stdout, ListingLine(address, *controller.State().memory.RecordAt(address)));
        }
        return kStopped;
    }

    if (options.trace) {
        controller.SetTraceHook(
            [](const TraceEvent& event) { PrintLine(stderr, TraceLine(event)); });
    }
    controller.Io().SetDelayEnabled(!options.noDelay);
    VcdWriter vcd;
    if (dump.is_open())
        controller.SetEventSink([&vcd](const RunEvent& event) { vcd.Add({&event, 1}); });

    // On this thread: the WebAssembly build for Node has no threads.
    HaltReason haltReason = HaltReason::Stop;
    if (options.VirtualTime()) {
        // Nothing asks this run to stop, so it ends with a halt.
        haltReason = *RunOnVirtualClock(controller, clock, options.steps, nullptr);
    } else {
        controller.SetStepLimit(options.steps);
        haltReason = session.RunHere();
    }

    int exitCode = kStopped;
    std::string_view halt = "stop";
    switch (haltReason) {
        case HaltReason::Stop:
            break;
        case HaltReason::Fault: {
            PrintLine(stderr, "Machine fault: " + session.FaultReport().value_or(""));
            exitCode = kFault;
            halt = "fault";
            break;
        }
        // The runner sets no breakpoint and requests no stop, so a run that
        // reached neither STOP nor a fault was cut short by the step limit.
        default:
            exitCode = kLimit;
            halt = "limit";
            break;
    }
    if (dump.is_open()) {
        controller.SetEventSink(nullptr);
        if (!vcd.Finish(controller.StepCount(), controller.RunTimeUs(), dump) || !dump.flush()) {
            PrintLine(stderr, "tavrin-run: cannot write '" + options.vcd +
                                  "': " + std::strerror(errno != 0 ? errno : EIO));
            return kUsage;
        }
    }
    if (options.travel) {
        // Stepped back into the run, it is where --steps would have ended it.
        const std::uint64_t end = controller.StepCount();
        const TravelResult travel = controller.Travel(*options.travel);
        if (travel.outcome == TravelOutcome::BeyondEnd) {
            PrintLine(stderr, "tavrin-run: --travel " + std::to_string(*options.travel) +
                                  " is beyond the run, which ended at step " +
                                  std::to_string(travel.limit));
            return kUsage;
        }
        if (travel.outcome != TravelOutcome::Done) {
            PrintLine(stderr, "tavrin-run: --travel " + std::to_string(*options.travel) +
                                  " is before step " + std::to_string(travel.limit) +
                                  ", the earliest the run's recording still reaches");
            return kUsage;
        }
        const bool stopped = controller.LastHalt() == HaltReason::Stop && *options.travel == end;
        halt = stopped ? "stop" : "limit";
        exitCode = stopped ? kStopped : kLimit;
        PrintLine(stdout, RegistersLine(*options.travel, controller.State()));
        if (options.json) {
            PrintLine(stdout,
                      cli::TravelJson(halt, controller, board.Values(), options.dumpMemory));
        }
        return exitCode;
    }
    if (options.json)
        PrintLine(stdout, cli::RunJson(halt, controller, board.Values(), options.dumpMemory));
    return exitCode;
}

// One line per problem of a refused exercise file, each naming the file, the
// line and the key.
void PrintRefusal(const std::string& error) {
    std::size_t start = 0;
    while (start <= error.size()) {
        const std::size_t end = std::min(error.find('\n', start), error.size());
        PrintLine(stderr, "tavrin-run: " + error.substr(start, end - start));
        start = end + 1;
    }
}

int Check(const cli::Options& options) {
    const exercise::LoadedExercise loaded = exercise::LoadExerciseFile(options.exercise);
    if (!loaded.exercise) {
        PrintRefusal(loaded.error);
        return kUsage;
    }
    const exercise::Exercise& exercise = *loaded.exercise;
    const unsigned jobs =
        options.jobs != 0 ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
    const bool text = options.report == cli::CheckReport::Text;
    const auto results = exercise::CheckFiles(
        exercise, options.files, jobs, [&](const exercise::SubmissionResult& submission) {
            if (!text) return;
            for (const exercise::TestResult& test : submission.tests)
                PrintLine(stdout, exercise::TestLine(submission, test));
            PrintLine(stdout, exercise::TotalLine(submission));
        });
    std::string report;
    switch (options.report) {
        case cli::CheckReport::Text:
            break;
        case cli::CheckReport::Json:
            report = exercise::JsonReport(exercise, results);
            break;
        case cli::CheckReport::Junit:
            report = exercise::JunitReport(exercise, results);
            break;
        case cli::CheckReport::Gradescope:
            report = exercise::GradescopeReport(results.front());
            break;
    }
    std::fwrite(report.data(), 1, report.size(), stdout);
    const bool allPassed = std::all_of(results.begin(), results.end(), [](const auto& submission) {
        return submission.AllPassed();
    });
    return allPassed ? kStopped : kTestFailed;
}

// Prints the share link of an exercise file and, if given, a source file, and
// the board with --board extended. The exercise must be one the page can open,
// so a refused one makes no link.
int Link(const cli::Options& options) {
    const auto fileName = [](const std::string& path) {
        return std::filesystem::path(path).filename().string();
    };
    const SourceRead exerciseFile = ReadSourceFile(options.linkExercise);
    if (!exerciseFile.bytes) {
        PrintLine(stderr,
                  "tavrin-run: cannot read '" + options.linkExercise + "': " + exerciseFile.error);
        return kUsage;
    }
    const std::string exerciseName = fileName(options.linkExercise);
    const exercise::LoadedExercise loaded =
        exercise::ParseExercise(*exerciseFile.bytes, exerciseName);
    if (!loaded.exercise) {
        PrintRefusal(loaded.error);
        return kUsage;
    }
    share::Payload payload;
    payload.exerciseFile = share::SharedExerciseFile{exerciseName, *exerciseFile.bytes};
    // The page then runs the student's program on the board the tests use.
    payload.extendedBoard =
        options.board == BoardKind::Extended || loaded.exercise->board == BoardKind::Extended;
    if (!options.linkSource.empty()) {
        const SourceRead source = ReadSourceFile(options.linkSource);
        if (!source.bytes) {
            PrintLine(stderr,
                      "tavrin-run: cannot read '" + options.linkSource + "': " + source.error);
            return kUsage;
        }
        payload.source = share::SharedSource{fileName(options.linkSource), *source.bytes};
    }
    const share::MadeLink made = share::MakeShareLink(options.base, payload, options.embed);
    if (!made.problem.empty()) {
        PrintLine(stderr, "tavrin-run: no link: " + made.problem);
        return kUsage;
    }
    PrintLine(stdout, made.link);
    return kStopped;
}

int Main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    const cli::ParsedOptions parsed = cli::ParseOptions(args);
    if (!parsed.options) {
        PrintLine(stderr, "tavrin-run: " + parsed.error);
        PrintLine(stderr, "Try 'tavrin-run --help'.");
        return kUsage;
    }
    const cli::Options& options = *parsed.options;
    if (options.help) {
        std::fputs(cli::UsageText().c_str(), stdout);
        return kStopped;
    }
    if (options.version) {
        PrintLine(stdout, std::string("tavrin-run ") + TAVRIN_VERSION);
        return kStopped;
    }
    const int code = options.Linking()    ? Link(options)
                     : options.Checking() ? Check(options)
                                          : Run(options);
    std::fflush(stdout);
    return code;
}

}  // namespace

// The last handler: whatever escaped is reported as what it is, with the
// usage error's status, instead of an abort.
int main(int argc, char** argv) {
    try {
        return Main(argc, argv);
    } catch (const std::exception& error) {
        PrintLine(stderr, std::string("tavrin-run: internal error: ") + error.what());
    } catch (...) {
        PrintLine(stderr, "tavrin-run: internal error: unknown exception");
    }
    std::fflush(stdout);
    return kUsage;
}
