// DISKIF.COM: what a program gets back from BIOS disk calls (INT 13h) made
// with interrupts enabled: a call that succeeds (reset of drive A:) and one
// that fails (status of a hard disk that does not exist), each printed as
// "CF=c IF=i" on one line.  Then it waits for two timer ticks and prints
// "two ticks": a program whose interrupts came back disabled waits forever.
#include "platform/platform.h"

static char line[] = "CF=? IF=? CF=? IF=?\r\n$";

// INT 13h with AX, DX; bit 0 of the result: carry, bit 9: interrupt flag.
static uint16_t disk_call(uint16_t ax, uint16_t dx) {
    uint16_t flags;
    asm volatile("sti; int $0x13; pushfw; popw %0" : "=r"(flags), "+a"(ax), "+d"(dx)
                 : : "bx", "cx", "cc", "memory");
    return flags;
}

void startup_sequence() {
    uint16_t ok = disk_call(0x0000, 0x0000);      // reset drive A:
    uint16_t bad = disk_call(0x1000, 0x00FF);     // drive FFh ready? there is none
    line[3] = (char)('0' + (ok & 1));
    line[8] = (char)('0' + ((ok >> 9) & 1));
    line[13] = (char)('0' + (bad & 1));
    line[18] = (char)('0' + ((bad >> 9) & 1));
    dos_print(line);
    uint32_t t = bios_ticks();
    for (int n = 0; n < 2; n++) {
        while (bios_ticks() == t) {}
        t = bios_ticks();
    }
    dos_print("two ticks\r\n$");
    dos_exit(0);
}
