# numbers.asm - number formats and constants.
#
# Decimal, "$" hexadecimal and "%" binary; values wrap to 32 bits. A sign is
# allowed only in variable declarations: negative values in instructions come
# from arithmetic or from a variable.

CONST TEN 10
CONST ALSO_TEN TEN      # a constant may name an earlier constant
CONST LOW_NIBBLE %1111
minus_seven = -7        # declarations accept a sign
big = $7FFFFFFF

        LDAU 255 ; OUT          # 255
        LDAU $FF ; OUT          # 255
        LDAU %11111111 ; OUT    # 255
        LDAU 4294967295 ; OUT   # -1 (wraps to 32 bits)
        LDAU $FFFFFFFF ; OUT    # -1
        LDAU TEN
        MULU ALSO_TEN
        OUT                     # 100
        LDAU $ABCD
        ANDU LOW_NIBBLE
        OUT                     # 13
        LDAU 0
        SUBU 5
        OUT                     # -5
        LDAD minus_seven ; OUT  # -7
        LDAD big
        ADDU 1
        OUT                     # -2147483648 (overflow wraps)
