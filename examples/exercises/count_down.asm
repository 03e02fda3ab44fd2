# Count down - model solution.
# Reads n on port 0 and writes n, n-1, ..., 0 to Port A.

        IN              # n
        STAD n
        IOPTU 65537     # Port A
loop:
        LDAD n
        OUT
        SUBU 1
        STAD n
        CMPU 0          # result := n - 0
        JNN loop        # n >= 0: write it too
        STOP
