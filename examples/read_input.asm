# read_input.asm - reads two numbers on port 0 and shows their sum, product
# and the larger of the two.
#
# IN on port 0 asks "Input to Akku from Port 0". The answer may be decimal,
# "$" hex or "%" binary, with a sign.

        IN              # first number
        STAD a
        IN              # second number
        STAD b

        LDAD a
        ADDD b
        OUT             # a + b

        LDAD a
        MULD b
        OUT             # a * b

        LDAD a
        CMPD b          # result := a - b
        JNN a_larger    # a >= b
        LDAD b
        JMP show
a_larger:
        LDAD a
show:
        OUT             # the larger one
        STOP
