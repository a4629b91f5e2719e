// What the small DOS test programs share: their code segment, a number
// printed in decimal, and staying resident with one vector hooked.
#pragma once
#include "platform/platform.h"

extern "C" char __code_end[];

inline uint16_t code_seg() {
    uint16_t cs;
    asm volatile("mov %%cs, %0" : "=rm"(cs));
    return cs;
}

inline void print_dec(uint32_t v) {
    char text[11];
    int i = 10;
    text[i] = '$';
    do text[--i] = (char)('0' + v % 10); while (v /= 10);
    dos_print(text + i);
}

// A resident handler that lives in the code alone: the vector found goes
// into old (a far pointer in the code, where the handler jumps through it),
// the handler into the vector; prints message and keeps only the code.
[[noreturn]] inline void stay_hooked(uint8_t num, const char *handler, const char *old, const char *message) {
    far_ptr found = dos_get_vector(num);
    poke_word(code_seg(), (uint16_t)(uintptr_t)old, found.off);
    poke_word(code_seg(), (uint16_t)(uintptr_t)old + 2, found.seg);
    dos_set_vector(num, far_ptr{(uint16_t)(uintptr_t)handler, code_seg()});
    dos_print(message);
    dos_keep((uint16_t)(((uintptr_t)__code_end + 15) >> 4));
}
