// FLAGS13.COM: the flags a disk handler loaded earlier (REC13.COM) sees
// for a BIOS disk call made with chosen arithmetic flags.  For each set of
// flags it calls INT 13h AH=01h (status of drive A:'s last operation) with
// exactly those flags and interrupts disabled, asks REC13 what the call
// entered it with, and prints "FLAGS f PUSHED p REGISTER r" in hex: with
// nothing between the program and REC13, or a hook that hands the flags on
// untouched, p and r are f.  Exit code 1 without REC13.
#include "platform/platform.h"

// Carry, parity, auxiliary carry, zero, sign and overflow: all of them,
// and none (bit 1 is always set).
static const uint16_t chosen[] = {0x08D7, 0x0002};

static void put_hex(char *at, uint16_t v) {
    for (int i = 3; i >= 0; i--, v >>= 4) at[i] = "0123456789ABCDEF"[v & 15];
}

void startup_sequence() {
    static char line[] = "FLAGS ???? PUSHED ???? REGISTER ????\r\n$";
    for (uint16_t f : chosen) {
        uint16_t ax = 0x0100, dx = 0x0000, bx = 0x5231, cx = 0;
        asm volatile("pushfw\n\t"
                     "pushw %[f]\n\t"
                     "popfw\n\t"
                     "int $0x13\n\t"
                     "movw $0xfe00, %%ax\n\t"
                     "int $0x13\n\t"
                     "popfw"
                     : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx) : [f] "r"(f) : "cc", "memory");
        if (bx == 0x5231) {
            dos_print("REC13 is not resident\r\n$");
            dos_exit(1);
        }
        put_hex(line + 6, f);
        put_hex(line + 18, bx);
        put_hex(line + 32, cx);
        dos_print(line);
    }
    dos_exit(0);
}
