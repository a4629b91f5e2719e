// Far memory, our own segments, I/O ports and the interrupt flag.
// Far accesses go through ES, put back at once: compiled code relies on
// ES = DS.  FS and GS stay untouched, as an interrupted program left them.
#include "platform/platform.h"
#include "platform/dos/dos.h"

uint16_t peek_byte(uint16_t seg, uint16_t off) {
    uint8_t v;
    asm volatile("pushw %%es; mov %1, %%es; mov %%es:(%w2), %0; popw %%es"
                 : "=q"(v) : "r"(seg), "b"(off) : "memory");
    return v;
}

uint16_t peek_word(uint16_t seg, uint16_t off) {
    uint16_t v;
    asm volatile("pushw %%es; mov %1, %%es; mov %%es:(%w2), %0; popw %%es"
                 : "=r"(v) : "r"(seg), "b"(off) : "memory");
    return v;
}

void poke_byte(uint16_t seg, uint16_t off, uint8_t value) {
    asm volatile("pushw %%es; mov %0, %%es; mov %2, %%es:(%w1); popw %%es"
                 : : "r"(seg), "b"(off), "q"(value) : "memory");
}

void poke_word(uint16_t seg, uint16_t off, uint16_t value) {
    asm volatile("pushw %%es; mov %0, %%es; mov %2, %%es:(%w1); popw %%es"
                 : : "r"(seg), "b"(off), "r"(value) : "memory");
}

// seg:off -> DS:dst.  DS is switched, so every operand is in a register.
void far_read(uint16_t seg, uint16_t off, void *dst, uint16_t count) {
    uint16_t d = near_off(dst);
    asm volatile("pushw %%ds; mov %3, %%ds; rep movsb; popw %%ds"
                 : "+S"(off), "+D"(d), "+c"(count) : "r"(seg) : "memory");
}

// DS:src -> seg:off.
void far_write(uint16_t seg, uint16_t off, const void *src, uint16_t count) {
    uint16_t s = near_off(src);
    asm volatile("pushw %%es; mov %3, %%es; rep movsb; popw %%es"
                 : "+S"(s), "+D"(off), "+c"(count) : "r"(seg) : "memory");
}

// Four bytes a step: some byte of x is below 20h exactly when
// (x - 20202020h) & ~x & 80808080h is not zero; then byte by byte to the
// first of them, which the byte at p[n] ensures there is.
uint16_t text_run(const uint8_t *p, uint16_t) {
    uint16_t s = near_off(p);
    asm("1: movl (%%si), %%eax\n"
        "   leal -0x20202020(%%eax), %%ecx\n"
        "   notl %%eax\n"
        "   andl %%eax, %%ecx\n"
        "   addw $4, %%si\n"
        "   testl $0x80808080, %%ecx\n"
        "   jz 1b\n"
        "   subw $4, %%si\n"
        "2: cmpb $0x20, (%%si)\n"
        "   jb 3f\n"
        "   incw %%si\n"
        "   jmp 2b\n"
        "3:"
        : "+S"(s) : : "eax", "ecx", "cc", "memory");
    return (uint16_t)(s - near_off(p));
}

// Horspool's rule: the window's last byte says how far it may move on, a
// table of 256 steps (both cases of a pattern byte take the smaller step,
// its last byte 0); at a 0 the window is compared from its end.  A window
// that differs moves on by one.  Past the end, the window's end is n or
// more.
uint16_t find_bytes(const uint8_t *p, uint16_t n, const char *pat, uint16_t m, uint8_t *steps) {
    uint16_t s = near_off(pat), d = near_off(p);
    asm volatile("   pushw %%di\n"             // p
                 "   pushw %%cx\n"             // n
                 "   movw %%bx, %%di\n"
                 "   movw $256, %%cx\n"
                 "   movb %%dl, %%al\n"
                 "   rep stosb\n"
                 "   movw %%dx, %%cx\n"
                 "   xorw %%ax, %%ax\n"
                 "1: lodsb\n"
                 "   decw %%cx\n"
                 "   orb $0x20, %%al\n"
                 "   movw %%ax, %%di\n"
                 "   movb %%cl, (%%bx,%%di)\n"
                 "   andb $0xDF, %%al\n"
                 "   movw %%ax, %%di\n"
                 "   movb %%cl, (%%bx,%%di)\n"
                 "   testw %%cx, %%cx\n"
                 "   jnz 1b\n"
                 "   leaw -1(%%si), %%di\n"    // the pattern's last byte
                 "   popw %%cx\n"
                 "   popw %%si\n"
                 "   pushw %%si\n"
                 "   addw %%si, %%cx\n"        // the end of p's bytes
                 "   xchgw %%cx, %%dx\n"
                 "   addw %%cx, %%si\n"
                 "   decw %%si\n"              // the first window's last byte
                 "2: cmpw %%dx, %%si\n"
                 "   jae 5f\n"
                 "   movb (%%si), %%al\n"
                 "   xlatb\n"
                 "   addw %%ax, %%si\n"
                 "   testb %%al, %%al\n"
                 "   jnz 2b\n"
                 "   pushw %%si\n"
                 "   pushw %%di\n"
                 "   pushw %%cx\n"
                 "3: movb (%%si), %%al\n"
                 "   xorb (%%di), %%al\n"
                 "   testb $0xDF, %%al\n"
                 "   jnz 4f\n"
                 "   decw %%si\n"
                 "   decw %%di\n"
                 "   loop 3b\n"
                 "   stc\n"                    // all m alike (test left the carry clear)
                 "4: popw %%cx\n"
                 "   popw %%di\n"
                 "   popw %%si\n"
                 "   jc 5f\n"
                 "   incw %%si\n"
                 "   jmp 2b\n"
                 "5: popw %%ax\n"
                 "   subw %%ax, %%si"
                 : "+S"(s), "+D"(d), "+c"(n), "+d"(m) : "b"(near_off(steps)) : "eax", "cc", "memory");
    return s;
}

// A .COM is loaded with CS = PSP, and the code never leaves that segment.
uint16_t psp_seg() {
    uint16_t v;
    asm("mov %%cs, %0" : "=r"(v));
    return v;
}

uint16_t data_seg() {
    uint16_t v;
    asm("mov %%ds, %0" : "=r"(v));
    return v;
}

uint16_t data_offset(const void *p) { return near_off(p); }

uint8_t port_in(uint16_t port) {
    uint8_t v;
    asm volatile("inb %w1, %0" : "=a"(v) : "Nd"(port));
    return v;
}

void port_out(uint16_t port, uint8_t value) {
    asm volatile("outb %0, %w1" : : "a"(value), "Nd"(port));
}

void irq_off() { asm volatile("cli" : : : "memory"); }
void irq_on() { asm volatile("sti" : : : "memory"); }

void cpu_delay(uint16_t steps) {
    while (steps--) asm volatile("");
}

uint8_t pic_in_service() {
    port_out(0x20, 0x0b);
    uint8_t v = port_in(0x20);
    port_out(0x20, 0x0a);
    return v;
}
