// mkscreen: turns a text description of a screen into a 4000-byte
// screen-image document.
#include "tools/common/cp437.h"
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Builds an 80 by 25 text screen in memory from a line-based description and writes it out as raw
// cells. main reads all of IN, and describe sends each line to command or add_row, both of which
// work on one shared screen: the next free row and the attribute in force, which carries over from
// row to row. Helpers return false after printing a refusal, and that result travels straight up
// to main. OUT is opened only once the whole description has been accepted, so refused input
// leaves an existing OUT as it was.
static const char usage[] =
    "usage: mkscreen IN OUT\n"
    "Turns the description IN into the 4000-byte screen-image document OUT.\n"
    "\n"
    "IN is UTF-8 (plain ASCII is fine); every line that is not a command\n"
    "is one screen row, from the top.  A row holds 80 characters; shorter\n"
    "rows are padded with blanks and rows missing at the end are blank.\n"
    "Characters of the PC character set may be typed as themselves\n"
    "(box lines, arrows, shades) or given by their code.\n"
    "\n"
    "  @attr HH   attribute (two hex digits, background then foreground)\n"
    "             for the text that follows; 07 at the start\n"
    "  @rem TEXT  a comment, no row\n"
    "  @@...      a row that begins with @\n"
    "  {HH}       within a row: attribute HH from here on\n"
    "  {#HH}      within a row: the character with code HH\n"
    "  {{         within a row: the character {\n"
    "\n"
    "Padding takes the attribute in force at the end of its row, missing\n"
    "rows the one in force at the end of IN.  A tab advances to the next\n"
    "multiple of 8 columns.  A link is an open mark (<) and a close mark (>)\n"
    "on one row; everything between them, blanks trimmed, is the name of\n"
    "the document it opens.  Input that does not fit (a row over 80\n"
    "columns, more than 25 rows) is refused with exit code 1.\n";

// Row r, column c lies at r * 160 + c * 2, character first, attribute second. The cells start out
// uninitialised; add_row and the filling loop in describe together set all 4000 bytes.
struct screen {
    uint8_t cells[4000];
    int rows = 0;
    uint8_t attr = 0x07;
};

