// Resident shell: finding a resident copy, installation with the interrupt
// handlers, and the popup itself with removal from memory.
#pragma once
#include <stdint.h>
#include "platform/platform.h"

constexpr uint16_t PSP_ENV = 0x2C;       // a PSP's word: its environment's segment

// ---------------------------------------------------------------- check.cpp
extern uint16_t data_delta;
extern uint16_t first_mcb;
uint16_t find_resident(const char *signature);

// ---------------------------------------------------------------- install.cpp
// Gating flags and counters, shared with the interrupt entry points.
extern uint16_t popup_request, popup_active, suspended;
extern uint16_t disk_busy, video_busy;

extern far_ptr indos_ptr;
extern far_ptr crit_err_ptr;
extern uint16_t dos_seg;
extern far_ptr psp_slots[2];
extern uint16_t psp_slot_count;
extern far_ptr own_dta;
extern uint16_t resident_ss, resident_sp, resident_paras, resident_extra;
extern far_ptr old_int09, old_int1c, old_int28, old_int10, old_int13, old_int15, old_int08;
extern uint16_t saved_ss, saved_sp;

// The hooked vectors in the order of installation: where the vector found
// there is kept, number, our entry point (the pointer first: no padding).
struct hook { far_ptr *old; uint8_t num; isr entry; };
constexpr uint16_t HOOK_COUNT = 7;
extern const hook hooks[HOOK_COUNT];

[[noreturn]] void go_resident();
void find_psp_slots();
void popup_enter();

// Bodies of the interrupt handlers.  The entry points (platform/) save every
// register, load our data segment, clear the direction flag, make sure a
// stack of ours is in use and chain to the saved vector where said.
int16_t key_handler();           // INT 09h: non-zero = pass the key to old_int09
int16_t kbint_handler(uint16_t ax);   // INT 15h AH=4Fh, scan in AL: non-zero = pass it to old_int15
void tick_handler();             // INT 1Ch, after old_int1c has run
void idle_handler();             // INT 28h, after old_int28 has run
// INT 10h / INT 13h: video_hook and disk_hook live entirely in the entry
// points (count, chain, uncount).

// ---------------------------------------------------------------- keep.cpp
// At the start of a popup, before any DOS call; 0 when the program's unread
// keys cannot be kept (too many, or a key buffer that makes no sense).
uint16_t keep_program_state();
void end_viewer_breaks();                // as the viewer ends, before the program's handlers are back
void give_back_program_state();          // at its end
void give_back_break();                  // after the last DOS call; leaves interrupts disabled

// ---------------------------------------------------------------- popup.cpp
extern far_ptr old_int24, old_int1b, old_int23;
extern uint8_t saved_break;
extern far_ptr saved_dta;
extern uint16_t saved_psp;
extern uint16_t quit_request;

void popup_run();
void viewer_popup();
// INT 24h body: records the error; returns the AL handed back to DOS (0 = ignore).
uint8_t crit_handler(uint16_t ax, uint16_t di, uint16_t bp, uint16_t si);
void set_own_psp();
void restore_psp();
void hook_in(const hook *h, int16_t count);     // the table's vectors noted, then ours
uint16_t removable();                    // 1: every hooked vector still leads to us
void try_remove();
void remove_program();
