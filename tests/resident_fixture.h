// Test helpers for the resident shell: a program installed on the simulated
// PC over an "application" with a DOS state of its own, and a script of
// steps run while a popup's viewer waits for keys.
#pragma once
#include "tests/support.h"
#include "docs/docs.h"
#include "display/display.h"
#include "viewer/viewer.h"
#include "resident/resident.h"
#include <gtest/gtest.h>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace res {

// ---------------------------------------------------------------- inside a popup
// At every empty keyboard poll: a message box is answered with a blank and
// recorded; otherwise, once the viewer sits in its wait (two empty polls with
// no port or video access in between), the next step runs.  Steps feed one
// key each, as a user would; with none left an Esc ends the popup.
inline std::deque<std::function<void()>> steps;
inline std::vector<std::string> boxes;
inline int box_copies = -1, snap_copies = -1;
inline size_t snap_ports;
inline bool just_fed;
inline long idle_polls;
inline int extra_escs;


inline void poll_hook() {
    if (++idle_polls > 200000) sim_fatal("a popup waits for a key that the test never sends");
    if (just_fed) {
        just_fed = false;
    } else if (!box_message().empty() && sim_video_copies != box_copies) {
        boxes.push_back(box_message());
        box_copies = sim_video_copies;
        sim_key(sim_ch(' '));
        just_fed = true;
    } else if (sim_ports.size() == snap_ports && sim_video_copies == snap_copies) {
        if (steps.empty()) {
            extra_escs++;
            sim_key(0x011B);
        } else {
            auto step = steps.front();
            steps.pop_front();
            step();
        }
        just_fed = true;
    }
    snap_ports = sim_ports.size();
    snap_copies = sim_video_copies;
}

inline const uint16_t ESC = 0x011B, ENTER = 0x1C0D, ALT_S = sim_ext(0x1F), ALT_T = sim_ext(0x14);
inline const uint16_t PGDN = sim_ext(0x51);
inline const uint8_t CTRL = 0x04, BACKSPACE = 0x0E;

// A step that presses one key.
inline std::function<void()> press(uint16_t ax) {
    return [ax] { sim_key(ax); };
}

// The speaker's port 61h as the writes since mark left it: "on" while the
// timer's output reaches it (bits 0 and 1), with the count of tone starts.
struct speaker_log { int starts; bool on; };
inline speaker_log speaker_since(size_t mark) {
    speaker_log s{0, false};
    for (size_t i = mark; i < sim_ports.size(); i++) {
        if (!sim_ports[i].out) continue;
        if (sim_ports[i].port == 0x43) s.starts++;
        if (sim_ports[i].port == 0x61) s.on = (sim_ports[i].value & 3) == 3;
    }
    return s;
}

// ---------------------------------------------------------------- program state
// What a fresh load finds: DOS does not clear memory, but the start-up code
// clears the bss, so every variable of the resident shell starts at 0.
inline void fresh_load() {
    popup_request = popup_active = suspended = 0;
    disk_busy = video_busy = 0;
    indos_ptr = own_dta = saved_dta = far_ptr{0, 0};
    psp_slots[0] = psp_slots[1] = far_ptr{0, 0};
    dos_seg = psp_slot_count = 0;
    resident_ss = resident_sp = resident_paras = resident_extra = 0;
    old_int09 = old_int1c = old_int28 = old_int10 = old_int13 = old_int15 = old_int08 = far_ptr{0, 0};
    old_int24 = old_int1b = old_int23 = far_ptr{0, 0};
    saved_ss = saved_sp = saved_psp = quit_request = 0;
    saved_break = 0;
    data_delta = first_mcb = 0;
    video_seg = 0xB800;                 // as in the program image, until start-up looks
    cga_snow = cga_present = 0;
    quiet = 1;
    crit_flag = 0;
}

