// BIOS video, equipment, keyboard and clock services.
#include "platform/platform.h"

uint8_t bios_video_mode() {
    uint16_t ax, bx;
    asm volatile("int $0x10" : "=a"(ax), "=b"(bx) : "a"((uint16_t)0x0f00));
    return (uint8_t)ax;
}

// Some BIOSes clear AX here.
void bios_cursor_read(uint16_t *row, uint16_t *col, uint16_t *shape, uint8_t page) {
    uint16_t ax, cx, dx;
    asm volatile("int $0x10" : "=a"(ax), "=c"(cx), "=d"(dx) : "a"((uint16_t)0x0300), "b"((uint16_t)(page << 8)));
    *row = dx >> 8;
    *col = dx & 0xff;
    *shape = cx;
}

void bios_cursor_move(uint16_t row, uint16_t col, uint8_t page) {
    uint16_t ax;
    asm volatile("int $0x10" : "=a"(ax)
                 : "a"((uint16_t)0x0200), "b"((uint16_t)(page << 8)), "d"((uint16_t)(row << 8 | (col & 0xff))));
}

void bios_cursor_shape(uint16_t shape) {
    uint16_t ax;
    asm volatile("int $0x10" : "=a"(ax) : "a"((uint16_t)0x0100), "c"(shape));
}

// BL = 10h goes in; a BIOS without the service leaves BX as it was.
uint16_t bios_ega_info() {
    uint16_t ax, bx, cx;
    asm volatile("int $0x10" : "=a"(ax), "=b"(bx), "=c"(cx) : "a"((uint16_t)0x1200), "b"((uint16_t)0x0010));
    return bx;
}

uint16_t bios_equipment() {
    uint16_t ax;
    asm volatile("int $0x11" : "=a"(ax));
    return ax;
}

uint16_t bios_read_key() {
    uint16_t ax;
    asm volatile("int $0x16" : "=a"(ax) : "a"((uint16_t)0x0000) : "memory");
    return ax;
}

int16_t bios_key_waiting(uint16_t *key) {
    uint16_t ax;
    bool none;
    asm volatile("int $0x16" : "=a"(ax), "=@ccz"(none) : "a"((uint16_t)0x0100) : "memory");
    if (none) return 0;
    *key = ax;
    return 1;
}

// The BIOS timer interrupt changes the count: both words with interrupts off.
uint32_t bios_ticks() {
    uint16_t lo, hi;
    asm volatile("pushfw; cli; pushw %%es; mov %2, %%es; mov %%es:%c3, %0; mov %%es:%c3+2, %1; popw %%es; popfw"
                 : "=r"(lo), "=r"(hi) : "r"(BDA_SEG), "i"(BDA(ticks)) : "memory");
    return (uint32_t)hi << 16 | lo;
}
