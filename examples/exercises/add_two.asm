# Add two numbers - model solution.

        IN              # first number
        STAD a
        IN              # second number
        ADDD a          # akku := second + first
        OUT
        STOP
