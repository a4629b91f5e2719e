// PAGEONE.COM: a program that shows video page 1.  In text mode 3 it fills
// pages 0 and 1 with text of their own (row r of page p: "page p row rr "
// then letters from 'a' + (r + c) % 26, attribute (p + 1) << 4 | 8 + r % 8),
// puts page 0's cursor at row 3, column 7 and page 1's at row 12, column 40,
// sets the cursor shape 0507h and shows page 1 (INT 10h AH=05h).  Then it
// waits for a key through the BIOS, shows page 0 again, waits for another
// key (a screenshot then shows page 0 as it left it) and exits with 0.
// Nothing goes through DOS's output: that would write to the page shown.
#include "platform/platform.h"

static uint8_t row_cells[160];

static void video_call(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx) {
    asm volatile("int $0x10" : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx) : : "si", "di", "cc", "memory");
}

static void fill_page(uint16_t page) {
    uint16_t base = (uint16_t)(page * peek_word(BDA_SEG, BDA(page_size)));   // the page size the BIOS uses
    for (uint16_t r = 0; r < 25; r++) {
        const char head[] = {'p', 'a', 'g', 'e', ' ', (char)('0' + page), ' ', 'r', 'o', 'w', ' ',
                             (char)('0' + r / 10), (char)('0' + r % 10), ' '};
        uint8_t attr = (uint8_t)((page + 1) << 4 | (8 + r % 8));
        for (uint16_t c = 0; c < 80; c++) {
            row_cells[c * 2] = c < sizeof head ? (uint8_t)head[c] : (uint8_t)('a' + (r + c) % 26);
            row_cells[c * 2 + 1] = attr;
        }
        far_write(0xB800, (uint16_t)(base + r * 160), row_cells, sizeof row_cells);
    }
}

void startup_sequence() {
    if (bios_video_mode() != 3) video_call(0x0003, 0, 0, 0);
    fill_page(0);
    fill_page(1);
    video_call(0x0200, 0x0000, 0, 3 << 8 | 7);      // page 0's cursor
    video_call(0x0200, 0x0100, 0, 12 << 8 | 40);    // page 1's cursor
    video_call(0x0100, 0, 0x0507, 0);
    video_call(0x0501, 0, 0, 0);
    bios_read_key();
    video_call(0x0500, 0, 0, 0);
    bios_read_key();
    dos_exit(0);
}
