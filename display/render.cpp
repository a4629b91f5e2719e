// A text page and its status line drawn into the shadow screen, and the
// highlight of the selected link.
#include "display/display.h"
#include "display/text.h"
#include "docs/docs.h"

// The two page numbers wait in the line buffer's second half while the
// status text is joined in its first (at most 22 characters): each ends
// with its NUL at one of these, its up to five digits before it.
static char *const num_end1 = line_buf + 133;
static char *const num_end2 = line_buf + 139;
static_assert(sizeof line_buf >= 140, "both numbers fit behind the status text");

static const char screen_word[] = "Screen ";
static const char of_word[] = " of ";
static const char file_word[] = "  FILE: ";
static const char help_word[] = "F1=HELP";
static const char up_mark[] = "\x18\x18";
static const char down_mark[] = "\x19\x19";
static const char left_mark[] = "^\x1B";
static const char right_mark[] = "^\x1A";

constexpr int16_t BAND_FIRST = 7;        // status band: columns 7-72
constexpr int16_t BAND_WIDTH = 66;
constexpr int16_t HELP_COL = 66;         // the name ends before "F1=HELP"

// Decimal, no leading zeros, written backwards from its NUL at end; returns
// its first digit.  Page numbers are never negative (a negative value shows
// as 0 rather than as garbage).
static const char *put_number(char *end, int16_t value) {
    uint16_t v = value < 0 ? 0 : (uint16_t)value;
    *end = 0;
    do { *--end = (char)('0' + v % 10); v /= 10; } while (v);
    return end;
}

static void put_mark(const char *mark, int16_t col) {
    copy_cells(mark, cell_at(STATUS_ROW, col), 2, status_attr);
}

// Rows 0-23 from the line table; returns 1 when a line goes past column 79.
static int16_t draw_body(int16_t offset) {
    int16_t wide = 0;
    for (int16_t i = page_top, r = 0; i <= page_bottom; i++, r++) {
        const char *text = line_text(i);
        int16_t n = text_len(text) - offset;
        if (n <= 0) continue;
        if (n > SCREEN_COLS) { wide = 1; n = SCREEN_COLS; }
        copy_cells(text + offset, cell_at(r, 0), n, text_attr);
    }
    return wide;
}

static void draw_status(int16_t wide) {
    fill_cells(status_attr | ' ', cell_at(STATUS_ROW, BAND_FIRST), BAND_WIDTH);
    const char *pages = put_number(num_end2, (int16_t)((line_count - 1) / PAGE_LINES + 1));
    join_texts(line_buf, screen_word, put_number(num_end1, (int16_t)(cur_line / PAGE_LINES + 1)),
               of_word, pages);
    int16_t m = BAND_FIRST + put_text(line_buf, STATUS_ROW, BAND_FIRST, status_attr);
    m += put_text(file_word, STATUS_ROW, m, status_attr);
    int16_t n = text_len(doc_name);
    if (n > HELP_COL - m) n = HELP_COL - m;
    if (n > 0) copy_cells(doc_name, cell_at(STATUS_ROW, m), n, status_attr);
    copy_cells(help_word, cell_at(STATUS_ROW, HELP_COL), 7, status_attr);
    if (line_count - 1 != page_bottom) put_mark(down_mark, 3);
    else if (page_top > 0) put_mark(up_mark, 75);
    if (hscroll > 0) put_mark(left_mark, 0);
    if (wide) put_mark(right_mark, 78);
}

void render_page(int16_t line, int16_t offset) {
    cur_line = line;
    hscroll = offset;
    fill_cells(text_attr | ' ', shadow_screen, SCREEN_CELLS);
    draw_status(draw_body(offset));
    show_selection(cur_line, link_start, link_end, hscroll);
}

// Attribute only; the characters stay.  A line above the page has no row,
// so nothing is painted for it.
void paint_row(uint8_t attr, int16_t line, int16_t first, int16_t last) {
    if (line < page_top) return;
    if (first < 0) first = 0;
    if (last > SCREEN_COLS - 1) last = SCREEN_COLS - 1;
    uint16_t *cell = cell_at((int16_t)((line - page_top) % PAGE_LINES), 0);
    for (int16_t c = first; c <= last; c++)
        cell[c] = (uint16_t)((cell[c] & 0x00FF) | (attr << 8));
}

void show_selection(int16_t line, int16_t start, int16_t end, int16_t offset) {
    if (link_shown) {
        if (start >= offset && end >= offset) {
            start -= offset;
            end -= offset;
        } else {
            start = 0;           // no link, or one that begins out of sight
            end = SCREEN_COLS - 1;
        }
        paint_row(select_attr, line, start, end);
    }
    if (!quiet) show_shadow();
}
