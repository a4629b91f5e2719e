// PICMODE.COM: what a program reads from the interrupt controller's port
// 20h, which after start-up gives the pending requests (IRR).  With
// interrupts disabled it reads port 20h while the timer's counter reloads
// eight times (at least one timer period) and prints "timer request in
// port 20h" once bit 0 shows, exit code 0; a controller left giving the
// in-service register never shows it: "no timer request in port 20h",
// exit code 1.
#include "platform/platform.h"

// Channel 0's count now: latched, low byte then high byte.
static uint16_t pit_count() {
    port_out(0x43, 0x00);
    uint8_t lo = port_in(0x40);
    return (uint16_t)(port_in(0x40) << 8 | lo);
}

void startup_sequence() {
    irq_off();
    bool seen = false;
    uint16_t prev = pit_count();
    for (uint16_t reloads = 0; reloads < 8 && !seen;) {
        seen = port_in(0x20) & 0x01;
        uint16_t now = pit_count();
        if (now > prev) reloads++;
        prev = now;
    }
    irq_on();
    dos_print(seen ? "timer request in port 20h\r\n$" : "no timer request in port 20h\r\n$");
    dos_exit(seen ? 0 : 1);
}
