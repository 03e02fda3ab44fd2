# counter.asm - counts from 1 to 5 and shows every value on port 0.
#
# After "Programm" the selected port is 0, so OUT shows akku in the
# "AKKU to Port 0" message box straight away.

        LDAU 1          # akku := 1
loop:
        OUT             # show akku
        ADDU 1          # next value
        CMPU 6          # result := akku - 6
        JNZ loop        # not yet 6: once more
        STOP
