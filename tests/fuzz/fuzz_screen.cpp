// Fuzz target: screen-image pages.  Input: the 4000-byte image (a shorter
// input is padded with blanks in attribute 07h), then optional operation
// bytes: 0 Down, 1 Up, 2 take the selected link's text (as Enter does), 3
// reopen the page with the selection's offsets (as going back does); any
// other byte reopens it with the byte pair as offsets.  Without operation
// bytes every link is walked down to the end and back up to the start.
#include "tests/fuzz/fuzz.h"
#include "platform/sim/sim.h"
#include "docs/docs.h"
#include "display/display.h"
#include "display/text.h"
#include "viewer/viewer.h"
#include <cstdio>
#include <cstring>
#include <string>

using fuzz::check;

static uint8_t image[4000];

static void reopen(int16_t open_off, int16_t close_off) {
    cur_file = open_document("PAGE.SCR", &page_kind);
    check(cur_file && page_kind == PAGE_SCREEN, "a 4000-byte file is no screen page");
    load_screen("PAGE.SCR", cur_file, open_off, close_off);
    fuzz::check_document();
    check(memcmp(sim_mem + 0xB8000, shadow_screen, 4000) == 0, "screen not shown as composed");
}

static int16_t offset_of(const uint16_t *cell) { return cell ? (int16_t)((cell - scr_first) * 2) : -1; }

static void take_text() {
    if (!sel_first) return;
    screen_link_text(link_name);
    // The characters between the marks without the blanks at either end; a
    // NUL cell ends the text there.
    std::string want;
    for (uint16_t *c = sel_first + 1; c < sel_last; c++) want += (char)(*c & 0xFF);
    want.erase(0, want.find_first_not_of(' ') == std::string::npos ? want.size() : want.find_first_not_of(' '));
    while (!want.empty() && want.back() == ' ') want.pop_back();
    want = want.c_str();
    check(text_len(link_name) <= 78 && want == link_name, "link text not the trimmed cells");
}

// Down or Up: either the selection moves in that direction or nothing changes.
static void step(bool down) {
    uint16_t *before = sel_first;
    long bytes = sim_video_bytes;
    if (down) screen_next(); else screen_prev();
    fuzz::check_document();
    if (sel_first == before) {
        check(sim_video_bytes == bytes, "a key that found nothing redrew the screen");
        return;
    }
    check(sel_first != nullptr, "a key dropped the selection");
    if (before) check(down ? sel_first > before : sel_first < before, "selection moved the wrong way");
    check(sim_video_bytes - bytes == 4000, "a move is not one whole redraw");
}

static void walk() {
    for (int i = 0; i < 1000; i++) {
        uint16_t *before = sel_first;
        step(true);
        take_text();
        if (sel_first == before) break;
    }
    for (int i = 0; i < 1000; i++) {
        uint16_t *before = sel_first;
        step(false);
        take_text();
        if (sel_first == before) break;
    }
}

int fuzz_screen(const uint8_t *data, size_t size) {
    for (int i = 0; i < 4000; i++) image[i] = (i & 1) ? 0x07 : ' ';
    if (size) memcpy(image, data, size < 4000 ? size : 4000);
    fuzz::claim_root("screen");
    FILE *f = fopen((fuzz::root() + "/PAGE.SCR").c_str(), "wb");
    check(f != nullptr, "cannot write the page");
    fwrite(image, 1, 4000, f);
    fclose(f);
    fuzz::boot();
    reopen(-1, -1);
    if (size <= 4000) {
        walk();
        return 0;
    }
    for (size_t i = 4000; i < size && i < 4000 + 256; i++) {
        uint8_t op = data[i];
        if (op == 0 || op == 1) step(op == 0);
        else if (op == 2) take_text();
        else if (op == 3) reopen(offset_of(sel_first), offset_of(sel_last));
        else if (i + 1 < size) {
            reopen((int16_t)(data[i] * 16), (int16_t)(data[i + 1] * 16));
            i++;
        }
    }
    return 0;
}

#ifdef POPHELP_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) { return fuzz_screen(data, size); }
#endif
