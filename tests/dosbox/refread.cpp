// REFREAD.COM: DOS's own read of files, for make bench to count.  "REFREAD
// DIR\PATTERN" reads every file the pattern lists (open, 4096-byte reads to
// the end, close), once to fill DOS's buffers with the directory and FAT
// as a program that has just read them would find them, then leaves its PSP
// segment at 0000:04F0 (the inter-application area) with "RR" after it,
// prints "REFREAD ready", waits for a key and reads them all again.  The
// bench counts the instructions of each read_one() of that second pass.
#include "platform/platform.h"

static char pattern[80], path[96];
static uint8_t buffer[4096];
static uint16_t dir_len;

__attribute__((noinline)) static void read_one(const char *name) {
    int16_t h = dos_open(name, OPEN_READ);
    if (h < 0) return;
    while (dos_read(h, buffer, sizeof buffer) > 0) {
    }
    dos_close(h);
}

static void read_all() {
    for (bool more = dos_find_first(pattern, 0); more; more = dos_find_next()) {
        uint16_t n = dir_len;
        for (uint16_t i = 0; i < 13 && n < sizeof path - 1; i++) {
            char c = (char)peek_byte(psp_seg(), (uint16_t)(0x80 + FIND_NAME + i));
            if (!c) break;
            path[n++] = c;
        }
        path[n] = 0;
        read_one(path);
    }
}

void startup_sequence() {
    uint16_t len = peek_byte(psp_seg(), 0x80), n = 0;
    for (uint16_t i = 0; i < len && n < sizeof pattern - 1; i++) {
        char c = (char)peek_byte(psp_seg(), (uint16_t)(0x81 + i));
        if (c == '\r') break;
        if (c == ' ') continue;
        pattern[n++] = c;
        if (c == '\\') dir_len = n;
    }
    for (uint16_t i = 0; i < dir_len; i++) path[i] = pattern[i];
    read_all();
    poke_word(0, 0x4F0, psp_seg());
    poke_word(0, 0x4F2, 'R' | 'R' << 8);
    dos_print("REFREAD ready\r\n$");
    bios_read_key();
    read_all();
    dos_print("REFREAD done\r\n$");
    dos_exit(0);
}
