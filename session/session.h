// One session of the tool without any window: a controller of 1024 records,
// the source file it was given, and the commands of the main window ("Load",
// "Programm", "Clear", "Run", "Stop", "Reset") with what they report. Every
// front end (the desktop window and its inspector and editor, tavrin-run, the
// browser edition) and the tests drive the machine through it; nothing else
// programs a controller.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assembler/assembly.h"
#include "machine/controller.h"

namespace tavrin {

// What a "Programm" came to.
struct ProgramResult {
    enum class Outcome {
        Programmed,   // the source is in memory
        ParserError,  // the assembler refused it: errorLine, errorText
        NoFile,       // no source file was chosen
        CannotRead,   // the file could not be read: readError
    };
    Outcome outcome = Outcome::NoFile;
    Word errorLine = 0;
    std::string errorText;
    std::string readError;

    bool Ok() const { return outcome == Outcome::Programmed; }
    // "Parser Error: [Line: <n>] <text>", as every front end shows it.
    std::string ErrorReport() const { return ParserErrorReport(errorLine, errorText); }
};

class Session {
  public:
    static constexpr Word kMemoryRecords = kMemoryRecordCount;

    explicit Session(Word memoryRecords = kMemoryRecords);
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Controller& Machine() { return controller_; }
    const Controller& Machine() const { return controller_; }

    // The source file chosen with "Load" or on the command line.
    void SetSourcePath(std::string path) { sourcePath_ = std::move(path); }
    const std::string& SourcePath() const { return sourcePath_; }

    // "Programm" with the chosen file: reads it, then programs it.
    ProgramResult ProgrammFile();
    // Programs a source text: assembles it, waits for a run that is still
    // ending, resets and clears the controller and writes the records into
    // its memory in order. On an error the memory is left cleared.
    ProgramResult Programm(std::string_view source);
    // "Clear": Reset, then every record empty.
    void Clear();
    // "Reset": the registers back to their start values.
    void Reset();
    // "Run" on the worker thread; Controller::kRunFailed with RunError() when
    // no thread could be started, 0 otherwise (also when already running).
    Word Run();
    void Stop() { controller_.Stop(); }
    bool IsRunning() const { return controller_.IsRunning() != 0; }
    // Waits until the worker has ended.
    void Wait() { controller_.Wait(); }
    // Runs to the end on the calling thread, for hosts without a worker.
    HaltReason RunHere();

    // Where each record of the last successful "Programm" came from; empty
    // after a failed one and after "Clear".
    const std::vector<RecordSource>& RecordSources() const { return recordSources_; }
    // The record address of a variable of the last successful "Programm", by
    // its name in any letter case; nullopt for a name the program does not
    // use, and after a failed "Programm" or "Clear".
    std::optional<Word> VariableAddress(std::string_view name) const;
    HaltReason LastHalt() const { return controller_.LastHalt(); }
    // "division by zero at record 1 (address 1)" when the last run ended on a
    // machine fault.
    std::optional<std::string> FaultReport() const;
    void Snapshot(MachineSnapshot& out) { controller_.Snapshot(out); }

  private:
    // Writes the records of an assembly into the cleared memory; the first
    // error: a record that does not fit, else the assembly's own.
    std::optional<AssemblyError> Load(const Assembly& assembly);

    Controller controller_;
    std::string sourcePath_;
    std::vector<RecordSource> recordSources_;
    std::optional<Assembly> assembled_;  // the last successful "Programm"
};

}  // namespace tavrin
