# timer_blink.asm - the timer blinks Port A's lowest LED every 100 ms while the
# main loop counts on Port B. Needs the extended board:
#
#     tavrin-run --board extended examples/timer_blink.asm
#
# A handler starts at the record whose number is its vector. The first
# records are therefore a table of jumps: record 0 starts the program, record 1
# leads to the timer's handler, so the timer's vector is 1.

        JMP main            # record 0
        JMP on_timer        # record 1: vector 1

main:
        LDAU 0 ; IOPTU 32774 ; OUT      # select line 0, the timer's
        LDAU 1 ; IOPTU 32775 ; OUT      # its handler: vector 1
        LDAU 100 ; IOPTU 32777 ; OUT    # a tick every 100 ms
        LDAU 65538 ; STAD port          # the main loop writes to Port B;
        IOPTD port                      # the handler selects it again from `port`
count:
        LDAD n ; ADDU 1 ; STAD n
        OUT                             # Port B: n
        LDAU 0 ; STAD wait
pause:                                  # 25 ms: 5000 rounds of 5 instructions
        LDAD wait ; ADDU 1 ; STAD wait
        CMPU 5000 ; JNZ pause
        LDAD n ; CMPU 20 ; JNZ count    # 20 counts, then the timer stops
        LDAU 0 ; IOPTU 32777 ; OUT      # period 0: the timer stops
        STOP

# The handler must leave the program as it found it: akku is saved on the
# stack and restored, the main loop's port selected again. It compares
# nothing, so `result` stays as the loop left it.
on_timer:
        PUSH                            # save akku
        LDAD led ; XORU 1 ; STAD led
        IOPTU 65537 ; OUT               # Port A: the LED on or off
        IOPTD port                      # the interrupted loop's port again
        POP                             # akku back
        RETN $FFFFFFFF                  # back to the instruction that was due
