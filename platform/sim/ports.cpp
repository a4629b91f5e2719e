// Simulated PC: I/O ports and the interrupt flag.  Every access is logged.
#include "platform/sim/internal.h"
#include <map>

std::vector<sim_port_io> sim_ports;
uint8_t sim_port60;
bool sim_irq_enabled = true;

static std::map<uint16_t, uint8_t> latch;   // last value written per port
static bool retrace;                         // 3DAh: vertical retrace phase

void sim_reset_ports() {
    sim_ports.clear();
    sim_port60 = 0;
    sim_irq_enabled = true;
    latch.clear();
    latch[0x61] = 0x30;                      // speaker off, timer 2 gate off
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
        auto it = latch.find(port);
        v = it == latch.end() ? 0xFF : it->second;
    }
    sim_ports.push_back({port, v, false});
    return v;
}

void port_out(uint16_t port, uint8_t value) {
    if (port == 0x20) sim_pic_command(value);
    latch[port] = value;
    sim_ports.push_back({port, value, true});
}

void irq_off() { sim_irq_enabled = false; }
void irq_on() {
    sim_irq_enabled = true;
    sim_irq_serve_pending();
}

uint8_t pic_in_service() {
    port_out(0x20, 0x0B);
    uint8_t v = port_in(0x20);
    port_out(0x20, 0x0A);
    return v;
}
