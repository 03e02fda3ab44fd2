# ports.asm - drives the port panels.
#
# Port A (65537, view "Leds"): a running light of 8 steps. It starts at the
# pattern of Port A's toggles ("Taster") when any is pressed, else at the
# lowest LED.
# Port B (65538, view "7 Segment"): the digit 5, segments a c d f g.
# Port C (65539, view "7 Segment + Dec2BCD Encoder"): the hex digit C.

CONST PORT_A 65537
CONST PORT_B 65538
CONST PORT_C 65539
CONST DELAY 32772
CONST SEGMENTS_5 %1101101       # g f e d c b a = 1 1 0 1 1 0 1

        IOPTU PORT_B
        LDAU SEGMENTS_5
        OUT
        IOPTU PORT_C
        LDAU 12
        OUT

        IOPTU PORT_A
        IN                      # the toggles
        CMPU 0
        JNZ have_start
        LDAU 1                  # none pressed: the lowest LED
have_start:
        STAD light
        LDAU 8
        STAD steps
again:
        IOPTU PORT_A
        LDAD light
        OUT                     # show the pattern on the LEDs
        SHLU 1
        STAD light
        IOPTU DELAY
        LDAU 100
        OUT                     # wait 100 ms, so the light can be seen
        LDAD steps
        SUBU 1
        STAD steps
        CMPU 0
        JNZ again
        STOP
