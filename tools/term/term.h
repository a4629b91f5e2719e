// The terminal edition's front end: the terminal in raw mode, the PC screen
// drawn on it, and terminal input turned into BIOS key words.
#pragma once
#include <cstdint>
#include <deque>
#include <string>

// ---------------------------------------------------------------- terminal.cpp
// Raw mode, the alternate screen, no cursor; restored by term_leave, at exit
// and on SIGTERM / SIGHUP.
bool term_enter();
// The terminal's columns and rows; false when it does not say.
bool term_size(int &cols, int &rows);
void term_leave();
// Draws the rows of the 4000-byte screen that differ from what was drawn last.
void term_draw(const uint8_t *cells);
void term_bell();
// Waits up to ms milliseconds for input and appends what arrived; false
// when the terminal is gone.
bool term_read(std::string &pending, int ms);

// ---------------------------------------------------------------- keys.cpp
// Takes complete keys off the front of pending and appends their BIOS key
// words (scan << 8 | character).  An escape sequence still incomplete stays
// in pending unless flush is set (then a lone ESC is the Esc key).
void decode_keys(std::string &pending, std::deque<uint16_t> &keys, bool flush);
