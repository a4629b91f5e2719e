// The view of a text page: finding links in lines, placing the window so a
// link shows, showing a page with or without a selection, and taking the
// selected link apart into document name and argument.
#include "viewer/viewer.h"
#include "display/display.h"
#include "display/text.h"

// The offsets a link may be shown at: multiples of 32 up to 192, the last
// that still shows a line's 255th column.
constexpr int16_t STEP = 32, LAST_STEP = 6 * STEP;

constexpr int16_t WINDOW = SCREEN_COLS;  // columns shown from the offset

static int16_t min16(int16_t a, int16_t b) { return a < b ? a : b; }

static int16_t grid_top(int16_t line) { return (int16_t)(line / PAGE_LINES * PAGE_LINES); }

// An open mark and the first close mark after it; the open mark itself is
// tried as a close mark too, so equal marks pair with themselves.
int16_t find_link(const char *text, int16_t *start, int16_t *end) {
    int16_t i = 0;
    while (text[i] && (uint8_t)text[i] != link_open) i++;
    if (!text[i]) return 0;
    *start = i;
    while (text[i] && (uint8_t)text[i] != link_close) i++;
    if (!text[i]) return 0;
    *end = i;
    return 1;
}

int16_t find_link_down(int16_t first, int16_t last, int16_t *start, int16_t *end) {
    for (int16_t i = first; i <= last; i++)
        if (find_link(line_text(i), start, end)) return i;
    return -1;
}

// Only the open mark has to lie in the window; the close mark may not.
int16_t find_visible_link(int16_t line, int16_t offset, int16_t *start, int16_t *end) {
    const char *text = line_text(line);
    if (offset >= text_len(text)) return 0;
    if (!find_link(text + offset, start, end)) return 0;
    *start += offset;
    *end += offset;
    return *start < offset + WINDOW;
}

static int16_t in_window(int16_t col, int16_t offset) { return col >= offset && col < offset + WINDOW; }

// The smallest step whose window holds the whole link; for a link no window
// holds, the 32-column block of its open mark.
int16_t fit_offset(int16_t start, int16_t end) {
    if (start == -1 || end == -1) return 0;
    for (int16_t o = 0; o <= LAST_STEP; o = (int16_t)(o + STEP))
        if (in_window(start, o) && in_window(end, o)) return o;
    // An open mark in columns 224-255 no smaller window can start at.
    return min16((int16_t)(start & -STEP), LAST_STEP);
}

void show_page(int16_t line, int16_t offset) {
    page_top = grid_top(line);
    page_bottom = min16((int16_t)(page_top + PAGE_LINES - 1), (int16_t)(line_count - 1));
    render_page(line, offset);
}

// With -1 and -1 this is the line cursor on the line.
void select_link(int16_t line, int16_t start, int16_t end) {
    link_start = start;
    link_end = end;
    link_shown = 1;
    show_page(line, fit_offset(start, end));
}

void show_plain(int16_t line) {
    link_shown = 0;
    link_start = link_end = -1;
    show_page(line, 0);
}

void show_first_link(int16_t line) {
    int16_t top = grid_top(line);
    int16_t last = min16((int16_t)(top + PAGE_LINES - 1), (int16_t)(line_count - 1));
    int16_t start, end;
    int16_t r = find_link_down(top, last, &start, &end);
    if (r >= 0)
        select_link(r, start, end);
    else
        show_plain(top);
}

static int16_t skip_blanks(const char *text, int16_t p, int16_t end) {
    while (p < end && text[p] == ' ') p++;
    return p;
}

// A name longer than the name buffer is cut (the rest of the word is passed
// over); the argument always fits, since a line is at most 255 characters.
void split_link(char *name, char *arg) {
    const char *text = line_text(cur_line);
    int16_t end = link_end;
    int16_t p = skip_blanks(text, (int16_t)(link_start + 1), end);
    int16_t n = 0;
    for (; p < end && text[p] != ' '; p++)
        if (n < NAME_SIZE - 1) name[n++] = text[p];
    name[n] = 0;
    n = 0;
    if (p < end)
        for (p = skip_blanks(text, p, end); p < end && n < ARG_SIZE - 1; p++) arg[n++] = text[p];
    arg[n] = 0;
}
