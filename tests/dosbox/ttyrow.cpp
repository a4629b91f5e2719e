// TTYROW.COM: clears the screen (mode 3), writes the row
// "see <START.TXT> here" at its top through BIOS teletype output (INT 10h
// AH=0Eh, one call a character) with interrupts disabled between the calls,
// then waits for a key through the BIOS with interrupts enabled and ends.
// Whatever runs in an interrupt during the row runs inside a video call
// (behind SLOWVID.COM, which enables interrupts in each): a popup may come
// only once the row is whole, the cursor at its end.
#include "platform/platform.h"

static const char row[] = "see <START.TXT> here";

void startup_sequence() {
    uint16_t ax = 0x0003;
    asm volatile("int $0x10" : "+a"(ax) : : "bx", "cx", "dx", "memory");
    asm volatile("cli");
    for (uint16_t i = 0; row[i]; i++) {
        uint16_t bx = 0x0007;                  // page 0, grey
        ax = (uint16_t)(0x0e00 | (uint8_t)row[i]);
        asm volatile("int $0x10" : "+a"(ax), "+b"(bx) : : "cx", "dx", "memory");
    }
    asm volatile("sti");
    bios_read_key();
    dos_exit(0);
}