// The hooked vectors in the order of installation.
inline const uint8_t HOOKED[HOOK_COUNT] = {0x1C, 0x28, 0x09, 0x13, 0x10, 0x15, 0x08};
inline const isr HOOK_ISR[HOOK_COUNT] = {isr::tick, isr::idle, isr::key, isr::disk, isr::video, isr::kbint, isr::timer};

// The application the popup interrupts: its own PSP, DTA, break state,
// cursor, drive and directory, and a screen full of its own text.
constexpr uint16_t APP_PSP = 0x8000;
inline const far_ptr APP_DTA{0x0180, APP_PSP};

struct app_state {
    std::vector<uint8_t> screen;
    uint16_t row, col, shape;
    char drive;
    std::string dir;
    far_ptr dta, v24, v1b, v23;
    uint16_t psp;
    uint8_t brk;
    bool operator==(const app_state &o) const {
        return screen == o.screen && row == o.row && col == o.col && shape == o.shape &&
               drive == o.drive && dir == o.dir && same_far(dta, o.dta) && same_far(v24, o.v24) &&
               same_far(v1b, o.v1b) && same_far(v23, o.v23) && psp == o.psp && brk == o.brk;
    }
};

inline app_state observe() {
    app_state s;
    s.screen.assign(sim_mem + 0xB8000, sim_mem + 0xB8000 + 4000);
    s.row = sim_cursor_row;
    s.col = sim_cursor_col;
    s.shape = sim_cursor_shape;
    s.drive = sim_current_drive();
    s.dir = sim_drive_dir(s.drive);
    s.dta = sim_dta();
    s.v24 = sim_vector(0x24);
    s.v1b = sim_vector(0x1B);
    s.v23 = sim_vector(0x23);
    s.psp = sim_current_psp();
    s.brk = sim_break();
    return s;
}

inline std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

struct resident_pc : ::testing::Test {
    std::string root = temp_dir(), work = temp_dir();
    far_ptr before[HOOK_COUNT];         // the vectors before installation

    void SetUp() override {
        write_file(root, "START.TXT", "Resident start page\r\nSee <OTHER.TXT> for more.\r\n");
        write_file(root, "OTHER.TXT", "The other page\r\n");
        write_file(work, "PROJ/README", "");
        boot_with(root);
        sim_map_drive('D', work);
        fresh_load();
        steps.clear();
        boxes.clear();
        box_copies = snap_copies = -1;
        snap_ports = 0;
        just_fed = false;
        idle_polls = 0;
        extra_escs = 0;
        sim_idle_hook = poll_hook;
    }
    void TearDown() override {
        sim_idle_hook = nullptr;
        steps.clear();
        quiet = 1;
    }
    // Starts the program from the DOS prompt in C:\ and expects it resident.
    void install() {
        for (int i = 0; i < HOOK_COUNT; i++) before[i] = sim_vector(HOOKED[i]);
        ASSERT_EQ(sim_run(startup_sequence), sim_end::kept);
    }
    // The application takes over the machine on drive D: after the prompt.
    void run_app() {
        dos_set_psp(APP_PSP);
        set_dta(APP_DTA);
        dos_set_break(1);
        sim_set_current('D', "PROJ");
        for (int i = 0; i < 2000; i++) {
            sim_mem[0xB8000 + 2 * i] = (uint8_t)('a' + i % 26);
            sim_mem[0xB8000 + 2 * i + 1] = (uint8_t)(0x10 + i % 7);
        }
        sim_cursor_row = 12;
        sim_cursor_col = 34;
        sim_cursor_shape = 0x0D0E;
    }
    // The hot key as the keyboard delivers it: Ctrl held, Backspace pressed.
    void hot_key() {
        sim_set_shift(CTRL);
        sim_press(BACKSPACE, 0x7F);
        sim_set_shift(0);
    }
    bool vectors_are_ours() {
        for (int i = 0; i < HOOK_COUNT; i++)
            if (!same_far(sim_vector(HOOKED[i]), isr_address(HOOK_ISR[i]))) return false;
        return true;
    }
};

}  // namespace res
