// The current document: its state, opening and loading, link targets.
#include "docs/docs.h"
#include "display/display.h"
#include "display/text.h"
#include "viewer/viewer.h"

int16_t page_kind;
uint16_t *scr_first, *scr_last;
uint16_t line_table[MAX_LINES];
int16_t line_count;
char text_pool[POOL_SIZE];
int16_t pool_used;
int16_t page_top, page_bottom, cur_line;
int16_t link_start, link_end;
int16_t link_shown;
int16_t hscroll;
char doc_name[NAME_SIZE];
char search_text[68];
file_block *cur_file;
char line_buf[256];
char link_name[NAME_SIZE];
char link_arg[ARG_SIZE];

constexpr int16_t SEARCH_MAX = 66;

// Nothing of the current document changes unless the first read succeeds.
file_block *open_document(const char *name, int16_t *kind) {
    file_block *f = file_open(name, OPEN_READ);
    if (!f) return nullptr;
    if (!file_fill(f)) {
        file_close(f);
        return nullptr;
    }
    if (f->count == SCREEN_BYTES) {
        copy_bytes(f->buffer, shadow_screen, SCREEN_BYTES);
        scr_first = shadow_screen;
        scr_last = shadow_screen + SCREEN_CELLS - 1;
        *kind = PAGE_SCREEN;
    } else {
        scr_first = scr_last = nullptr;
        *kind = PAGE_TEXT;
    }
    return f;
}

char *pool_alloc(int16_t n) {
    if (pool_used + n > POOL_LIMIT) return nullptr;
    char *p = text_pool + pool_used;
    pool_used += n;
    return p;
}

// After a failed read the buffer is used up although its last byte ended
// neither the line nor the text.  Reading on would fail again or carry on
// behind the lost bytes, in the middle of a line.
bool read_failed(const file_block *file) {
    if (file->count <= 0 || file->pos < file->count) return false;
    uint8_t last = file->buffer[file->count - 1];
    return last != '\n' && last != 0x1A;
}

// Lines beyond the line table or the pool are dropped without a word; a read
// failure ends the document with the lines read before it.
// A line is read straight into the pool while the longest one still fits
// there, near the pool's end through the line buffer.
static void read_lines(file_block *file) {
    while (line_count < MAX_LINES) {
        char *at = text_pool + pool_used;
        if (POOL_LIMIT - pool_used < (int16_t)sizeof line_buf) at = line_buf;
        int16_t n = file_read_line(at, sizeof line_buf, file);
        if (n <= 0) break;
        char *p = pool_alloc(n);
        if (!p) break;
        if (p != at) copy_bytes(at, p, n);
        set_line(line_count++, p);
        if (file->pos >= file->count && read_failed(file)) break;
    }
}

// The search text behind the first "-", or null when the argument is no search.
const char *search_of(const char *argument) {
    while (*argument && *argument != '-') argument++;
    return (*argument && argument[1]) ? argument + 1 : nullptr;
}

void load_text(const char *name, const char *argument, file_block *file, int16_t line) {
    copy_text(doc_name, name, NAME_SIZE);
    pool_used = line_count = cur_line = 0;
    read_lines(file);
    file_close(file);

    int16_t start = -1, end = -1;
    if (*argument) {
        const char *search = search_of(argument);
        if (search) {
            copy_text(search_text, search, SEARCH_MAX + 1);
            line = find_text(0, 0, &start, &end);
        } else {
            line = link_target(argument);
        }
    }
    if (line < 0 || line >= line_count) {
        show_first_link(0);
        return;
    }
    if (start < 0 && !find_link(line_text(line), &start, &end)) start = end = -1;
    select_link(line, start, end);
}

// A place whose byte differs from the pattern's first in more than the
// bit that makes the case of a letter cannot start it: passed over at once.
int16_t match_text(const char *text, const char *pattern) {
    char first = *pattern;
    for (int16_t pos = 0; text[pos]; pos++) {
        if ((text[pos] ^ first) & 0xDF && first) continue;
        int16_t i = 0;
        while (pattern[i] && to_upper(text[pos + i]) == to_upper(pattern[i])) i++;
        if (!pattern[i]) return pos;
    }
    return -1;
}

int16_t find_text(int16_t line, int16_t column, int16_t *start, int16_t *end) {
    for (; line < line_count; line++, column = 0) {
        int16_t r = match_text(line_text(line) + column, search_text);
        if (r >= 0) {
            *start = column + r;
            *end = *start + text_len(search_text) - 1;
            return line;
        }
    }
    return -1;
}

// "page [line]": page 1-15, line 0-24 (0 or none is the first line).
int16_t link_target(const char *argument) {
    int16_t page, line;
    if (!parse_page_line(&page, &line, 16, 25, argument)) return -1;
    return PAGE_LINES * page + line - (PAGE_LINES + 1);
}

int16_t parse_page_line(int16_t *page, int16_t *line, int16_t page_limit, int16_t line_limit,
                        const char *argument) {
    const char *cursor = argument;
    *page = parse_number(&cursor, page_limit);
    if (*page <= 0) return 0;
    *line = parse_number(&cursor, line_limit);
    if (*line < 0) return 0;
    if (*line == 0) *line = 1;
    return 1;
}

int16_t parse_number(const char **cursor, int16_t limit) {
    const char *p = *cursor;
    int16_t value = 0;
    while (*p == ' ') p++;
    for (; *p >= '0' && *p <= '9'; p++) {
        int next = value * 10 + (*p - '0');
        if (next >= limit) return -1;
        value = (int16_t)next;
    }
    if (*p && *p != ' ') return -1;
    *cursor = p;
    return value;
}

void copy_limited(char *target, const char *source, int16_t n) {
    while (n-- > 0 && *source) *target++ = *source++;
    *target = 0;
}
