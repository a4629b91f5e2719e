// Find: search_text looked for from just after the selection to the end of
// the document, then through the help set's other documents as DOS lists
// them (START.TXT first), round to where it began.  A file's bytes are
// searched as they are read; only one whose bytes may hold the text is read
// again as lines, and only the one whose lines hold it is loaded.
#include "viewer/viewer.h"
#include "display/display.h"
#include "display/text.h"

static_assert(FIND_MAX == sizeof search_text - 2, "a found text fits search_text");

// ---------------------------------------------------------------- matching
static int16_t pat_len;

// A screen image's characters (every other byte), row by row through the
// line buffer: the first cell of the first match that starts at cell from
// or later, if it starts before cell limit; else -1.
static int16_t screen_match(const uint8_t *cells, int16_t from, int16_t limit) {
    for (int16_t row = (int16_t)(from / SCREEN_COLS), col = (int16_t)(from % SCREEN_COLS); row < SCREEN_ROWS;
         row++, col = 0) {
        for (int16_t c = 0; c < SCREEN_COLS; c++) {
            uint8_t ch = cells[(row * SCREEN_COLS + c) * 2];
            line_buf[c] = (char)(ch ? ch : ' ');      // a NUL cell shows as a blank
        }
        line_buf[SCREEN_COLS] = 0;
        int16_t m = match_text(line_buf + col, search_text);
        if (m >= 0) {
            int16_t first = (int16_t)(row * SCREEN_COLS + col + m);
            return first < limit ? first : -1;
        }
    }
    return -1;
}

// A text file read on from the first buffer already in, line by line as
// the loader reads it (tabs expanded, lines cut at 255 columns, at most
// MAX_LINES lines within the pool), but no line is kept: 1 when a line
// holds the text, 0 when none does.  A failed read has shown its message;
// the lines before it were searched.
static int16_t text_match(file_block *f) {
    int16_t pool = 0;
    for (int16_t lines = 0; lines < MAX_LINES; lines++) {
        int16_t n = file_read_line(line_buf, sizeof line_buf, f);
        if (n <= 0 || (pool = (int16_t)(pool + n)) > POOL_LIMIT) return 0;
        if (match_text(line_buf, search_text) >= 0) return 1;
        if (read_failed(f)) return 0;
    }
    return 0;
}

// The longest part of the text without a blank: a tab in a file shows as
// blanks, so a blank typed may stand for a tab there, while every other
// character of a match is in the file as typed.  A part longer than the
// file block keeps of a buffer is cut: its start still tells.
static int16_t run_at, run_len;
static_assert(__builtin_offsetof(file_block, buffer) == __builtin_offsetof(file_block, kept) + FILE_KEEP,
              "the kept bytes lie right in front of the buffer");

static void find_run() {
    run_len = 0;
    for (int16_t i = 0, len = 0; search_text[i]; i++) {
        len = search_text[i] == ' ' ? 0 : (int16_t)(len + 1);
        if (len > run_len) run_len = len, run_at = (int16_t)(i + 1 - len);
    }
    if (run_len > FILE_KEEP + 1) run_len = FILE_KEEP + 1;
}

// A text file's bytes from the first buffer already in to its end: 1 when
// they hold the run (its lines then decide), 0 when not, -1 when a read
// failed (shown).
static int16_t raw_match(file_block *f) {
    if (!run_len) return 1;                  // blanks alone: only the lines can tell
    for (int16_t keep = 0;;) {
        uint16_t n = (uint16_t)(keep + f->count);
        if (find_bytes(f->buffer - keep, n, search_text + run_at, (uint16_t)run_len, (uint8_t *)line_buf) < n) return 1;
        if (f->count < (int16_t)FILE_BUF_SIZE) return 0;   // DOS reads less only at a file's end
        keep = (int16_t)(run_len - 1);
        copy_bytes(f->buffer + FILE_BUF_SIZE - keep, f->buffer - keep, keep);
        if (!file_fill(f)) return -1;
    }
}

// ---------------------------------------------------------------- the documents
// The help directory's files, then those of its subdirectories with
// three-character names that the file layer looks in: the files there
// whose names start with the directory's.  Programs are no documents.
// Two search records lie in the popup's DTA (the PSP's 128 bytes at 80h).
static far_ptr top_dta, sub_dta;
static char entry[18];                   // "ABC\NAME.EXT" or "NAME.EXT"
static const char *entry_name;           // the name a link would give
static bool find_failed;
static const char ALL[] = "*.*";

__attribute__((noinline)) static int16_t find_in(far_ptr dta, const char *pattern, uint16_t attr, bool first) {
    set_dta(dta);
    crit_flag = 0;
    int16_t found = first ? dos_find_first(pattern, attr) : dos_find_next();
    if (crit_flag) {
        crit_error_box();
        find_failed = true;
        return 0;
    }
    return found;
}

// The entry just found into dst; its attribute byte is the result.
__attribute__((noinline)) static uint8_t take_entry(far_ptr dta, char *dst) {
    far_read(dta.seg, (uint16_t)(dta.off + FIND_NAME), dst, 13);
    dst[12] = 0;
    return (uint8_t)peek_byte(dta.seg, (uint16_t)(dta.off + FIND_ATTR));
}

// START.TXT is the walk's first document wherever DOS lists it; programs
// are no documents.
__attribute__((noinline)) static bool is_document(const char *name) {
    if (same_text_nocase(name, START_DOC)) return false;
    while (*name && *name != '.') name++;
    return !same_text_nocase(name, ".COM") && !same_text_nocase(name, ".EXE");
}

// Where a document's match was: the first cell on a screen image.
static int16_t found_cell;

