// MCBWALK.COM: the vectors PopHelp hooks and DOS's memory control blocks,
// one per line in hex ("V num seg:off", "B seg kind owner paras"), so that a
// test sees exactly what a start or a removal left in memory.  Upper memory
// is linked into the chain for the walk (and unlinked again), so a program
// loaded high is seen too; without upper memory the chain ends as before.
#include "platform/platform.h"

static char line[32];
static int16_t fill;

static void put(char c) { line[fill++] = c; }

static void hex(uint16_t v, int16_t digits, char after) {
    for (int16_t i = digits - 1; i >= 0; i--) put("0123456789ABCDEF"[(v >> (4 * i)) & 15]);
    put(after);
}

static void end_line() {
    put('\r');
    put('\n');
    put('$');
    dos_print(line);
    fill = 0;
}

static const uint8_t vectors[] = {0x08, 0x09, 0x10, 0x13, 0x15, 0x1C, 0x28};

void startup_sequence() {
    for (uint8_t num : vectors) {
        far_ptr v = dos_get_vector(num);
        put('V');
        put(' ');
        hex(num, 2, ' ');
        hex(v.seg, 4, ':');
        hex(v.off, 4, ' ');
        end_line();
    }
    int16_t linked = dos_umb_linked();
    if (linked == 0) dos_link_umbs(1);
    far_ptr lol = dos_list_of_lists();
    uint16_t seg = peek_word(lol.seg, (uint16_t)(lol.off - 2));
    for (int16_t n = 0; n < 500; n++) {
        uint8_t kind = (uint8_t)peek_byte(seg, 0);
        if (kind != 'M' && kind != 'Z') break;
        uint16_t paras = peek_word(seg, 3);
        put('B');
        put(' ');
        hex(seg, 4, ' ');
        put((char)kind);
        put(' ');
        hex(peek_word(seg, 1), 4, ' ');
        hex(paras, 4, ' ');
        end_line();
        if (kind == 'Z') break;
        seg = (uint16_t)(seg + paras + 1);
    }
    if (linked == 0) dos_link_umbs(0);
    dos_exit(0);
}
