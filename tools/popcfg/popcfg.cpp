// POPCFG: finds the configuration record in a PopHelp program by its
// signature text, prints its settings, and writes the settings given on the
// command line into it.  Every refusal leaves the file as it was: the
// arguments are all judged before the file is opened for writing.
#include "tools/popcfg/popcfg.h"
#include "tools/popcfg/output.h"
#include "tools/popcfg/record.h"
#include "platform/platform.h"
#include "platform/dos/programs.h"
#include "docs/docs.h"
#include "docs/keynames.h"
#include "display/text.h"

namespace {

// Text, box and status colours that read well on a monochrome adapter:
// normal text, the selected link and message boxes in reverse, a bright
// status line.
constexpr uint8_t mono_colours[3] = {0x07, 0x70, 0x0F};

constexpr char shift_names[] = SHIFT_NAMES;
constexpr char key_names[] = KEY_NAMES;

// The longer names people know some keys by, each after its scan code (the
// help texts say Ctrl+Backspace where the banner says BS).
constexpr char long_names[] = "\x0E" "Backspace\0" "\x01" "Escape\0" "\x1C" "Return\0"
                              "\x52" "Insert\0" "\x53" "Delete\0";

// Their bits in the shift flags.
constexpr uint8_t CTRL = 0x04, ALT = 0x08, SCROLL_LOCK = 0x10, NUM_LOCK = 0x20;
constexpr uint8_t SCAN_F1 = 0x3B, SCAN_F10 = 0x44, SCAN_PRTSC = 0x37, SCAN_DEL = 0x53;

// The n-th of a run of zero-terminated texts.
const char *nth_text(const char *texts, uint16_t n) {
    while (n--) texts += text_len(texts) + 1;
    return texts;
}

// ---------------------------------------------------------------- words
// The arguments as judged: which settings are given, and their bytes.
struct request {
    const char *file;
    bool key, colours, mono, marks;
    uint8_t set[SETTING_COUNT];
};

char piece[TAIL_SIZE];      // one part of a word, for a message

// A text of n characters equal to the name of name_len, ignoring case.
bool same_nocase_n(const char *s, uint16_t n, const char *name, uint16_t name_len) {
    if (n != name_len) return false;
    for (uint16_t i = 0; i < n; i++)
        if (to_upper(s[i]) != to_upper(name[i])) return false;
    return true;
}

int16_t hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = to_upper(c);
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Two hex digits at s; -1 if they are not.
int16_t hex_byte(const char *s) {
    int16_t hi = hex_digit(s[0]), lo = hi < 0 ? -1 : hex_digit(s[1]);
    return lo < 0 ? -1 : (int16_t)(hi * 16 + lo);
}

// Bit of the shift key the n characters at s name, without the banner's
// brackets; -1 if none does.
int16_t shift_bit(const char *s, uint16_t n) {
    for (uint16_t bit = 0; bit < SHIFT_NAME_COUNT; bit++) {
        const char *name = nth_text(shift_names, bit);
        if (same_nocase_n(s, n, name + 1, (uint16_t)(text_len(name) - 2))) return (int16_t)bit;
    }
    return -1;
}

// Scan code of the key the n characters at s name (the banner's name without
// its blank, or a longer name); for the name the banner gives two keys, "5",
// the main row's; -1 if no key has that name.
int16_t key_scan(const char *s, uint16_t n) {
    for (uint16_t scan = 1; scan < KEY_NAME_COUNT; scan++) {
        const char *name = nth_text(key_names, scan);
        if (*name == ' ' && same_nocase_n(s, n, name + 1, (uint16_t)(text_len(name) - 1)))
            return (int16_t)scan;
    }
    for (const char *l = long_names; *l; l += text_len(l) + 1)
        if (same_nocase_n(s, n, l + 1, (uint16_t)(text_len(l) - 1))) return (uint8_t)*l;
    return -1;
}

// KEY=: shift keys and at most one other key, joined by "+".
bool parse_key(const char *word, const char *value, request *r) {
    if (!*value) return refuse(word, ": names no key");
    uint8_t shift = 0, scan = 0;
    const char *part = value, *key = value;
    uint16_t key_len = 0;
    for (;;) {
        uint16_t n = 0;
        while (part[n] && part[n] != '+') n++;
        if (n == 0) return refuse(word, ": a key name is missing");
        copy_text(piece, part, (int16_t)(n + 1));
        int16_t bit = shift_bit(part, n);
        if (bit >= 0) {
            if (shift & (1u << bit)) return refuse(word, ": ", piece, " is named twice");
            shift |= (uint8_t)(1u << bit);
        } else {
            int16_t code = key_scan(part, n);
            if (code < 0) return refuse(word, ": no key is named ", piece, "; POPCFG /? lists the names");
            if (scan) return refuse(word, ": more than one key besides the shift keys");
            scan = (uint8_t)code;
            key = part;
            key_len = n;
        }
        if (!part[n]) break;
        part += n + 1;
    }
    // The BIOS acts on these itself as the keys go down, whatever a resident
    // program makes of them: Ctrl with Scroll Lock is Break, with Num Lock
    // Pause, Alt with PrtSc SysRq.
    const char *bios = nullptr;
    if ((shift & (CTRL | ALT)) == (CTRL | ALT) && scan == SCAN_DEL)
        bios = "the BIOS restarts the PC on it";
    else if ((shift & CTRL) && (shift & SCROLL_LOCK))
        bios = "the BIOS takes it for Ctrl+Break";
    else if ((shift & CTRL) && (shift & NUM_LOCK))
        bios = "the BIOS takes it for Pause";
    else if (scan == SCAN_PRTSC && (shift & ALT))
        bios = "the BIOS takes it for SysRq";
    else if (scan == SCAN_PRTSC && !(shift & CTRL))
        bios = "the BIOS prints the screen on it";
    if (bios) return refuse(word, ": ", bios);
    // PopHelp takes its hot key from everything typed: a key that types a
    // character (or moves the cursor, or types a digit with NumLock) needs
    // Ctrl or Alt beside it.  F1-F10 type nothing and may stand alone.
    if (scan && !(shift & (CTRL | ALT)) && (scan < SCAN_F1 || scan > SCAN_F10)) {
        copy_text(piece, key, (int16_t)(key_len + 1));
        return refuse(word, ": you could no longer type ", piece, " without Ctrl or Alt");
    }
    r->key = true;
    r->set[S_SCAN] = scan;
    r->set[S_SHIFT] = shift;
    return true;
}

// COLORS=tt,bb,ss: text, box (and selected link) and status colours.
bool parse_colours(const char *word, const char *value, request *r) {
    int16_t v[3];
    for (uint16_t i = 0; i < 3; i++) {
        v[i] = hex_byte(value + 3 * i);
        if (v[i] < 0 || value[3 * i + 2] != (i < 2 ? ',' : 0))
            return refuse(word, ": three colours of two hex digits, as COLORS=1B,4A,20");
    }
    // Text (bits 0-3) on a background (bits 4-6, bit 7 blinks) of the same
    // colour shows nothing.  A 00 would also end the record early, which
    // PopHelp compares to tell its copies apart: copies with other settings
    // would pass for one another.
    for (uint16_t i = 0; i < 3; i++) {
        if ((v[i] & 15) == ((v[i] >> 4) & 7)) {
            copy_text(piece, value + 3 * i, 3);
            return refuse(word, ": ", piece, " is unreadable: text and background in one colour");
        }
        r->set[S_TEXT + i] = (uint8_t)v[i];
    }
    r->colours = true;
    return true;
}

// A letter or digit as a mark would make links of plain words.
bool mark_sign(uint8_t c) {
    uint8_t lower = (uint8_t)(c | 0x20);
    return c > 0x20 && c != 0x7F && !(c >= '0' && c <= '9') && !(lower >= 'a' && lower <= 'z');
}

// MARKS=oc, or the two as hex bytes (MARKS=3C,3E) for marks that the DOS
// command line can't carry.
bool parse_marks(const char *word, const char *value, request *r) {
    int16_t open, close;
    if (text_len(value) == 2) {
        open = (uint8_t)value[0];
        close = (uint8_t)value[1];
    } else {
        open = hex_byte(value);
        close = open >= 0 && value[2] == ',' ? hex_byte(value + 3) : -1;
        if (open < 0 || close < 0 || value[5])
            return refuse(word, ": two characters, or two hex bytes as MARKS=3C,3E");
    }
    if (!mark_sign((uint8_t)open) || !mark_sign((uint8_t)close))
        return refuse(word, ": no letter, digit, blank or control character can be a mark");
    if (open == close) return refuse(word, ": the two marks are the same");
    r->marks = true;
    r->set[S_OPEN] = (uint8_t)open;
    r->set[S_CLOSE] = (uint8_t)close;
    return true;
}

bool named(const char *word, uint16_t n, const char *name) {
    return same_nocase_n(word, n, name, (uint16_t)text_len(name));
}

// One word of the command line.
bool parse_word(const char *word, request *r) {
    uint16_t n = 0;
    while (word[n] && word[n] != '=') n++;
    if (!word[n]) {
        if (named(word, n, "MONO")) {
            if (r->mono) return refuse(word, " given twice");
            if (r->colours) return refuse("MONO and COLORS= both set the colours");
            r->mono = true;
            for (uint16_t i = 0; i < 3; i++) r->set[S_TEXT + i] = mono_colours[i];
            return true;
        }
        if (r->file) return refuse(word, ": unknown setting, or a second file name");
        r->file = word;
        return true;
    }
    const char *value = word + n + 1;
    copy_text(piece, word, (int16_t)(n + 2));
    if (named(word, n, "KEY")) {
        if (r->key) return refuse(piece, " given twice");
        return parse_key(word, value, r);
    }
    if (named(word, n, "COLORS") || named(word, n, "COLOURS")) {
        if (r->colours) return refuse(piece, " given twice");
        if (r->mono) return refuse("MONO and COLORS= both set the colours");
        return parse_colours(word, value, r);
    }
    if (named(word, n, "MARKS")) {
        if (r->marks) return refuse(piece, " given twice");
        return parse_marks(word, value, r);
    }
    return refuse(word, ": unknown setting");
}

// Cuts the tail into words at blanks and tabs and judges each.
bool parse_tail(char *tail, request *r) {
    char *p = tail;
    for (;;) {
        while (*p == ' ' || *p == '\t') p++;
        if (!*p || *p == '\r') return true;
        char *word = p;
        while (*p && *p != ' ' && *p != '\t' && *p != '\r') p++;
        char end = *p;
        *p = 0;
        if (!parse_word(word, r)) return false;
        if (!end || end == '\r') return true;
        p++;
    }
}

// ---------------------------------------------------------------- the settings line
// A mark that goes back onto a DOS command line as it is: no blank, control
// character, redirection, pipe, quote or batch-file percent sign.
bool plain_mark(uint8_t c) {
    return c > 0x20 && c < 0x7F && c != '<' && c != '>' && c != '|' && c != '"' && c != '%';
}

// The settings as one line of the words that set them.
void print_settings(const uint8_t *set) {
    put("KEY=");
    const char *join = "";
    for (uint16_t bit = 0; bit < SHIFT_NAME_COUNT; bit++) {
        if (!(set[S_SHIFT] & (1u << bit))) continue;
        const char *name = nth_text(shift_names, bit);
        put(join);
        put_n(name + 1, (uint16_t)(text_len(name) - 2));
        join = "+";
    }
    if (set[S_SCAN]) {
        const char *name = set[S_SCAN] < KEY_NAME_COUNT ? nth_text(key_names, set[S_SCAN]) : "";
        put(join);
        put(*name == ' ' ? name + 1 : "?");     // a scan code the banner doesn't name
    }
    put(" COLORS=");
    for (uint16_t i = 0; i < 3; i++) {
        if (i) put(",");
        put_hex(set[S_TEXT + i]);
    }
    put(" MARKS=");
    if (plain_mark(set[S_OPEN]) && plain_mark(set[S_CLOSE])) {
        put_n((const char *)set + S_OPEN, 2);
    } else {
        put_hex(set[S_OPEN]);
        put(",");
        put_hex(set[S_CLOSE]);
    }
    end_line();
}

// Writes the settings the request gives over the record's.
bool change_record(int16_t h, int32_t at, const request &r, const char *file) {
    uint8_t *set = record + SIG_LEN;
    if (r.key) set[S_SCAN] = r.set[S_SCAN], set[S_SHIFT] = r.set[S_SHIFT];
    if (r.colours || r.mono)
        for (uint16_t i = S_TEXT; i <= S_STATUS; i++) set[i] = r.set[i];
    if (r.marks) set[S_OPEN] = r.set[S_OPEN], set[S_CLOSE] = r.set[S_CLOSE];
    return write_settings(h, at, file);
}

// One name of a list, after a blank; a new line, indented, once it is full.
void list_name(const char *s, uint16_t n) {
    if (line_length() + n > 76) end_line();
    put(line_length() ? " " : "  ");
    put_n(s, n);
}

void say(const char *line) {
    put(line);
    end_line();
}

// The usage, and every name KEY= takes, from the tables it takes them from:
// with the prompts around it, one 25-line screen.
void usage() {
    say("POPCFG [file] [KEY=keys] [COLORS=tt,bb,ss] [MARKS=oc] [MONO]");
    say("sets the hot key, colours and link marks of a PopHelp program (file:");
    say("POPHELP.COM in this directory unless named); with no setting, shows them.");
    say("KEY= shift keys and at most one other key, joined by +, as KEY=Alt+H:");
    for (uint16_t bit = 0; bit < SHIFT_NAME_COUNT; bit++) {
        const char *name = nth_text(shift_names, bit);
        list_name(name + 1, (uint16_t)(text_len(name) - 2));
    }
    end_line();
    for (uint16_t scan = 1; scan < KEY_NAME_COUNT; scan++) {
        const char *name = nth_text(key_names, scan);
        if (*name == ' ' && scan != 0x4C)     // the keypad's 5 is named once
            list_name(name + 1, (uint16_t)(text_len(name) - 1));
    }
    for (const char *l = long_names; *l; l += text_len(l) + 1) list_name(l + 1, (uint16_t)(text_len(l) - 1));
    end_line();
    say("Any key but F1-F10 needs Ctrl or Alt with it: alone, it could not be typed.");
    say("The BIOS acts first on Ctrl+Alt+Del, Ctrl+ScrollLock (Break), Ctrl+NumLock");
    say("(Pause), PrtSc, Shift+PrtSc and Alt+PrtSc (SysRq): these are not taken.");
    say("COLORS= page text, message box (and selected link), status line: two hex");
    say("digits each, background then text: 0 black 1 blue 2 green 3 cyan 4 red");
    say("5 magenta 6 brown 7 white; +8 makes the text bright, the background blink.");
    say("Text and background of one colour show nothing and are not taken.");
    say("MARKS= the characters that open and close a link: two characters, as");
    say("MARKS=[], or two hex bytes, as MARKS=3C,3E; no letter, digit or blank.");
    say("MONO sets the colours for a monochrome screen: COLORS=07,70,0F.");
}

}  // namespace

