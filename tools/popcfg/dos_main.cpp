// POPCFG.COM: the command tail from the PSP, then popcfg_run; and the walk
// of DOS's memory blocks for a PopHelp that is resident.
#include "tools/popcfg/popcfg.h"
#include "platform/platform.h"

// The memory blocks as PopHelp's own residency check walks them, to the last
// one: a program's block begins with its PSP (INT 20h), its file lies from
// PSP:0100 on, so the text lies `at` bytes further, in every copy of that
// program.
static bool walk_chain(uint32_t at, const uint8_t *text, uint16_t n) {
    far_ptr lol = dos_list_of_lists();
    uint16_t b = peek_word(lol.seg, (uint16_t)(lol.off - 2));
    for (;;) {
        uint8_t kind = (uint8_t)peek_byte(b, 0);
        if (kind != 'M' && kind != 'Z') return false;
        uint16_t owner = peek_word(b, 1), paras = peek_word(b, 3);
        uint32_t from = 0x100 + at;
        if (owner == b + 1 && owner != psp_seg() && peek_word(owner, 0) == 0x20CD &&
            from + n <= (uint32_t)paras * 16) {
            uint16_t seg = (uint16_t)(owner + (from >> 4)), off = (uint16_t)(from & 15), i = 0;
            while (i < n && peek_byte(seg, (uint16_t)(off + i)) == text[i]) i++;
            if (i == n) return true;
        }
        uint16_t next = (uint16_t)(b + paras + 1);
        if (kind == 'Z' || next <= b) return false;     // the end, or a chain that wraps
        b = next;
    }
}

// A copy loaded high (LH) lies in upper memory: linked in for the walk.
bool resident_copy(uint32_t at, const uint8_t *text, uint16_t n) {
    int16_t linked = dos_umb_linked();
    if (linked == 0) dos_link_umbs(1);
    bool found = walk_chain(at, text, n);
    if (linked == 0) dos_link_umbs(0);
    return found;
}

void startup_sequence() {
    static char tail[TAIL_SIZE];
    uint16_t n = peek_byte(psp_seg(), 0x80);
    if (n > TAIL_SIZE - 1) n = TAIL_SIZE - 1;
    far_read(psp_seg(), 0x81, tail, n);
    tail[n] = 0;
    dos_exit(popcfg_run(tail));
}
