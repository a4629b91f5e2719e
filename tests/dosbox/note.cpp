// NOTE.COM: a music player holding a note.  It tunes timer channel 2 to
// divisor 5000 (about 239 Hz), turns the speaker on (port 61h bits 0 and
// 1), prints "note" and waits, reading no key, until the newest key in the
// BIOS's buffer is ".".  Then it listens to its note for two timer ticks:
// channel 2's count, latched again and again, runs down from the divisor
// the channel was last given, so its highest value tells that divisor.
// "NOTE held" when the count still rises above 2400 (no other divisor of
// the speaker's tones does), never above 5000, and the speaker is still on;
// else "NOTE changed", the highest count and port 61h.  The speaker is off
// when it ends.
#include "platform/platform.h"
#include "platform/dos/programs.h"
#include "tests/dosbox/dosprog.h"

constexpr uint16_t PIT_MODE = 0x43, PIT_CH2 = 0x42, SPEAKER = 0x61;
constexpr uint16_t DIVISOR = 5000;

static uint16_t channel2_count() {
    irq_off();
    port_out(PIT_MODE, 0x80);            // latch channel 2's count
    uint16_t lo = port_in(PIT_CH2);
    uint16_t hi = port_in(PIT_CH2);
    irq_on();
    return (uint16_t)(hi << 8 | lo);
}

static uint8_t newest_key() {
    irq_off();
    uint16_t tail = peek_word(BDA_SEG, BDA(kbd_tail));
    uint16_t head = peek_word(BDA_SEG, BDA(kbd_head));
    uint16_t start = peek_word(BDA_SEG, BDA(kbd_start));
    uint16_t end = peek_word(BDA_SEG, BDA(kbd_end));
    irq_on();
    if (tail == head) return 0;
    uint16_t last = (uint16_t)(tail == start ? end - 2 : tail - 2);
    return (uint8_t)peek_byte(BDA_SEG, last);
}

void startup_sequence() {
    port_out(PIT_MODE, 0xB6);            // channel 2, low then high byte, square wave
    port_out(PIT_CH2, (uint8_t)DIVISOR);
    port_out(PIT_CH2, (uint8_t)(DIVISOR >> 8));
    port_out(SPEAKER, (uint8_t)(port_in(SPEAKER) | 3));
    dos_print("\r\nnote\r\n$");
    while (newest_key() != '.') {
    }
    uint16_t key;
    while (bios_key_waiting(&key)) bios_read_key();
    uint16_t highest = 0;
    uint32_t until = bios_ticks() + 2;
    while (bios_ticks() < until) {
        uint16_t c = channel2_count();
        if (c > highest) highest = c;
    }
    uint8_t speaker = port_in(SPEAKER);
    port_out(SPEAKER, (uint8_t)(speaker & ~3));
    if (highest > 2400 && highest <= DIVISOR && (speaker & 3) == 3) {
        dos_print("NOTE held\r\n$");
        dos_exit(0);
    }
    dos_print("NOTE changed $");
    print_dec(highest);
    dos_print(" $");
    print_dec(speaker);
    dos_print("\r\n$");
    dos_exit(1);
}
