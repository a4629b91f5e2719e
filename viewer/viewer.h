// Viewer: the key loop and key map, text pages and their keys, links on
// screen-image pages, link following and history, printing, and the
// keyboard, clock and speaker.
#pragma once
#include <stdint.h>
#include "docs/docs.h"

// ---------------------------------------------------------------- key codes
// The character of a key, or 80h OR the scan code of a key without one.
namespace key {
constexpr int16_t BACKSPACE = 0x08, ENTER = 0x0D, ESC = 0x1B, PLUS = 0x2B, MINUS = 0x2D;
constexpr int16_t SLASH = 0x2F, NEXT = 0x6E;       // '/' and 'n'
constexpr int16_t ALT_T = 0x94, ALT_P = 0x99, ALT_S = 0x9F, ALT_F = 0xA1, F1 = 0xBB, F3 = 0xBD;
constexpr int16_t HOME = 0xC7, UP = 0xC8, PGUP = 0xC9, LEFT = 0xCB, RIGHT = 0xCD;
constexpr int16_t END = 0xCF, DOWN = 0xD0, PGDN = 0xD1;
constexpr int16_t CTRL_LEFT = 0xF3, CTRL_RIGHT = 0xF4, CTRL_HOME = 0xF7;
}

// ---------------------------------------------------------------- loop.cpp
extern uint16_t idle_limit;
int16_t viewer_loop();

// ---------------------------------------------------------------- textview.cpp
int16_t find_link(const char *text, int16_t *start, int16_t *end);
int16_t find_link_down(int16_t first, int16_t last, int16_t *start, int16_t *end);
int16_t find_visible_link(int16_t line, int16_t offset, int16_t *start, int16_t *end);
int16_t fit_offset(int16_t start, int16_t end);
void show_page(int16_t line, int16_t offset);
void select_link(int16_t line, int16_t start, int16_t end);
void show_plain(int16_t line);
void show_first_link(int16_t line);
void split_link(char *name, char *arg);

// ---------------------------------------------------------------- textkeys.cpp
int16_t find_link_back(const char *begin, int16_t from, int16_t *start, int16_t *end);
int16_t find_link_up(int16_t from, int16_t to, int16_t *start, int16_t *end);
void scroll_page(int16_t top, int16_t bottom, int16_t line);
void set_offset(int16_t shown, int16_t line, int16_t offset);
void move_cursor(int16_t old_line, int16_t new_line);
void cursor_to_middle();
void line_down();
void line_up();
void page_home();
void page_end();
void page_up();
void page_down();
void link_next();
void link_prev();
void shift_left();
void shift_right();

// ---------------------------------------------------------------- screenpage.cpp
extern uint16_t *sel_first, *sel_last;
void cell_pos(const uint16_t *cell, int16_t *row, int16_t *col);
uint16_t *find_mark_fwd(uint16_t *cell, uint8_t ch);
uint16_t *find_mark_back(uint16_t *cell, uint8_t ch);
int16_t same_row(const uint16_t *a, const uint16_t *b);
int16_t next_screen_link(uint16_t *cell, uint16_t **open, uint16_t **close);
int16_t prev_screen_link(uint16_t *cell, uint16_t **open, uint16_t **close);
void select_screen_link(uint16_t *open, uint16_t *close);
void screen_next();
void screen_prev();
void screen_link_text(char *name);
void load_screen(const char *name, file_block *file, int16_t open_off, int16_t close_off);

// ---------------------------------------------------------------- history.cpp
constexpr int HIST_SIZE = 32;
struct hist_node {
    int16_t line;
    int16_t link_start;
    int16_t link_end;
    char text[80];               // name, NUL, help directory, NUL
    uint8_t next;                // the neighbours, as hist_link() gives them
    uint8_t prev;
};
extern hist_node hist_nodes[HIST_SIZE];
extern hist_node *hist_free, *hist_oldest, *hist_newest;
// A record's neighbours are kept as 1 + their place in hist_nodes, 0 for
// none: a byte each, where a pointer would take four in the DOS build.
inline hist_node *hist_at(uint8_t link) { return link ? &hist_nodes[link - 1] : nullptr; }
inline uint8_t hist_link(const hist_node *r) { return r ? (uint8_t)(r - hist_nodes + 1) : 0; }

void history_reset();
hist_node *history_take();
hist_node *history_make(const char *name, int16_t line, int16_t start, int16_t end);
int16_t history_push();
void history_drop();
void history_undo();             // takes back the push just made, the oldest position too
const char *text_after(const char *text);

// ---------------------------------------------------------------- follow.cpp
void note_screen_selection();    // a screen page's selection into cur_line, link_start, link_end
void follow_link();
void go_back();
void show_help();
void go_start();
extern const char START_DOC[];           // "START.TXT", the help set's first document

// ---------------------------------------------------------------- findtext.cpp, prompt.cpp
constexpr int16_t FIND_MAX = 66;         // the longest text Find takes, as a search link
int16_t find_next();                     // 1 shown, 0 found nowhere, -1 stopped (view as it was)
void find_prompt();                      // '/' and Alt+F
void find_again();                       // F3 and 'n'

// ---------------------------------------------------------------- print.cpp
void print_document();

// ---------------------------------------------------------------- keyboard.cpp
extern uint32_t last_key_time;
int16_t get_key();
int16_t read_key();
int16_t key_ready();
uint32_t clock_ticks();
void beep();
void tone_start();                       // a short tone, ended by tone_tick
void tone_tick();                        // at every timer tick
void speaker_tone(uint16_t pattern, uint16_t step_delay, uint16_t steps, uint16_t divisor);
