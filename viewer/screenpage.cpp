// Links on screen-image pages: finding them, the blinking selection, Up and
// Down, the selected link's text, and finishing a screen-image load.
#include "viewer/viewer.h"
#include "display/display.h"
#include "display/text.h"

uint16_t *sel_first, *sel_last;

constexpr uint16_t BLINK = 0x8000;       // bit 7 of the attribute byte
constexpr int16_t ROW_BYTES = 160;

static uint8_t cell_char(const uint16_t *cell) { return (uint8_t)(*cell & 0xFF); }

static int16_t byte_offset(const uint16_t *cell) { return (int16_t)((cell - scr_first) * 2); }

static void show_screen_page() {
    if (!quiet) video_put(scr_first, 0, SCREEN_BYTES);
}

void cell_pos(const uint16_t *cell, int16_t *row, int16_t *col) {
    int16_t d = byte_offset(cell);
    *row = (int16_t)(d / ROW_BYTES);
    *col = (int16_t)((d - ROW_BYTES * *row) / 2);
}

uint16_t *find_mark_fwd(uint16_t *cell, uint8_t ch) {
    for (; cell <= scr_last; cell++)
        if (cell_char(cell) == ch) return cell;
    return nullptr;
}

uint16_t *find_mark_back(uint16_t *cell, uint8_t ch) {
    for (;; cell--) {
        if (cell_char(cell) == ch) return cell;
        if (cell == scr_first) return nullptr;
    }
}

// On one row, a left of b is the same as a before b in reading order.
int16_t same_row(const uint16_t *a, const uint16_t *b) {
    return a < b && byte_offset(a) / ROW_BYTES == byte_offset(b) / ROW_BYTES;
}

// Only the first open mark at or after cell is tried, with the first close
// mark behind it.
int16_t next_screen_link(uint16_t *cell, uint16_t **open, uint16_t **close) {
    *open = find_mark_fwd(cell, link_open);
    if (!*open) return 0;
    *close = find_mark_fwd(*open, link_close);
    if (!*close) return 0;
    return same_row(*open, *close);
}

int16_t prev_screen_link(uint16_t *cell, uint16_t **open, uint16_t **close) {
    *close = find_mark_back(cell, link_close);
    if (!*close) return 0;
    *open = find_mark_back(*close, link_open);
    if (!*open) return 0;
    return same_row(*open, *close);
}

static void set_blink(uint16_t *first, uint16_t *last, bool on) {
    for (uint16_t *c = first; c <= last; c++) *c = on ? (uint16_t)(*c | BLINK) : (uint16_t)(*c & ~BLINK);
}

void select_screen_link(uint16_t *open, uint16_t *close) {
    if (sel_first && sel_last) set_blink(sel_first, sel_last, false);
    sel_first = open;
    sel_last = close;
    set_blink(open, close, true);
    show_screen_page();
}

void screen_next() {
    uint16_t *from = sel_last ? sel_last + 1 : scr_first;
    uint16_t *open, *close;
    if (!next_screen_link(from, &open, &close)) {
        beep();
        return;
    }
    select_screen_link(open, close);
}

void screen_prev() {
    uint16_t *open, *close;
    if (sel_first == scr_first && sel_first) {      // nothing lies before cell 0
        beep();
        return;
    }
    uint16_t *from = sel_first ? sel_first - 1 : scr_last;
    if (!prev_screen_link(from, &open, &close)) {
        beep();
        return;
    }
    select_screen_link(open, close);
}

void screen_link_text(char *name) {
    const uint16_t *q = sel_first + 1, *p = sel_last - 1;
    while (q <= p && cell_char(q) == ' ') q++;
    while (p >= q && cell_char(p) == ' ') p--;
    int16_t n = 0;
    for (; q <= p && n < NAME_SIZE - 1; q++) name[n++] = (char)cell_char(q);
    name[n] = 0;
}

// A recorded link is taken back only while it still is one: both offsets on
// cells of the page (an odd or far offset comes from a record made on
// another kind of page), on one row, holding the two marks.
static bool recorded_link(int16_t open_off, int16_t close_off, uint16_t **open, uint16_t **close) {
    if (open_off < 0 || close_off >= SCREEN_BYTES || ((open_off | close_off) & 1)) return false;
    *open = scr_first + (open_off >> 1);
    *close = scr_first + (close_off >> 1);
    return same_row(*open, *close) && cell_char(*open) == link_open && cell_char(*close) == link_close;
}

void load_screen(const char *name, file_block *file, int16_t open_off, int16_t close_off) {
    file_close(file);
    copy_text(doc_name, name, NAME_SIZE);
    sel_first = sel_last = nullptr;
    uint16_t *open, *close;
    if (recorded_link(open_off, close_off, &open, &close) || next_screen_link(scr_first, &open, &close))
        select_screen_link(open, close);
    else
        show_screen_page();
}
