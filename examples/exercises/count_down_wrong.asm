# Count down - a typical wrong solution: the loop ends one value too early,
# so 0 is never written.

        IN
        STAD n
        IOPTU 65537
loop:
        LDAD n
        OUT
        SUBU 1
        STAD n
        CMPU 0
        JP loop         # should be JNN: 0 must be written as well
        STOP
