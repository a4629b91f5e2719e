// MONO7.COM: a program that sets the monochrome text mode 7 on a colour
// adapter (INT 10h AX=0007h: an EGA or VGA shows it from B000h) and fills
// that screen with text of its own (row r: "mode 7 row rr " then letters
// from 'a' + (r + c) % 26, attribute 07h, 0Fh on odd rows, 70h on row 24),
// cursor at row 5, column 9.  It waits for a key through the BIOS, sets
// mode 3 again and prints "MONO7 " and that key in four hex digits.
#include "platform/platform.h"

static uint8_t row_cells[160];

static void video_call(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx) {
    asm volatile("int $0x10" : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx) : : "si", "di", "cc", "memory");
}

void startup_sequence() {
    video_call(0x0007, 0, 0, 0);
    for (uint16_t r = 0; r < 25; r++) {
        const char head[] = {'m', 'o', 'd', 'e', ' ', '7', ' ', 'r', 'o', 'w', ' ',
                             (char)('0' + r / 10), (char)('0' + r % 10), ' '};
        uint8_t attr = r == 24 ? 0x70 : r & 1 ? 0x0F : 0x07;
        for (uint16_t c = 0; c < 80; c++) {
            row_cells[c * 2] = c < sizeof head ? (uint8_t)head[c] : (uint8_t)('a' + (r + c) % 26);
            row_cells[c * 2 + 1] = attr;
        }
        far_write(0xB000, (uint16_t)(r * 160), row_cells, sizeof row_cells);
    }
    video_call(0x0200, 0, 0, 5 << 8 | 9);
    uint16_t key = bios_read_key();
    video_call(0x0003, 0, 0, 0);
    char text[] = "MONO7 0000\r\n$";
    for (int i = 3; i >= 0; i--, key >>= 4) text[6 + i] = "0123456789ABCDEF"[key & 15];
    dos_print(text);
    dos_exit(0);
}
