// TTYROW.COM: clears the screen (mode 3), waits with interrupts enabled
// until Ctrl is held, then writes the row "see <START.TXT> here" at the top
// through BIOS teletype output (INT 10h AH=0Eh, one call a character, BL =
// 5Ah, SLOWVID.COM's marker) with interrupts disabled between the calls,
// then waits for a key through the BIOS with interrupts enabled and ends.
// Ctrl+Backspace thus starts the row, and Backspace comes while it is being
// written.  Whatever runs in an interrupt during the row runs inside a
// video call (behind SLOWVID, which enables interrupts in each): a popup
// may come only once the row is whole, the cursor at its end.
#include "platform/platform.h"

static const char row[] = "see <START.TXT> here";
constexpr uint8_t CTRL = 0x04;          // in the BIOS's shift flags

void startup_sequence() {
    uint16_t ax = 0x0003;
    asm volatile("int $0x10" : "+a"(ax) : : "bx", "cx", "dx", "memory");
    while (!(peek_byte(BDA_SEG, BDA(shift_flags)) & CTRL)) {}
    asm volatile("cli");
    for (uint16_t i = 0; row[i]; i++) {
        uint16_t bx = 0x005a;                  // page 0, SLOWVID's marker
        ax = (uint16_t)(0x0e00 | (uint8_t)row[i]);
        asm volatile("int $0x10" : "+a"(ax), "+b"(bx) : : "cx", "dx", "memory");
    }
    asm volatile("sti");
    bios_read_key();
    dos_exit(0);
}
