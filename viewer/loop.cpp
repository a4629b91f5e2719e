// The viewer's key loop: keys in, one action each, the idle return to the
// start document, and the three keys that end a popup.
#include "viewer/viewer.h"
#include "display/display.h"

uint16_t idle_limit = 3276;              // ticks, about three minutes

constexpr uint16_t HIDDEN_CURSOR = 0x0F00;

// A key that needs a text page with lines; anything else beeps.
// Compared one by one: a jump table would take four bytes a case (clang,
// for the fuzzing build, has no such attribute).
#if defined(__clang__)
#define NO_JUMP_TABLE
#else
#define NO_JUMP_TABLE __attribute__((optimize("no-jump-tables")))
#endif

NO_JUMP_TABLE static void text_key(int16_t k) {
    if (scr_first || line_count <= 0) {
        beep();
        return;
    }
    switch (k) {
    case key::PGUP: page_up(); break;
    case key::PGDN: page_down(); break;
    case key::HOME: page_home(); break;
    case key::END: page_end(); break;
    case key::PLUS: line_down(); break;
    case key::MINUS: line_up(); break;
    case key::CTRL_LEFT: shift_left(); break;
    case key::CTRL_RIGHT: shift_right(); break;
    case key::UP: link_prev(); break;
    case key::DOWN: link_next(); break;
    default: beep(); break;
    }
}

// Up and Down move between links on either kind of page.
static void dispatch(int16_t k) {
    switch (k) {
    case key::ALT_P: print_document(); break;
    case key::F1: show_help(); break;
    case key::CTRL_HOME: go_start(); break;
    case key::ENTER:
    case key::RIGHT: follow_link(); break;
    case key::LEFT: go_back(); break;
    case key::SLASH:
    case key::ALT_F: find_prompt(); break;
    case key::F3:
    case key::NEXT: find_again(); break;
    case key::UP:
        if (scr_first) screen_prev(); else text_key(k);
        break;
    case key::DOWN:
        if (scr_first) screen_next(); else text_key(k);
        break;
    default: text_key(k); break;
    }
}

// The next key, or Ctrl+Home once the user has left the keyboard alone for
// longer than idle_limit.  A tick count below the last key's time means the
// BIOS count went back to 0 at midnight: the idle clock starts again rather
// than throwing a reader out of the page at midnight.
static int16_t next_key() {
    for (;;) {
        if (key_ready()) return get_key();
        uint32_t now = clock_ticks();
        if (now < last_key_time) {
            last_key_time = now;
            continue;
        }
        if (now - last_key_time > idle_limit) {
            last_key_time = now;
            return key::CTRL_HOME;
        }
    }
}

int16_t viewer_loop() {
    cursor_shape(HIDDEN_CURSOR);
    show_shadow();
    last_key_time = clock_ticks();
    for (;;) {
        int16_t k = next_key();
        if (k == key::ESC || k == key::ALT_T || k == key::ALT_S) return k;
        dispatch(k);
        // Idle time counts from here: a long print-out is no idleness.
        last_key_time = clock_ticks();
    }
}
