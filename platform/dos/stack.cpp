// The stack: where it is, and running a routine on another one.
#include "platform/platform.h"

// Out of line on purpose: the SP of this call lies just below the caller's frame.
uint16_t current_sp() {
    uint16_t v;
    asm volatile("mov %%sp, %0" : "=r"(v));
    return v;
}

uint16_t current_ss() {
    uint16_t v;
    asm volatile("mov %%ss, %0" : "=r"(v));
    return v;
}

// SS and SP change together with interrupts off; fn runs with them on.  The
// pointers and fn stay in ESI, EDI and EBX, which fn preserves; the old
// SS:SP are read back through DS, so the switch back needs no stack.
void call_on_stack(uint16_t ss, uint16_t sp, uint16_t *old_ss, uint16_t *old_sp, void (*fn)()) {
    uint32_t a = ss, c = sp;
    asm volatile("cli\n\t"
                 "movw %%ss, (%%esi)\n\t"
                 "movw %%sp, (%%edi)\n\t"
                 "movw %%ax, %%ss\n\t"
                 "movzwl %%cx, %%esp\n\t"
                 "sti\n\t"
                 "calll *%%ebx\n\t"
                 "cli\n\t"
                 "movw (%%esi), %%ss\n\t"
                 "movzwl (%%edi), %%esp\n\t"
                 "sti"
                 : "+a"(a), "+c"(c)
                 : "S"(old_ss), "D"(old_sp), "b"(fn)
                 : "edx", "memory", "cc");
}
