// ONDRIVE.COM X: a program that makes drive X current (function 0Eh, which
// touches no diskette) and works there, as one started from a diskette that
// has since been taken out.  It prints "on X:", waits for a key through the
// BIOS, prints "key hhhh, drive Y:" (the key as scan code and character,
// and the drive function 19h names then), selects the drive it started on
// again and exits with 0, or with 1 when Y is not X.
#include "platform/platform.h"

static char on_line[] = "\r\non ?:\r\n$";
static char key_line[] = "key ????, drive ?:\r\n$";

static void hex4(char *p, uint16_t v) {
    for (int i = 3; i >= 0; i--, v >>= 4) p[i] = "0123456789ABCDEF"[v & 15];
}

// The first letter of the command tail at PSP:81h (length at 80h).
static uint8_t wanted_drive() {
    uint8_t len = (uint8_t)peek_byte(psp_seg(), 0x80);
    for (uint8_t i = 0; i < len; i++) {
        uint8_t c = (uint8_t)(peek_byte(psp_seg(), (uint16_t)(0x81 + i)) & 0xDF);
        if (c >= 'A' && c <= 'Z') return (uint8_t)(c - 'A');
    }
    return 1;                                 // B:
}

void startup_sequence() {
    uint8_t home = dos_get_drive(), want = wanted_drive();
    dos_select_drive(want);
    on_line[5] = (char)('A' + want);
    dos_print(on_line);
    uint16_t key = bios_read_key();
    uint8_t now = dos_get_drive();
    hex4(key_line + 4, key);
    key_line[16] = (char)('A' + now);
    dos_print(key_line);
    dos_select_drive(home);
    dos_exit(now == want ? 0 : 1);
}
