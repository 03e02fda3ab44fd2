# Running light - a typical wrong solution: a plain shift to the left, so the
# light that leaves bit 7 does not come back at bit 0.

        IOPTU 65537
        IN
        ANDU $FF
        STAD light
        LDAU 8
        STAD moves
show:
        IOPTU 65538
        LDAD light
        OUT
        LDAD moves
        CMPU 0
        JZ done
        SUBU 1
        STAD moves
        IOPTU 32772
        LDAU 200
        OUT
        LDAD light
        SHLU 1
        STAD light
        JMP show
done:
        STOP
