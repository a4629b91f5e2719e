// BRKBIT.COM: what becomes of the BIOS's Ctrl-Break flag (bit 7 of 40:71)
// while a program waits for a key through the BIOS.  "BRKBIT S" sets the
// flag first, as a Ctrl-Break the BIOS recorded would; plain "BRKBIT"
// clears it.  It shows "waiting" (through the BIOS, so that DOS, which may
// act on the flag, is not called), waits for a key (INT 16h), reads the flag,
// clears it and prints "break flag 0" or "break flag 1".
#include "platform/platform.h"

static char result[] = "break flag ?\r\n$";

static void bios_print(const char *s) {
    for (; *s; s++)
        asm volatile("int $0x10" : : "a"((uint16_t)(0x0E00 | (uint8_t)*s)), "b"((uint16_t)0x0007)
                     : "memory");
}

static bool tail_has(char c) {
    uint16_t n = peek_byte(psp_seg(), 0x80);
    for (uint16_t i = 0; i < n; i++)
        if ((peek_byte(psp_seg(), (uint16_t)(0x81 + i)) | 0x20) == (uint16_t)(c | 0x20)) return true;
    return false;
}

void startup_sequence() {
    uint8_t flags = (uint8_t)peek_byte(BDA_SEG, BDA(break_flag));
    poke_byte(BDA_SEG, BDA(break_flag), tail_has('S') ? (uint8_t)(flags | 0x80) : (uint8_t)(flags & 0x7F));
    bios_print("\r\nwaiting\r\n");
    bios_read_key();
    flags = (uint8_t)peek_byte(BDA_SEG, BDA(break_flag));
    poke_byte(BDA_SEG, BDA(break_flag), (uint8_t)(flags & 0x7F));
    result[11] = (char)('0' + (flags >> 7));
    dos_print(result);
    dos_exit(0);
}
