# A model solution of tick_sum.toml.
        JMP main            # record 0
        JMP on_tick         # record 1: the timer's vector

main:
        IOPTU 65539 ; IN ; STAD i       # n from Port C's toggles
        LDAU 65538 ; STAD port          # the main program's port: Port B
        LDAU 0 ; IOPTU 32774 ; OUT      # line 0, the timer's
        LDAU 1 ; IOPTU 32775 ; OUT      # vector 1
        LDAU 1 ; IOPTU 32777 ; OUT      # a tick every millisecond
        IOPTD port
add:
        LDAD sum ; ADDD i ; STAD sum
        LDAD i ; SUBU 1 ; STAD i
        CMPU 0 ; JNZ add
        LDAD sum ; OUT                  # Port B: the sum
        LDAU 0 ; IOPTU 32777 ; OUT      # the timer stops
        STOP

on_tick:
        PUSH                            # save akku
        LDAD ticks ; ADDU 1 ; STAD ticks
        IOPTU 65537 ; OUT               # Port A: the ticks
        IOPTD port                      # the main program's port again
        POP                             # akku back
        RETN $FFFFFFFF
