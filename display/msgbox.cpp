// Message boxes with the fixed error texts, critical-error messages and the
// "Please Wait" notice.
#include "display/display.h"
#include "display/text.h"
#include "docs/docs.h"
#include "viewer/viewer.h"

// 0-12 are the codes DOS hands to a critical-error handler, so such a code
// is its own index; 23 is only ever used as an empty subject.
// The texts one after another, each ended by its NUL: a text is found by
// counting the NULs before it, where a table would take a pointer a text.
static constexpr char error_words[] =
    "write-protected diskette\0"
    "unknown unit\0"
    "drive not ready\0"
    "unknown command\0"
    "data error (CRC)\0"
    "bad request structure length\0"
    "seek error\0"
    "unknown media type\0"
    "sector not found\0"
    "printer out of paper\0"
    "write error\0"
    "read error\0"
    "general failure\0"
    "bad File Allocation Table\0"
    "file not found\0"
    "close error\0"
    "unknown error\0"
    "device name\0"
    "no such directory\0"
    "invalid drive\0"
    "not enough memory\0"
    "no such drive\0"
    "program terminated\0"
    "\0"
    "too many open files\0"
    "access denied\0"
    "cannot be removed: a later program hooked in\0";
constexpr int16_t nuls_in(const char *s, int16_t n) {
    int16_t c = 0;
    for (int16_t i = 0; i < n; i++) c = (int16_t)(c + !s[i]);
    return c;
}
static_assert(nuls_in(error_words, sizeof error_words) == ERR_COUNT + 1, "one text for each index");

const char *error_text(int16_t index) {
    const char *t = error_words;
    for (; index > 0; index--)
        while (*t++) {
        }
    return t;
}

// In the file layer's buffer, which holds nothing that is still needed
// while a box shows: a box ends the read or the write it reports, and the
// other boxes come when no file is open.  A box's subject never lies there.
char *const msg_text = reinterpret_cast<char *>(doc_file.buffer) + MSG_AT;
uint16_t *const box_save = reinterpret_cast<uint16_t *>(doc_file.buffer);
char drive_text[2];
uint16_t crit_ax, crit_di;
far_ptr crit_dev;

static const char colon[] = ": ";
static const char hit_key[] = " -- HIT ANY KEY TO CONTINUE";
static const char wait_text[] = "Please Wait";

constexpr int16_t BOX_ROW = 11;
constexpr int16_t MSG_LIMIT = 74;        // a full message must be shorter
static_assert(MSG_SIZE >= MSG_LIMIT, "the longest message fits msg_text");
constexpr uint16_t NOTICE_OFFSET = (STATUS_ROW * SCREEN_COLS + 34) * 2;   // 3908

// Length of text, but counting stops at limit: a subject of any length is
// measured without running far past what could ever fit.
static int16_t len_upto(const char *text, int16_t limit) {
    int16_t n = 0;
    while (n < limit && text[n]) n++;
    return n;
}

// The subject goes first only when the whole message stays under 74
// characters; the longest error text plus the suffix always fits msg_text.
static void compose(const char *subject, const char *text) {
    int16_t full = len_upto(subject, MSG_LIMIT) + 2 + text_len(text) + 27;
    if (full < MSG_LIMIT) join_texts(msg_text, subject, colon, text, hit_key);
    else join_texts(msg_text, text, hit_key, "", "");
}

void error_box(const char *subject, int16_t index) {
    if (quiet) return;
    if (index < 0 || index >= ERR_COUNT || index == ERR_EMPTY_SUBJECT) index = ERR_UNKNOWN;
    compose(subject, error_text(index));
    int16_t len = text_len(msg_text);
    int16_t left = (SCREEN_COLS - len) / 2;
    copy_bytes(cell_at(BOX_ROW, 0), box_save, BOX_SAVE_BYTES);
    draw_box(BOX_ROW, left, 3, len + 4, box_attr, 2);
    copy_cells(msg_text, cell_at(BOX_ROW + 1, left + 2), len, box_attr);
    show_shadow();
    beep();
    get_key();
    copy_bytes(box_save, cell_at(BOX_ROW, 0), BOX_SAVE_BYTES);
    show_shadow();
}

void crit_error_box() {
    const char *none = error_text(ERR_EMPTY_SUBJECT);
    if (!(crit_ax & 0x8000)) {                       // disk error: name the drive
        drive_text[0] = (char)('A' + (crit_ax & 0xFF));
        drive_text[1] = 0;
        error_box(drive_text, (int16_t)crit_di);
    } else if (!(peek_word(crit_dev.seg, crit_dev.off) & 0x8000)) {
        error_box(none, ERR_BAD_FAT);                // block device
    } else {
        error_box(none, (int16_t)crit_di);           // character device
    }
}

// Frame characters: corners top left, top right, bottom left, bottom right,
// then vertical and horizontal sides.
static const uint8_t double_frame[6] = {0xC9, 0xBB, 0xC8, 0xBC, 0xBA, 0xCD};
static const uint8_t single_frame[6] = {0xDA, 0xBF, 0xC0, 0xD9, 0xB3, 0xC4};

static void frame_row(uint16_t *row, int16_t width, uint16_t attr, uint8_t first, uint8_t mid,
                      uint8_t last) {
    fill_cells(attr | mid, row + 1, width - 2);
    row[0] = attr | first;
    row[width - 1] = attr | last;
}

void draw_box(int16_t row, int16_t col, int16_t height, int16_t width, uint16_t colour,
              int16_t style) {
    const uint8_t *f = style == 2 ? double_frame : single_frame;
    uint16_t attr = colour & 0xFF00;
    for (int16_t r = row; r < row + height; r++) fill_cells(colour | ' ', cell_at(r, col), width);
    frame_row(cell_at(row, col), width, attr, f[0], f[5], f[1]);
    for (int16_t r = row + 1; r < row + height - 1; r++)
        frame_row(cell_at(r, col), width, attr, f[4], ' ', f[4]);
    frame_row(cell_at(row + height - 1, col), width, attr, f[2], f[5], f[3]);
}

// Writes straight to the status row; the shadow screen keeps the status
// line, and its cells put back what the notice covered.
void wait_notice(int16_t on) {
    uint16_t notice[11];
    const uint16_t *cells = cell_at(STATUS_ROW, 34);
    if (on) {
        copy_cells(wait_text, notice, 11, status_attr | 0x8000);
        cells = notice;
    }
    video_put(cells, NOTICE_OFFSET, 22);
}
