// What the interrupted program must find again after a popup and that the
// popup itself would change: the keys it has not read yet, the BIOS's record
// of a Ctrl+Break, and DOS's record of its last error.
#include "resident/resident.h"
#include "docs/docs.h"

// The keyboard buffer as it lies in the BIOS data area: head, tail, 16 keys.
static uint8_t kept_keys[BDA_KBD_BUF + BDA_KBD_BUF_SIZE - BDA_KBD_HEAD];
static uint8_t kept_break;
static dos_error kept_error;

void keep_program_state() {
    // First: any call of ours that fails would overwrite it.
    if (has_error_calls) dos_get_error(&kept_error);
    irq_off();
    far_read(BDA_SEG, BDA_KBD_HEAD, kept_keys, sizeof kept_keys);
    // The viewer starts with an empty buffer: what waits there is the program's.
    poke_word(BDA_SEG, BDA_KBD_HEAD, peek_word(BDA_SEG, BDA_KBD_TAIL));
    kept_break = (uint8_t)peek_byte(BDA_SEG, BDA_BREAK);
    irq_on();
}

void give_back_program_state() {
    irq_off();
    // Keys typed in the viewer and not read by it were the viewer's.
    far_write(BDA_SEG, BDA_KBD_HEAD, kept_keys, sizeof kept_keys);
    // A Ctrl+Break pressed in the viewer must not end the program (some
    // DOSes read the BIOS's flag); one pressed before is still its own.
    uint8_t now = (uint8_t)peek_byte(BDA_SEG, BDA_BREAK);
    poke_byte(BDA_SEG, BDA_BREAK, (uint8_t)((now & 0x7F) | (kept_break & 0x80)));
    irq_on();
    if (has_error_calls) dos_set_error(&kept_error);
}
