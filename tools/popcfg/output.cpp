// POPCFG's console output: one line at a time, broken at blanks to fit.
#include "tools/popcfg/output.h"
#include "platform/platform.h"

namespace {

// A line is cut where it would not fit the buffer, but always ends.  The
// longest, a refusal that quotes a word of the command line and a part of
// it, is 300 characters.
char out[320];
uint16_t out_len;

// DOS wraps a line of 80 characters and then adds an empty one at its CR LF:
// every line shown stays within 79.
constexpr uint16_t COLUMNS = 79;
constexpr uint16_t INDENT = 2;     // a continued line is indented by two
constexpr uint16_t MIN_LINE = 10;

void write_line(bool continued, const char *s, uint16_t n) {
    if (continued) dos_write(1, "  ", INDENT);
    dos_write(1, s, n);
    dos_write(1, "\r\n", 2);
}

}  // namespace

void put(const char *s) {
    while (*s && out_len < sizeof out) out[out_len++] = *s++;
}

void put_n(const char *s, uint16_t n) {
    while (n-- && out_len < sizeof out) out[out_len++] = *s++;
}

void put_hex(uint8_t v) {
    char h[3] = {"0123456789ABCDEF"[v >> 4], "0123456789ABCDEF"[v & 15], 0};
    put(h);
}

void put_number(uint16_t v) {
    char d[6];
    uint16_t i = sizeof d - 1;
    d[i] = 0;
    do d[--i] = (char)('0' + v % 10); while (v /= 10);
    put(d + i);
}

uint16_t line_length() { return out_len; }

// A line too wide goes on over the next ones, broken after its last blank
// that fits (or, in a word wider than the screen, at the screen's edge).
void end_line() {
    uint16_t from = 0, width = COLUMNS;
    while (out_len - from > width) {
        uint16_t at = (uint16_t)(from + width);    // the first character that does not fit
        while (at > from && out[at] != ' ') at--;
        // A word wider than a whole line is cut where the line ends, and so
        // is one that would leave a line of little more than "POPCFG:".
        uint16_t word = (uint16_t)(at + 1);
        while (word < out_len && out[word] != ' ') word++;
        if (at < from + MIN_LINE || word - at - 1 > COLUMNS - INDENT) at = (uint16_t)(from + width);
        write_line(width < COLUMNS, out + from, (uint16_t)(at - from));
        from = out[at] == ' ' ? (uint16_t)(at + 1) : at;
        width = COLUMNS - INDENT;
    }
    write_line(width < COLUMNS, out + from, (uint16_t)(out_len - from));
    out_len = 0;
}

bool refuse(const char *a, const char *b, const char *c, const char *d) {
    put("POPCFG: ");
    put(a);
    put(b);
    put(c);
    put(d);
    end_line();
    return false;
}
