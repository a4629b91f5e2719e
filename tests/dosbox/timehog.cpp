// TIMEHOG.COM C|N [S]: a program that takes the timer interrupt for itself, as
// games and music players do.  C: its INT 08h handler switches to a stack of
// its own (set afresh at every entry) and calls the vector it found with
// pushf / far call, then switches back.  N: its handler never chains; it
// only ends the interrupt (the BIOS's tick count stands still meanwhile).
// Either way it counts the ticks in the word at 0040:00F0 (the BIOS's
// inter-application area), prints "counting", and polls the keyboard
// through the BIOS (no DOS call while it runs) until it reads a 'q'; then
// it gives the vector back, prints "count N" and exits with 0.  With S it
// shows the count as it polls, five digits at the end of row 0 (for a
// test that can only see the screen).
#include "tests/dosbox/dosprog.h"

// Everything the handlers touch lives in CS.
asm(".pushsection .text\n"
    ".code16\n"
    ".globl hog_chain\n"
    "hog_chain:\n"
    "  movw %ss, %cs:hog_ss\n"
    "  movw %sp, %cs:hog_sp\n"
    "  pushw %cs\n"
    "  popw %ss\n"                  // (no interrupt before the next instruction)
    "  movw $hog_stack_top, %sp\n"
    "  pushw %ds\n"
    "  pushw $0x40\n"
    "  popw %ds\n"
    "  incw 0xf0\n"
    "  popw %ds\n"
    "  pushfw\n"
    "  lcallw *%cs:old_int08\n"
    "  cli\n"
    "  movw %cs:hog_ss, %ss\n"
    "  movw %cs:hog_sp, %sp\n"
    "  iret\n"
    ".globl hog_alone\n"
    "hog_alone:\n"
    "  pushw %ax\n"
    "  pushw %ds\n"
    "  pushw $0x40\n"
    "  popw %ds\n"
    "  incw 0xf0\n"
    "  movb $0x20, %al\n"
    "  outb %al, $0x20\n"
    "  popw %ds\n"
    "  popw %ax\n"
    "  iret\n"
    ".globl old_int08\n"
    "old_int08: .word 0, 0\n"
    "hog_ss: .word 0\n"
    "hog_sp: .word 0\n"
    "  .balign 2\n"
    "hog_stack: .space 256\n"
    "hog_stack_top:\n"
    ".code16gcc\n"
    ".popsection\n");
extern "C" char hog_chain[], hog_alone[], old_int08[];

constexpr uint16_t COUNT = 0xF0;

// The nth word of the command line's first letter (0 when there is none).
static char word(uint16_t nth) {
    uint16_t n = peek_byte(psp_seg(), 0x80);
    bool in = false;
    for (uint16_t i = 0; i < n; i++) {
        char c = (char)peek_byte(psp_seg(), (uint16_t)(0x81 + i));
        if (c == ' ' || c == '\r') {
            in = false;
        } else if (!in) {
            in = true;
            if (!nth--) return c;
        }
    }
    return 0;
}

static void show_count() {
    uint16_t v = peek_word(BDA_SEG, COUNT);
    for (int16_t i = 4; i >= 0; i--, v = (uint16_t)(v / 10))
        poke_word(0xB800, (uint16_t)(2 * (75 + i)), (uint16_t)(0x0700 | ('0' + v % 10)));
}

void startup_sequence() {
    char how = word(0);
    bool show = word(1) == 'S';
    if (how != 'C' && how != 'N') {
        dos_print("usage: TIMEHOG C|N [S]\r\n$");
        dos_exit(2);
    }
    far_ptr found = dos_get_vector(0x08);
    poke_word(code_seg(), (uint16_t)(uintptr_t)old_int08, found.off);
    poke_word(code_seg(), (uint16_t)(uintptr_t)old_int08 + 2, found.seg);
    poke_word(BDA_SEG, COUNT, 0);
    irq_off();
    dos_set_vector(0x08, far_ptr{(uint16_t)(uintptr_t)(how == 'C' ? hog_chain : hog_alone), code_seg()});
    irq_on();
    dos_print("counting\r\n$");
    for (;;) {
        uint16_t key;
        if (show) show_count();
        if (!bios_key_waiting(&key)) continue;
        if ((uint8_t)bios_read_key() == 'q') break;
    }
    irq_off();
    dos_set_vector(0x08, found);
    irq_on();
    dos_print("count $");
    print_dec(peek_word(BDA_SEG, COUNT));
    dos_print("\r\n$");
    dos_exit(0);
}
