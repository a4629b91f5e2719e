// Keys from the BIOS, the tick count, and the tones on the speaker.
#include "viewer/viewer.h"

uint32_t last_key_time;

// Control keys that stand for cursor keys: the character, then the code.
static const uint8_t control_keys[7][2] = {
    {0x03, key::PGDN}, {0x04, key::RIGHT}, {0x05, key::UP}, {0x0A, key::ENTER},
    {0x12, key::PGUP}, {0x13, key::LEFT},  {0x18, key::DOWN},
};

// Drops every key waiting in the BIOS buffer.
static void discard_keys() {
    while (key_ready()) read_key();
}

int16_t get_key() {
    int16_t k = read_key();
    for (const uint8_t *m : control_keys)
        if (k == m[0]) k = m[1];
    discard_keys();
    last_key_time = clock_ticks();
    return k;
}

int16_t read_key() {
    while (!key_ready()) {
    }
    uint16_t ax = bios_read_key();
    if (ax & 0xFF) return (int16_t)(ax & 0xFF);
    return (int16_t)((ax >> 8) | 0x80);
}

// Gives DOS idle time (INT 28h) on every empty look, so spoolers keep running.
int16_t key_ready() {
    uint16_t ax;
    if (bios_key_waiting(&ax)) return (int16_t)(0x100 | (ax & 0xFF));
    dos_idle();
    return 0;
}

uint32_t clock_ticks() { return bios_ticks(); }

void beep() {
    speaker_tone(0xFFFF, 1024, 16, 2384);
    speaker_tone(0xFF3F, 1152, 16, 1872);
    speaker_tone(0xFFFF, 1024, 16, 2384);
    discard_keys();
}

constexpr uint16_t PIT_MODE = 0x43, PIT_CH2 = 0x42, SPEAKER = 0x61;

// Channel 2's divisor cannot be read back: while the program has the
// speaker or channel 2 in use (bit 0 or 1 of port 61h set: a note held, a
// delay counted) a tone of ours would retune it for good, so there is none.
static uint16_t speaker_busy(uint8_t port61) { return port61 & 3; }

static void tune_channel2(uint16_t divisor) {
    port_out(PIT_MODE, 0xB6);            // channel 2, low then high byte, square wave
    port_out(PIT_CH2, (uint8_t)divisor);
    port_out(PIT_CH2, (uint8_t)(divisor >> 8));
}

// One short tone that the timer ends, for the interrupt handlers and for a
// popup that shows nothing: neither may wait a tone's length.  A second
// start while it sounds only makes it last; port 61h as found comes back.
static uint8_t tone_left, tone_was;
constexpr uint16_t SHORT_TONE = 1193;    // about 1 kHz
constexpr uint8_t SHORT_TONE_TICKS = 3;

void tone_start() {
    if (!tone_left) {
        tone_was = port_in(SPEAKER);
        if (speaker_busy(tone_was)) return;
        tune_channel2(SHORT_TONE);
    }
    port_out(SPEAKER, (uint8_t)(tone_was | 3));
    tone_left = SHORT_TONE_TICKS;
}

void tone_tick() {
    if (tone_left && !--tone_left) port_out(SPEAKER, (uint8_t)((port_in(SPEAKER) & ~3) | (tone_was & 3)));
}

// Timed by counting with interrupts off; bits 0-1 of port 61h (timer gate and
// speaker) follow the two low bits of the rotating pattern at each step.
void speaker_tone(uint16_t pattern, uint16_t step_delay, uint16_t steps, uint16_t divisor) {
    irq_off();
    uint8_t orig = port_in(SPEAKER);
    if (!speaker_busy(orig)) {
        tune_channel2(divisor);
        port_out(SPEAKER, (uint8_t)(orig | (pattern & 3)));
        for (uint16_t s = 0; s < steps; s++) {
            cpu_delay(step_delay);
            pattern = (uint16_t)((pattern >> 1) | (pattern << 15));
            port_out(SPEAKER, (uint8_t)(orig | (pattern & 3)));
        }
        port_out(SPEAKER, orig);
    }
    irq_on();
}
