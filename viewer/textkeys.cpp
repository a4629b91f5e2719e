// The keys of a text page: pages, the line cursor, link to link and the
// sideways shift, with the backward link search and the one-line scroll.
#include "viewer/viewer.h"
#include "display/display.h"
#include "display/text.h"

constexpr int16_t STEP = 32;             // sideways shift
constexpr int16_t LINE_WIDTH = 256;      // columns a line can reach, with its terminator

static int16_t min16(int16_t a, int16_t b) { return a < b ? a : b; }
static int16_t max16(int16_t a, int16_t b) { return a > b ? a : b; }

static int16_t grid_top(int16_t line) { return (int16_t)(line / PAGE_LINES * PAGE_LINES); }

static int16_t last_line() { return (int16_t)(line_count - 1); }

// A close mark and the nearest open mark before it; only the last close mark
// at or before from is tried.
int16_t find_link_back(const char *begin, int16_t from, int16_t *start, int16_t *end) {
    int16_t i = from;
    while (i > 0 && (uint8_t)begin[i] != link_close) i--;
    if (i <= 0) return 0;
    *end = i;
    while (--i >= 0)
        if ((uint8_t)begin[i] == link_open) {
            *start = i;
            return 1;
        }
    return 0;
}

int16_t find_link_up(int16_t from, int16_t to, int16_t *start, int16_t *end) {
    for (int16_t i = from; i >= to; i--) {
        const char *text = line_text(i);
        if (find_link_back(text, text_len(text), start, end)) return i;
    }
    return -1;
}

// The first link that opens in the window becomes the selection's columns,
// or -1 and -1 when there is none.
static int16_t take_visible_link(int16_t line, int16_t offset) {
    if (find_visible_link(line, offset, &link_start, &link_end)) return 1;
    link_start = link_end = -1;
    return 0;
}

// The selection follows the new current line; link_shown keeps its state.
void scroll_page(int16_t top, int16_t bottom, int16_t line) {
    page_top = top;
    page_bottom = bottom;
    take_visible_link(line, hscroll);
    render_page(line, hscroll);
}

void set_offset(int16_t shown, int16_t line, int16_t offset) {
    link_shown = take_visible_link(line, offset) ? 1 : shown;
    show_page(line, offset);
}

// Repaints only the two rows, then shows the image; the status line stays.
void move_cursor(int16_t old_line, int16_t new_line) {
    cur_line = new_line;
    paint_row(plain_attr, old_line, 0, SCREEN_COLS - 1);
    int16_t first = 0, last = SCREEN_COLS - 1;      // the line cursor
    if (take_visible_link(new_line, hscroll)) {
        first = (int16_t)(link_start - hscroll);
        last = (int16_t)(link_end - hscroll);
    }
    paint_row(select_attr, new_line, first, last);
    show_shadow();
}

void cursor_to_middle() {
    link_shown = 1;
    int16_t top = grid_top(cur_line);
    int16_t last = min16((int16_t)(top + PAGE_LINES - 1), last_line());
    move_cursor(cur_line, max16((int16_t)((top + last) / 2), 0));
}

void line_down() {
    if (!link_shown) {
        cursor_to_middle();
    } else if (cur_line >= last_line()) {
        beep();
    } else if (cur_line == page_bottom) {
        scroll_page((int16_t)(page_top + 1), (int16_t)(page_bottom + 1), (int16_t)(cur_line + 1));
    } else {
        move_cursor(cur_line, (int16_t)(cur_line + 1));
    }
}

// On a short last page the window grows by the line above instead of moving.
void line_up() {
    if (!link_shown) {
        cursor_to_middle();
    } else if (cur_line <= 0) {
        beep();
    } else if (cur_line == page_top) {
        int16_t bottom = page_bottom - page_top == PAGE_LINES - 1 ? (int16_t)(page_bottom - 1) : page_bottom;
        scroll_page((int16_t)(page_top - 1), bottom, (int16_t)(cur_line - 1));
    } else {
        move_cursor(cur_line, (int16_t)(cur_line - 1));
    }
}

void page_home() {
    if (page_top <= 0)
        beep();
    else
        show_first_link(0);
}

void page_end() {
    if (page_bottom >= last_line())
        beep();
    else
        show_first_link(last_line());
}

// Both page keys step from the current line, not from the window's top.
void page_up() {
    if (page_top <= 0)
        beep();
    else
        show_first_link(max16((int16_t)(cur_line - PAGE_LINES), 0));
}

void page_down() {
    if (page_bottom >= last_line())
        beep();
    else
        show_first_link(min16((int16_t)(cur_line + PAGE_LINES), last_line()));
}

// The next link of the line, else the first one in the rest of this grid
// page and the whole next one, else that next page with nothing selected.
void link_next() {
    int16_t n = link_end == -1 ? 0 : (int16_t)(link_end + 1);
    int16_t start, end;
    if (find_link(line_text(cur_line) + n, &start, &end)) {
        select_link(cur_line, (int16_t)(start + n), (int16_t)(end + n));
        return;
    }
    int16_t top = grid_top(cur_line);
    int16_t last = min16((int16_t)(top + 2 * PAGE_LINES - 1), last_line());
    int16_t r = find_link_down((int16_t)(cur_line + 1), last, &start, &end);
    if (r >= 0)
        select_link(r, start, end);
    else if (top + PAGE_LINES >= line_count)
        beep();
    else
        show_plain(last);
}

// The link before the selected one (or the line's last), else the last one
// from the line above back to the start of the previous grid page.
void link_prev() {
    const char *text = line_text(cur_line);
    int16_t n = link_start == -1 ? text_len(text) : max16((int16_t)(link_start - 1), 0);
    int16_t start, end;
    if (n > 0 && find_link_back(text, n, &start, &end)) {
        select_link(cur_line, start, end);
        return;
    }
    int16_t top = max16((int16_t)(grid_top(cur_line) - PAGE_LINES), 0);
    int16_t r = find_link_up((int16_t)(cur_line - 1), top, &start, &end);
    if (r >= 0)
        select_link(r, start, end);
    else if (cur_line < PAGE_LINES)
        beep();
    else
        show_plain(top);
}

void shift_left() {
    if (hscroll == 0)
        beep();
    else
        set_offset(link_shown, cur_line, (int16_t)(hscroll - STEP));
}

// The last window still starts within a line's 256 columns.
void shift_right() {
    if (LINE_WIDTH - hscroll < SCREEN_COLS)
        beep();
    else
        set_offset(link_shown, cur_line, (int16_t)(hscroll + STEP));
}
