// The customer card of DEMO.COM: its fields, its keys and its screen, kept
// free of DOS and BIOS calls so that the host tests run the very same code.
#pragma once
#include <stdint.h>

constexpr int16_t DEMO_FIELDS = 5;

extern uint16_t demo_screen[2000];       // 80 x 25 cells: character low, attribute high
extern int16_t demo_field;               // field under the cursor, 0-4
extern int16_t demo_cursor_row, demo_cursor_col;

void demo_reset();                       // empty card, cursor in the first field
void demo_draw();                        // composes demo_screen and the cursor position
// One key as INT 16h AH=00h gives it (scan code high, character low);
// 0 when it ends the program (Esc), else 1.  Redraw afterwards.
int16_t demo_key(uint16_t key);
