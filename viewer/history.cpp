// The history of 32 recorded positions, kept in fixed records that a free
// list recycles; a full history gives up its oldest position.
#include "viewer/viewer.h"
#include "display/display.h"
#include "display/text.h"

hist_node hist_nodes[HIST_SIZE];
hist_node *hist_free, *hist_oldest, *hist_newest;

// A push into a full history gives up the oldest position.  Until the next
// push that position is kept, so that a link that then cannot be followed
// leaves the history exactly as it was.  It waits in the line buffer: an
// undo comes right after its push, when the document to go to would not
// open, and in between only documents are opened and boxes shown, which
// read no line.
static char *const given_up = line_buf;
static_assert(sizeof line_buf >= sizeof(hist_node), "a record fits the line buffer");
static hist_node *recycled;             // the record that held it, or null

void history_reset() {
    for (int16_t i = 0; i < HIST_SIZE; i++) {
        hist_nodes[i].next = (uint8_t)(i + 1 < HIST_SIZE ? i + 2 : 0);
        hist_nodes[i].prev = (uint8_t)i;
    }
    hist_newest = hist_oldest = nullptr;
    hist_free = &hist_nodes[0];
    recycled = nullptr;
}

hist_node *history_take() {
    hist_node **head = hist_free ? &hist_free : &hist_oldest;
    hist_node *r = *head;
    recycled = nullptr;
    if (!r) return nullptr;
    if (head == &hist_oldest) {
        copy_bytes(r, given_up, sizeof *r);
        recycled = r;
    }
    *head = hist_at(r->next);
    if (*head) (*head)->prev = 0;
    return r;
}

hist_node *history_make(const char *name, int16_t line, int16_t start, int16_t end) {
    int16_t name_size = text_len(name) + 1, dir_size = text_len(help_dir) + 1;
    if (name_size + dir_size > (int16_t)sizeof(hist_nodes[0].text)) return nullptr;
    hist_node *r = history_take();
    if (!r) return nullptr;
    r->line = line;
    r->link_start = start;
    r->link_end = end;
    copy_bytes(name, r->text, name_size);
    copy_bytes(help_dir, r->text + name_size, dir_size);
    r->next = r->prev = 0;
    return r;
}

int16_t history_push() {
    hist_node *r = history_make(doc_name, cur_line, link_start, link_end);
    if (!r) {
        error_box(doc_name, ERR_NO_MEMORY);
        return 0;
    }
    if (hist_newest) {
        r->prev = hist_link(hist_newest);
        hist_newest->next = hist_link(r);
    } else {
        hist_oldest = r;
    }
    hist_newest = r;
    return 1;
}

void history_drop() {
    hist_node *p = hist_newest;
    hist_newest = hist_at(p->prev);
    if (hist_newest)
        hist_newest->next = 0;
    else
        hist_oldest = nullptr;
    p->prev = 0;
    p->next = hist_link(hist_free);
    if (hist_free) hist_free->prev = hist_link(p);
    hist_free = p;
}

void history_undo() {
    hist_node *r = hist_newest;
    history_drop();
    if (r != recycled) return;
    hist_free = hist_at(r->next);        // back off the free list: the history was full
    if (hist_free) hist_free->prev = 0;
    copy_bytes(given_up, r, sizeof *r);
    r->prev = 0;
    r->next = hist_link(hist_oldest);
    if (hist_oldest)
        hist_oldest->prev = hist_link(r);
    else
        hist_newest = r;
    hist_oldest = r;
    recycled = nullptr;
}

const char *text_after(const char *text) { return text + text_len(text) + 1; }
