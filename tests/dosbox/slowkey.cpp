// SLOWKEY.COM: a resident keyboard handler that is slow.  For the release of
// Backspace it enables interrupts and waits until the timer has ticked twice
// before it chains to the handler it found, as some programs (and, for a
// shorter time, the AT BIOS) do: timer ticks arrive while the keyboard's
// interrupt is still in service.  Loaded before PopHelp, it gets the keys
// PopHelp passes on, among them the release of the hot key Ctrl+Backspace.
// Other keys pass at once: a key that arrives while a handler waits takes
// the place of the one the BIOS has yet to read, and typing would suffer.
// Stays resident; prints "SLOWKEY resident".
#include "tests/dosbox/dosprog.h"

// Only code and the saved vector stay resident: everything lives in CS.
asm(".pushsection .text\n"
    ".code16\n"
    ".globl slow_key\n"
    "slow_key:\n"
    "  pushw %ax\n"
    "  inb $0x60, %al\n"
    "  cmpb $0x8e, %al\n"          // Backspace released
    "  jne 2f\n"
    "  pushw %ds\n"
    "  sti\n"
    "  xorw %ax, %ax\n"
    "  movw %ax, %ds\n"
    "  movw 0x46c, %ax\n"
    "  addw $2, %ax\n"
    "1: cmpw 0x46c, %ax\n"        // until the count's low word has passed it
    "  jns 1b\n"
    "  cli\n"
    "  popw %ds\n"
    "2: popw %ax\n"
    "  ljmpw *%cs:old_int09\n"
    ".globl old_int09\n"
    "old_int09: .word 0, 0\n"
    ".code16gcc\n"
    ".popsection\n");
extern "C" char slow_key[], old_int09[];

void startup_sequence() { stay_hooked(0x09, slow_key, old_int09, "SLOWKEY resident\r\n$"); }
