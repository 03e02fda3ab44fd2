#include "session/session.h"

#include "session/source_file.h"

namespace tavrin {

Session::Session(Word memoryRecords) : controller_(memoryRecords) {}

ProgramResult Session::ProgrammFile() {
    ProgramResult result;
    if (sourcePath_.empty()) return result;  // NoFile
    SourceRead read = ReadSourceFile(sourcePath_);
    if (!read.bytes) {
        result.outcome = ProgramResult::Outcome::CannotRead;
        result.readError = std::move(read.error);
        return result;
    }
    return Programm(*read.bytes);
}

ProgramResult Session::Programm(std::string_view source) {
    ProgramResult result;
    auto parser = std::make_unique<Parser>();
    assembled_.reset();
    controller_.Wait();
    controller_.Reset();
    controller_.Clear();
    if (parser->Parse(controller_, source) != 0) {
        recordSources_ = parser->RecordSources();
        result.outcome = ProgramResult::Outcome::Programmed;
        assembled_ = std::move(parser);
    } else {
        recordSources_.clear();
        result.outcome = ProgramResult::Outcome::ParserError;
        result.errorLine = parser->GetErrorLine();
        result.errorText = parser->GetErrorText();
    }
    return result;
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
    while (!(halt = controller_.RunSlice(kSlice))) {
    }
    return *halt;
}

std::optional<std::string> Session::FaultReport() const {
    if (controller_.LastHalt() != HaltReason::Fault) return std::nullopt;
    return tavrin::FaultReport(controller_.GetFault());
}

}  // namespace tavrin
