// Known screens for the screen-reading harness (screen.py).
//   SCRTEST G  all 256 characters in cells 0-255, light grey on black: the
//              glyph table is taken from this screen.
//   SCRTEST    rows 0-23 from a formula that covers every character and
//              attribute; row 24 shows each key read ("KEY 0E7F #01") until Esc,
//              then clears the screen.
//   SCRTEST I  the same with blinking off: attribute bit 7 = bright background.
// On a monochrome adapter (mode 7 at the start) the screens go to B000h.
#include "platform/platform.h"

static uint16_t row_buf[80];

static void bios_video_call(uint16_t ax, uint16_t cx, uint16_t bx = 0) {
    uint16_t a = ax, c = cx;
    asm volatile("int $0x10" : "+a"(a), "+c"(c), "+b"(bx) : : "dx", "si", "di", "memory");
}

static char option() {
    return peek_byte(psp_seg(), 0x80) >= 2 ? (char)(peek_byte(psp_seg(), 0x82) | 0x20) : 0;
}

static uint8_t text_mode = 3;

static void put_row(int16_t row) {
    far_write(text_mode == 7 ? 0xB000 : 0xB800, (uint16_t)(row * 160), row_buf, 160);
}

static void status(const char *text, uint8_t attr) {
    for (int16_t c = 0; c < 80; c++) {
        uint8_t ch = *text ? (uint8_t)*text++ : ' ';
        row_buf[c] = (uint16_t)(attr << 8 | ch);
    }
    put_row(24);
}

static void hex4(char *p, uint16_t v) {
    for (int i = 0; i < 4; i++) p[i] = "0123456789ABCDEF"[(v >> (12 - 4 * i)) & 15];
}

static void glyph_screen() {
    for (int16_t r = 0; r < 25; r++) {
        for (int16_t c = 0; c < 80; c++) {
            int16_t i = r * 80 + c;
            row_buf[c] = (uint16_t)(0x0700 | (i < 256 ? i : ' '));
        }
        put_row(r);
    }
}

static void pattern_screen() {
    for (int16_t r = 0; r < 24; r++) {
        for (int16_t c = 0; c < 80; c++) {
            uint16_t i = (uint16_t)(r * 80 + c);
            uint8_t ch = (uint8_t)(i * 7 + 3), attr = (uint8_t)(i * 13 + r);
            row_buf[c] = (uint16_t)(attr << 8 | ch);
        }
        put_row(r);
    }
    status("Press keys; Esc ends", 0x1F);
}

void startup_sequence() {
    if (bios_video_mode() == 7) text_mode = 7;
    bios_video_call(text_mode, 0);       // mode 3 (or 7): a clean 80 x 25 screen
    bios_video_call(0x0100, 0x2000);     // no cursor
    if (option() == 'i') bios_video_call(0x1003, 0, 0);   // BL = 0: no blinking
    if (option() == 'g') {
        glyph_screen();
        bios_read_key();
        dos_exit(0);
    }
    pattern_screen();
    static char line[] = "KEY 0000 #00";
    for (uint16_t n = 1;; n++) {
        uint16_t key = bios_read_key();
        if ((key & 0xff) == 0x1b) break;
        hex4(line + 4, key);
        line[10] = (char)('0' + n / 10 % 10);
        line[11] = (char)('0' + n % 10);
        status(line, 0x1F);
    }
    bios_video_call(text_mode, 0);       // a clean screen for the prompt
    dos_exit(0);
}
