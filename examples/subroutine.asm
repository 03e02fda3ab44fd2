# subroutine.asm - a subroutine with two arguments and two local variables.
#
# sum_range(a, b) returns a + (a+1) + ... + b in akku. The caller pushes the
# arguments, calls, and RETN 2 removes them again. Inside, NEWB makes bp the
# frame base:
#
#   bp + 3   a          (pushed first)
#   bp + 2   b          (pushed second)
#   bp + 1   return address (CALL)
#   bp + 0   caller's bp    (NEWB)
#   bp - 1   total      (local, RES 2)
#   bp - 2   k          (local)
#
# Immediates cannot be negative, so the local offsets -1 and -2 are written
# as the 32-bit values $FFFFFFFF and $FFFFFFFE and given names.

CONST arg_a 3
CONST arg_b 2
CONST total $FFFFFFFF   # -1
CONST k $FFFFFFFE       # -2

        LDAU 3
        PUSH            # a = 3
        LDAU 7
        PUSH            # b = 7
        CALL sum_range
        OUT             # AKKU to Port 0: 25
        LDAU 10 ; PUSH ; LDAU 10 ; PUSH
        CALL sum_range
        OUT             # AKKU to Port 0: 10
        STOP

sum_range:
        NEWB            # new frame
        RES 2           # room for total and k
        LDAU 0
        STL total
        LDL arg_a
        STL k
sum_next:
        LDL k
        CPL arg_b       # result := k - b
        JP sum_done     # k > b: finished
        LDL total
        ADL k
        STL total
        LDL k
        ADDU 1
        STL k
        JMP sum_next
sum_done:
        LDL total       # the result goes back in akku
        RED 2           # drop the locals
        OLDB            # the caller's frame again
        RETN 2          # return and drop both arguments
