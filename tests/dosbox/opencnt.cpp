// OPENCNT.COM: how many files a program can have open at once.  It opens
// COUNT.DAT (read-only) again and again until DOS refuses, closes them all
// and prints "opened N, then error E" (decimal N, E in hex; E is 0004, too
// many open files).  When DOS's system file table is smaller than the
// process's handle table, N is what that table has free.
#include "platform/platform.h"

static char report[] = "opened 00, then error 0000\r\n$";
static int16_t handles[32];

void startup_sequence() {
    uint16_t n = 0, ax = 0;
    for (; n < 32; n++) {
        bool failed;
        asm volatile("int $0x21" : "=a"(ax), "=@ccc"(failed)
                     : "a"((uint16_t)0x3D00), "d"((uint16_t)(uintptr_t)"COUNT.DAT") : "memory");
        if (failed) break;
        handles[n] = (int16_t)ax;
    }
    for (uint16_t i = 0; i < n; i++) dos_close(handles[i]);
    report[7] = (char)('0' + n / 10);
    report[8] = (char)('0' + n % 10);
    for (int i = 3, v = ax; i >= 0; i--, v >>= 4) report[22 + i] = "0123456789ABCDEF"[v & 15];
    dos_print(report);
    dos_exit(0);
}
