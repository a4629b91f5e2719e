// NOBLINK.COM: a program that turns blinking off on a colour adapter the
// way the BIOS keeps it: its mode value (0040:0065) with bit 5 clear, written
// to the mode port 3D8h and stored back in 0040:0065, so that attribute bit
// 7 means a bright background.  It writes rows 10-12 (text and attributes
// below, the rest of each row blank in its attribute), waits for a key
// through the BIOS, turns blinking back on and exits with 0.
#include "platform/platform.h"

constexpr uint16_t MODE_PORT = 0x3D8;
constexpr uint8_t BLINK = 0x20;

static const char text[] = "Bright background, steady";
static const uint8_t attrs[3] = {0x9F, 0xCE, 0xF1};
static uint8_t cells[160];

static void set_mode_value(uint8_t value) {
    poke_byte(BDA_SEG, BDA(cga_mode), value);
    port_out(MODE_PORT, value);
}

void startup_sequence() {
    for (uint16_t r = 0; r < 3; r++) {
        for (uint16_t c = 0; c < 80; c++) {
            cells[c * 2] = c < sizeof text - 1 ? (uint8_t)text[c] : ' ';
            cells[c * 2 + 1] = attrs[r];
        }
        far_write(0xB800, (uint16_t)((10 + r) * 160), cells, sizeof cells);
    }
    uint8_t mode = (uint8_t)peek_byte(BDA_SEG, BDA(cga_mode));
    set_mode_value((uint8_t)(mode & ~BLINK));
    bios_read_key();
    set_mode_value((uint8_t)(mode | BLINK));
    dos_exit(0);
}
