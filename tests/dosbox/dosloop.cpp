// DOSLOOP.COM: DOS calls back to back until a key comes (polled through
// INT 16h AH=01h), each answer compared with the first one: current drive
// (19h), directory (47h), DTA (2Fh, after setting its own with 1Ah), version
// (30h: AX and BX), every *.DAT of the current directory (4Eh/4Fh:
// attribute, time, date, size and name up to its NUL, and the error that
// ends the search), and the first 128 bytes of SMALL.DAT (3Dh, 3Fh, 3Eh).
// Prints "looping" first, and at the end "OK calls" (the number of INT 21h
// calls, in decimal) with exit code 0, or "WRONG n of calls, first:
// FUNCTION in round r" with exit code 1.
#include "tests/dosbox/dosprog.h"

constexpr uint16_t MAX_FOUND = 8;
constexpr uint16_t ENTRY = 22;           // DTA bytes 15h-2Ah: attribute to name

struct answers {
    uint8_t drive;
    char dir[64];
    far_ptr dta;
    uint16_t version_ax, version_bx;
    uint8_t found[MAX_FOUND][ENTRY];
    uint16_t found_count, search_end;
    uint8_t data[128];
    int16_t data_len;
    int16_t opened, closed;
};

static answers first, now;
static uint8_t own_dta[128];
static uint32_t calls, rounds, wrong, wrong_round;
static const char *wrong_call;

static void version(uint16_t *ax, uint16_t *bx) {
    uint16_t a, b, c;
    asm volatile("int $0x21" : "=a"(a), "=b"(b), "=c"(c) : "a"((uint16_t)0x3000));
    *ax = a, *bx = b;
}

// 4Eh (first) or 4Fh (next): 0 when found, else DOS's error code.
static uint16_t find(uint16_t ah, const char *pattern) {
    uint16_t ax = (uint16_t)(ah << 8);
    bool failed;
    asm volatile("int $0x21" : "+a"(ax), "=@ccc"(failed)
                 : "c"((uint16_t)0x27), "d"(data_offset(pattern)) : "memory");
    return failed ? ax : 0;
}

static void ask(answers *a) {
    a->drive = dos_get_drive();
    dos_get_cwd(a->dir);
    a->dta = get_dta();
    version(&a->version_ax, &a->version_bx);
    calls += 4;
    a->found_count = 0;
    uint16_t err = find(0x4E, "*.DAT");
    calls++;
    while (!err && a->found_count < MAX_FOUND) {
        // The name ends at its NUL; what follows is left from earlier names.
        bool ended = false;
        for (uint16_t i = 0; i < ENTRY; i++) {
            uint8_t b = ended ? 0 : own_dta[0x15 + i];
            a->found[a->found_count][i] = b;
            ended = ended || (i >= 9 && !b);
        }
        a->found_count++;
        err = find(0x4F, "");
        calls++;
    }
    a->search_end = err;
    int16_t h = dos_open("SMALL.DAT", OPEN_READ);
    calls++;
    a->opened = h >= 0;
    a->data_len = h >= 0 ? dos_read(h, a->data, sizeof a->data) : -1;
    a->closed = h >= 0 ? dos_close(h) : 0;
    if (h >= 0) calls += 2;
}

static bool same(const void *x, const void *y, uint16_t n) {
    const uint8_t *p = (const uint8_t *)x, *q = (const uint8_t *)y;
    for (uint16_t i = 0; i < n; i++)
        if (p[i] != q[i]) return false;
    return true;
}

static void note(bool ok, const char *call) {
    if (ok) return;
    if (!wrong++) wrong_call = call, wrong_round = rounds;
}

static void compare() {
    note(now.drive == first.drive, "19h$");
    note(same(now.dir, first.dir, sizeof now.dir), "47h$");
    note(same_far(now.dta, first.dta), "2Fh$");
    note(now.version_ax == first.version_ax && now.version_bx == first.version_bx, "30h$");
    note(now.found_count == first.found_count && now.search_end == first.search_end &&
             same(now.found, first.found, sizeof now.found),
         "4Eh/4Fh$");
    note(now.opened == first.opened && now.closed == first.closed, "3Dh/3Eh$");
    note(now.data_len == first.data_len && same(now.data, first.data, sizeof now.data), "3Fh$");
}

// What a call leaves unwritten stays as filled: the same in both.
static void fill(answers *a) {
    for (uint16_t i = 0; i < sizeof *a; i++) ((uint8_t *)a)[i] = 0xEE;
}

void startup_sequence() {
    set_dta(far_ptr{data_offset(own_dta), data_seg()});
    fill(&first);
    ask(&first);
    if (!first.opened || first.data_len <= 0 || !first.found_count) {
        dos_print("DOSLOOP: no SMALL.DAT or *.DAT here\r\n$");
        dos_exit(2);
    }
    dos_print("looping\r\n$");
    uint16_t key;
    while (!bios_key_waiting(&key)) {
        rounds++;
        fill(&now);
        ask(&now);
        compare();
    }
    bios_read_key();
    if (!wrong) {
        dos_print("OK $");
        print_dec(calls);
        dos_print("\r\n$");
        dos_exit(0);
    }
    dos_print("WRONG $");
    print_dec(wrong);
    dos_print(" of $");
    print_dec(calls);
    dos_print(", first: $");
    dos_print(wrong_call);
    dos_print(" in round $");
    print_dec(wrong_round);
    dos_print("\r\n$");
    dos_exit(1);
}
