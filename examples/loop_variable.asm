# loop_variable.asm - adds the numbers 1 to 10 in a variable and shows 55.
#
# Variables live behind the program. The assembler appends a STOP before
# them, so this program needs no STOP of its own.

total = 0               # declaration with an initial value
i = 1

next:
        LDAD total      # total := total + i
        ADDD i
        STAD total
        LDAD i          # i := i + 1
        ADDU 1
        STAD i
        CMPU 11         # go on while i <> 11
        JNZ next
        LDAD total
        OUT             # AKKU to Port 0: 55
