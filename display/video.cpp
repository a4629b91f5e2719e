// Video memory, the cursor and the video mode; the user's screen saved and
// put back around a popup.
#include "display/display.h"

uint16_t video_seg = 0xB800;
uint16_t cga_snow;
uint16_t cga_present;
uint8_t saved_screen[4000];
uint16_t save_row, save_col, save_shape;
// The page the display shows, taken at each popup: the viewer is drawn
// there, and its cursor is that page's.
uint16_t page_start;
uint8_t page_shown;

constexpr uint16_t CGA_STATUS = 0x3DA;   // bit 3: vertical retrace
constexpr uint16_t CGA_MODE = 0x3D8;
constexpr uint8_t CGA_VIDEO_ON = 0x08;

TRANSIENT void detect_adapter() {
    uint16_t mono = (bios_equipment() & 0x30) == 0x30;
    cga_present = !mono && !ega_present();
    select_screen(mono ? 7 : 3);
}

// A program may change the mode at any time, and an EGA or VGA shows mode 7
// from B000h as well: the mode of the moment says where the screen is.
// Mode 7 never lies on a plain colour adapter, nor shows its snow.
void select_screen(uint8_t mode) {
    video_seg = mode == 7 ? 0xB000 : 0xB800;
    cga_snow = mode == 7 ? 0 : cga_present;
}

// A BIOS without the EGA call leaves BL at 10h.
int16_t ega_present() {
    uint16_t bx = bios_ega_info();
    return (bx & 0xFF) <= 3 && (bx >> 8) <= 1;
}

// A plain colour adapter shows snow when its memory is touched during the
// visible scan: start in a retrace and keep the display blanked throughout.
// The mode register is write-only: the BIOS keeps what the program last
// wrote (blinking off for bright backgrounds, say), and that goes back.
static void snow_off() {
    while (!(port_in(CGA_STATUS) & 0x08)) {
    }
    port_out(CGA_MODE, (uint8_t)(peek_byte(BDA_SEG, BDA(cga_mode)) & ~CGA_VIDEO_ON));
}

static void snow_on() { port_out(CGA_MODE, (uint8_t)peek_byte(BDA_SEG, BDA(cga_mode))); }

void video_put(const void *src, uint16_t offset, uint16_t count) {
    if (cga_snow) snow_off();
    far_write(video_seg, (uint16_t)(page_start + offset), src, count);
    if (cga_snow) snow_on();
}

void video_get(uint16_t offset, void *dst, uint16_t count) {
    if (cga_snow) snow_off();
    far_read(video_seg, (uint16_t)(page_start + offset), dst, count);
    if (cga_snow) snow_on();
}

// Out of line: every full redraw ends with it.
__attribute__((noinline)) void show_shadow() { video_put(shadow_screen, 0, SCREEN_BYTES); }

void cursor_read(uint16_t *row, uint16_t *col, uint16_t *shape) { bios_cursor_read(row, col, shape, page_shown); }
void cursor_shape(uint16_t shape) { bios_cursor_shape(shape); }
void cursor_move(uint16_t row, uint16_t col) { bios_cursor_move(row, col, page_shown); }

void cursor_set(uint16_t row, uint16_t col, uint16_t shape) {
    cursor_move(row, col);
    cursor_shape(shape);
}

uint8_t video_mode() { return bios_video_mode(); }

void save_user_screen() {
    page_start = peek_word(BDA_SEG, BDA(page_start));
    page_shown = (uint8_t)peek_byte(BDA_SEG, BDA(active_page));
    cursor_read(&save_row, &save_col, &save_shape);
    video_get(0, saved_screen, sizeof saved_screen);
}

void restore_user_screen() {
    video_put(saved_screen, 0, sizeof saved_screen);
    cursor_set(save_row, save_col, save_shape);
}
