# press_counter.asm - counts the presses of Port A's toggles: each change of
# Port A's input raises line 1, whose handler counts it and shows the count on
# Port B and the toggles on Port C. The main loop only waits for the third
# press. Needs the extended board; click the toggles in "Taster", or script
# the presses:
#
#     tavrin-run --board extended --press A:0@10 --press A:3@20 --press A:0@30 \
#         examples/press_counter.asm

        JMP main            # record 0
        JMP on_press        # record 1: vector 1

main:
        LDAU 1 ; IOPTU 32774 ; OUT      # select line 1, Port A's input
        LDAU 1 ; IOPTU 32775 ; OUT      # its handler: vector 1
wait: ;  LDAD presses ; CMPU 3 ; JNZ wait
        LDAU 0 ; IOPTU 32775 ; OUT      # vector 0: line 1 is disabled again
        STOP

on_press:
        PUSH                            # save akku
        IOPTU 65537 ; IN                # the toggles as they are now
        IOPTU 65539 ; OUT               # Port C: the toggles
        LDAD presses ; ADDU 1 ; STAD presses
        IOPTU 65538 ; OUT               # Port B: the count
        POP                             # akku back
        RETN $FFFFFFFF
