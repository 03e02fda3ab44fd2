// The texts that the desktop and the page both show, written once, in one
// table. The page gets them as TypeScript constants that the build writes
// (web/interface/write_module_interface.cpp) from the same table, never as
// copies. In a text, "%1" and "%2" stand for the values filled in (FillIn);
// the desktop's QString::arg reads them the same way.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "machine/controller.h"
#include "machine/debugging.h"
#include "word/fill_in.h"
#include "word/word.h"

// TEXT(Name, text): kName here, NAME (in upper snake case) on the page. A new
// shared text is one line here; both sides then use it by its name.
#define TAVRIN_SHARED_TEXTS(TEXT)                                                                \
    /* Source files, read and saved. */                                                          \
    TEXT(CantOpenFile, "Can't open file!")                                                       \
    TEXT(LoadSourceFirst, "Please load a source file first")                                     \
    TEXT(CantSaveFile, "Can't save file!")                                                       \
    TEXT(Saved, "Saved %1")                                                                      \
    TEXT(UnsavedChanges, "%1 has unsaved changes.\nDo you want to save them?")                   \
    /* %1 the editor's file, %2 the one the main window names. */                                \
    TEXT(KeptUnsavedChanges, "Kept the unsaved changes to %1; the main window names %2.")        \
    /* Exercise checks, beside the editor. */                                                    \
    TEXT(CheckTip, "Run the exercise's tests on this source, saved or not (Ctrl+T)")             \
    TEXT(OpenExerciseTip, "Choose the exercise file to check against")                           \
    /* %1 why the exercise file was refused. */                                                  \
    TEXT(ExerciseRefused, "The exercise file was refused:\n%1")                                  \
    /* %1 how many tests the exercise has. */                                                    \
    TEXT(CheckRunsTests, "Check (Ctrl+T) runs its %1 tests.")                                    \
    TEXT(Checking, "Checking...")                                                                \
    /* %1 the points a check earned, %2 the most it could. */                                    \
    TEXT(CheckPoints, "%1/%2 points")                                                            \
    /* The board choice. The main window's title names the extended board. */                    \
    TEXT(BoardChoice, "Board")                                                                   \
    TEXT(ClassicBoard, "Classic")                                                                \
    TEXT(ExtendedBoard, "Extended")                                                              \
    TEXT(BoardChoiceTip,                                                                         \
         "Classic: the specified ports only. Extended: adds the interrupt devices (ports 32774 " \
         "to 32777): a timer on line 0, Port A to D's input on lines 1 to 4 and raises by the "  \
         "program")                                                                              \
    TEXT(ExtendedBoardTitle, "Tavrin (Extended board)")                                          \
    /* The inspector: its title, commands and speeds. */                                         \
    TEXT(InspectorTitle, "Tavrin Inspector")                                                     \
    TEXT(StepButton, "Step")                                                                     \
    TEXT(StepBackButton, "Step back")                                                            \
    TEXT(RunToBreakpointButton, "Run to breakpoint")                                             \
    TEXT(StopButton, "Stop")                                                                     \
    TEXT(SpeedChoice, "Speed")                                                                   \
    TEXT(FullSpeed, "Full speed")                                                                \
    /* %1 instructions per second. */                                                            \
    TEXT(SpeedOption, "%1 instructions/s")                                                       \
    /* Its status line: how the run goes or why it ended (HaltTextOf), then */                   \
    /* the instructions run and, between runs, how many step back can undo. */                   \
    TEXT(RunningAtSpeed, "Running at %1 instructions/s")                                         \
    TEXT(RunningAtFullSpeed, "Running at full speed")                                            \
    TEXT(StatusSeparator, "  \u00B7  ")                                                          \
    TEXT(StepsRun, "%1 instructions")                                                            \
    TEXT(StepsToUndo, "%1 to step back")                                                         \
    /* Its registers, stack and internal cells. */                                               \
    TEXT(RegistersTitle, "Registers")                                                            \
    TEXT(DecimalColumn, "Decimal")                                                               \
    TEXT(HexColumn, "Hex")                                                                       \
    TEXT(SelectedPortRow, "I/O port")                                                            \
    TEXT(StackTitle, "Stack (sp to the top of memory)")                                          \
    TEXT(AddressColumn, "Address")                                                               \
    /* The stack's records that sp and bp name. */                                               \
    TEXT(SpMark, "\u2190 sp")                                                                    \
    TEXT(BpMark, "\u2190 bp")                                                                    \
    TEXT(CellsTitle, "Internal I/O cells used")                                                  \
    TEXT(CellColumn, "Cell")                                                                     \
    /* Its memory listing. */                                                                    \
    TEXT(MemoryTitle, "Memory (double-click a record to set or clear a breakpoint)")             \
    TEXT(BreakpointColumn, "Bp")                                                                 \
    TEXT(OpcodeColumn, "Opcode")                                                                 \
    TEXT(MnemonicColumn, "Mnemonic")                                                             \
    TEXT(OperandColumn, "Operand")                                                               \
    TEXT(SourceLineColumn, "Line")                                                               \
    TEXT(SourceColumn, "Source")                                                                 \
    /* The Bp column of a record with a breakpoint. */                                           \
    TEXT(BreakpointMark, "\u25CF")                                                               \
    /* Its interrupt view. */                                                                    \
    TEXT(InterruptsTitle, "Interrupts")                                                          \
    TEXT(LineColumn, "Line")                                                                     \
    TEXT(VectorColumn, "Vector")                                                                 \
    TEXT(PendingColumn, "Pending")                                                               \
    /* The Pending column of a line that is pending; empty for one that is not. */               \
    TEXT(LinePending, "yes")                                                                     \
    TEXT(NoInterruptLines, "No line is enabled or pending.")                                     \
    TEXT(ClassicBoardLines,                                                                      \
         "The classic board has no interrupt devices; choose the Extended board to use them.")   \
    /* %1 the handlers entered and not yet returned from. */                                     \
    TEXT(NestingDepth, "Nesting depth: %1")                                                      \
    /* %1 the line the vector port reads and writes. */                                          \
    TEXT(SelectedLine, "Selected line: %1")                                                      \
    TEXT(TimerStopped, "Timer: stopped")                                                         \
    /* %1 the period, %2 the time to the next tick, both in ms. */                               \
    TEXT(TimerRunning, "Timer: every %1 ms, next tick in %2 ms")                                 \
    TEXT(RaiseButton, "Raise")                                                                   \
    TEXT(RaiseTip, "Raise the chosen line (0 to 511) by hand; a disabled line drops it")

