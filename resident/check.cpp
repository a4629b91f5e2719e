// Residency check: walks DOS's memory control blocks for a copy of this
// program that carries the same signature, and re-enables it if suspended.
#include "resident/resident.h"

uint16_t data_delta;
uint16_t first_mcb;

constexpr uint16_t PSP_MARK = 0x20CD;    // INT 20h, the first word of every PSP

TRANSIENT static uint16_t read_first_mcb() {
    far_ptr lol = dos_list_of_lists();
    return peek_word(lol.seg, (uint16_t)(lol.off - 2));
}

// Every copy keeps each variable at the same offset of its data segment.
TRANSIENT static bool same_signature(uint16_t other, const char *signature) {
    for (const char *p = signature; *p; p++)
        if (peek_byte(other, data_offset(p)) != (uint8_t)*p) return false;
    return true;
}

// The whole chain, to its last block: a copy loaded high (LH) lies in upper
// memory, after this one in the chain, so the walk goes on past our own
// blocks and, with the upper memory linked in for the walk, into it.
TRANSIENT static uint16_t walk_chain(const char *signature) {
    uint16_t own = psp_seg();
    for (uint16_t b = first_mcb;;) {
        uint8_t kind = (uint8_t)peek_byte(b, 0);
        if (kind != 'M' && kind != 'Z') return 0;
        uint16_t owner = peek_word(b, 1);
        if (owner != own && owner && peek_word(owner, 0) == PSP_MARK) {
            uint16_t other = (uint16_t)(owner + data_delta);
            if (same_signature(other, signature)) {
                uint16_t flag = data_offset(&suspended);
                if (!peek_word(other, flag)) return 1;
                poke_word(other, flag, 0);
                return 2;
            }
        }
        uint16_t next = (uint16_t)(b + peek_word(b, 3) + 1);
        if (kind == 'Z' || next <= b) return 0;   // the end, or a damaged chain that wraps
        b = next;
    }
}

TRANSIENT uint16_t find_resident(const char *signature) {
    data_delta = (uint16_t)(data_seg() - psp_seg());
    first_mcb = read_first_mcb();
    int16_t linked = dos_umb_linked();
    if (linked == 0) dos_link_umbs(1);
    uint16_t found = walk_chain(signature);
    if (linked == 0) dos_link_umbs(0);
    return found;
}
