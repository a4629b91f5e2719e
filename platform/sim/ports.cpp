// Simulated PC: I/O ports and the interrupt flag.  Every access is logged.
#include "platform/sim/internal.h"

std::vector<sim_port_io> sim_ports;
uint8_t sim_port60;
bool sim_irq_enabled = true;
uint32_t sim_delay_steps;

// The last value written to each port, for the few ports a program writes.
struct port_latch {
    uint16_t port;
    uint8_t value;
};
static port_latch latch[64];
static int latched;

static port_latch *find_latch(uint16_t port) {
    for (int i = 0; i < latched; i++)
        if (latch[i].port == port) return &latch[i];
    return nullptr;
}

static void set_latch(uint16_t port, uint8_t value) {
    port_latch *l = find_latch(port);
    if (!l) {
        if (latched == (int)(sizeof latch / sizeof latch[0])) sim_fatal("too many ports written");
        l = &latch[latched++];
        l->port = port;
    }
    l->value = value;
}
static bool retrace;                         // 3DAh: vertical retrace phase

void sim_reset_ports() {
    sim_ports.clear();
    sim_port60 = 0;
    sim_irq_enabled = true;
    sim_delay_steps = 0;
    latched = 0;
    set_latch(0x61, 0x30);                   // speaker off, timer 2 gate off
    retrace = false;
    sim_reset_pic();
}

uint8_t port_in(uint16_t port) {
    uint8_t v;
    if (port == 0x20) {
        v = sim_pic_read();
    } else if (port == 0x60) {
        v = sim_port60;                      // the key stays until the next one
    } else if (port == 0x3DA) {
        // CGA status: retrace (bit 3, with bit 0) on every second read, so a
        // wait for retrace ends after a read or two.
        v = retrace ? 0x09 : 0x00;
        retrace = !retrace;
    } else {
        const port_latch *l = find_latch(port);
        v = l ? l->value : 0xFF;
    }
    sim_ports.push_back({port, v, false});
    return v;
}

void port_out(uint16_t port, uint8_t value) {
    if (port == 0x20) sim_pic_command(value);
    set_latch(port, value);
    sim_ports.push_back({port, value, true});
}

void irq_off() { sim_irq_enabled = false; }
void irq_on() {
    sim_irq_enabled = true;
    sim_irq_serve_pending();
}

// Counted, not spent: the simulated PC has no speed.
void cpu_delay(uint16_t steps) { sim_delay_steps += steps; }

uint8_t pic_in_service() {
    port_out(0x20, 0x0B);
    uint8_t v = port_in(0x20);
    port_out(0x20, 0x0A);
    return v;
}
