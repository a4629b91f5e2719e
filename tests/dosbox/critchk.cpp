// CRITCHK.COM: the critical-error entry point (platform/dos/isr.S) called as
// DOS calls it, on a stack that is not ours, with every register set to a
// known value.  The body here records what it was given and hands back a
// marker AL; the program prints what the caller got back, one "name value"
// line each, for test_platform.py to compare.
#include "resident/resident.h"

// What the entry points of isr.S reach besides the critical-error body.
uint16_t disk_busy, video_busy;
far_ptr old_int09, old_int1c, old_int28, old_int10, old_int13, old_int15, old_int08;
int16_t key_handler() { return 1; }
int16_t kbint_handler(uint16_t) { return 1; }
void tick_handler() {}
void idle_handler() {}

static uint16_t body_calls, body_ax, body_di, body_bp, body_si;

uint8_t crit_handler(uint16_t ax, uint16_t di, uint16_t bp, uint16_t si) {
    body_calls++;
    body_ax = ax;
    body_di = di;
    body_bp = bp;
    body_si = si;
    return 0x3C;
}

// The interrupt is raised on a stack of its own (SS = DS - 1), as DOS raises
// INT 24h on its own stack; what comes back is stored before our SS and ESP
// are put back.  (Used only from the asm below: kept through the link-time
// optimisation by "used".)
extern "C" {
[[gnu::used]] uint8_t foreign_stack[512];
[[gnu::used]] uint32_t out_regs[7];     // EAX, EBX, ECX, EDX, ESI, EDI, EBP
[[gnu::used]] uint32_t out_esp;
[[gnu::used]] uint16_t out_ss, out_es, out_ds, out_flags, keep_ss;
[[gnu::used]] uint32_t keep_esp;
void probe_crit();
}

asm(R"(
        .pushsection .text.probe_crit, "ax"
        .globl  probe_crit
probe_crit:
        pushal
        pushw   %es
        movw    %ss, keep_ss
        movl    %esp, keep_esp
        movw    %ds, %ax
        decw    %ax
        cli
        movw    %ax, %ss
        movl    $foreign_stack+512+16, %esp
        sti
        movw    $0x1234, %ax
        movw    %ax, %es
        movl    $0x11118123, %eax
        movl    $0x2222B0B0, %ebx
        movl    $0x3333C0C0, %ecx
        movl    $0x4444D0D0, %edx
        movl    $0x55555150, %esi
        movl    $0x6666D1D1, %edi
        movl    $0x7777B1B1, %ebp
        stc
        int     $0x60
        pushfw
        popw    out_flags
        movl    %eax, out_regs
        movl    %ebx, out_regs+4
        movl    %ecx, out_regs+8
        movl    %edx, out_regs+12
        movl    %esi, out_regs+16
        movl    %edi, out_regs+20
        movl    %ebp, out_regs+24
        movw    %es, out_es
        movw    %ds, out_ds
        movw    %ss, out_ss
        movl    %esp, out_esp
        cli
        movw    keep_ss, %ss
        movl    keep_esp, %esp
        sti
        popw    %es
        popal
        retl
        .popsection
)");

static char line[80];

static void report(const char *name, uint32_t v, int digits) {
    int16_t n = 0;
    while (*name) line[n++] = *name++;
    line[n++] = ' ';
    for (int i = digits - 1; i >= 0; i--) line[n++] = "0123456789ABCDEF"[(v >> (4 * i)) & 15];
    line[n++] = '\r';
    line[n++] = '\n';
    line[n] = '$';
    dos_print(line);
}

void startup_sequence() {
    far_ptr old = dos_get_vector(0x60);
    dos_set_vector(0x60, isr_address(isr::crit));
    probe_crit();
    dos_set_vector(0x60, old);
    uint16_t ds = data_seg();
    report("calls", body_calls, 4);
    report("body-ax", body_ax, 4);
    report("body-di", body_di, 4);
    report("body-bp", body_bp, 4);
    report("body-si", body_si, 4);
    static const char *const names[7] = {"eax", "ebx", "ecx", "edx", "esi", "edi", "ebp"};
    for (int i = 0; i < 7; i++) report(names[i], out_regs[i], 8);
    report("es", out_es, 4);
    report("ds-kept", out_ds == ds, 1);
    report("ss-kept", out_ss == (uint16_t)(ds - 1), 1);
    report("esp-kept", out_esp == data_offset(foreign_stack) + 512u + 16u, 1);
    report("carry", out_flags & 1, 1);
    dos_exit(0);
}
