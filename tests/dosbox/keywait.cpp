// KEYWAIT.COM: a program busy with something else while keys pile up in the
// BIOS's keyboard buffer.  It prints "waiting" and reads no key until the
// newest key in the buffer is "." (it only looks at the buffer, INT 16h is
// not called before).  Then it reads every key waiting (INT 16h AH=01h/00h)
// and writes them to KEYS.TXT and the screen, each as four hex digits
// (scan code, character), one line: "KEYS 1E61 3062 342E".
// KEYWAIT M first moves the buffer to 40:F0-40:FF, the 8 slots of the area
// the BIOS leaves to programs (a VGA BIOS keeps its own state in 40:B0 and
// up), as keyboard utilities do (40:80 and 40:82 name it), and puts the
// BIOS's own back before it ends; "moved" on the line says so.  While it
// waits it shows how many keys wait there as a digit in the screen's last
// cell (B800:0F9E), so that a test that sees no memory sees them arrive.
#include "platform/platform.h"
#include "platform/dos/programs.h"

constexpr uint16_t HEAD = BDA(kbd_head), TAIL = BDA(kbd_tail), START = BDA(kbd_start), END = BDA(kbd_end);
static char line[5 + 16 * 5 + 9] = "KEYS";
constexpr uint16_t MOVED_START = 0xF0, MOVED_END = 0x100;

static bool moved;

static uint8_t newest_key() {
    irq_off();
    uint16_t tail = peek_word(BDA_SEG, TAIL);
    uint16_t head = peek_word(BDA_SEG, HEAD);
    uint16_t start = peek_word(BDA_SEG, START);
    uint16_t end = peek_word(BDA_SEG, END);
    irq_on();
    if (moved) {
        uint16_t bytes = tail >= head ? tail - head : end - start - (head - tail);
        poke_word(0xB800, 24 * 160 + 79 * 2, (uint16_t)(0x0700 | ('0' + bytes / 2)));
    }
    if (tail == head) return 0;
    uint16_t last = (uint16_t)(tail == start ? end - 2 : tail - 2);
    return (uint8_t)peek_byte(BDA_SEG, last);
}

static void hex4(char *p, uint16_t v) {
    for (int i = 3; i >= 0; i--, v >>= 4) p[i] = "0123456789ABCDEF"[v & 15];
}

static bool asked_to_move() {
    uint8_t len = (uint8_t)peek_byte(psp_seg(), 0x80);
    for (uint8_t i = 0; i < len; i++)
        if ((peek_byte(psp_seg(), (uint16_t)(0x81 + i)) & 0xDF) == 'M') return true;
    return false;
}

// An empty buffer at start..end of segment 40h.
static void set_buffer(uint16_t start, uint16_t end) {
    irq_off();
    poke_word(BDA_SEG, START, start);
    poke_word(BDA_SEG, END, end);
    poke_word(BDA_SEG, HEAD, start);
    poke_word(BDA_SEG, TAIL, start);
    irq_on();
}

void startup_sequence() {
    uint16_t old_start = peek_word(BDA_SEG, START), old_end = peek_word(BDA_SEG, END);
    moved = asked_to_move();
    if (moved) set_buffer(MOVED_START, MOVED_END);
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
    if (moved) {
        set_buffer(old_start, old_end);
        for (const char *m = " moved"; *m; m++) line[n++] = *m;
    }
    line[n++] = '\r';
    line[n++] = '\n';
    int16_t h = dos_create("KEYS.TXT");
    if (h < 0 || dos_write(h, line, n) != (int16_t)n || !dos_close(h)) dos_exit(2);
    line[n] = '$';
    dos_print(line);
    dos_exit(0);
}
