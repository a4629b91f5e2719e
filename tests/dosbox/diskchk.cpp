// DISKCHK.COM: a BIOS disk call that fails (INT 13h, read status of a hard
// disk that does not exist) and what its caller gets back: the carry flag
// and AH, printed as "CF=c AH=hh".  Run with and without PopHelp resident,
// the line must be the same: the disk status passes the hook unchanged (the
// carry is clear at the call, so flags put back from the call would show).
#include "platform/platform.h"

static char line[] = "CF=? AH=??\r\n$";

void startup_sequence() {
    uint16_t ax = 0x1000, dx = 0x00FF;   // AH 10h: drive ready? DL FFh: no such disk
    uint8_t carry;
    asm volatile("clc; int $0x13; setc %1" : "+a"(ax), "=qm"(carry), "+d"(dx) : : "cc", "memory");
    line[3] = (char)('0' + carry);
    line[8] = "0123456789ABCDEF"[ax >> 12];
    line[9] = "0123456789ABCDEF"[(ax >> 8) & 15];
    dos_print(line);
    dos_exit(0);
}
