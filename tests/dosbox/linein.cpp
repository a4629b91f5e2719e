// LINEIN.COM: a program that waits for a line in DOS's buffered input
// (INT 21h AH=0Ah).  It prompts "LINE?", and once the line is entered writes
// it to LINE.TXT and prints "GOT " and the line.  A Ctrl-Break that DOS sees
// during the wait ends it before then, through DOS's break handling.
#include "platform/platform.h"
#include "platform/dos/programs.h"

static uint8_t buffer[2 + 64] = {64};
static char line[4 + 64 + 3] = "GOT ";

void startup_sequence() {
    dos_print("\r\nLINE?$");       // on a row of its own, whatever came before
    asm volatile("int $0x21" : : "a"((uint16_t)0x0A00), "d"((uint16_t)(uintptr_t)buffer) : "memory");
    uint8_t n = buffer[1];
    int16_t h = dos_create("LINE.TXT");
    if (h < 0 || dos_write(h, buffer + 2, n) != n || !dos_close(h)) dos_exit(2);
    for (uint8_t i = 0; i < n; i++) line[4 + i] = (char)buffer[2 + i];
    line[4 + n] = '\r';
    line[5 + n] = '\n';
    line[6 + n] = '$';
    dos_print("\r\n$");
    dos_print(line);
    dos_exit(0);
}
