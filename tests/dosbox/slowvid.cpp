// SLOWVID.COM: a resident video handler that is slow.  For teletype output
// (INT 10h AH=0Eh) it enables interrupts and waits until the timer has
// ticked once before it chains to the handler it found, as a
// screen reader or a slow video driver may: timer ticks arrive while the
// video call is still in progress.  Only calls with BL = 5Ah are slowed
// (BL, the colour in graphics modes, means nothing in text modes), as
// TTYROW.COM makes them: the console output of DOS and the shell keeps its
// pace.  Every other call passes at once.
// Loaded before PopHelp, it sits below PopHelp's INT 10h hook, so a count
// of the calls in progress that drops before the chained call returns lets
// a popup in halfway through a character.  Stays resident; prints
// "SLOWVID resident".
#include "tests/dosbox/dosprog.h"

// Only code and the saved vector stay resident: everything lives in CS.
asm(".pushsection .text\n"
    ".code16\n"
    ".globl slow_video\n"
    "slow_video:\n"
    "  cmpw $0x5a, %bx\n"          // page 0, the marker
    "  jne 2f\n"
    "  cmpb $0x0e, %ah\n"
    "  jne 2f\n"
    "  pushw %ax\n"
    "  pushw %ds\n"
    "  sti\n"
    "  xorw %ax, %ax\n"
    "  movw %ax, %ds\n"
    "  movw 0x46c, %ax\n"
    "1: cmpw 0x46c, %ax\n"        // until the next tick: the row takes about a
                                  // second, well within the two seconds a request waits
    "  jns 1b\n"
    "  cli\n"
    "  popw %ds\n"
    "  popw %ax\n"
    "2: ljmpw *%cs:old_int10\n"
    ".globl old_int10\n"
    "old_int10: .word 0, 0\n"
    ".code16gcc\n"
    ".popsection\n");
extern "C" char slow_video[], old_int10[];

void startup_sequence() { stay_hooked(0x10, slow_video, old_int10, "SLOWVID resident\r\n$"); }
