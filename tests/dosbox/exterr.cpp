// EXTERR.COM: DOS's extended error (INT 21h AH=59h) across a wait for a key
// through the BIOS.  It opens a file in a directory that does not exist
// (error 3, path not found), asks AH=59h at once, shows "waiting" through the BIOS (no DOS call
// may change the error meanwhile), waits for a key (INT 16h), asks AH=59h
// again and prints both answers:
//   before AX=0003 BX=0803 CX=0200
//   after  AX=0003 BX=0803 CX=0200
// With "H" on its command line its failing call is a close of handle 99
// instead (error 6, invalid handle): an error no popup's failed open gives.
#include "platform/platform.h"

static char report[] = "before AX=0000 BX=0000 CX=0000\r\nafter  AX=0000 BX=0000 CX=0000\r\n$";

static void bios_print(const char *s) {
    for (; *s; s++)
        asm volatile("int $0x10" : : "a"((uint16_t)(0x0E00 | (uint8_t)*s)), "b"((uint16_t)0x0007)
                     : "memory");
}

static void hex4(char *p, uint16_t v) {
    for (int i = 3; i >= 0; i--, v >>= 4) p[i] = "0123456789ABCDEF"[v & 15];
}

// AH=59h, BX=0: AX error, BH class, BL action, CH locus.  It changes DX, SI,
// DI, BP, DS and ES too.
static void extended_error(char *out) {
    uint16_t ax, bx, cx;
    asm volatile("pushw %%ds; pushw %%es; pushl %%ebp; int $0x21; popl %%ebp; popw %%es; popw %%ds"
                 : "=a"(ax), "=b"(bx), "=c"(cx)
                 : "a"((uint16_t)0x5900), "b"((uint16_t)0)
                 : "dx", "si", "di", "cc", "memory");
    hex4(out + 10, ax);
    hex4(out + 18, bx);
    hex4(out + 26, (uint16_t)(cx & 0xFF00));       // CL is not part of the answer
}

// The command tail at PSP:81h, its length at 80h.
static bool asked_for_handle() {
    uint8_t len = (uint8_t)peek_byte(psp_seg(), 0x80);
    for (uint8_t i = 0; i < len; i++)
        if ((peek_byte(psp_seg(), (uint16_t)(0x81 + i)) & 0xDF) == 'H') return true;
    return false;
}

void startup_sequence() {
    if (asked_for_handle()) dos_close(99);
    else dos_open("\\NODIR\\NOFILE.TXT", OPEN_READ);
    extended_error(report);
    bios_print("\r\nwaiting\r\n");
    bios_read_key();
    extended_error(report + 32);
    dos_print(report);
    dos_exit(0);
}
