// The texts that the desktop and the page both show, written once. The page
// gets them as TypeScript constants that the build writes
// (web/interface/write_module_interface.cpp), never as copies. In a text,
// "%1" and "%2" stand for the values filled in (FillIn); the desktop's
// QString::arg reads them the same way.
#pragma once

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

#include "machine/controller.h"
#include "machine/debugging.h"
#include "word/word.h"

namespace tavrin::texts {

// Source files, read and saved.
inline constexpr std::string_view kCantOpenFile = "Can't open file!";
inline constexpr std::string_view kLoadSourceFirst = "Please load a source file first";
inline constexpr std::string_view kCantSaveFile = "Can't save file!";
inline constexpr std::string_view kSaved = "Saved %1";
inline constexpr std::string_view kUnsavedChanges =
    "%1 has unsaved changes.\nDo you want to save them?";
// %1 the editor's file, %2 the one the main window names.
inline constexpr std::string_view kKeptUnsavedChanges =
    "Kept the unsaved changes to %1; the main window names %2.";

// Exercise checks, beside the editor.
inline constexpr std::string_view kCheckTip =
    "Run the exercise's tests on this source, saved or not (Ctrl+T)";
inline constexpr std::string_view kOpenExerciseTip = "Choose the exercise file to check against";
// %1 why the exercise file was refused.
inline constexpr std::string_view kExerciseRefused = "The exercise file was refused:\n%1";
// %1 how many tests the exercise has.
inline constexpr std::string_view kCheckRunsTests = "Check (Ctrl+T) runs its %1 tests.";
inline constexpr std::string_view kChecking = "Checking...";
// %1 the points a check earned, %2 the most it could.
inline constexpr std::string_view kCheckPoints = "%1/%2 points";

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

// The board choice. The main window's title names the extended board.
inline constexpr std::string_view kBoardChoice = "Board";
inline constexpr std::string_view kClassicBoard = "Classic";
inline constexpr std::string_view kExtendedBoard = "Extended";
inline constexpr std::string_view kBoardChoiceTip =
    "Classic: the specified ports only. Extended: adds the interrupt devices (ports 32774 to "
    "32777): a timer on line 0, Port A to D's input on lines 1 to 4 and raises by the program";
inline constexpr std::string_view kExtendedBoardTitle = "Tavrin (Extended board)";

// The inspector's interrupt view.
inline constexpr std::string_view kInterruptsTitle = "Interrupts";
inline constexpr std::string_view kLineColumn = "Line";
inline constexpr std::string_view kVectorColumn = "Vector";
inline constexpr std::string_view kPendingColumn = "Pending";
// The Pending column of a line that is pending; empty for one that is not.
inline constexpr std::string_view kLinePending = "yes";
inline constexpr std::string_view kNoInterruptLines = "No line is enabled or pending.";
inline constexpr std::string_view kClassicBoardLines =
    "The classic board has no interrupt devices; choose the Extended board to use them.";
// %1 the handlers entered and not yet returned from.
inline constexpr std::string_view kNestingDepth = "Nesting depth: %1";
// %1 the line the vector port reads and writes.
inline constexpr std::string_view kSelectedLine = "Selected line: %1";
inline constexpr std::string_view kTimerStopped = "Timer: stopped";
// %1 the period, %2 the time to the next tick, both in ms.
inline constexpr std::string_view kTimerRunning = "Timer: every %1 ms, next tick in %2 ms";
inline constexpr std::string_view kRaiseButton = "Raise";
inline constexpr std::string_view kRaiseTip =
    "Raise the chosen line (0 to 511) by hand; a disabled line drops it";

// The speeds the inspector offers, instructions per second; 0 is full speed.
inline constexpr std::array<Word, 5> kInspectorSpeeds = {0, 1, 10, 100, 1000};

// The text with "%n" replaced by the n-th value (n from 1 to 9), in one pass,
// so a value that holds "%2" stays as it is. A "%n" without a value stays.
inline std::string FillIn(std::string_view text, std::initializer_list<std::string_view> values) {
    std::string filled;
    filled.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t n =
            i + 1 < text.size() && text[i] == '%' && text[i + 1] >= '1' && text[i + 1] <= '9'
                ? static_cast<std::size_t>(text[i + 1] - '0')
                : 0;
        if (n >= 1 && n <= values.size()) {
            filled += *(values.begin() + (n - 1));
            ++i;
        } else {
            filled += text[i];
        }
    }
    return filled;
}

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
