// What the interrupted program relies on, as the resident fuzz target
// compares it before and after every moment a popup may come and go: its
// screens, cursors, unread keys, break state, drives and directories,
// extended error, DTA, PSP and the vector table.
#pragma once
#include "platform/sim/sim.h"
#include <cstring>
#include <string>
#include <vector>

namespace resstate {

// Oracle parts that known faults still break, each on once it is mended.
// The keys of a buffer that 40:80/40:82 moved elsewhere in segment 40.
constexpr bool CHECK_MOVED_KEY_BUFFER = true;
// The viewer shown in mode 7 on a colour adapter (in B000h, where that mode
// shows): it is drawn where the BIOS said at start-up.
constexpr bool CHECK_VIEWER_IN_MODE_7_ON_COLOUR = true;
// Timer channel 2 left alone while the program holds a note (port 61h bit
// 0 or 1 set): the tone retunes it.
constexpr bool CHECK_NOTE_LEFT_ALONE = true;
// A note the program starts or ends while a tone of ours sounds: the tone's
// end sets port 61h back to what it found when it began.  Off: a program
// that sets the speaker's bits as the tone has them leaves nothing to tell
// its note from the tone, and a tone must always end.
constexpr bool CHECK_NOTE_CHANGED_DURING_TONE = false;

constexpr uint16_t KB_BOUND_START = 0x80, KB_BOUND_END = 0x82;

inline bool buffer_moved() {
    return peek_word(BDA_SEG, KB_BOUND_START) != BDA(kbd_buf) ||
           peek_word(BDA_SEG, KB_BOUND_END) != BDA(kbd_buf) + sizeof(bios_data::kbd_buf);
}

// The keys the program will read, in order, from the buffer 40:80/82 name.
inline std::vector<uint16_t> unread_keys() {
    std::vector<uint16_t> keys;
    uint16_t start = peek_word(BDA_SEG, KB_BOUND_START), end = peek_word(BDA_SEG, KB_BOUND_END);
    uint16_t p = peek_word(BDA_SEG, BDA(kbd_head)), tail = peek_word(BDA_SEG, BDA(kbd_tail));
    for (int n = 0; p != tail && n < 128; n++) {
        keys.push_back(peek_word(BDA_SEG, p));
        p = (uint16_t)(p + 2 >= end ? start : p + 2);
    }
    return keys;
}

struct program {
    std::vector<uint8_t> mono, colour;   // B000:0000-0FFF, B800:0000-7FFF
    uint16_t row, col, shape;
    std::vector<uint8_t> bda_video;      // 40:49-66: mode, columns, page size and start, cursors, page
    std::vector<uint16_t> keys;
    bool moved;
    uint8_t bios_break, dos_break;
    char drive;
    std::string dir_c, dir_d;
    dos_error error;
    far_ptr dta;
    uint16_t psp;
    std::vector<uint8_t> vectors;
    uint8_t speaker;                     // port 61h bits 0-1: timer 2 gate, speaker
};

inline program observe() {
    program s;
    s.mono.assign(sim_mem + 0xB0000, sim_mem + 0xB1000);
    s.colour.assign(sim_mem + 0xB8000, sim_mem + 0xC0000);
    s.row = sim_cursor_row;
    s.col = sim_cursor_col;
    s.shape = sim_cursor_shape;
    s.bda_video.assign(sim_mem + 0x449, sim_mem + 0x467);
    s.keys = unread_keys();
    s.moved = buffer_moved();
    s.bios_break = (uint8_t)peek_byte(BDA_SEG, BDA(break_flag));
    s.dos_break = sim_break();
    s.drive = sim_current_drive();
    s.dir_c = sim_drive_dir('C');
    s.dir_d = sim_drive_dir('D');
    s.error = sim_last_error;
    s.dta = sim_dta();
    s.psp = sim_current_psp();
    s.vectors.assign(sim_mem, sim_mem + 0x400);
    s.speaker = port_in(0x61) & 3;
    return s;
}

// While the viewer waits for a key, the adapter shows it: its page, or a
// message box over it, in the segment of the mode the BIOS records and on
// the page shown.
inline bool viewer_visible(const uint16_t *page) {
    uint8_t mode = sim_video_mode;
    bool mono_adapter = (sim_equipment & 0x30) == 0x30;
    if (mode == 7 && !mono_adapter && !CHECK_VIEWER_IN_MODE_7_ON_COLOUR) return true;
    uint32_t at = (mode == 7 ? 0xB0000u : 0xB8000u) + peek_word(BDA_SEG, BDA(page_start));
    if (memcmp(sim_mem + at, page, 4000) == 0) return true;
    std::string box_row((const char *)sim_mem + at + 12 * 160, 160);
    std::string row;
    for (size_t i = 0; i < box_row.size(); i += 2) row += box_row[i];
    return row.find(" -- HIT ANY KEY TO CONTINUE") != std::string::npos;
}

// The first difference, or "" when the program finds everything as it was.
// error_kept: DOS can give the program its last error back (3.1 on).
inline std::string difference(const program &was, const program &now, bool error_kept) {
    if (now.mono != was.mono) return "monochrome video memory changed";
    if (now.colour != was.colour) return "colour video memory changed";
    if (now.row != was.row || now.col != was.col) return "cursor moved";
    if (now.shape != was.shape) return "cursor shape changed";
    if (now.bda_video != was.bda_video) return "the BIOS's video state changed";
    if ((!was.moved || CHECK_MOVED_KEY_BUFFER) && now.keys != was.keys) return "the unread keys changed";
    if (now.bios_break != was.bios_break) return "the BIOS's break flag changed";
    if (now.dos_break != was.dos_break) return "DOS's break checking changed";
    if (now.drive != was.drive) return "current drive changed";
    if (now.dir_c != was.dir_c) return "C:'s directory changed";
    if (now.dir_d != was.dir_d) return "D:'s directory changed";
    const dos_error &a = was.error, &b = now.error;
    if (error_kept && (a.ax != b.ax || a.bx != b.bx || a.cx != b.cx || a.di != b.di || a.es != b.es))
        return "DOS's extended error changed";
    if (!same_far(now.dta, was.dta)) return "DTA changed";
    if (now.psp != was.psp) return "current PSP changed";
    if (now.vectors != was.vectors) return "interrupt vectors changed";
    if (now.speaker != was.speaker) return "the speaker left otherwise than found";
    return "";
}

}  // namespace resstate
