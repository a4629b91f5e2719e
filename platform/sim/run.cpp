// Simulated PC: power-on, running a program entry until it returns, exits
// or stays resident, and the simulated stack registers.
#include "platform/sim/internal.h"
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

int sim_exit_code;
uint16_t sim_kept_paras;
std::string sim_console;

static jmp_buf *run_exit;          // the innermost sim_run, or null
static bool in_dos_code, irq_stacks;   // sim_dos_code, sim_irq_stacks
static uint16_t sim_ss, sim_sp;    // the simulated SS:SP
constexpr uint16_t STACK_TOP = 0xFFFE;   // 2048-byte stack at the top of DS
constexpr uint16_t FRAME = 0x20;         // what a caller's frame takes

void sim_reset() {
    sim_reset_memory();
    sim_reset_ports();
    sim_reset_vectors();
    sim_reset_bios();
    sim_reset_process();
    sim_reset_files();
    sim_reset_drives();
    sim_reset_faults();
    sim_exit_code = -1;
    sim_kept_paras = 0;
    sim_console.clear();
    sim_ss = data_seg();
    sim_sp = STACK_TOP;
    in_dos_code = irq_stacks = false;
}

sim_end sim_run(void (*fn)()) {
    jmp_buf here;
    jmp_buf *outer = run_exit;
    uint16_t ss = sim_ss, sp = sim_sp;
    run_exit = &here;
    int how = setjmp(here);
    if (how == 0) fn();
    run_exit = outer;
    sim_ss = ss;
    sim_sp = sp;
    return how == 0 ? sim_end::returned : (sim_end)how;
}

// 4Ch and 31h end the program: back to the sim_run that started it.
[[noreturn]] void sim_leave(sim_end how) {
    if (!run_exit) sim_fatal("the program ended outside sim_run");
    longjmp(*run_exit, (int)how);
}

void sim_fatal(const char *why) {
    fprintf(stderr, "simulated PC: %s\n", why);
    fflush(stderr);
    abort();
}

void dos_exit(uint8_t code) {
    sim_exit_code = code;
    sim_leave(sim_end::exited);
}

// ---------------------------------------------------------------- stack
uint16_t current_sp() { return (uint16_t)(sim_sp - FRAME); }
uint16_t current_ss() { return sim_ss; }
uint16_t stack_top() { return STACK_TOP; }
void mark_stacks() {}                    // the simulated stacks are the host's
uint16_t resident_limit() { return (uint16_t)(data_seg() - psp_seg() + 0x1000); }   // all of DS

void sim_dos_code(bool on) { in_dos_code = on; }
void sim_irq_stacks(bool on) { irq_stacks = on; }
bool sim_irq_stacks_on() { return irq_stacks; }

interrupted sim_interrupted() {
    if (in_dos_code) return interrupted{SIM_DOS_SEG, sim_ss, 0, 0};
    return interrupted{sim_get_current_psp(), sim_ss, 0, 0};
}

uint16_t sim_set_ss(uint16_t ss) {
    uint16_t was = sim_ss;
    sim_ss = ss;
    return was;
}

void sim_dos_stack(bool on) {
    static uint16_t outside;
    if (on == (sim_ss == SIM_DOS_SEG)) return;
    if (on) outside = sim_ss;
    sim_ss = on ? SIM_DOS_SEG : outside;
}

void call_on_stack(uint16_t ss, uint16_t sp, uint16_t *old_ss, uint16_t *old_sp, void (*fn)()) {
    sim_irq_enabled = false;         // SS and SP change together
    *old_ss = sim_ss;
    *old_sp = sim_sp;
    sim_ss = ss;
    sim_sp = sp;
    sim_irq_enabled = true;
    fn();
    sim_irq_enabled = false;
    sim_ss = *old_ss;
    sim_sp = *old_sp;
    sim_irq_enabled = true;          // the switch back ends with STI
}
