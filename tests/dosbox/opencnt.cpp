// OPENCNT.COM: how many files a program can have open at once.  It opens
// COUNT.DAT (read-only) again and again until DOS refuses, and prints
// "opened N, then error E" (decimal N, E in hex; E is 0004, too many open
// files).  When DOS's system file table is smaller than the process's handle
// table, N is what that table has free.  It closes them all before it
// prints; with "W" on its command line it prints with all of them still
// open and waits for a key through the BIOS first, so that the table stays
// full meanwhile, for every program.
#include "platform/platform.h"

static char report[] = "opened 00, then error 0000\r\n$";
static int16_t handles[32];
static uint16_t opened;

static void close_all() {
    for (uint16_t i = 0; i < opened; i++) dos_close(handles[i]);
}

// The command tail at PSP:81h, its length at 80h.
static bool asked_to_wait() {
    uint8_t len = (uint8_t)peek_byte(psp_seg(), 0x80);
    for (uint8_t i = 0; i < len; i++)
        if ((peek_byte(psp_seg(), (uint16_t)(0x81 + i)) & 0xDF) == 'W') return true;
    return false;
}

void startup_sequence() {
    bool wait = asked_to_wait();
    uint16_t ax = 0;
    for (; opened < 32; opened++) {
        bool failed;
        asm volatile("int $0x21" : "=a"(ax), "=@ccc"(failed)
                     : "a"((uint16_t)0x3D00), "d"((uint16_t)(uintptr_t)"COUNT.DAT") : "memory");
        if (failed) break;
        handles[opened] = (int16_t)ax;
    }
    if (!wait) close_all();
    report[7] = (char)('0' + opened / 10);
    report[8] = (char)('0' + opened % 10);
    for (int i = 3, v = ax; i >= 0; i--, v >>= 4) report[22 + i] = "0123456789ABCDEF"[v & 15];
    dos_print(report);
    if (wait) {
        bios_read_key();
        close_all();
    }
    dos_exit(0);
}
