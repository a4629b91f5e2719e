// Smallest DOS program on our start-up code: prints through dos_print, proves
// that initialised data, constants and a cleared bss arrive, and exits with 3.
#include "platform/platform.h"

static char greeting[] = "Hello from the start-up code$";
static uint16_t zeroed[64];
static const char *const lines[] = {"\r\ndata ok$", "\r\ndata BAD$", "\r\nbss BAD$"};

void startup_sequence() {
    dos_print(greeting);
    int16_t line = greeting[0] == 'H' ? 0 : 1;
    for (uint16_t v : zeroed)
        if (v) line = 2;
    zeroed[5] = 1;                       // a second run must see 0 again
    dos_print(lines[line]);
    dos_print("\r\n$");
    dos_exit(3);
}
