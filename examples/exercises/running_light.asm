# Running light - model solution.
# Starts at the toggles of Port A and moves the pattern one LED to the left
# on Port B eight times, the leftmost LED coming back at the right.

        CONST PORT_A 65537
        CONST PORT_B 65538
        CONST DELAY 32772

        IOPTU PORT_A
        IN
        ANDU $FF        # eight LEDs
        STAD light
        LDAU 8
        STAD moves
show:
        IOPTU PORT_B
        LDAD light
        OUT
        LDAD moves
        CMPU 0
        JZ done
        SUBU 1
        STAD moves
        IOPTU DELAY
        LDAU 200
        OUT             # wait 200 ms
        LDAD light
        SHLU 1
        STAD light
        ANDU $100       # did a light leave bit 7?
        CMPU 0
        JZ show
        LDAD light
        SUBU 255        # take it off bit 8 (-256) and put it on bit 0 (+1)
        STAD light
        JMP show
done:
        STOP
