// EXEC for the small DOS test programs that start another: 4B00h with an
// empty command tail.  DOS may change every register, SS and SP too, so the
// stack is kept in own_ss/own_sp, two words in the code (a program may use
// them for stack switches of its own).
#pragma once
#include "platform/platform.h"

asm(".pushsection .text\n"
    ".globl own_ss, own_sp\n"
    "own_ss: .word 0\n"
    "own_sp: .word 0\n"
    ".popsection\n");

// AX after the call: the error code when *failed.
inline uint16_t exec_program(const char *path, bool *failed) {
    static uint8_t tail[2] = {0, '\r'};
    static uint16_t exec_block[7];
    exec_block[0] = 0;                                   // the parent's environment
    exec_block[1] = data_offset(tail);
    exec_block[2] = data_seg();
    exec_block[3] = 0x5C, exec_block[4] = psp_seg();     // FCBs: ours
    exec_block[5] = 0x6C, exec_block[6] = psp_seg();
    uint16_t ax = 0x4B00;
    asm volatile("pushw %%bp; pushw %%ds; pushw %%es\n"
                 "movw %%ss, %%cs:own_ss; movw %%sp, %%cs:own_sp\n"
                 "int $0x21\n"
                 "cli; movw %%cs:own_ss, %%ss; movw %%cs:own_sp, %%sp; sti\n"
                 "popw %%es; popw %%ds; popw %%bp"
                 : "+a"(ax), "=@ccc"(*failed)
                 : "d"(data_offset(path)), "b"(data_offset(exec_block))
                 : "cx", "si", "di", "memory");
    return ax;
}

// The program to run, from our command tail: its characters without blanks.
inline void tail_path(char *path, uint16_t size) {
    uint16_t n = peek_byte(psp_seg(), 0x80), k = 0;
    for (uint16_t i = 0; i < n && k < size - 1; i++) {
        char c = (char)peek_byte(psp_seg(), (uint16_t)(0x81 + i));
        if (c == '\r') break;
        if (c != ' ') path[k++] = c;
    }
    path[k] = 0;
}