static int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Two hex digits at text[pos]; -1 when they are not there.
static int hex_byte(const std::string &text, size_t pos) {
    // Both digits must lie inside the text. "1F" gives 1 * 16 + 15 = 31.
    if (pos + 1 >= text.size()) return -1;
    int hi = hex_digit(text[pos]), lo = hex_digit(text[pos + 1]);
    return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

static bool fail(const char *in, int line, const std::string &why) {
    fprintf(stderr, "%s:%d: %s\n", in, line, why.c_str());
    return false;
}

// Puts one character into the row being built; false when the row is full.
static bool put(screen &s, int &col, uint8_t ch) {
    // A full row stores nothing more, which keeps the write inside the row, but col goes on
    // counting so that add_row can report the true width.
    if (col >= 80) { col++; return false; }
    uint8_t *cell = s.cells + s.rows * 160 + col * 2;
    cell[0] = ch;
    cell[1] = s.attr;
    col++;
    return true;
}

// An escape at text[pos] (which holds '{'); moves pos behind it.
static bool escape(screen &s, const std::string &text, size_t &pos, int &col,
                   const char *in, int line) {
    // This test comes first because a second { is no hex digit and would be refused below as a bad
    // escape.
    if (pos + 1 < text.size() && text[pos + 1] == '{') {
        put(s, col, '{');
        pos += 2;
        return true;
    }
    bool is_char = pos + 1 < text.size() && text[pos + 1] == '#';
    size_t digits = pos + (is_char ? 2 : 1);
    int value = hex_byte(text, digits);
    // The closing brace must follow the digits directly. For {#DB} at pos 0, digits is 2, the
    // brace is at 4 and pos ends at 5; {1F} has its brace at 3 and ends at 4.
    if (value < 0 || digits + 2 >= text.size() || text[digits + 2] != '}')
        return fail(in, line, "bad escape at column " + std::to_string(pos + 1) +
                    ": use {HH}, {#HH} or {{");
    // The result of put is ignored here, as in add_row: a row that is too wide is refused once its
    // end is reached. An attribute escape takes up no column.
    if (is_char) put(s, col, (uint8_t)value);
    else s.attr = (uint8_t)value;
    pos = digits + 3;
    return true;
}

static bool add_row(screen &s, const std::string &text, const char *in, int line) {
    // Must come before the first put: row index 25 would start at byte 4000, just past the cells.
    if (s.rows == 25) return fail(in, line, "more than 25 rows: a screen holds 25");
    int col = 0;
    for (size_t pos = 0; pos < text.size();) {
        char c = text[pos];
        if (c == '{') {
            if (!escape(s, text, pos, col, in, line)) return false;
        } else if (c == '\t') {
            // Runs at least once, so a tab at column 8 goes to 16 instead of staying where it is.
            do put(s, col, ' '); while (col % 8);
            pos++;
        } else {
            // Decoding moves pos, so the start of the character is kept for the messages.
            size_t at = pos;
            long u = decode_utf8(text, pos);
            if (u < 0) {
                char code[8];
                snprintf(code, sizeof code, "%02Xh", (uint8_t)text[at]);
                return fail(in, line, "byte " + std::to_string(at + 1) + " (" + code +
                            ") is not UTF-8: save the description as UTF-8,"
                            " or give a PC character's code as {#HH}");
            }
            int ch = unicode_to_cp437((char32_t)u);
            if (ch < 0)
                return fail(in, line, "character at byte " + std::to_string(at + 1) +
                            " is not in the PC character set; give its code as {#HH}");
            put(s, col, (uint8_t)ch);
        }
    }
    // Judged only after the whole line, so the message gives the full width, such as 83, and not
    // just the first column too many.
    if (col > 80)
        return fail(in, line, "row " + std::to_string(s.rows + 1) + " is " + std::to_string(col) +
                    " columns wide: a row holds 80");
    while (col < 80) put(s, col, ' ');
    // Counted only when the row is complete; until then put addresses this row through s.rows.
    s.rows++;
    return true;
}

static bool command(screen &s, const std::string &text, const char *in, int line) {
    // The blank or the end of the line is required, so "@remark" is an unknown command and not a
    // comment.
    if (text.compare(0, 4, "@rem") == 0 && (text.size() == 4 || text[4] == ' ')) return true;
    if (text.compare(0, 6, "@attr ") == 0) {
        size_t p = 6;
        while (p < text.size() && text[p] == ' ') p++;
        int value = hex_byte(text, p);
        size_t end = p + 2;
        while (end < text.size() && text[end] == ' ') end++;
        // With digits missing, end may lie past the text, but value is then already -1. Trailing
        // blanks pass; in "@attr 1F0" end stops at the 0 and the line is refused.
        if (value < 0 || end != text.size())
            return fail(in, line, "@attr needs two hex digits, as in @attr 1F");
        s.attr = (uint8_t)value;
        return true;
    }
    return fail(in, line, "unknown command; use @attr, @rem, or @@ for a row beginning with @");
}

static bool describe(screen &s, const std::string &input, const char *in) {
    std::istringstream lines(input);
    std::string text;
    // Counts commands as well as rows, so messages name the line in the file. A line end at the
    // very end of IN adds no extra row, while an empty line between others is a blank row.
    for (int line = 1; std::getline(lines, text); line++) {
        if (!text.empty() && text.back() == '\r') text.pop_back();
        bool ok;
        // Tested before the single @, or such rows would go to command. Dropping one @ leaves the
        // other as the row's first character.
        if (text.compare(0, 2, "@@") == 0) ok = add_row(s, text.substr(1), in, line);
        else if (!text.empty() && text[0] == '@') ok = command(s, text, in, line);
        else ok = add_row(s, text, in, line);
        if (!ok) return false;
    }
    // With 3 rows given this starts at byte 480; with 25 it starts at 4000 and does nothing.
    for (int i = s.rows * 160; i < 4000; i += 2) {
        s.cells[i] = ' ';
        s.cells[i + 1] = s.attr;
    }
    return true;
}

int main(int argc, char **argv) {
    if (argc != 3) {
        fputs(usage, argc == 2 && std::string(argv[1]) == "--help" ? stdout : stderr);
        return argc == 2 && std::string(argv[1]) == "--help" ? 0 : 1;
    }
    std::ifstream file(argv[1], std::ios::binary);
    if (!file) {
        fprintf(stderr, "mkscreen: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream input;
    // An empty IN copies nothing and leaves input.str() empty, which describe turns into a wholly
    // blank screen.
    input << file.rdbuf();
    screen s;                            // every run starts from the top row, in 07h
    if (!describe(s, input.str(), argv[1])) return 1;
    FILE *out = fopen(argv[2], "wb");
    // fclose is checked too, because buffered bytes may reach the disk only then and fail there.
    if (!out || fwrite(s.cells, 1, 4000, out) != 4000 || fclose(out) != 0) {
        fprintf(stderr, "mkscreen: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
