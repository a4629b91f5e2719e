// MEMWALK.COM: walks DOS's memory control blocks and prints one line per
// block, "seg kind owner paras name" in hex, for the resident-size report.
#include "platform/platform.h"

static char line[64];
static int16_t fill;

static void put(char c) {
    if (fill < 60) line[fill++] = c;
}

static void hex(uint16_t v) {
    for (int i = 3; i >= 0; i--) put("0123456789ABCDEF"[(v >> (4 * i)) & 15]);
    put(' ');
}

void startup_sequence() {
    far_ptr lol = dos_list_of_lists();
    uint16_t seg = peek_word(lol.seg, (uint16_t)(lol.off - 2));
    for (int n = 0; n < 200; n++) {
        uint8_t kind = (uint8_t)peek_byte(seg, 0);
        if (kind != 'M' && kind != 'Z') break;
        uint16_t owner = peek_word(seg, 1), paras = peek_word(seg, 3);
        fill = 0;
        hex(seg);
        put((char)kind);
        put(' ');
        hex(owner);
        hex(paras);
        // DOS 4 and later keep the owner's name in the block of its program.
        for (uint16_t i = 0; i < 8; i++) {
            uint8_t c = (uint8_t)peek_byte(seg, (uint16_t)(8 + i));
            if (c < 0x21 || c > 0x7E) break;
            put((char)c);
        }
        put('\r');
        put('\n');
        put('$');
        dos_print(line);
        if (kind == 'Z') break;
        seg = (uint16_t)(seg + paras + 1);
    }
    dos_exit(0);
}