// 1 when the entry holds the text, 0 when not, -1 on a failure (shown):
// with raw, a text file whose bytes hold the run, which is then read again
// as lines.
__attribute__((noinline)) static int16_t scan_file(bool raw) {
    file_block *f = file_open(entry, OPEN_READ);
    if (!f) return -1;
    int16_t r = -1;
    if (file_fill(f)) {
        found_cell = -1;
        if (f->count == SCREEN_BYTES) {
            found_cell = screen_match(f->buffer, 0, SCREEN_CELLS);
            r = found_cell >= 0;
        } else {
            r = raw ? raw_match(f) : text_match(f);
        }
    }
    file_close(f);
    return r;
}

static int16_t scan_entry() {
    int16_t r = scan_file(true);
    return r > 0 && found_cell < 0 ? scan_file(false) : r;
}

// Each document in turn, while visit() gives 0 (the first other result
// ends the walk and is its result).
static int16_t visit();

// The documents that pattern lists, their names read into name: in a
// subdirectory only those whose names start with its own (entry holds
// "ABC\*.*" then), in the help directory all (name is entry).
static int16_t each_file(far_ptr dta, const char *pattern, char *name) {
    int16_t r = 0;
    entry_name = name;
    for (bool first = true; !r && find_in(dta, pattern, 0, first); first = false) {
        take_entry(dta, name);
        if (name[0] == entry[0] && name[1] == entry[1] && name[2] == entry[2] && is_document(name)) r = visit();
    }
    return r;
}

static int16_t walk() {
    copy_text(entry, START_DOC, sizeof entry);
    entry_name = entry;
    int16_t r = visit();
    if (!r) r = each_file(top_dta, ALL, entry);
    for (bool first = true; !r && find_in(top_dta, ALL, ATTR_DIR, first); first = false) {
        if (!(take_entry(top_dta, entry) & ATTR_DIR) || text_len(entry) != 3 || entry[1] == '.' || entry[2] == '.')
            continue;
        entry[3] = '\\';
        copy_text(entry + 4, ALL, 4);
        r = each_file(sub_dta, entry, entry + 4);
    }
    return find_failed ? -1 : r;
}

// Two walks: first the documents after the current one, then from the start
// up to it.  A document not in the list (NONAME, a name with a path) has
// every one searched in the second walk.
static bool second_walk;
static bool past_current;
constexpr int16_t AT_CURRENT = 2;

static int16_t visit() {
    if (same_text_nocase(entry_name, doc_name)) {
        if (second_walk) return AT_CURRENT;
        past_current = true;
        return 0;
    }
    if (!second_walk && !past_current) return 0;
    int16_t r = scan_entry();
    if (r) return r;
    if (key_ready()) {
        get_key();                      // the key that stops the search goes no further
        return -1;
    }
    return 0;
}

static int16_t scan_set() {
    top_dta = get_dta();
    sub_dta = far_ptr{(uint16_t)(top_dta.off + FIND_SIZE), top_dta.seg};
    far_ptr own = top_dta;
    find_failed = false;
    past_current = false;
    second_walk = false;
    int16_t r = walk();
    if (!r) {
        second_walk = true;
        r = walk();
    }
    set_dta(own);
    return r == AT_CURRENT ? 0 : r;
}

// ---------------------------------------------------------------- showing a match
static int16_t record() {
    if (page_kind == PAGE_SCREEN) note_screen_selection();
    return history_push();
}

static void select_cells(int16_t first) {
    select_screen_link(scr_first + first, scr_first + first + pat_len - 1);
}

// Loaded as a search link to it would be; a screen image blinks the text.
static int16_t land() {
    if (!record()) return -1;
    cur_file = open_document(entry_name, &page_kind);
    if (!cur_file) {
        history_undo();
        return -1;
    }
    if (page_kind == PAGE_SCREEN) {
        load_screen(entry_name, cur_file, -1, -1);
        if (found_cell >= 0) select_cells(found_cell);
    } else {
        link_arg[0] = '-';
        copy_text(link_arg + 1, search_text, sizeof search_text);
        load_text(entry_name, link_arg, cur_file, -1);
    }
    return 1;
}

// The current document, in memory: after the selection (or from the top of
// the page shown), or with before set from its start up to that place.
// 1 shown, 0 not there, -1 when the position could not be recorded (shown).
static int16_t in_current(bool before) {
    if (scr_first) {
        int16_t from = sel_last ? (int16_t)(sel_last - scr_first + 1) : 0;
        int16_t m = screen_match((const uint8_t *)scr_first, before ? 0 : from, before ? from : SCREEN_CELLS);
        if (m < 0) return 0;
        if (!record()) return -1;
        select_cells(m);
        return 1;
    }
    if (line_count <= 0) return 0;
    int16_t line = page_top, col = 0;
    if (link_shown && link_start >= 0) line = cur_line, col = (int16_t)(link_end + 1);
    else if (link_shown) line = (int16_t)(cur_line + 1);
    if (line < line_count && col > text_len(line_text(line))) line++, col = 0;
    int16_t start, end;
    int16_t at = find_text(before ? 0 : line, before ? 0 : col, &start, &end);
    if (at < 0 || (before && (at > line || (at == line && start >= col)))) return 0;
    if (!record()) return -1;
    select_link(at, start, end);
    return 1;
}

int16_t find_next() {
    pat_len = text_len(search_text);
    find_run();
    int16_t here = in_current(false);
    if (here) return here;
    wait_notice(1);
    int16_t r = scan_set();
    wait_notice(0);
    if (r) return r > 0 ? land() : -1;
    return in_current(true);
}
