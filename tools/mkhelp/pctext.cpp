// Text for the page: the PC character set, word wrapping, and link marks
// that only real links use.
#include "tools/mkhelp/mkhelp.h"
#include "tools/common/cp437.h"
#include <algorithm>

namespace {

struct equivalent {
    char32_t from;
    const char *to;
};

// What typographers' characters and symbols become where the PC has none
// (or has it only among the control codes, which a printer obeys).
const equivalent equivalents[] = {
    {0x2018, "'"},   {0x2019, "'"},   {0x201A, "'"},   {0x201B, "'"},    {0x2032, "'"},
    {0x02BC, "'"},   {0x00B4, "'"},   {0x201C, "\""},  {0x201D, "\""},   {0x201E, "\""},
    {0x201F, "\""},  {0x2033, "\""},  {0x2010, "-"},   {0x2011, "-"},    {0x2012, "-"},
    {0x2013, "-"},   {0x2212, "-"},   {0x2014, "--"},  {0x2015, "--"},   {0x2026, "..."},
    {0x00A0, "\x03"}, {0x202F, "\x03"}, {0x2007, "\x03"}, {0x2002, " "},  {0x2003, " "},
    {0x2004, " "},   {0x2005, " "},   {0x2006, " "},   {0x2008, " "},    {0x2009, " "},
    {0x200A, " "},   {0x200B, ""},    {0x200C, ""},    {0x200D, ""},     {0x2060, ""},
    {0xFEFF, ""},    {0x00AD, ""},    {0x2022, "\xF9"}, {0x25CF, "\xF9"}, {0x2192, "->"},
    {0x2190, "<-"},  {0x2194, "<->"}, {0x21D2, "=>"},  {0x21D0, "<="},   {0x2191, "^"},
    {0x2193, "v"},   {0x25B2, "^"},   {0x25BC, "v"},   {0x25BA, ">"},    {0x25B6, ">"},
    {0x25C4, "<"},   {0x25C0, "<"},   {0x203C, "!!"},  {0x2039, "<"},    {0x203A, ">"},
    {0x00A9, "(c)"}, {0x00AE, "(R)"}, {0x2122, "(TM)"}, {0x00D7, "x"},   {0x20AC, "EUR"},
    {0x2260, "!="},  {0x02C6, "^"},   {0x02DC, "~"},   {0x2044, "/"},    {0x2215, "/"},
};

// The letter without its marks (its Unicode decomposition's first
// character) for the Latin letters the PC set lacks, from U+00C0 on; '?'
// where there is none.  Two-letter ligatures are spelt out below.
const char BASE_C0[] = "AAAAAA?CEEEEIIIIDNOOOOO?OUUUUY??aaaaaa?ceeeeiiiidnooooo?ouuuuy?y";
const char BASE_100[] =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi??JjKkkLlLlLlLlLlNnNnNnnNnOoOoOo??RrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";

// What a character becomes when the PC has neither it nor an equivalent
// above: its base letter, nothing for a mark or an invisible selector or
// joiner, else null.
const char *fallback(char32_t u) {
    if (u >= 0x300 && u <= 0x36F) return "";                      // combining marks
    if ((u >= 0xFE00 && u <= 0xFE0F) || (u >= 0xE0100 && u <= 0xE01EF) || (u >= 0xE0000 && u <= 0xE007F) ||
        (u >= 0x200B && u <= 0x200F) || (u >= 0x2060 && u <= 0x2064) || u == 0x180E)
        return "";                                                    // selectors, joiners, tags
    static char one[2];
    char base = 0;
    if (u >= 0xC0 && u < 0x100) base = BASE_C0[u - 0xC0];
    if (u >= 0x100 && u < 0x180) base = BASE_100[u - 0x100];
    if (u == 0x218 || u == 0x21A) base = u == 0x218 ? 'S' : 'T';    // Romanian comma below
    if (u == 0x219 || u == 0x21B) base = u == 0x219 ? 's' : 't';
    if (base && base != '?') {
        one[0] = base;
        return one;
    }
    switch (u) {
    case 0x132: return "IJ";
    case 0x133: return "ij";
    case 0x152: return "OE";
    case 0x153: return "oe";
    case 0xDE: return "Th";
    case 0xFE: return "th";
    }
    return nullptr;
}

// The control-code glyphs that are safe on the page and on a printer.
bool safe_control(int byte) { return byte == 0x14 || byte == 0x15; }   // paragraph and section signs

bool is_space(char c) { return c == ' ' || c == '\t'; }

// The width of text[from, to) with links as wide as link_widths says.
int span_width(const std::string &text, size_t from, size_t to, const std::vector<int> &widths) {
    int w = 0;
    for (size_t i = from; i < to; i++) {
        if (text[i] != '\x01' && text[i] != '\x05') {
            w++;
            continue;
        }
        size_t end = text.find('\x02', i);
        if (end == std::string::npos || end > to) end = to;
        size_t id = std::stoul("0" + text.substr(i + 1, end - i - 1));
        w += id < widths.size() ? widths[id] : 0;
        i = end;
    }
    return w;
}

// Where a link that starts at i ends (its 02h), or i for any other byte.
size_t atom_end(const std::string &text, size_t i) {
    if (text[i] != '\x01' && text[i] != '\x05') return i;
    size_t end = text.find('\x02', i);
    return end == std::string::npos ? text.size() - 1 : end;
}

uint8_t pick(const uint8_t *choices, uint8_t open, uint8_t close) {
    for (int i = 0;; i++)
        if (choices[i] != open && choices[i] != close) return choices[i];
}

}  // namespace

