# A model solution of press_count.toml.
        JMP main            # record 0
        JMP on_press        # record 1: Port A's vector

main:
        LDAU 1 ; IOPTU 32774 ; OUT      # line 1, Port A's input
        LDAU 1 ; IOPTU 32775 ; OUT      # vector 1
        IOPTU 65538                     # the main program writes to Port B only
count:
        LDAD n ; ADDU 1 ; STAD n
        OUT                             # Port B: n
        LDAU 0 ; STAD wait
pause:                                  # 10 ms: 2000 rounds of 5 instructions
        LDAD wait ; ADDU 1 ; STAD wait
        CMPU 2000 ; JNZ pause
        LDAD n ; CMPU 10 ; JNZ count
        LDAU 0 ; IOPTU 32775 ; OUT      # vector 0: line 1 disabled
        STOP

on_press:
        PUSH                            # save akku
        LDAD presses ; ADDU 1 ; STAD presses
        IOPTU 65539 ; OUT               # Port C: the count
        IOPTU 65538                     # Port B again, as the main program had it
        POP                             # akku back
        RETN $FFFFFFFF
