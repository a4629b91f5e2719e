// Moving between documents: following the selected link, going back through
// the history, "HELP.TXT" (F1) and "START.TXT" (Ctrl+Home, idle timeout).
#include "viewer/viewer.h"
#include "display/display.h"
#include "display/text.h"

const char START_DOC[] = "START.TXT";
static const char HELP_DOC[] = "HELP.TXT";

static uint8_t cell_char(const uint16_t *cell) { return (uint8_t)(*cell & 0xFF); }

// A screen page's selection, recorded as byte offsets of its two mark cells
// (two equal values when nothing is selected).
void note_screen_selection() {
    cur_line = -1;
    link_start = sel_first ? (int16_t)((sel_first - scr_first) * 2) : -1;
    link_end = sel_last ? (int16_t)((sel_last - scr_first) * 2) : -1;
}

// Hands the document just opened to the loader for its kind.
static void load_opened(const char *name, const char *arg, int16_t start, int16_t end, int16_t line) {
    if (page_kind == PAGE_SCREEN)
        load_screen(name, cur_file, start, end);
    else
        load_text(name, arg, cur_file, line);
}

// Kept out of line: its callers are several, and a call is smaller than a copy.
__attribute__((noinline)) static int16_t open_doc(const char *name) {
    cur_file = open_document(name, &page_kind);
    return cur_file != nullptr;
}

// The help directory before open_in changed it, kept in link_arg: that
// holds a link's argument only from taking a link to following it, and
// open_in is not part of following a link.
static_assert(sizeof link_arg >= DIR_SIZE, "a directory fits link_arg");
static char *const came_from = link_arg;

// Enters dir and opens name there.  When the document cannot be opened the
// help directory (and DOS's) goes back to where it was, so the page still
// shown resolves its links where they came from.
static int16_t open_in(const char *dir, const char *name) {
    copy_bytes(help_dir, came_from, DIR_SIZE);
    if (!enter_dir(dir)) return 0;
    if (open_doc(name)) return 1;
    enter_dir(came_from);
    return 0;
}

// Fills link_name and link_arg from the selected link; 0 when none is.
static int16_t take_selected_link() {
    if (scr_first) {
        if (!sel_first || !sel_last || cell_char(sel_first) != link_open || cell_char(sel_last) != link_close)
            return 0;
        note_screen_selection();
        screen_link_text(link_name);
        link_arg[0] = 0;
        return 1;
    }
    if (line_count <= 0 || cur_line < 0 || cur_line >= line_count || link_start < 0 || link_end < 0)
        return 0;
    const char *text = line_text(cur_line);
    int16_t len = text_len(text);
    if (link_start >= len || link_end >= len) return 0;
    if ((uint8_t)text[link_start] != link_open || (uint8_t)text[link_end] != link_close) return 0;
    split_link(link_name, link_arg);
    return 1;
}

void follow_link() {
    if (!take_selected_link()) {
        beep();
        return;
    }
    if (!history_push()) return;
    if (same_text_nocase(link_name, "CD")) {
        // The new help directory stays even when its START.TXT is missing.
        if (!enter_dir(link_arg) || !open_doc(START_DOC)) {
            history_undo();
            return;
        }
        load_opened(START_DOC, "", -1, -1, -1);
        return;
    }
    if (!open_doc(link_name)) {
        history_undo();
        return;
    }
    load_opened(link_name, link_arg, -1, -1, -1);
}

void go_back() {
    hist_node *r = hist_newest;
    if (!r) {
        beep();
        return;
    }
    if (same_text_nocase(r->text, "NONAME")) {
        if (enter_dir(text_after(r->text)))
            load_capture(r->line, r->link_start, r->link_end);   // empties the history
        return;
    }
    if (!open_in(text_after(r->text), r->text)) return;   // the record stays for a later Left
    load_opened(r->text, "", r->link_start, r->link_end, r->line);
    history_drop();
}

void show_help() {
    if (page_kind == PAGE_SCREEN) note_screen_selection();
    if (!history_push()) return;
    if (!open_in(home_dir, HELP_DOC)) {
        history_undo();
        return;
    }
    load_opened(HELP_DOC, "", -1, -1, -1);
}

void go_start() {
    if (!open_in(home_dir, START_DOC)) return;
    history_reset();
    load_opened(START_DOC, "", -1, -1, -1);
}