std::string mkhelp_pc_text(const std::string &utf8, std::vector<char32_t> &missing) {
    std::string out;
    for (size_t pos = 0; pos < utf8.size();) {
        long u = decode_utf8(utf8, pos);
        if (u < 0) {
            pos++;
            out += '?';
            missing.push_back(0xFFFD);
            continue;
        }
        if (u == '\t' || u == '\n') {
            out += (char)u;
            continue;
        }
        const equivalent *eq = nullptr;
        for (const equivalent &e : equivalents)
            if (e.from == (char32_t)u) eq = &e;
        if (eq) {
            out += eq->to;
            continue;
        }
        int b = unicode_to_cp437((char32_t)u);
        const char *base = fallback((char32_t)u);
        if (b >= 0x20 || (b > 0 && safe_control(b))) {
            out += (char)b;
        } else if (base) {
            out += base;
        } else {
            out += '?';
            missing.push_back((char32_t)u);
        }
    }
    return out;
}

int mkhelp_width(const std::string &text, const std::vector<int> &link_widths) {
    return span_width(text, 0, text.size(), link_widths);
}

std::vector<std::string> mkhelp_wrap(const std::string &text, int width, int limit,
                                     const std::vector<int> &link_widths) {
    std::vector<std::string> lines;
    limit = std::max(limit, 1);     // else no piece of a long word would ever fit
    std::string cur;
    int cur_w = 0;
    bool open_line = false;     // cur is a line begun (it may be empty after a break)
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '\n') {
            lines.push_back(cur);
            cur.clear();
            cur_w = 0;
            open_line = false;
            i++;
            continue;
        }
        if (is_space(text[i])) {
            i++;
            continue;
        }
        size_t end = i;
        while (end < text.size() && !is_space(text[end]) && text[end] != '\n') end = atom_end(text, end) + 1;
        std::string word = text.substr(i, end - i);
        int w = span_width(text, i, end, link_widths);
        i = end;
        if (!cur.empty() && cur_w + 1 + w <= width) {
            cur += ' ' + word;
            cur_w += 1 + w;
            continue;
        }
        if (!cur.empty()) lines.push_back(cur);
        cur.clear();
        cur_w = 0;
        open_line = true;
        // A word wider than a line the viewer keeps goes in pieces of that width.
        size_t from = 0;
        while (w > limit) {
            size_t at = from;
            int piece = 0;
            while (at < word.size()) {
                size_t stop = atom_end(word, at) + 1;
                int cw = span_width(word, at, stop, link_widths);
                if (piece + cw > limit && piece > 0) break;
                piece += cw;
                at = stop;
            }
            lines.push_back(word.substr(from, at - from));
            w -= piece;
            from = at;
        }
        cur = word.substr(from);
        cur_w = w;
    }
    if (!cur.empty() || open_line) lines.push_back(cur);
    return lines;
}

std::string mkhelp_guard_marks(const std::string &line, uint8_t open, uint8_t close, bool *carried) {
    static const uint8_t opens[] = {0xAE, '<', '('}, closes[] = {0xAF, '>', ')'};
    uint8_t look_open = pick(opens, open, close), look_close = pick(closes, open, close);
    std::string out = line;
    bool none = false, &pending = carried ? *carried : none;
    for (char &c : out) {
        if ((uint8_t)c == open) {
            c = (char)look_open;
            pending = true;
        } else if ((uint8_t)c == close && pending) {
            c = (char)look_close;
            pending = false;
        }
    }
    return out;
}
