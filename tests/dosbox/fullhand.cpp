// FULLHAND.COM PROG: a parent that holds so many open files when it starts
// a program that the program inherits a full table of 20 handles.  It asks
// DOS for a table of 30 handles (function 67h, DOS 3.3 on), opens COUNT.DAT
// (read-only) again and again until DOS refuses, prints "opened N, then
// error E" (decimal N, E in hex: 0004, too many open files), closes the last
// one again (EXEC itself needs a handle to read PROG), then runs PROG, whose
// 20 handles are copies of the first 20 of its parent's, all open, and
// prints "ended: type T, code C" from function 4Dh (type 3: it stayed
// resident).  Then it closes its files and exits with 0, or with 2 when the
// table could not be had or PROG could not be run.
#include "tests/dosbox/dosprog.h"
#include "tests/dosbox/dosexec.h"

static int16_t handles[32];
static uint16_t opened;
static char path[80];

static char hex[] = "0000$";

void startup_sequence() {
    tail_path(path, sizeof path);
    uint16_t ax67 = 0x6700;
    bool refused;
    asm volatile("int $0x21" : "+a"(ax67), "=@ccc"(refused) : "b"((uint16_t)30) : "memory");
    if (refused) {
        dos_print("FULLHAND: no table of 30 handles\r\n$");
        dos_exit(2);
    }
    uint16_t ax = 0;
    for (; opened < 32; opened++) {
        bool failed;
        asm volatile("int $0x21" : "=a"(ax), "=@ccc"(failed)
                     : "a"((uint16_t)0x3D00), "d"((uint16_t)(uintptr_t)"COUNT.DAT") : "memory");
        if (failed) break;
        handles[opened] = (int16_t)ax;
    }
    dos_print("opened $");
    print_dec(opened);
    for (int i = 3, v = ax; i >= 0; i--, v >>= 4) hex[i] = "0123456789ABCDEF"[v & 15];
    dos_print(", then error $");
    dos_print(hex);
    dos_print("\r\n$");
    if (opened) dos_close(handles[--opened]);
    bool failed;
    exec_program(path, &failed);
    uint16_t status = 0x4D00;
    if (!failed) asm volatile("int $0x21" : "+a"(status) : : "memory");
    for (uint16_t i = 0; i < opened; i++) dos_close(handles[i]);
    if (failed) {
        dos_print("\r\nFULLHAND: cannot run the program\r\n$");
        dos_exit(2);
    }
    dos_print("\r\nended: type $");
    print_dec(status >> 8);
    dos_print(", code $");
    print_dec(status & 0xFF);
    dos_print("\r\n$");
    dos_exit(0);
}
