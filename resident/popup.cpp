// The popup: shields the interrupted program's DOS state, runs the viewer over
// its text screen, puts everything back; the critical-error body; removal.
#include "resident/resident.h"
#include "docs/docs.h"
#include "display/display.h"
#include "viewer/viewer.h"

far_ptr old_int24, old_int1b, old_int23;
uint8_t saved_break;
far_ptr saved_dta;
uint16_t saved_psp;
uint16_t quit_request;

// The handlers the popup puts in for its own time, in the order they go in
// and come out again.
static const hook popup_hooks[] = {
    {&old_int24, 0x24, isr::crit}, {&old_int1b, 0x1B, isr::brk}, {&old_int23, 0x23, isr::brk}};

// Each vector of the table noted, then led to our entry point, one after
// the other.  Installation and the popup share it.
__attribute__((noinline)) void hook_in(const hook *h, int16_t count) {
    for (; count--; h++) {
        *h->old = dos_get_vector(h->num);
        dos_set_vector(h->num, isr_address(h->entry));
    }
}

// Each vector of the table back to what it held before.
__attribute__((noinline)) static void put_back(const hook *h, int16_t count) {
    for (; count--; h++) dos_set_vector(h->num, *h->old);
}

void popup_run() {
    if (!keep_program_state()) {         // a viewer would lose them: the tone, and no viewer
        tone_start();
        return;
    }
    hook_in(popup_hooks, 3);
    saved_break = dos_get_break();
    dos_set_break(0);
    saved_dta = get_dta();
    set_dta(own_dta);
    set_own_psp();
    viewer_popup();
    end_viewer_breaks();
    restore_psp();
    set_dta(saved_dta);
    put_back(popup_hooks, 3);
    dos_set_break(saved_break);
    give_back_program_state();
    if (quit_request) try_remove();
    // With interrupts disabled to the interrupt's return: the program's
    // break is its own again only once nothing of ours can call DOS.
    give_back_break();
}

void viewer_popup() {
    uint8_t mode = video_mode();
    if (mode != 3 && mode != 7) {        // only the 80 x 25 text modes:
        tone_start();                    // the user hears that, and knows the next key is the program's
        return;
    }
    select_screen(mode);
    save_user_screen();
    if (keep_dirs()) {
        if (set_dir(help_dir)) {
            scan_capture();
            int16_t k = viewer_loop();
            suspended = k == key::ALT_S;
            quit_request = k == key::ALT_T;
            // Said while the viewer still shows: the user must not believe
            // the memory free.
            if (quit_request && !removable()) error_box("PopHelp", ERR_HOOKED_AFTER);
        }
        // Every drive's directory as the program left it, then its drive
        // (also when the help directory's drive was selected and its
        // directory could not be entered).
        give_back_dirs();
    }
    // Last, so that no message box of the steps above stays on its screen.
    restore_user_screen();
}

uint8_t crit_handler(uint16_t ax, uint16_t di, uint16_t bp, uint16_t si) {
    crit_flag = 1;
    crit_ax = ax;
    crit_di = di;
    crit_dev = far_ptr{(uint16_t)(si + 4), bp};
    return 0;                            // ignore: DOS asks the user nothing
}

void set_own_psp() {
    if (!psp_slot_count) return;
    saved_psp = peek_word(psp_slots[0].seg, psp_slots[0].off);
    for (uint16_t i = 0; i < psp_slot_count; i++) poke_word(psp_slots[i].seg, psp_slots[i].off, psp_seg());
}

void restore_psp() {
    for (uint16_t i = 0; i < psp_slot_count; i++) poke_word(psp_slots[i].seg, psp_slots[i].off, saved_psp);
}

// Removal undoes the hooks only while every vector still leads to us; they
// are checked in the opposite order of installation.
uint16_t removable() {
    for (int16_t i = HOOK_COUNT - 1; i >= 0; i--)
        if (!same_far(dos_get_vector(hooks[i].num), isr_address(hooks[i].entry))) return 0;
    return 1;
}

void try_remove() {
    if (removable()) {
        remove_program();
        return;
    }
    quit_request = 0;                    // another program hooked in after us: stay, inert
    suspended = 1;
}

void remove_program() {
    put_back(hooks, HOOK_COUNT);
    // From the free until the interrupt returns we run in memory DOS counts
    // as free: no interrupt may get the chance to allocate it.  (The
    // environment went back at installation.)
    irq_off();
    dos_free(psp_seg());
    irq_off();
}
