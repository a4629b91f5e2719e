// What the interrupted program must find again after a popup and that the
// popup itself would change: the keys it has not read yet, the BIOS's record
// of a Ctrl+Break, and DOS's record of its last error.
#include "resident/resident.h"
#include "docs/docs.h"

// The program's unread keys: the BIOS buffer's head and tail, and the keys
// between them.  The buffer lies where 40:80 and 40:82 say (keyboard
// utilities move and enlarge it within segment 40h), so its size is not
// ours to fix; what waits in it is kept, up to KEPT_KEYS keys.
constexpr uint16_t KEPT_KEYS = 32;
static uint16_t kept_head, kept_tail, kept_start, kept_end;
static uint16_t kept_keys[KEPT_KEYS];
static uint8_t kept_break;
static dos_error kept_error;

// Some DOSes act on the BIOS's break flag inside any call (FreeDOS does):
// while it is set, a call of ours would break off the program, or the
// popup.  So it is clear from before the popup's first call to after its
// last, and the program's own comes back only then.
static void clear_break() {
    poke_byte(BDA_SEG, BDA(break_flag), (uint8_t)(peek_byte(BDA_SEG, BDA(break_flag)) & 0x7F));
}

// Between the buffer and kept_keys, the keys from kept_head to kept_tail,
// slot by slot as the BIOS reads them; 0 when the tail is not met within
// KEPT_KEYS keys (more waiting, or a head and tail off the slots).
static uint16_t copy_keys(uint16_t back) {
    uint16_t at = kept_head;
    for (uint16_t *k = kept_keys; at != kept_tail; k++) {
        if (k == kept_keys + KEPT_KEYS) return 0;
        if (back) poke_word(BDA_SEG, at, *k);
        else *k = peek_word(BDA_SEG, at);
        at = (uint16_t)(kept_end - at <= 2 ? kept_start : at + 2);
    }
    return 1;
}

// From kept_start up to kept_end, which lies above it: one unsigned
// comparison, for an offset below the start wraps round to a large one.
static uint16_t in_buffer(uint16_t at) { return (uint16_t)(at - kept_start) < (uint16_t)(kept_end - kept_start); }

// The buffer as 40:80 and 40:82 name it.  A BIOS from before the bounds had
// a place may leave anything there: then the buffer is the first one.  A
// head or tail outside the buffer: nothing is copied from where it points.
static uint16_t keys_can_be_kept() {
    kept_start = peek_word(BDA_SEG, BDA(kbd_start));
    kept_end = peek_word(BDA_SEG, BDA(kbd_end));
    if (kept_end <= kept_start) {
        kept_start = BDA(kbd_buf);
        kept_end = BDA(kbd_buf) + sizeof(bios_data::kbd_buf);
    }
    kept_head = peek_word(BDA_SEG, BDA(kbd_head));
    kept_tail = peek_word(BDA_SEG, BDA(kbd_tail));
    if (!in_buffer(kept_head) || !in_buffer(kept_tail)) return 0;
    return copy_keys(0);
}

uint16_t keep_program_state() {
    irq_off();
    if (!keys_can_be_kept()) {
        irq_on();
        return 0;
    }
    kept_break = (uint8_t)peek_byte(BDA_SEG, BDA(break_flag));
    clear_break();
    // The viewer starts with an empty buffer: what waits there is the program's.
    poke_word(BDA_SEG, BDA(kbd_head), kept_tail);
    irq_on();
    // Before any call of ours can fail and overwrite it.
    if (has_error_calls) dos_get_error(&kept_error);
    return 1;
}

// A Ctrl+Break pressed in the viewer is the viewer's: gone before the
// program's handlers are back.
void end_viewer_breaks() {
    irq_off();
    clear_break();
    irq_on();
}

void give_back_program_state() {
    irq_off();
    // Keys typed in the viewer and not read by it were the viewer's.
    copy_keys(1);
    poke_word(BDA_SEG, BDA(kbd_head), kept_head);
    poke_word(BDA_SEG, BDA(kbd_tail), kept_tail);
    irq_on();
    if (has_error_calls) dos_set_error(&kept_error);
}

// After the popup's last call to DOS.
void give_back_break() {
    irq_off();
    poke_byte(BDA_SEG, BDA(break_flag), (uint8_t)((peek_byte(BDA_SEG, BDA(break_flag)) & 0x7F) | (kept_break & 0x80)));
}
