/*
 * Session keeps one Controller together with the last successful assembly and the record sources
 * taken from it. ProgrammFile reads the file and hands its bytes to Programm, which assembles,
 * waits for any ending run, resets and clears the controller, then lets Load write the records in
 * order. On any error the controller is reset and cleared again and the sources are dropped, so
 * RecordSources and VariableAddress only answer for a program that loaded in full.
 */
#include "session/session.h"

#include "session/source_file.h"

namespace tavrin {

Session::Session(Word memoryRecords) : controller_(memoryRecords) {}

ProgramResult Session::ProgrammFile() {
    ProgramResult result;
    if (sourcePath_.empty()) return result;  // NoFile
    SourceRead read = ReadSourceFile(sourcePath_);
    // On a failed read the reader's reason is moved into readError and nothing reaches the
    // controller.
    if (!read.bytes) {
        result.outcome = ProgramResult::Outcome::CannotRead;
        result.readError = std::move(read.error);
        return result;
    }
    return Programm(*read.bytes);
}

ProgramResult Session::Programm(std::string_view source) {
    ProgramResult result;
    assembled_.reset();  // freed first, so that two large programs are never held at once
    Assembly assembly = Assemble(source);
    // Assembling comes before the wait, so a run that is still ending is not held up by the
    // assembler.
    controller_.Wait();
    controller_.Reset();
    controller_.Clear();
    if (const std::optional<AssemblyError> error = Load(assembly)) {
        // Load may already have written every record before a refused one, or all of them when the
        // assembly carries its own error; resetting and clearing again leaves the memory empty.
        controller_.Reset();
        controller_.Clear();
        recordSources_.clear();
        result.outcome = ProgramResult::Outcome::ParserError;
        result.errorLine = error->line;
        result.errorText = error->text;
    } else {
        // The sources are copied out before the assembly is moved into assembled_.
        recordSources_ = assembly.RecordSources();
        result.outcome = ProgramResult::Outcome::Programmed;
        assembled_ = std::move(assembly);
    }
    return result;
}

std::optional<AssemblyError> Session::Load(const Assembly& assembly) {
    for (std::size_t i = 0; i < assembly.records.size(); ++i) {
        const Instruction& record = assembly.records[i].instruction;
        if (controller_.WriteInstruction(record.opcode, record.Operand()) ==
            Controller::kWriteRefused)
            return assembly.TooLarge(i);
    }
    // Every record fit; an error the assembler recorded still makes Programm fail and clear.
    return assembly.error;
}

void Session::Clear() {
    controller_.Wait();
    controller_.Reset();
    controller_.Clear();
    recordSources_.clear();
    assembled_.reset();
}

std::optional<Word> Session::VariableAddress(std::string_view name) const {
    if (!assembled_) return std::nullopt;
    return assembled_->VariableAddress(name);
}

void Session::Reset() {
    controller_.Wait();
    controller_.Reset();
}

Word Session::Run() {
    return controller_.Run();
}

HaltReason Session::RunHere() {
    // Slices as long as any run: the budget only bounds how long one call
    // runs, and pausing between slices costs nothing.
    constexpr std::uint64_t kSlice = std::uint64_t{1} << 40;
    std::optional<HaltReason> halt;
    // RunSlice returns nullopt while the program is still going; kSlice is 2^40, about 1.1
    // trillion instructions per call.
    while (!(halt = controller_.RunSlice(kSlice))) {
    }
    return *halt;
}

std::optional<std::string> Session::FaultReport() const {
    if (controller_.LastHalt() != HaltReason::Fault) return std::nullopt;
    // Qualified because the member FaultReport would otherwise hide the free function of the same
    // name.
    return tavrin::FaultReport(controller_.GetFault());
}

}  // namespace tavrin