uint8_t popcfg_run(char *tail) {
    request r{};
    if (!parse_tail(tail, &r)) return 1;
    if (r.file && r.file[0] == '/' && r.file[1] == '?' && !r.file[2]) {
        usage();
        return 0;
    }
    const char *file = r.file ? r.file : "POPHELP.COM";
    bool change = r.key || r.colours || r.mono || r.marks;
    int16_t h = dos_open(file, change ? OPEN_READ_WRITE : OPEN_READ);
    if (h < 0) {
        refuse(file, ": cannot open");
        return 1;
    }
    // A device would be read for ever (CON) or not at all (NUL).
    if (dos_device_info(h) & 0x80) {
        dos_close(h);
        refuse(file, ": a device, not a file");
        return 1;
    }
    int32_t at;
    bool done = find_record(h, file, &at);
    uint8_t old_open = record[SIG_LEN + S_OPEN], old_close = record[SIG_LEN + S_CLOSE];
    done = done && (!change || change_record(h, at, r, file));
    if (!dos_close(h) && done) done = refuse(file, ": write error");
    if (!done) return 1;
    print_settings(record + SIG_LEN);
    if (r.marks && (old_open != r.set[S_OPEN] || old_close != r.set[S_CLOSE]))
        report_lost_links(file, old_open, old_close, r.set[S_OPEN], r.set[S_CLOSE]);
    // A start now would not be taken for the copy in memory (its record
    // differs) and would load a second copy beside it.
    if (change && resident_copy((uint32_t)at, record, SIG_LEN)) {
        put("The PopHelp in memory keeps the settings it started with: these count");
        end_line();
        put("once Alt+T has removed it and POPHELP is started again.");
        end_line();
    }
    return 0;
}
