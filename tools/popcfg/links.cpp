// POPCFG: the links of the help set's START.TXT that other link marks no
// longer see, so that a change of MARKS= does not leave the index dead.
#include "tools/popcfg/popcfg.h"
#include "tools/popcfg/output.h"
#include "platform/platform.h"
#include "platform/dos/programs.h"
#include "display/text.h"

namespace {

constexpr uint16_t SCREEN_BYTES = 4000, ROW_BYTES = 160;
// The viewer keeps 255 characters of a line; what lies beyond shows no link.
constexpr uint16_t LINE_MAX = 255;

struct marks {
    uint8_t open, close;
};

// One line of text, or one row of a screen image (its character bytes).
struct line_buf {
    uint8_t c[LINE_MAX];
    uint16_t n;
};

line_buf text_line, screen_row;
uint16_t counts[2][2];     // [text, screen][links with the old marks, of them lost]
uint8_t chunk[512];

// The link that begins at the first open mark at or after `from` and ends
// at the first close mark after it: its marks' columns, false if none.
bool next_link(const line_buf &l, marks m, uint16_t from, uint16_t *open, uint16_t *close) {
    while (from < l.n && l.c[from] != m.open) from++;
    uint16_t c = (uint16_t)(from + 1);
    while (c < l.n && l.c[c] != m.close) c++;
    if (c >= l.n) return false;
    *open = from;
    *close = c;
    return true;
}

bool same_text(const line_buf &l, uint16_t a, uint16_t b, uint16_t n) {
    for (uint16_t i = 0; i < n; i++)
        if (l.c[a + i] != l.c[b + i]) return false;
    return true;
}

// Counts the line's links under the old marks, and those of them whose text
// is no link's text under the new marks in that line.
void count_line(const line_buf &l, marks old_m, marks new_m, uint16_t *count) {
    uint16_t o, c;
    for (uint16_t at = 0; next_link(l, old_m, at, &o, &c); at = (uint16_t)(c + 1)) {
        count[0]++;
        uint16_t n = (uint16_t)(c - o - 1), no, nc;
        bool seen = false;
        for (uint16_t k = 0; !seen && next_link(l, new_m, k, &no, &nc); k = (uint16_t)(nc + 1))
            seen = nc - no - 1 == n && same_text(l, (uint16_t)(o + 1), (uint16_t)(no + 1), n);
        if (!seen) count[1]++;
    }
}

void add(line_buf &l, uint8_t c) {
    if (l.n < LINE_MAX) l.c[l.n++] = c;
}

}  // namespace

// Reads START.TXT beside `file` both as text and as a screen image (which it
// is when exactly 4000 bytes long), and says how many of its links the new
// marks no longer see.
void report_lost_links(const char *file, uint8_t old_open, uint8_t old_close, uint8_t new_open,
                       uint8_t new_close) {
    static char path[TAIL_SIZE + 10];
    int16_t dir = 0;
    for (int16_t i = 0; file[i]; i++)
        if (file[i] == '\\' || file[i] == '/' || file[i] == ':') dir = (int16_t)(i + 1);
    copy_text(path, file, (int16_t)(dir + 1));
    copy_text(path + dir, "START.TXT", 10);
    int16_t h = dos_open(path, OPEN_READ);
    if (h < 0) return;                  // not beside a help set: nothing to say
    marks old_m{old_open, old_close}, new_m{new_open, new_close};
    text_line.n = screen_row.n = 0;
    for (uint16_t i = 0; i < 4; i++) counts[i >> 1][i & 1] = 0;
    uint32_t size = 0;
    int16_t got;
    while ((got = dos_read(h, chunk, sizeof chunk)) > 0) {
        for (int16_t i = 0; i < got; i++, size++) {
            uint8_t c = chunk[i];
            if (c == '\n' || c == '\r') {
                count_line(text_line, old_m, new_m, counts[0]);
                text_line.n = 0;
            } else {
                add(text_line, c);
            }
            if (size < SCREEN_BYTES && !(size & 1)) add(screen_row, c);
            if (size < SCREEN_BYTES && size % ROW_BYTES == ROW_BYTES - 1) {
                count_line(screen_row, old_m, new_m, counts[1]);
                screen_row.n = 0;
            }
        }
    }
    dos_close(h);
    if (got < 0) return;
    count_line(text_line, old_m, new_m, counts[0]);
    const uint16_t *count = counts[size == SCREEN_BYTES ? 1 : 0];
    if (!count[1]) return;
    put(path);
    put(": the new marks no longer see ");
    put_number(count[1]);
    put(" of its ");
    put_number(count[0]);
    put(count[0] == 1 ? " link" : " links");
    end_line();
}
