// Simulated PC: the interrupt vector table and a dispatcher that runs what a
// vector holds: the default BIOS/DOS service, another program's handler, or
// one of our entry points doing what the real entry code does around the
// handler bodies of resident/resident.h.
#include "platform/sim/internal.h"
#include "resident/resident.h"
#include <deque>

int sim_int28_count;

constexpr int ISR_COUNT = 9;
constexpr uint16_t ISR_OFF = 0x0200;             // entry points in our code segment
struct foreign {
    uint8_t num;
    far_ptr prev;
    int calls;
    std::function<void()> inside;
    sim_chain how;
    bool running;
};
static std::vector<foreign> foreigners;           // handlers of other programs
static uint8_t press_ch;                          // character of the key in sim_press
static uint16_t *held_counter[256];               // sim_hold_bios
static int reentries;                             // sim_reentries
static bool called_by_handler;                    // a handler's pushf / far call is in progress
constexpr uint16_t PRIVATE_STACK_SEG = 0xE800;    // a handler's stack of its own

static far_ptr default_vector(uint8_t num) {
    return far_ptr{(uint16_t)(SIM_BIOS_VEC_OFF + num * 8), SIM_BIOS_SEG};
}

void sim_reset_vectors() {
    for (int n = 0; n < 256; n++) dos_set_vector((uint8_t)n, default_vector((uint8_t)n));
    foreigners.clear();
    sim_int28_count = 0;
    reentries = 0;
    called_by_handler = false;
    for (auto &h : held_counter) h = nullptr;
}

far_ptr isr_address(isr which) {
    return far_ptr{(uint16_t)(ISR_OFF + (int)which * 0x10), psp_seg()};
}

far_ptr dos_get_vector(uint8_t num) { return far_ptr{peek_word(0, num * 4), peek_word(0, num * 4 + 2)}; }
void dos_set_vector(uint8_t num, far_ptr h) {
    poke_word(0, num * 4, h.off);
    poke_word(0, num * 4 + 2, h.seg);
}
far_ptr sim_vector(uint8_t num) { return dos_get_vector(num); }

static int isr_at(far_ptr v) {
    for (int i = 0; i < ISR_COUNT; i++)
        if (same_far(v, isr_address((isr)i))) return i;
    return -1;
}

static foreign *foreign_at(far_ptr v) {
    if (v.seg != SIM_FOREIGN_SEG || v.off % 16 || v.off / 16 >= foreigners.size()) return nullptr;
    return &foreigners[v.off / 16];
}

static void run_handler(far_ptr v, uint8_t num, sim_regs &r, int depth);

// Our entry points: what platform/dos does around the handler bodies.
static void run_own(isr which, uint8_t num, sim_regs &r, int depth) {
    switch (which) {
    case isr::key:
        if (key_handler()) run_handler(old_int09, num, r, depth);
        break;
    case isr::tick:
        run_handler(old_int1c, num, r, depth);
        tick_handler();
        break;
    case isr::timer:
        timer_caller = sim_interrupted();
        if (called_by_handler) timer_caller.cs = SIM_FOREIGN_SEG;
        timer_caller.flags = called_by_handler ? 0x0002 : 0x0202;   // IF as the frame holds it
        timer_caller.tick = (uint16_t)sim_tick_count;
        run_handler(old_int08, num, r, depth);
        break;
    case isr::kbint:
        if (sim_ah(r) != 0x4F || kbint_handler(r.ax)) run_handler(old_int15, num, r, depth);
        else r.carry = false;
        break;
    case isr::idle: run_handler(old_int28, num, r, depth); idle_handler(); break;
    case isr::video: video_busy++; run_handler(old_int10, num, r, depth); video_busy--; break;
    case isr::disk: disk_busy++; run_handler(old_int13, num, r, depth); disk_busy--; break;
    case isr::crit: {
        uint8_t al = crit_handler(r.ax, r.di, r.bp, r.si);
        r.ax = (uint16_t)((r.ax & 0xFF00) | al);
        break;
    }
    case isr::brk: break;                        // Ctrl-Break and Ctrl-C dropped
    }
}

static void run_handler(far_ptr v, uint8_t num, sim_regs &r, int depth) {
    if (depth > 64) sim_fatal("interrupt handlers chain in a loop");
    int own = isr_at(v);
    if (own >= 0) return run_own((isr)own, num, r, depth + 1);
    if (foreign *f = foreign_at(v)) {
        f->calls++;
        far_ptr prev = f->prev;
        sim_chain how = f->how;
        if (f->running) reentries++;
        if (f->inside) {                 // sti, work, chain
            std::function<void()> inside = f->inside;
            bool was = sim_irq_enabled;
            sim_irq_enabled = true;
            sim_irq_serve_pending();
            inside();
            sim_irq_enabled = was;
        }
        if (how == sim_chain::jump) return run_handler(prev, num, r, depth + 1);
        if (how == sim_chain::none) {    // the interrupt's work done here, the vector found never called
            if (num == 0x09) sim_bios_service(0x09, r);
            else if (num == 0x08) sim_pic_eoi();
            return;
        }
        // On a stack of its own, the vector found called as an interrupt
        // from inside this one (pushf, far call: IF clear in that frame).
        size_t at = v.off / 16;
        foreigners[at].running = true;
        uint16_t ss = sim_set_ss(PRIVATE_STACK_SEG);
        bool outer = called_by_handler;
        called_by_handler = true;
        run_handler(prev, num, r, depth + 1);
        called_by_handler = outer;
        sim_set_ss(ss);
        foreigners[at].running = false;
        return;
    }
    uint16_t rel = (uint16_t)(v.off - SIM_BIOS_VEC_OFF);
    if (v.seg != SIM_BIOS_SEG || v.off < SIM_BIOS_VEC_OFF || rel % 8 || rel / 8 > 255)
        sim_fatal("an interrupt vector points at nothing the simulated PC knows");
    uint8_t n = (uint8_t)(rel / 8);
    if (n >= 0x20 && n <= 0x2F) sim_dos_service(n, r);
    else sim_bios_service(n, r);
}

