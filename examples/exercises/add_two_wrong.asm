# Add two numbers - a typical wrong solution: ADDU takes a number, not a
# variable (ADDD would be right), so the program does not assemble.

        IN
        STAD a
        IN
        ADDU a
        OUT
        STOP
