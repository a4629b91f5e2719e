// REC13.COM: a resident disk handler that records the flags each BIOS disk
// call (INT 13h) enters it with: the word the interrupt pushed and the flags
// register on its first instruction, then chains to the handler it found.
// Loaded before PopHelp, it sees what PopHelp's hook hands on.  A call
// with AH = FEh and BX = 5231h is the question: it gets the last recorded
// call's pushed flags in BX and register flags in CX (and is not recorded).
// Stays resident; prints "REC13 resident".
#include "tests/dosbox/dosprog.h"

// Only code and its data stay resident: everything lives in CS.
asm(".pushsection .text\n"
    ".code16\n"
    ".globl rec_disk\n"
    "rec_disk:\n"
    "  pushfw\n"                   // the flags register as we entered
    "  pushw %bp\n"
    "  movw %sp, %bp\n"
    "  cmpw $0x5231, %bx\n"
    "  jne 1f\n"
    "  cmpb $0xfe, %ah\n"
    "  jne 1f\n"
    "  movw %cs:rec_pushed, %bx\n"
    "  movw %cs:rec_register, %cx\n"
    "  popw %bp\n"
    "  popfw\n"
    "  iret\n"
    "1:pushw 2(%bp)\n"
    "  popw %cs:rec_register\n"
    "  pushw 8(%bp)\n"             // above BP, our flags, IP and CS
    "  popw %cs:rec_pushed\n"
    "  popw %bp\n"
    "  popfw\n"
    "  ljmpw *%cs:old_int13\n"
    "rec_pushed: .word 0\n"
    "rec_register: .word 0\n"
    ".globl old_int13\n"
    "old_int13: .word 0, 0\n"
    ".code16gcc\n"
    ".popsection\n");
extern "C" char rec_disk[], old_int13[];

void startup_sequence() { stay_hooked(0x13, rec_disk, old_int13, "REC13 resident\r\n$"); }
