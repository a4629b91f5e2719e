// FILLSFT.COM: a program that keeps as many files open as DOS lets it.  It
// opens FILL.DAT (read-only) until DOS refuses, prints "full: N open, error
// E" (N decimal, E hex: 0004 is too many open files), waits for a key through
// the BIOS with all of them open, then closes them and ends.  With a small
// FILES= the system file table is full meanwhile, for every program.
#include "platform/platform.h"

static char report[] = "full: 00 open, error 0000\r\n$";
static int16_t handles[32];

void startup_sequence() {
    uint16_t n = 0, ax = 0;
    for (; n < 32; n++) {
        bool failed;
        asm volatile("int $0x21" : "=a"(ax), "=@ccc"(failed)
                     : "a"((uint16_t)0x3D00), "d"((uint16_t)(uintptr_t)"FILL.DAT") : "memory");
        if (failed) break;
        handles[n] = (int16_t)ax;
    }
    report[6] = (char)('0' + n / 10);
    report[7] = (char)('0' + n % 10);
    for (int i = 0; i < 4; i++) report[21 + i] = "0123456789ABCDEF"[(ax >> (12 - 4 * i)) & 15];
    dos_print(report);
    bios_read_key();
    for (uint16_t i = 0; i < n; i++) dos_close(handles[i]);
    dos_exit(0);
}