// INT num: flags pushed, IF cleared; IRET brings the caller's IF back, and
// with it any interrupt request that had to wait.
void sim_int(uint8_t num, sim_regs &r) {
    bool was = sim_irq_enabled;
    sim_irq_enabled = false;
    run_handler(dos_get_vector(num), num, r, 0);
    sim_irq_enabled = was;
    if (was) sim_irq_serve_pending();
}

static void software_int(uint8_t num) {
    sim_regs r{};
    sim_int(num, r);
}

// ---------------------------------------------------------------- interrupt controller
interrupted timer_caller;
static uint8_t pic_isr, pic_irr;
static bool read_isr;                             // OCW3: port 20h reads the ISR, else the IRR
static int idle_eois;
struct key_event { uint8_t scan, ch; };
static std::deque<key_event> waiting_keys;        // IRQ 1 requests not yet served

void sim_reset_pic() {
    pic_isr = pic_irr = 0;
    read_isr = false;
    idle_eois = 0;
    waiting_keys.clear();
    timer_caller = interrupted{0, 0, 0, 0};
}

uint8_t sim_pic_isr() { return pic_isr; }
uint8_t sim_pic_pending() { return pic_irr; }
int sim_pic_idle_eois() { return idle_eois; }

void sim_pic_eoi() {
    if (!pic_isr) { idle_eois++; return; }
    pic_isr &= (uint8_t)(pic_isr - 1);            // the lowest bit: highest priority
}

void sim_pic_command(uint8_t value) {
    if (value == 0x20) sim_pic_eoi();
    else if ((value & 0x18) == 0x08 && (value & 0x02)) read_isr = value & 0x01;
}

uint8_t sim_pic_read() { return read_isr ? pic_isr : pic_irr; }

static bool can_serve(uint8_t irq) {
    return sim_irq_enabled && !(pic_isr & ((2u << irq) - 1));
}

static void serve(uint8_t irq) {
    pic_irr &= (uint8_t)~(1u << irq);
    if (irq == 1) {
        key_event k = waiting_keys.front();
        waiting_keys.pop_front();
        if (!waiting_keys.empty()) pic_irr |= 2;
        sim_port60 = k.scan;
        press_ch = k.ch;
    }
    pic_isr |= (uint8_t)(1u << irq);
    software_int((uint8_t)(8 + irq));
}

void sim_irq(uint8_t irq) {
    pic_irr |= (uint8_t)(1u << irq);
    sim_irq_serve_pending();
}

void sim_irq_serve_pending() {
    for (bool again = true; again;) {
        again = false;
        for (uint8_t irq = 0; irq < 2 && !again; irq++) {
            if ((pic_irr & (1u << irq)) && can_serve(irq)) {
                serve(irq);
                again = true;
            }
        }
    }
}

// ---------------------------------------------------------------- events
uint8_t sim_pressed_char() { return press_ch; }

void sim_press(uint8_t scan, uint8_t ch) {
    waiting_keys.push_back(key_event{scan, ch});
    sim_irq(1);
}

void sim_tick() { sim_irq(0); }

void sim_raise(uint8_t num) { software_int(num); }

void dos_idle() {
    sim_int28_count++;
    software_int(0x28);
}

// DOS's console input wait (01h, 08h, 0Ah): InDOS set while it issues INT 28h.
void sim_console_wait() {
    sim_set_indos(1);
    software_int(0x28);
    sim_set_indos(0);
}

// ---------------------------------------------------------------- other programs
void sim_take_vector(uint8_t num, std::function<void()> inside, sim_chain how) {
    foreigners.push_back(foreign{num, dos_get_vector(num), 0, std::move(inside), how, false});
    dos_set_vector(num, far_ptr{(uint16_t)((foreigners.size() - 1) * 16), SIM_FOREIGN_SEG});
}

int sim_reentries() { return reentries; }

int sim_taken_calls(uint8_t num) {
    int n = 0;
    for (const foreign &f : foreigners) n += f.num == num ? f.calls : 0;
    return n;
}

// A BIOS call of the application that has entered the vector and not yet
// returned: our hook, if the chain leads to it, has counted it.
void sim_hold_bios(uint8_t num, bool held) {
    if (!held) {
        if (held_counter[num]) (*held_counter[num])--;
        held_counter[num] = nullptr;
        return;
    }
    if (held_counter[num]) return;
    far_ptr v = dos_get_vector(num);
    for (int i = 0; i < 64; i++) {
        if (foreign *f = foreign_at(v)) { f->calls++; v = f->prev; continue; }
        int own = isr_at(v);
        if (own == (int)isr::video) held_counter[num] = &video_busy;
        if (own == (int)isr::disk) held_counter[num] = &disk_busy;
        break;
    }
    if (held_counter[num]) (*held_counter[num])++;
}