namespace tavrin::texts {

#define TAVRIN_SHARED_TEXT_CONSTANT(name, text) inline constexpr std::string_view k##name = text;
TAVRIN_SHARED_TEXTS(TAVRIN_SHARED_TEXT_CONSTANT)
#undef TAVRIN_SHARED_TEXT_CONSTANT

// The table as data, in its order: each text's name (without the k) and text.
struct SharedText {
    std::string_view name;
    std::string_view text;
};
#define TAVRIN_SHARED_TEXT_ENTRY(name, text) SharedText{#name, text},
inline constexpr SharedText kSharedTexts[] = {TAVRIN_SHARED_TEXTS(TAVRIN_SHARED_TEXT_ENTRY)};
#undef TAVRIN_SHARED_TEXT_ENTRY

// The inspector's status line after a run: %1 is the record at cp, %2 the
// fault report.
constexpr std::string_view HaltTextOf(HaltReason reason) {
    switch (reason) {
        case HaltReason::None:
            return "Ready; next is record %1";
        case HaltReason::Stop:
            return "Stopped at the STOP in record %1";
        case HaltReason::Fault:
            return "Machine fault: %2";
        case HaltReason::Request:
            return "Stopped by request before record %1";
        case HaltReason::StepLimit:
            return "Stepped; next is record %1";
        case HaltReason::Breakpoint:
            return "Breakpoint before record %1";
    }
    return {};
}

// The inspector's note under its controls.
inline constexpr std::string_view kStepBackNoteText =
    "Step back goes back one instruction at a time, to the start of the run, at full speed or "
    "not: registers, memory, the selected port, the internal cells, the interrupt lines, the "
    "timer and the port panels. Running on from there takes the same inputs again; messages "
    "already shown are not shown again.";

// The speeds the inspector offers, instructions per second; 0 is full speed.
inline constexpr std::array<Word, 5> kInspectorSpeeds = {0, 1, 10, 100, 1000};

// "%n" in a text stands for the n-th value filled in (word/fill_in.h).
using tavrin::FillIn;

// "10 000": digits in groups of three, as the texts write large counts.
inline std::string GroupedDigits(std::size_t number) {
    const std::string digits = std::to_string(number);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ' ';
        grouped += digits[i];
    }
    return grouped;
}

inline std::string HaltText(HaltReason reason, std::string_view faultReport, Word cp) {
    return FillIn(HaltTextOf(reason), {std::to_string(cp), faultReport});
}

inline std::string StepBackNote() {
    return std::string(kStepBackNoteText);
}

}  // namespace tavrin::texts
