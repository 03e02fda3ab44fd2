# nested_lines.asm - interrupts nest, and the lower line goes first. The timer
# (line 0) ticks every 40 ms; its handler shows 100 + the tick's number, waits
# 20 ms and shows 110 + the number. A press of Port A's toggles raises line 1,
# whose handler shows the count of presses. Needs the extended board:
#
#     tavrin-run --board extended --press A:0@50 --press A:0@120 \
#         examples/nested_lines.asm
#
# - The press at 50 ms comes while the first tick's handler waits: line 1's
#   handler runs inside it, between 101 and 111. Nothing masks a line while
#   another's handler runs.
# - The press at 120 ms comes with the third tick: both lines are pending at
#   once. The lower line, the timer's, is entered first; after its first
#   instruction line 1 is entered on top of it, so the count 2 shows before
#   103. `--trace` shows both entries.

        JMP main            # record 0
        JMP on_timer        # record 1: vector 1
        JMP on_press        # record 2: vector 2

main:
        LDAU 0 ; IOPTU 32774 ; OUT      # line 0, the timer's:
        LDAU 1 ; IOPTU 32775 ; OUT      #   vector 1
        LDAU 1 ; IOPTU 32774 ; OUT      # line 1, Port A's input:
        LDAU 2 ; IOPTU 32775 ; OUT      #   vector 2
        LDAU 40 ; IOPTU 32777 ; OUT     # a tick every 40 ms
wait: ; LDAD ticks ; CMPU 3 ; JNZ wait  # until the third tick's handler is done;
                                        # the handlers compare nothing, so
                                        # `result` stays the loop's
        LDAU 0 ; IOPTU 32777 ; OUT      # the timer stops
        STOP

on_timer:
        PUSH                            # save akku
        IOPTU 0 ; LDAD ticks ; ADDU 101 ; OUT   # 100 + the tick's number
        LDAU 20 ; IOPTU 32772 ; OUT     # 20 ms in the handler
        IOPTU 0 ; LDAD ticks ; ADDU 111 ; OUT   # 110 + the tick's number
        LDAD ticks ; ADDU 1 ; STAD ticks
        POP                             # akku back
        RETN $FFFFFFFF

on_press:
        PUSH
        LDAD presses ; ADDU 1 ; STAD presses
        IOPTU 0 ; OUT                   # port 0: the timer's handler may have
                                        # selected the delay port
        POP
        RETN $FFFFFFFF
