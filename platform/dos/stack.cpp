// The stack: where it is, running a routine on another one, and the far
// addresses of the interrupt entry points (platform/dos/isr.S).
#include "platform/platform.h"

extern "C" const uint16_t isr_entries[8];
extern "C" uint16_t isr_sp;

// Out of line on purpose: the SP of this call lies just below the caller's frame.
uint16_t current_sp() {
    uint16_t v;
    asm volatile("mov %%sp, %0" : "=r"(v));
    return v;
}

// From the linker script: absolute symbols, read as addresses.
extern "C" char __stack_top[], __stack_bottom[], __resident_paras[];
extern "C" char isr_stack[], isr_stack_top[];

constexpr uint8_t STACK_MARK = 0x5A;

TRANSIENT static void fill(char *from, char *to) {
    for (char *p = from; p < to; p++) *(volatile char *)p = STACK_MARK;
}

TRANSIENT void mark_stacks() {
    char here;
    fill(__stack_bottom, &here - 64);    // clear of this frame and its calls
    fill(isr_stack, isr_stack_top);
}

uint16_t stack_top() { return (uint16_t)(uintptr_t)__stack_top; }
uint16_t resident_limit() { return (uint16_t)(uintptr_t)__resident_paras; }

uint16_t current_ss() {
    uint16_t v;
    asm volatile("mov %%ss, %0" : "=r"(v));
    return v;
}

// SS and SP change together with interrupts off; fn runs with them on, and
// afterwards the interrupt flag is the caller's again.  While fn runs, an
// interrupt entry arriving on a foreign stack starts below the point where
// we left ours (isr_sp).  The pointers and fn stay in ESI, EDI and EBX,
// which fn preserves; the old SS:SP are read back through DS.
void call_on_stack(uint16_t ss, uint16_t sp, uint16_t *old_ss, uint16_t *old_sp, void (*fn)()) {
    uint32_t a = ss, c = sp;
    asm volatile("pushfw\n\t"
                 "pushw %[isp]\n\t"
                 "cli\n\t"
                 "movw %%ss, (%%esi)\n\t"
                 "movw %%sp, (%%edi)\n\t"
                 "movw %%sp, %[isp]\n\t"
                 "movw %%ax, %%ss\n\t"
                 "movzwl %%cx, %%esp\n\t"
                 "sti\n\t"
                 "calll *%%ebx\n\t"
                 "cli\n\t"
                 "movw (%%esi), %%ss\n\t"
                 "movzwl (%%edi), %%esp\n\t"
                 "popw %[isp]\n\t"
                 "popfw"
                 : "+a"(a), "+c"(c), [isp] "+m"(isr_sp)
                 : "S"(old_ss), "D"(old_sp), "b"(fn)
                 : "edx", "memory", "cc");
}

far_ptr isr_address(isr which) {
    asm volatile("movw %%ds, %%cs:isr_ds" : : : "memory");
    return far_ptr{isr_entries[(uint8_t)which], psp_seg()};
}
