// LPTERR.COM: a printer that is out of paper.  A resident INT 17h handler
// answers every print, initialise and status call with the status "out of
// paper, selected, I/O error", so DOS's printer device fails each write to
// LPT1 and raises a critical error (INT 24h); MS-DOS 4 takes out of paper
// alone for no error.  Other functions go to the handler it
// found.  Stays resident; prints "LPTERR resident".
#include "tests/dosbox/dosprog.h"

// Only code and the saved vector stay resident: everything lives in CS.
asm(".pushsection .text\n"
    ".code16\n"
    ".globl lpt_err\n"
    "lpt_err:\n"
    "  cmpb $2, %ah\n"
    "  ja 1f\n"
    "  movb $0x38, %ah\n"          // out of paper (20h), selected (10h), I/O error (08h)
    "  iret\n"
    "1: ljmpw *%cs:old_int17\n"
    ".globl old_int17\n"
    "old_int17: .word 0, 0\n"
    ".code16gcc\n"
    ".popsection\n");
extern "C" char lpt_err[], old_int17[];

void startup_sequence() { stay_hooked(0x17, lpt_err, old_int17, "LPTERR resident\r\n$"); }
