// Two programs that react to Port A's input, shared by the runner's and the
// checker's tests of scripted inputs: one polls, one takes line 1.
#pragma once

namespace tavrin::test {

// Waits for Port A to read non-zero, then shows the tick it saw it at and the value.
inline constexpr const char* kPollPortA =
    "IOPTU 65537\nwait: ; IN ; CMPU 0 ; JZ wait\n"
    "STAD v ; IOPTU 32770 ; IN ; IOPTU 0 ; OUT ; LDAD v ; OUT\n";

// Line 1 (Port A's input) counted by a handler that shows the tick it came at
// and the value read; the main program waits for two.
inline constexpr const char* kCountPortA =
    "JMP main\nJMP on_a\n"
    "main: ; LDAU 1 ; IOPTU 32774 ; OUT ; LDAU 1 ; IOPTU 32775 ; OUT\n"
    "wait: ; LDAD n ; CMPU 2 ; JNZ wait\nSTOP\n"
    "on_a: ; PUSH ; IOPTU 32770 ; IN ; IOPTU 0 ; OUT ; IOPTU 65537 ; IN ; IOPTU 0 ; OUT\n"
    "LDAD n ; ADDU 1 ; STAD n ; POP ; RETN $FFFFFFFF\n";

}  // namespace tavrin::test
