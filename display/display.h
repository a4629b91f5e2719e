// Display: the shadow screen and page rendering, message boxes with the error
// texts, and access to the video adapter.
#pragma once
#include <stdint.h>
#include "platform/platform.h"

constexpr int16_t SCREEN_COLS = 80;
constexpr int16_t SCREEN_ROWS = 25;
constexpr int16_t SCREEN_CELLS = SCREEN_COLS * SCREEN_ROWS;
constexpr int16_t SCREEN_BYTES = SCREEN_CELLS * 2;         // 4000
constexpr int16_t STATUS_ROW = 24;

// ---------------------------------------------------------------- shadow.cpp
// One cell: character in the low byte (first in memory), attribute in the high.
extern uint16_t shadow_screen[SCREEN_CELLS];
static_assert(sizeof(shadow_screen) == 4000, "a screen is 4000 bytes");

inline uint16_t *cell_at(int16_t row, int16_t col) { return shadow_screen + row * SCREEN_COLS + col; }

void copy_bytes(const void *src, void *dst, int16_t count);
void copy_cells(const char *text, uint16_t *dst, int16_t count, uint16_t colour);
void fill_cells(uint16_t value, uint16_t *dst, int16_t count);
int16_t put_text(const char *text, int16_t row, int16_t col, uint16_t colour);
void join_texts(char *dst, const char *a, const char *b, const char *c, const char *d);

// ---------------------------------------------------------------- render.cpp
void paint_row(uint8_t attr, int16_t line, int16_t first, int16_t last);
void show_selection(int16_t line, int16_t start, int16_t end, int16_t offset);
void render_page(int16_t line, int16_t offset);

// ---------------------------------------------------------------- msgbox.cpp
constexpr int16_t ERR_WRITE = 10, ERR_READ = 11, ERR_BAD_FAT = 13, ERR_NOT_FOUND = 14,
                  ERR_CLOSE = 15, ERR_UNKNOWN = 16, ERR_DEVICE = 17, ERR_NO_DIR = 18,
                  ERR_BAD_DRIVE = 19, ERR_NO_MEMORY = 20, ERR_NO_DRIVE = 21, ERR_TERMINATED = 22,
                  ERR_TOO_MANY_FILES = 24, ERR_ACCESS_DENIED = 25, ERR_HOOKED_AFTER = 26;
constexpr int16_t ERR_COUNT = 27;        // 0-22 and 24-26 shown, 23 is the empty subject
constexpr int16_t ERR_EMPTY_SUBJECT = 23;
const char *error_text(int16_t index);  // 0 to ERR_COUNT - 1
// Both in the file buffer (docs.h): the box's message, and the rows under
// the box while it shows.
extern char *const msg_text;
extern uint16_t *const box_save;
extern char drive_text[2];
extern uint16_t crit_ax, crit_di;
extern far_ptr crit_dev;                 // attribute word of the failing device

void error_box(const char *subject, int16_t index);
void crit_error_box();
void draw_box(int16_t row, int16_t col, int16_t height, int16_t width, uint16_t colour, int16_t style);
void wait_notice(int16_t on);

// ---------------------------------------------------------------- video.cpp
extern uint16_t video_seg;               // where the text screen is, from the mode at each popup
extern uint16_t cga_snow;                // copies wait for retrace and blank the display
extern uint16_t cga_present;             // the adapter is a plain colour one, which shows snow
extern uint8_t saved_screen[4000];
extern uint16_t save_row, save_col, save_shape;
extern uint16_t page_start;              // offset of the page shown, from the BIOS at each popup
extern uint8_t page_shown;

void detect_adapter();
void select_screen(uint8_t mode);        // 3 or 7, as the BIOS records it
int16_t ega_present();
void video_put(const void *src, uint16_t offset, uint16_t count);
void show_shadow();                      // the whole shadow screen onto the screen
void video_get(uint16_t offset, void *dst, uint16_t count);
void cursor_read(uint16_t *row, uint16_t *col, uint16_t *shape);
void cursor_shape(uint16_t shape);
void cursor_move(uint16_t row, uint16_t col);
void cursor_set(uint16_t row, uint16_t col, uint16_t shape);
uint8_t video_mode();
void save_user_screen();
void restore_user_screen();
