// The customer card: five fields, the keys that move between them and edit
// them, and the screen with the help link of the field under the cursor.
#include "demo/form.h"

uint16_t demo_screen[2000];
int16_t demo_field;
int16_t demo_cursor_row, demo_cursor_col;

namespace {

constexpr uint8_t BACK = 0x17, BAR = 0x70, FRAME = 0x1F, LABEL = 0x1E, HINT = 0x1B;
constexpr uint8_t INPUT = 0x30, CURRENT = 0x2F, LINK = 0x1F, KEYS = 0x30;
constexpr int16_t INPUT_COL = 20, MAX_WIDTH = 50;
constexpr int16_t FRAME_TOP = 3, FRAME_BOTTOM = 15, FRAME_LEFT = 6, FRAME_RIGHT = 73;
constexpr int16_t HINT_ROW = 18, LINK_ROW = 23, KEYS_ROW = 24;

struct field_info {
    const char *label;
    const char *link;        // written on the screen for PopHelp to capture
    const char *hint;
    int16_t row, width;
};

// The link row is the only one that may hold an open mark: PopHelp takes
// the first row with a link, so nothing above it may look like one.
const field_info fields[DEMO_FIELDS] = {
    {"Name", "<DEMNAME.TXT>", "The customer's first name and surname, as letters are to show them.", 5, 40},
    {"Street", "<DEMSTRT.TXT>", "Street and house number, or a post office box.", 7, 40},
    {"City", "<DEMCITY.TXT>", "Postcode first, then the town.", 9, 30},
    {"Phone", "<DEMPHONE.TXT>", "The number to call in office hours, with its area code.", 11, 20},
    {"Notes", "<DEMNOTES.TXT>", "Anything worth remembering about this customer.", 13, MAX_WIDTH},
};

char text[DEMO_FIELDS][MAX_WIDTH + 1];
int16_t length[DEMO_FIELDS];

void fill(int16_t row, int16_t col, int16_t n, uint8_t ch, uint8_t attr) {
    uint16_t *p = demo_screen + row * 80 + col;
    while (n-- > 0) *p++ = (uint16_t)(attr << 8 | ch);
}

int16_t put(int16_t row, int16_t col, const char *s, uint8_t attr) {
    while (*s && col < 80) demo_screen[row * 80 + col++] = (uint16_t)(attr << 8 | (uint8_t)*s++);
    return col;
}

int16_t centre(const char *s) {
    int16_t n = 0;
    while (s[n]) n++;
    return (int16_t)((80 - n) / 2);
}

void draw_frame() {
    constexpr int16_t inner = FRAME_RIGHT - FRAME_LEFT - 1;
    fill(FRAME_TOP, FRAME_LEFT, 1, 0xC9, FRAME);
    fill(FRAME_TOP, FRAME_LEFT + 1, inner, 0xCD, FRAME);
    fill(FRAME_TOP, FRAME_RIGHT, 1, 0xBB, FRAME);
    for (int16_t r = FRAME_TOP + 1; r < FRAME_BOTTOM; r++) {
        fill(r, FRAME_LEFT, 1, 0xBA, FRAME);
        fill(r, FRAME_RIGHT, 1, 0xBA, FRAME);
    }
    fill(FRAME_BOTTOM, FRAME_LEFT, 1, 0xC8, FRAME);
    fill(FRAME_BOTTOM, FRAME_LEFT + 1, inner, 0xCD, FRAME);
    fill(FRAME_BOTTOM, FRAME_RIGHT, 1, 0xBC, FRAME);
}

// One cell more than the field holds, so that the cursor behind a full
// field still sits on the field's colour.
void draw_field(int16_t i) {
    const field_info &f = fields[i];
    put(f.row, put(f.row, FRAME_LEFT + 4, f.label, LABEL), ":", LABEL);
    uint8_t attr = i == demo_field ? CURRENT : INPUT;
    fill(f.row, INPUT_COL, f.width + 1, ' ', attr);
    put(f.row, INPUT_COL, text[i], attr);
}

bool is_extended(uint16_t key) {          // a key without a character: arrows, Shift+Tab
    uint8_t ch = (uint8_t)key;
    return ch == 0 || (ch == 0xE0 && key >> 8);
}

void step(int16_t by) { demo_field = (int16_t)((demo_field + by + DEMO_FIELDS) % DEMO_FIELDS); }

void type(uint8_t ch) {
    int16_t i = demo_field;
    if (length[i] >= fields[i].width) return;
    text[i][length[i]++] = (char)ch;
    text[i][length[i]] = 0;
}

}  // namespace

void demo_reset() {
    for (int16_t i = 0; i < DEMO_FIELDS; i++) text[i][0] = 0, length[i] = 0;
    demo_field = 0;
    demo_draw();
}

void demo_draw() {
    fill(0, 0, 2000, ' ', BACK);
    fill(0, 0, 80, ' ', BAR);
    put(0, centre("Customer card"), "Customer card", BAR);
    draw_frame();
    for (int16_t i = 0; i < DEMO_FIELDS; i++) draw_field(i);
    const field_info &f = fields[demo_field];
    put(HINT_ROW, FRAME_LEFT, f.hint, HINT);
    int16_t col = put(LINK_ROW, FRAME_LEFT, "Help on this field: ", BACK);
    put(LINK_ROW, col, f.link, LINK);
    fill(KEYS_ROW, 0, 80, ' ', KEYS);
    put(KEYS_ROW, 1, "Tab/Shift+Tab, Up/Down: move  Ctrl+Backspace: help on this field  Esc: quit", KEYS);
    demo_cursor_row = f.row;
    demo_cursor_col = (int16_t)(INPUT_COL + length[demo_field]);
}

int16_t demo_key(uint16_t key) {
    uint8_t ch = (uint8_t)key, scan = (uint8_t)(key >> 8);
    if (is_extended(key)) {
        if (scan == 0x50) step(1);                           // Down
        if (scan == 0x48 || scan == 0x0F) step(-1);          // Up, Shift+Tab
        return 1;
    }
    if (ch == 0x1B) return 0;
    if (ch == '\t' || ch == '\r') step(1);
    else if (ch == '\b' && length[demo_field] > 0) text[demo_field][--length[demo_field]] = 0;
    // An open mark typed into a field would make that field's row the
    // first link on the screen, and PopHelp would offer it instead of the
    // field's help: the one character the card refuses.
    else if (ch >= 0x20 && ch != 0x7F && ch != '<') type(ch);
    return 1;
}
