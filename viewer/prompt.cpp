// The Find prompt on the status line, F3 for the next match, and the
// "not found" that stands in the status line's place for a moment.
#include "viewer/viewer.h"
#include "display/display.h"
#include "display/text.h"

// The row under the prompt waits in the file buffer: no file is open while
// the prompt or "not found" shows, and it is put back before a search reads.
static uint16_t *const row_save = reinterpret_cast<uint16_t *>(doc_file.buffer);
// The text being edited, in the line buffer: no line is read or status line
// composed until Enter has copied it to search_text.
static char *const edit = line_buf;
static_assert(sizeof line_buf > FIND_MAX, "the edited text fits the line buffer");

static const char find_word[] = "Find: ";
static const char not_found_word[] = "not found";
constexpr int16_t EDIT_COL = 6;          // after "Find: "
constexpr uint16_t MOMENT = 18;          // ticks "not found" stays, about a second

static uint16_t *status_row() { return cell_at(STATUS_ROW, 0); }
static void show_row() { video_put(status_row(), STATUS_ROW * SCREEN_COLS * 2, SCREEN_COLS * 2); }

static void cover_row(const char *text) {
    copy_bytes(status_row(), row_save, SCREEN_COLS * 2);
    fill_cells(status_attr | ' ', status_row(), SCREEN_COLS);
    put_text(text, STATUS_ROW, 0, status_attr);
}

static void uncover_row() {
    copy_bytes(row_save, status_row(), SCREEN_COLS * 2);
    show_row();
}

// The whole text highlighted while typing would replace it, else the cell
// of the editing position.
static void draw_prompt(int16_t len, int16_t pos, bool whole) {
    uint16_t *cells = cell_at(STATUS_ROW, EDIT_COL);
    fill_cells(status_attr | ' ', cells, FIND_MAX + 1);
    copy_cells(edit, cells, len, status_attr);
    int16_t first = whole ? 0 : pos, last = whole ? (int16_t)(len - 1) : pos;
    for (int16_t c = first; c <= last; c++) cells[c] = (uint16_t)((cells[c] & 0xFF) | (select_attr << 8));
    show_row();
}

// 1 with the text to look for in search_text, 0 when left with Esc (or
// Enter on an empty text).
static int16_t edit_text() {
    int16_t len = copy_text(edit, search_text, FIND_MAX + 1), pos = len;
    bool whole = len > 0;
    cover_row(find_word);
    for (;;) {
        draw_prompt(len, pos, whole);
        int16_t k = get_key();
        if (k == key::ESC || k == key::ENTER) {
            uncover_row();
            if (k == key::ESC) return 0;
            if (!len) {
                beep();                  // nothing to look for; the last text stays
                return 0;
            }
            copy_text(search_text, edit, FIND_MAX + 1);
            return 1;
        }
        bool typed = k >= ' ' && k < 0x7F;
        if (whole && (typed || k == key::BACKSPACE)) {
            len = pos = 0;
            edit[0] = 0;
            if (!typed) {
                whole = false;
                continue;
            }
        }
        whole = false;
        if (typed && len < FIND_MAX) {
            for (int16_t i = ++len; i > pos; i--) edit[i] = edit[i - 1];
            edit[pos++] = (char)k;
        } else if (k == key::BACKSPACE && pos > 0) {
            for (int16_t i = --pos; i < len; i++) edit[i] = edit[i + 1];
            len--;
        } else if (k == key::HOME) {
            pos = 0;
        } else if (k == key::END) {
            pos = len;
        } else if (k == key::LEFT && pos > 0) {
            pos--;
        } else if (k == key::RIGHT && pos < len) {
            pos++;
        } else {
            beep();                      // full, at an end, or no key of the prompt
        }
    }
}

static void not_found() {
    cover_row(not_found_word);
    show_row();
    beep();
    uint32_t since = clock_ticks(), now;
    while (!key_ready() && (now = clock_ticks()) >= since && now - since < MOMENT) {
    }
    uncover_row();
}

static void search() {
    if (!find_next()) not_found();
}

void find_prompt() {
    if (edit_text()) search();
}

void find_again() {
    if (search_text[0])
        search();
    else
        beep();
}
