// Simulated DOS: fault injection counting down per operation, and critical
// errors raised through the INT 24h vector as DOS raises them.
#include "platform/sim/internal.h"

int sim_dos_crit_prompts;
std::function<void()> sim_dos_prompt_hook;

enum class fault_kind : uint8_t { fail, short_write, crit };
struct fault {
    sim_op op;
    int countdown;           // calls of op still to pass; 1 = the next one hits
    fault_kind kind;
    uint16_t written, ax, di, dev_attr;
};
static std::vector<fault> faults;

constexpr uint16_t DEV_HEADER_OFF = 0x0100;    // fake header in the drivers' segment

void sim_reset_faults() {
    faults.clear();
    sim_dos_crit_prompts = 0;
    sim_dos_prompt_hook = nullptr;
}
void sim_clear_faults() { faults.clear(); }
int sim_faults_armed(sim_op op) {
    int n = 0;
    for (const fault &f : faults) n += f.op == op;
    return n;
}

static void arm(const fault &f) {
    if (f.countdown < 1) sim_fatal("a fault needs nth >= 1");
    faults.push_back(f);
}

void sim_fail(sim_op op, int nth) { arm(fault{op, nth, fault_kind::fail, 0, 0, 0, 0}); }
void sim_short_write(int nth, uint16_t written) {
    arm(fault{sim_op::write, nth, fault_kind::short_write, written, 0, 0, 0});
}
void sim_crit(sim_op op, int nth, uint16_t ax, uint16_t di, uint16_t dev_attr) {
    arm(fault{op, nth, fault_kind::crit, 0, ax, di, dev_attr});
}

// DOS calls INT 24h with AX, DI and BP:SI at the failing device's header.
static void raise_crit(const fault &f) {
    poke_word(SIM_DEV_SEG, DEV_HEADER_OFF + 0, 0xFFFF);   // next driver: none
    poke_word(SIM_DEV_SEG, DEV_HEADER_OFF + 2, 0xFFFF);
    poke_word(SIM_DEV_SEG, DEV_HEADER_OFF + 4, f.dev_attr);
    sim_regs r{};
    r.ax = f.ax;
    r.di = f.di;
    r.bp = SIM_DEV_SEG;
    r.si = DEV_HEADER_OFF;
    // DOS leaves InDOS while the handler runs, which may call DOS's console
    // functions; the critical-error flag says where it is.
    uint8_t indos = (uint8_t)peek_byte(SIM_DOS_SEG, SIM_INDOS_OFF);
    sim_set_indos(0);
    sim_set_crit_error(1);
    sim_int(0x24, r);
    sim_set_crit_error(0);
    sim_set_indos(indos);
}

void sim_raise_crit(uint16_t ax, uint16_t di, uint16_t dev_attr) {
    raise_crit(fault{sim_op::open, 1, fault_kind::crit, 0, ax, di, dev_attr});
}

sim_fault_hit sim_fault_check(sim_op op) {
    sim_fault_hit hit{false, false, 0};
    for (size_t i = 0; i < faults.size();) {
        fault &f = faults[i];
        if (f.op != op || --f.countdown > 0) { i++; continue; }
        fault due = f;
        faults.erase(faults.begin() + (long)i);
        if (due.kind == fault_kind::short_write) {
            hit.short_write = true;
            hit.written = due.written;
            continue;
        }
        if (due.kind == fault_kind::crit) raise_crit(due);
        hit.fail = true;                 // the call fails with carry either way
    }
    return hit;
}

// DOS's own handlers behind the default vectors 20h-2Fh.
void sim_dos_service(uint8_t num, sim_regs &r) {
    if (num == 0x24) {                   // "Abort, Retry, Fail?" and the user fails
        sim_dos_crit_prompts++;
        if (sim_dos_prompt_hook) {           // the prompt waits for the user with interrupts on
            bool was = sim_irq_enabled;
            sim_irq_enabled = true;
            sim_irq_serve_pending();
            sim_dos_prompt_hook();
            sim_irq_enabled = was;
        }
        r.ax = (uint16_t)((r.ax & 0xFF00) | 3);
    }
    // 23h, 28h and the rest: nothing to do
}
