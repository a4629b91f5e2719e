// Simulated PC: the 1 MiB (+64 KiB) address space, far accessors and the
// video memory read-outs that tests use.
#include "platform/sim/internal.h"
#include <cstring>

alignas(16) uint8_t sim_mem[SIM_MEM_SIZE];
int sim_video_copies;
long sim_video_bytes;

// Power-on clears only the 4 KiB pages written since the last one (a fuzz
// run powers on thousands of times a second).  The writes below mark their
// page; page 0 (vectors, BIOS data, the tick count that is written in place)
// is cleared every time, and the BIOS's reset rewrites video memory whole.
constexpr uint32_t PAGE_SHIFT = 12;
static bool dirty[SIM_MEM_SIZE >> PAGE_SHIFT];

void sim_reset_memory() {
    dirty[0] = true;
    for (uint32_t p = 0; p < sizeof dirty; p++)
        if (dirty[p]) {
            memset(sim_mem + (p << PAGE_SHIFT), 0, 1u << PAGE_SHIFT);
            dirty[p] = false;
        }
    sim_video_copies = 0;
    sim_video_bytes = 0;
}

// Real-mode addressing: the offset wraps within its segment.
static uint8_t &at(uint16_t seg, uint16_t off) { return sim_mem[sim_linear(seg, off)]; }
static uint8_t &written(uint16_t seg, uint16_t off) {
    uint32_t a = sim_linear(seg, off);
    dirty[a >> PAGE_SHIFT] = true;
    return sim_mem[a];
}

uint16_t peek_byte(uint16_t seg, uint16_t off) { return at(seg, off); }
uint16_t peek_word(uint16_t seg, uint16_t off) {
    return (uint16_t)(at(seg, off) | at(seg, (uint16_t)(off + 1)) << 8);
}
void poke_byte(uint16_t seg, uint16_t off, uint8_t value) { written(seg, off) = value; }
void poke_word(uint16_t seg, uint16_t off, uint16_t value) {
    written(seg, off) = (uint8_t)value;
    written(seg, (uint16_t)(off + 1)) = (uint8_t)(value >> 8);
}

// A far copy is at most two runs of linear addresses: the offset wraps
// within the segment.
static uint32_t first_run(uint16_t off, uint16_t count) {
    return count < 0x10000u - off ? count : 0x10000u - off;
}

void far_read(uint16_t seg, uint16_t off, void *dst, uint16_t count) {
    uint8_t *d = (uint8_t *)dst;
    uint32_t n = first_run(off, count);
    memmove(d, sim_mem + sim_linear(seg, off), n);
    memmove(d + n, sim_mem + sim_linear(seg, 0), count - n);
}

// Text-mode video memory of both adapters: B0000h-BFFFFh.
static bool touches_video(uint32_t a, uint32_t n) { return n && a < 0xC0000 && a + n > 0xB0000; }

static void write_run(uint32_t a, const uint8_t *s, uint32_t n) {
    if (!n) return;
    memmove(sim_mem + a, s, n);
    for (uint32_t p = a >> PAGE_SHIFT; p <= (a + n - 1) >> PAGE_SHIFT; p++) dirty[p] = true;
}

void far_write(uint16_t seg, uint16_t off, const void *src, uint16_t count) {
    const uint8_t *s = (const uint8_t *)src;
    uint32_t n = first_run(off, count), a = sim_linear(seg, off), wrapped = sim_linear(seg, 0);
    if (touches_video(a, n) || touches_video(wrapped, count - n)) {
        sim_video_copies++;
        sim_video_bytes += count;
    }
    write_run(a, s, n);
    write_run(wrapped, s + n, count - n);
}

uint16_t psp_seg() { return SIM_PSP; }
uint16_t data_seg() { return SIM_PSP + SIM_DATA_DELTA; }
// Every variable keeps one offset, the same in every copy of the program.
uint16_t data_offset(const void *p) { return (uint16_t)(uintptr_t)p; }

// ---------------------------------------------------------------- read-outs
std::string sim_row_text(int row, uint16_t seg) {
    std::string s;
    for (int c = 0; c < 80; c++) s += (char)sim_char(row, c, seg);
    return s;
}
uint8_t sim_char(int row, int col, uint16_t seg) {
    if (row < 0 || row > 24 || col < 0 || col > 79) sim_fatal("sim_char: no such cell");
    return at(seg, (uint16_t)((row * 80 + col) * 2));
}
uint8_t sim_attr(int row, int col, uint16_t seg) {
    if (row < 0 || row > 24 || col < 0 || col > 79) sim_fatal("sim_attr: no such cell");
    return at(seg, (uint16_t)((row * 80 + col) * 2 + 1));
}

uint16_t text_run(const uint8_t *p, uint16_t n) {
    if (p[n] >= 0x20) abort();           // the DOS routine would run on past n
    uint16_t k = 0;
    while (k < n && p[k] >= 0x20) k++;
    return k;
}

// Every place in turn; the table's room is written over as the DOS routine does.
uint16_t find_bytes(const uint8_t *p, uint16_t n, const char *pat, uint16_t m, uint8_t *steps) {
    if (m < 1 || m > 255) abort();
    for (int i = 0; i < 256; i++) steps[i] = (uint8_t)m;
    for (uint16_t w = 0; w + m <= n; w++) {
        uint16_t k = 0;
        while (k < m && !((p[w + k] ^ (uint8_t)pat[k]) & 0xDF)) k++;
        if (k == m) return (uint16_t)(w + m - 1);
    }
    return n;
}
