// What the interrupted program must find again after a popup and that the
// popup itself would change: the keys it has not read yet, the BIOS's record
// of a Ctrl+Break, and DOS's record of its last error.
#include "resident/resident.h"
#include "docs/docs.h"

// The keyboard buffer as it lies in the BIOS data area: head, tail, 16 keys.
static uint8_t kept_keys[BDA_KBD_BUF + BDA_KBD_BUF_SIZE - BDA_KBD_HEAD];
static uint8_t kept_break;
static dos_error kept_error;

// Some DOSes act on the BIOS's break flag inside any call (FreeDOS does):
// while it is set, a call of ours would break off the program, or the
// popup.  So it is clear from before the popup's first call to after its
// last, and the program's own comes back only then.
static void clear_break() {
    poke_byte(BDA_SEG, BDA_BREAK, (uint8_t)(peek_byte(BDA_SEG, BDA_BREAK) & 0x7F));
}

void keep_program_state() {
    irq_off();
    kept_break = (uint8_t)peek_byte(BDA_SEG, BDA_BREAK);
    clear_break();
    far_read(BDA_SEG, BDA_KBD_HEAD, kept_keys, sizeof kept_keys);
    // The viewer starts with an empty buffer: what waits there is the program's.
    poke_word(BDA_SEG, BDA_KBD_HEAD, peek_word(BDA_SEG, BDA_KBD_TAIL));
    irq_on();
    // Before any call of ours can fail and overwrite it.
    if (has_error_calls) dos_get_error(&kept_error);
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
    far_write(BDA_SEG, BDA_KBD_HEAD, kept_keys, sizeof kept_keys);
    irq_on();
    if (has_error_calls) dos_set_error(&kept_error);
}

// After the popup's last call to DOS.
void give_back_break() {
    irq_off();
    poke_byte(BDA_SEG, BDA_BREAK, (uint8_t)((peek_byte(BDA_SEG, BDA_BREAK) & 0x7F) | (kept_break & 0x80)));
}
