// Capture of the application's screen: a link on it makes the screen the
// text document "NONAME", opened with that link selected.
#include "docs/docs.h"
#include "display/display.h"
#include "display/text.h"
#include "viewer/viewer.h"

// Only the characters are kept, a NUL already a blank: a character 0 shows
// as a blank, and kept as it is it would end the line and hide the rest of
// the row, a link on it included.
uint8_t capture[CAPTURE_ROWS * SCREEN_COLS];

static uint8_t screen_char(const uint8_t *screen, int16_t row, int16_t col) {
    return screen[(row * SCREEN_COLS + col) * 2];
}

// The first open mark of the row (columns 0-78) and the first close mark
// after it; only characters are looked at, never attributes.
static int16_t row_link(int16_t row, int16_t *open, int16_t *close) {
    int16_t col = 0;
    while (col < SCREEN_COLS - 1 && screen_char(saved_screen, row, col) != link_open) col++;
    if (col == SCREEN_COLS - 1) return 0;
    *open = col;
    for (col++; col < SCREEN_COLS; col++)
        if (screen_char(saved_screen, row, col) == link_close) {
            *close = col;
            return 1;
        }
    return 0;
}

int16_t scan_capture() {
    int16_t open, close;
    for (int16_t row = 0; row < CAPTURE_ROWS; row++) {
        if (!row_link(row, &open, &close)) continue;
        quiet = 1;
        for (int16_t i = 0; i < CAPTURE_ROWS * SCREEN_COLS; i++) {
            uint8_t ch = saved_screen[2 * i];
            capture[i] = ch ? ch : ' ';
        }
        load_capture(row, open, close);
        quiet = 0;
        return 1;
    }
    return 0;
}

void load_capture(int16_t line, int16_t start, int16_t end) {
    link_start = start;
    link_end = end;
    line_count = CAPTURE_ROWS;
    link_shown = 1;
    history_reset();
    pool_used = 0;
    for (int16_t row = 0; row < CAPTURE_ROWS; row++) {
        char *text = pool_alloc(SCREEN_COLS + 1);   // 24 x 81 bytes always fit the emptied pool
        copy_bytes(capture + row * SCREEN_COLS, text, SCREEN_COLS);
        text[SCREEN_COLS] = 0;
        set_line(row, text);
    }
    copy_text(doc_name, "NONAME", NAME_SIZE);
    page_kind = PAGE_TEXT;
    scr_first = scr_last = nullptr;
    show_page(line, 0);
}
