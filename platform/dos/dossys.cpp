// DOS process state: InDOS flag, list of lists, current PSP, DTA, interrupt
// vectors, Ctrl-Break checking, keep-resident, freeing memory, idle call.
#include "platform/platform.h"
#include "platform/dos/dos.h"

// The services that answer in ES:BX; ES is put back at once.
static far_ptr es_bx_call(uint16_t ax_in) {
    far_ptr p;
    uint16_t ax;
    asm volatile("pushw %%es; int $0x21; mov %%es, %1; popw %%es"
                 : "=b"(p.off), "=r"(p.seg), "=a"(ax) : "a"(ax_in) : "memory");
    return p;
}

uint16_t dos_version() {
    uint16_t ax, bx, cx;
    asm volatile("int $0x21" : "=a"(ax), "=b"(bx), "=c"(cx) : "a"((uint16_t)0x3000));
    return ax;
}

// 59h changes CL, DX, SI, DI, BP, DS and ES; ES:DI may point at something
// and goes into the list as it came.  The registers go straight into the
// list, addressed through BP (SS is our DS); the words not written stay as
// the caller left them.
void dos_get_error(dos_error *e) {
    uint16_t p = near_off(e);            // SI, which 59h changes too
    asm volatile("pushw %%ds\n\t"
                 "pushw %%es\n\t"
                 "pushw %%bp\n\t"
                 "pushw %%si\n\t"
                 "movw $0x5900, %%ax\n\t"
                 "xorw %%bx, %%bx\n\t"
                 "int $0x21\n\t"
                 "popw %%bp\n\t"
                 "movw %%ax, 0(%%bp)\n\t"
                 "movw %%bx, 2(%%bp)\n\t"
                 "movw %%cx, 4(%%bp)\n\t"
                 "movw %%dx, 6(%%bp)\n\t"
                 "movw %%di, 10(%%bp)\n\t"
                 "movw %%es, 14(%%bp)\n\t"
                 "popw %%bp\n\t"
                 "popw %%es\n\t"
                 "popw %%ds"
                 : "+S"(p) : : "ax", "bx", "cx", "dx", "di", "memory");
}

void dos_set_error(const dos_error *e) {
    uint16_t ax = 0x5d0a;
    asm volatile("pushw %%bp; int $0x21; popw %%bp"
                 : "+a"(ax) : "d"(near_off(e)) : "bx", "cx", "si", "di", "memory");
}

far_ptr dos_indos() { return es_bx_call(0x3400); }
far_ptr dos_list_of_lists() { return es_bx_call(0x5200); }
far_ptr get_dta() { return es_bx_call(0x2f00); }
far_ptr dos_get_vector(uint8_t num) { return es_bx_call((uint16_t)(0x3500 | num)); }

void dos_set_psp(uint16_t seg) {
    uint16_t ax;
    asm volatile("int $0x21" : "=a"(ax) : "a"((uint16_t)0x5000), "b"(seg) : "memory");
}

// DS:DX is the argument, so DS is switched around the call.
static void ds_dx_call(uint16_t ax_in, far_ptr p) {
    uint16_t ax;
    asm volatile("pushw %%ds; mov %2, %%ds; int $0x21; popw %%ds"
                 : "=a"(ax) : "a"(ax_in), "r"(p.seg), "d"(p.off) : "memory");
}

void set_dta(far_ptr dta) { ds_dx_call(0x1a00, dta); }
void dos_set_vector(uint8_t num, far_ptr handler) { ds_dx_call((uint16_t)(0x2500 | num), handler); }

uint8_t dos_get_break() {
    uint16_t ax, dx;
    asm volatile("int $0x21" : "=a"(ax), "=d"(dx) : "a"((uint16_t)0x3300));
    return (uint8_t)dx;
}

void dos_set_break(uint8_t on) {
    uint16_t ax, dx;
    asm volatile("int $0x21" : "=a"(ax), "=d"(dx) : "a"((uint16_t)0x3301), "d"((uint16_t)on)
                 : "memory");
}

void dos_keep(uint16_t paras) {
    asm volatile("int $0x21" : : "a"((uint16_t)0x3100), "d"(paras) : "memory");
    __builtin_unreachable();
}

int16_t dos_umb_linked() {
    uint16_t ax = 0x5802;
    bool failed;
    asm volatile("int $0x21" : "+a"(ax), "=@ccc"(failed));
    return failed ? -1 : (int16_t)(ax & 0xff);
}

void dos_link_umbs(uint16_t on) {
    uint16_t ax = 0x5803;
    asm volatile("int $0x21" : "+a"(ax) : "b"(on) : "memory");
}

void dos_free(uint16_t seg) {
    uint16_t ax;
    asm volatile("pushw %%es; mov %1, %%es; int $0x21; popw %%es"
                 : "=a"(ax) : "r"(seg), "a"((uint16_t)0x4900) : "memory");
}

void dos_idle() { asm volatile("int $0x28" : : : "memory"); }
