// Fuzz target: the application's screen as the popup captures it.  Input:
// the 4000-byte screen the application shows (a shorter input is padded
// with blanks in attribute 07h), then a key script (fuzz::keys_begin), at
// most 64 keys.  The viewer pops up over that screen from the application's
// own directory; a link on the screen makes it the document NONAME.
#include "tests/fuzz/fuzz.h"
#include "platform/sim/sim.h"
#include "docs/docs.h"
#include "display/display.h"
#include "display/text.h"
#include "viewer/viewer.h"
#include "resident/resident.h"
#include <cstring>
#include <string>
#include <sys/stat.h>

using fuzz::check;

namespace {

uint8_t screen[4000];
constexpr uint16_t APP_ROW = 12, APP_COL = 34, APP_SHAPE = 0x0D0E;

// Written once: the popup only reads the help set.
void help_set() {
    if (fuzz::claim_root("capture")) return;
    mkdir((fuzz::root() + "/APP").c_str(), 0755);
    mkdir((fuzz::root() + "/SUB").c_str(), 0755);
    fuzz::write_file("START.TXT", "Start page <GUIDE.TXT> <PAGE.SCR> <CD SUB>\r\n");
    fuzz::write_file("GUIDE.TXT", "Guide\r\n<START.TXT 1 1> <GUIDE.TXT -guide>\r\n");
    std::string page(4000, 0);
    for (int i = 0; i < 2000; i++) page[2 * i] = ' ', page[2 * i + 1] = 0x1E;
    const char *link = "<GUIDE.TXT>";
    for (int c = 0; link[c]; c++) page[3 * 160 + 2 * c] = link[c];
    fuzz::write_file("PAGE.SCR", page);
    fuzz::write_file("SUB/START.TXT", "Sub <CD \\>\r\n");
}

// The first row (0-23) whose characters hold an open mark in columns 0-78
// and a close mark after it: where the capture selects a link.
bool expected_link(int16_t *row, int16_t *open, int16_t *close) {
    for (int16_t r = 0; r < 24; r++) {
        int16_t o = 0;
        while (o < 79 && screen[(r * 80 + o) * 2] != link_open) o++;
        if (o == 79) continue;
        for (int16_t c = o + 1; c < 80; c++)
            if (screen[(r * 80 + c) * 2] == link_close) {
                *row = r, *open = o, *close = c;
                return true;
            }
    }
    return false;
}

// When the viewer first waits: NONAME holds the screen's 24 upper rows
// character for character (a 0 as a blank) with the first link selected;
// without a link the start page shows.
void check_first_page() {
    int16_t row, open, close;
    if (!expected_link(&row, &open, &close)) {
        check(strcmp(doc_name, "START.TXT") == 0, "no link on the screen, yet no start page");
        return;
    }
    check(strcmp(doc_name, "NONAME") == 0, "a link on the screen, yet no NONAME");
    for (int16_t i = 0; i < CAPTURE_ROWS * 80; i++)
        check(capture[i] == (screen[2 * i] ? screen[2 * i] : ' '), "the capture is not the screen's characters");
    check(line_count == 24 && scr_first == nullptr, "NONAME is not 24 lines of text");
    for (int16_t r = 0; r < 24; r++) {
        const char *t = line_text(r);
        check(text_len(t) == 80, "a NONAME line is not 80 characters");
        for (int16_t c = 0; c < 80; c++) {
            uint8_t ch = screen[(r * 80 + c) * 2];
            check((uint8_t)t[c] == (ch ? ch : ' '), "a NONAME character differs from the screen");
        }
    }
    check(cur_line == row && link_start == open && link_end == close && link_shown,
          "the selected link is not the screen's first");
    fuzz::check_document();
}

}  // namespace

int fuzz_capture(const uint8_t *data, size_t size) {
    help_set();
    for (int i = 0; i < 4000; i++) screen[i] = (i & 1) ? 0x07 : ' ';
    if (size) memcpy(screen, data, size < 4000 ? size : 4000);
    size_t keys = size > 4000 ? size - 4000 : 0;
    fuzz::boot();
    go_start();                          // what start-up leaves before staying resident
    // The application: its own directory, cursor and screen.
    sim_set_current('C', "APP");
    memcpy(sim_mem + 0xB8000, screen, sizeof screen);
    sim_cursor_row = APP_ROW, sim_cursor_col = APP_COL, sim_cursor_shape = APP_SHAPE;
    fuzz::keys_begin(keys ? data + 4000 : nullptr, keys < 64 ? keys : 64, check_first_page);
    viewer_popup();
    sim_idle_hook = nullptr;
    check(fuzz::keys_all_typed(), "the popup ended before the last key");
    check(!suspended && !quit_request, "Esc taken for Alt+S or Alt+T");
    check(memcmp(sim_mem + 0xB8000, screen, sizeof screen) == 0, "the application's screen is not back");
    check(sim_cursor_row == APP_ROW && sim_cursor_col == APP_COL && sim_cursor_shape == APP_SHAPE,
          "the application's cursor is not back");
    check(sim_current_drive() == 'C' && sim_drive_dir('C') == "APP", "the application's directory is not back");
    check(sim_open_handles() == 0, "a file stays open after the popup");
    return 0;
}

#ifdef POPHELP_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) { return fuzz_capture(data, size); }
#endif
