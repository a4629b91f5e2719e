// SPINSS.COM [PROG]: a program that runs for a while on a stack in DOS's
// data segment, as DOS's own code does between its stack switches.  Given a
// program, it first runs it (EXEC; a TSR then stays resident above SPINSS,
// which so lies as low as the shell lets it) and starts a new line.  It prints
// "spinning", sets SS to the segment of the InDOS flag (INT 21h AH=34h)
// with SP chosen so that SS:SP points into memory of its own (a buffer, or,
// where that does not lie within 64 KB above DOS's data, its environment
// block, or the lowest free block, which it allocates: see stack_place),
// and spins with interrupts enabled: until the Ctrl key is held (the hot
// key's shift key, so that the hot key surely comes while it spins), then
// 10 ticks more.  Then it takes its own stack back, prints "left", waits in
// a loop of its own at IP 005Ch until a key is in the BIOS's buffer and
// reads it, prints "stack SEG, N bytes, U used" (how deep the interrupts
// went into that memory) and exits with 0, or 3 when they used all of it.
// Byte 0040:00F0 (the BIOS's inter-application area) holds 'S' while it
// spins, then 'L', 'W' while it waits for the key (0 once it has had it): a
// popup's test reads there what the popup interrupted.  Exits with 2 when
// no memory of its own lies within 64 KB above DOS's data.
#include "tests/dosbox/dosprog.h"
#include "tests/dosbox/dosexec.h"

constexpr uint16_t MARK = 0xF0;
constexpr uint16_t SPIN_TICKS = 10;   // well within the 2 s a hot key may wait

static uint8_t spin_stack[512];

// 1: mov ax, es:[1Ah]; cmp ax, es:[1Ch]; je 1b; ret (near): until the BIOS's
// key buffer is not empty (ES = 40h).
static const uint8_t wait_loop[] = {0x26, 0xA1, 0x1A, 0x00, 0x26, 0x3B, 0x06, 0x1C, 0x00, 0x74, 0xF5, 0xC3};
constexpr uint16_t WAIT_IP = 0x5C;
static char path[80];

static char number[] = "0000$";

static void print_hex(uint16_t v) {
    for (int i = 3; i >= 0; i--, v >>= 4) number[i] = "0123456789ABCDEF"[v & 15];
    dos_print(number);
}

static uint16_t allocate(uint16_t paras) {    // 48h: the segment, 0 when DOS refuses
    uint16_t ax;
    bool failed;
    asm volatile("int $0x21" : "=a"(ax), "=@ccc"(failed), "+b"(paras) : "a"((uint16_t)0x4800) : "memory");
    return failed ? 0 : ax;
}

static bool within(uint32_t base, uint32_t low, uint32_t high) { return low > base && high - base <= 0xFFFE; }

// A stack of ours within 64 KB above DOS's data: the buffer; else the
// environment block DOS made for us (in the lowest free memory that held
// it, a resident program's freed environment, say); else the lowest free
// block, allocated (the first fit of its size is itself).  Its linear start
// and end, or false.
static bool stack_place(uint32_t base, uint32_t *low, uint32_t *high) {
    *low = (uint32_t)data_seg() * 16 + data_offset(spin_stack);
    *high = *low + sizeof spin_stack;
    if (within(base, *low, *high)) return true;
    uint16_t env = peek_word(psp_seg(), 0x2C);
    if (env && peek_word((uint16_t)(env - 1), 1) == psp_seg()) {
        *low = (uint32_t)env * 16;
        *high = *low + (uint32_t)peek_word((uint16_t)(env - 1), 3) * 16;
        if (within(base, *low, *high)) return true;
    }
    far_ptr lol = dos_list_of_lists();
    for (uint16_t b = peek_word(lol.seg, (uint16_t)(lol.off - 2));;) {
        uint16_t kind = peek_byte(b, 0), size = peek_word(b, 3);
        if (kind != 'M' && kind != 'Z') return false;
        if (peek_word(b, 1) == 0 && size) {
            *low = ((uint32_t)b + 1) * 16;
            *high = *low + (uint32_t)size * 16;
            return within(base, *low, *high) && allocate(size) == b + 1;
        }
        if (kind == 'Z') return false;
        b = (uint16_t)(b + size + 1);
    }
}

void startup_sequence() {
    tail_path(path, sizeof path);
    if (path[0]) {
        bool failed;
        exec_program(path, &failed);
        if (failed) {
            dos_print("SPINSS: cannot run the program\r\n$");
            dos_exit(2);
        }
        dos_print("\r\n$");
    }
    uint16_t dos_data = dos_indos().seg;
    uint32_t base = (uint32_t)dos_data * 16, low, high;
    if (!stack_place(base, &low, &high)) {
        dos_print("SPINSS: no memory of ours lies within 64 KB above DOS's data at $");
        print_hex(dos_data);
        dos_print("\r\n$");
        dos_exit(2);
    }
    // Filled, to tell afterwards how deep the interrupts went.
    for (uint32_t a = low; a < high; a++) poke_byte((uint16_t)(a >> 4), (uint16_t)(a & 15), 0xA5);
    uint16_t sp = (uint16_t)(high - base);
    dos_print("spinning\r\n$");
    poke_byte(BDA_SEG, MARK, 'S');
    asm volatile("pushw %%es; pushw %%bp\n"
                 "movw %%ss, %%cs:own_ss; movw %%sp, %%cs:own_sp\n"
                 "cli; movw %%ax, %%ss; movw %%dx, %%sp; sti\n"
                 "movw $0x40, %%ax; movw %%ax, %%es\n"
                 "1: testb $0x04, %%es:0x17; jz 1b\n"     // Ctrl held: a hot key comes
                 "movw %%es:0x6c, %%bx\n"
                 "2: movw %%es:0x6c, %%ax; subw %%bx, %%ax; cmpw %%cx, %%ax; jb 2b\n"
                 "cli; movw %%cs:own_ss, %%ss; movw %%cs:own_sp, %%sp; sti\n"
                 "popw %%bp; popw %%es"
                 : "+a"(dos_data), "+d"(sp)
                 : "c"(SPIN_TICKS)
                 : "bx", "cc", "memory");
    poke_byte(BDA_SEG, MARK, 'L');
    uint32_t deepest = low;              // the lowest byte the interrupts wrote
    while (deepest < high && peek_byte((uint16_t)(deepest >> 4), (uint16_t)(deepest & 15)) == 0xA5) deepest++;
    dos_print("left\r\n$");
    // Waits for a key in a loop of its own, calling nothing, copied to
    // WAIT_IP in the PSP (its first FCB, unused): a tick there interrupts
    // this program at an IP that, taken for a segment, would lie inside DOS.
    poke_byte(BDA_SEG, MARK, 'W');
    for (uint16_t i = 0; i < sizeof wait_loop; i++) poke_byte(psp_seg(), (uint16_t)(WAIT_IP + i), wait_loop[i]);
    asm volatile("pushw %%es; movw $0x40, %%ax; movw %%ax, %%es; callw *%%bx; popw %%es"
                 :
                 : "b"(WAIT_IP)
                 : "ax", "cc", "memory");
    bios_read_key();
    poke_byte(BDA_SEG, MARK, 0);
    dos_print("stack $");
    print_hex((uint16_t)(low >> 4));
    dos_print(", $");
    print_dec((uint16_t)(high - low));
    dos_print(" bytes, $");
    print_dec((uint16_t)(high - deepest));
    dos_print(" used\r\n$");
    dos_exit(deepest > low ? 0 : 3);
}
