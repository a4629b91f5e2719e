// FITMEM.COM N PROG: runs PROG (EXEC 4B00h, empty command tail) with the
// largest free block of memory exactly N paragraphs (decimal), the block DOS
// gives a .COM.  Below it, it keeps a filler block of its own and a free
// hole of 64 paragraphs for the environment copy DOS makes first.  Prints
// "FITMEM N: exit C type T" (INT 21h AH=4Dh: T 0 normal end, 3 resident;
// C in decimal) and exits with 0, or says what went wrong and exits with 2.
#include "tests/dosbox/dosprog.h"
#include "tests/dosbox/dosexec.h"

constexpr uint16_t HOLE = 64;

static char path[80];

[[noreturn]] static void fail(const char *why, uint16_t value) {
    dos_print("FITMEM: $");
    dos_print(why);
    print_dec(value);
    dos_print("\r\n$");
    dos_exit(2);
}

// 48h: the segment, or 0 with the largest free block in *largest.
static uint16_t allocate(uint16_t paras, uint16_t *largest) {
    uint16_t ax;
    bool failed;
    asm volatile("int $0x21" : "=a"(ax), "=@ccc"(failed), "+b"(paras) : "a"((uint16_t)0x4800) : "memory");
    *largest = paras;
    return failed ? 0 : ax;
}

static uint16_t largest_free() {
    uint16_t largest;
    allocate(0xFFFF, &largest);
    return largest;
}

void startup_sequence() {
    uint16_t n = peek_byte(psp_seg(), 0x80), i = 0, want = 0, k = 0;
    while (i < n && peek_byte(psp_seg(), (uint16_t)(0x81 + i)) == ' ') i++;
    for (; i < n; i++) {
        uint16_t c = peek_byte(psp_seg(), (uint16_t)(0x81 + i));
        if (c < '0' || c > '9') break;
        want = (uint16_t)(want * 10 + (c - '0'));
    }
    while (i < n && peek_byte(psp_seg(), (uint16_t)(0x81 + i)) == ' ') i++;
    for (; i < n && k < sizeof path - 1; i++) {
        char c = (char)peek_byte(psp_seg(), (uint16_t)(0x81 + i));
        if (c == '\r' || c == ' ') break;
        path[k++] = c;
    }
    path[k] = 0;
    if (!want || !k) fail("usage: FITMEM paragraphs program $", 0);

    uint16_t largest, hole = allocate(HOLE, &largest);
    if (!hole) fail("no room for the hole, largest free block $", largest);
    uint16_t free_now = largest_free();
    if (free_now < want + 1u) fail("too little memory, largest free block $", free_now);
    if (free_now > want && !allocate((uint16_t)(free_now - want - 1), &largest))
        fail("no filler, largest free block $", largest);
    dos_free(hole);
    if (largest_free() != want) fail("the largest free block came out as $", largest_free());

    bool failed;
    uint16_t error = exec_program(path, &failed);
    if (failed) fail("EXEC failed, error $", error);
    uint16_t ax;
    asm volatile("int $0x21" : "=a"(ax) : "a"((uint16_t)0x4D00));
    dos_print("FITMEM $");
    print_dec(want);
    dos_print(": exit $");
    print_dec(ax & 0xFF);
    dos_print(" type $");
    print_dec(ax >> 8);
    dos_print("\r\n$");
    dos_exit(0);
}
