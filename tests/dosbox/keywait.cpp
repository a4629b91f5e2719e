// KEYWAIT.COM: a program busy with something else while keys pile up in the
// BIOS's keyboard buffer.  It prints "waiting" and reads no key until the
// newest key in the buffer is "." (it only looks at the buffer, INT 16h is
// not called before).  Then it reads every key waiting (INT 16h AH=01h/00h)
// and writes them to KEYS.TXT and the screen, each as four hex digits
// (scan code, character), one line: "KEYS 1E61 3062 342E".
#include "platform/platform.h"
#include "platform/dos/programs.h"

constexpr uint16_t HEAD = 0x1A, TAIL = 0x1C, START = 0x80, END = 0x82;
static char line[5 + 16 * 5 + 3] = "KEYS";

static uint8_t newest_key() {
    irq_off();
    uint16_t tail = peek_word(BDA_SEG, TAIL);
    uint16_t head = peek_word(BDA_SEG, HEAD);
    uint16_t start = peek_word(BDA_SEG, START);
    uint16_t end = peek_word(BDA_SEG, END);
    irq_on();
    if (tail == head) return 0;
    uint16_t last = (uint16_t)(tail == start ? end - 2 : tail - 2);
    return (uint8_t)peek_byte(BDA_SEG, last);
}

static void hex4(char *p, uint16_t v) {
    for (int i = 3; i >= 0; i--, v >>= 4) p[i] = "0123456789ABCDEF"[v & 15];
}

void startup_sequence() {
    dos_print("\r\nwaiting\r\n$");
    while (newest_key() != '.') {
    }
    uint16_t n = 4, key;
    for (uint16_t count = 0; count < 16 && bios_key_waiting(&key); count++) {
        key = bios_read_key();
        line[n++] = ' ';
        hex4(line + n, key);
        n += 4;
    }
    line[n++] = '\r';
    line[n++] = '\n';
    int16_t h = dos_create("KEYS.TXT");
    if (h < 0 || dos_write(h, line, n) != (int16_t)n || !dos_close(h)) dos_exit(2);
    line[n] = '$';
    dos_print(line);
    dos_exit(0);
}
