// DEMO.COM: the customer card on the real screen.  Keys come through
// INT 16h AH=00h, so PopHelp's hot key reaches PopHelp while the card waits.
//   DEMO       the card, until Esc
//   DEMO /T    test run: draws the card with the cursor in the first field
//              (/T2 ... /T5: in that field), writes the screen to DEMO.SCR
//              and ends at once; exit code 1 if the file could not be written
#include "platform/platform.h"
#include "platform/dos/programs.h"
#include "demo/form.h"

static uint16_t video_seg;

static void set_text_mode() {            // 10h/00h AL=03h: 80 x 25 colour
    uint16_t ax = 0x0003;
    asm volatile("int $0x10" : "+a"(ax) : : "bx", "cx", "dx", "si", "di", "cc", "memory");
}


static void show() {
    far_write(video_seg, 0, demo_screen, 4000);
    bios_cursor_move((uint16_t)demo_cursor_row, (uint16_t)demo_cursor_col);
}

// A clean screen for the DOS prompt: blanks in grey on black, cursor at the top.
static void leave(uint8_t code) {
    for (uint16_t i = 0; i < 2000; i++) poke_word(video_seg, (uint16_t)(2 * i), 0x0720);
    bios_cursor_move(0, 0);
    dos_exit(code);
}

// The field of a test run, 1-5; 0 for an ordinary run.
static int16_t test_option() {
    uint16_t n = peek_byte(psp_seg(), 0x80);
    for (uint16_t i = 0; i + 1 < n; i++) {
        uint16_t c = peek_byte(psp_seg(), (uint16_t)(0x81 + i));
        uint16_t t = peek_byte(psp_seg(), (uint16_t)(0x82 + i));
        if (c != '/' || (t != 'T' && t != 't')) continue;
        uint16_t d = i + 2 < n ? peek_byte(psp_seg(), (uint16_t)(0x83 + i)) : 0;
        return d >= '1' && d <= '0' + DEMO_FIELDS ? (int16_t)(d - '0') : 1;
    }
    return 0;
}

static uint8_t write_screen() {
    static uint8_t copy[4000];
    far_read(video_seg, 0, copy, 4000);
    int16_t h = dos_create("DEMO.SCR");
    if (h < 0) return 0;
    int16_t written = dos_write(h, copy, 4000);
    return dos_close(h) && written == 4000;
}

void startup_sequence() {
    uint8_t mode = bios_video_mode();
    if (mode != 3 && mode != 7) set_text_mode(), mode = 3;
    video_seg = mode == 7 ? 0xB000 : 0xB800;
    int16_t test = test_option();
    demo_reset();
    if (test) {
        for (int16_t i = 1; i < test; i++) demo_key('\t');
        demo_draw();
        show();
        leave(write_screen() ? 0 : 1);
    }
    show();
    while (demo_key(bios_read_key())) {
        demo_draw();
        show();
    }
    leave(0);
}
