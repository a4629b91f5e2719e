// Simulated PC: the 1 MiB (+64 KiB) address space, far accessors and the
// video memory read-outs that tests use.
#include "platform/sim/internal.h"
#include <cstring>

alignas(16) uint8_t sim_mem[SIM_MEM_SIZE];
int sim_video_copies;
long sim_video_bytes;

void sim_reset_memory() {
    memset(sim_mem, 0, sizeof sim_mem);
    sim_video_copies = 0;
    sim_video_bytes = 0;
}

// Real-mode addressing: the offset wraps within its segment.
static uint8_t &at(uint16_t seg, uint16_t off) { return sim_mem[sim_linear(seg, off)]; }

uint16_t peek_byte(uint16_t seg, uint16_t off) { return at(seg, off); }
uint16_t peek_word(uint16_t seg, uint16_t off) {
    return (uint16_t)(at(seg, off) | at(seg, (uint16_t)(off + 1)) << 8);
}
void poke_byte(uint16_t seg, uint16_t off, uint8_t value) { at(seg, off) = value; }
void poke_word(uint16_t seg, uint16_t off, uint16_t value) {
    at(seg, off) = (uint8_t)value;
    at(seg, (uint16_t)(off + 1)) = (uint8_t)(value >> 8);
}

void far_read(uint16_t seg, uint16_t off, void *dst, uint16_t count) {
    uint8_t *d = (uint8_t *)dst;
    for (uint16_t i = 0; i < count; i++) d[i] = at(seg, (uint16_t)(off + i));
}

// Text-mode video memory of both adapters: B0000h-BFFFFh.
static bool touches_video(uint16_t seg, uint16_t off, uint16_t count) {
    for (uint32_t i = 0; i < count; i++) {
        uint32_t a = sim_linear(seg, (uint16_t)(off + i));
        if (a >= 0xB0000 && a < 0xC0000) return true;
    }
    return false;
}

void far_write(uint16_t seg, uint16_t off, const void *src, uint16_t count) {
    if (count && touches_video(seg, off, count)) {
        sim_video_copies++;
        sim_video_bytes += count;
    }
    const uint8_t *s = (const uint8_t *)src;
    for (uint16_t i = 0; i < count; i++) at(seg, (uint16_t)(off + i)) = s[i];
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
