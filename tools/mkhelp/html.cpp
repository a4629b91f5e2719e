// HTML in Markdown: tags and text apart, entities decoded.
#include "tools/mkhelp/html.h"
#include "tools/common/cp437.h"
#include <cctype>
#include <cstring>

namespace {

// The name stands without its "&" and ";", and is compared with case, so "&AMP;" is not decoded.
struct entity {
    const char *name;
    char32_t code;
};

// A name that is not in this table stays in the text as written, so adding a row is enough to have
// it decoded.
const entity entities[] = {
    {"amp", '&'},      {"lt", '<'},       {"gt", '>'},       {"quot", '"'},     {"apos", '\''},
    {"nbsp", 0xA0},    {"copy", 0xA9},    {"reg", 0xAE},     {"trade", 0x2122}, {"mdash", 0x2014},
    {"ndash", 0x2013}, {"hellip", 0x2026}, {"laquo", 0xAB},  {"raquo", 0xBB},   {"bull", 0x2022},
    {"middot", 0xB7},  {"times", 0xD7},   {"rarr", 0x2192},  {"larr", 0x2190},  {"emsp", 0x2003},
    {"ensp", 0x2002},  {"thinsp", 0x2009}, {"lsquo", 0x2018}, {"rsquo", 0x2019}, {"ldquo", 0x201C},
    {"rdquo", 0x201D}, {"deg", 0xB0},     {"sect", 0xA7},    {"para", 0xB6},    {"zwj", 0x200D},
};

// The cast matters: a byte of a UTF-8 sequence may be negative as a char, which tolower does not
// accept.
std::string lower(std::string s) {
    for (char &c : s) c = (char)tolower((unsigned char)c);
    return s;
}

bool name_char(char c) { return isalnum((unsigned char)c) || c == '-' || c == '_' || c == ':'; }

// The tag at html[at] ('<'), its end in `end` (after '>'); false when it is none.
bool parse_tag(const std::string &html, size_t at, html_token &t, size_t &end) {
    size_t i = at + 1;
    // Starting from a fresh token keeps attributes of an earlier tag out. After a false return t
    // may be half filled and must not be used.
    t = html_token();
    t.kind = html_token::TAG;
    t.offset = at;
    if (i < html.size() && html[i] == '/') t.closing = true, i++;
    size_t n = i;
    while (n < html.size() && name_char(html[n])) n++;
    // "a < b" and "<3" end here, so their "<" stays text. The first test also makes sure that
    // html[i] exists.
    if (n == i || !isalpha((unsigned char)html[i])) return false;
    t.name = lower(html.substr(i, n - i));
    i = n;
    // A pass takes one attribute, skips one slash or ends the tag at ">". Running out of input
    // before that ">" means it was no tag.
    while (i < html.size()) {
        while (i < html.size() && isspace((unsigned char)html[i])) i++;
        if (i >= html.size()) return false;
        if (html[i] == '>') {
            end = i + 1;
            return true;
        }
        // A slash is passed over without a trace, so "<br/>" gives the same name and attributes as
        // "<br>".
        if (html[i] == '/') {
            i++;
            continue;
        }
        size_t a = i;
        while (i < html.size() && !isspace((unsigned char)html[i]) && !strchr("=>/", html[i])) i++;
        // With no name, as in "<a =x>", i has not moved; going on could loop forever on the same
        // character.
        if (a == i) return false;
        std::string attr = lower(html.substr(a, i - a)), value;
        while (i < html.size() && isspace((unsigned char)html[i])) i++;
        if (i < html.size() && html[i] == '=') {
            i++;
            while (i < html.size() && isspace((unsigned char)html[i])) i++;
            // Inside quotes ">" and spaces belong to the value, so title="x>y" does not end the
            // tag. A quote that is never closed makes the whole thing no tag.
            if (i < html.size() && (html[i] == '"' || html[i] == '\'')) {
                size_t close = html.find(html[i], i + 1);
                if (close == std::string::npos) return false;
                value = html.substr(i + 1, close - i - 1);
                i = close + 1;
            } else {
                // An unquoted value runs to a space or ">", slashes included, which keeps href=a/b
                // whole.
                size_t v = i;
                while (i < html.size() && !isspace((unsigned char)html[i]) && html[i] != '>') i++;
                value = html.substr(v, i - v);
            }
        }
        // An attribute without "=" is stored with an empty value, and a repeated one overwrites
        // the earlier value.
        t.attrs[attr] = html_decode(value);
    }
    return false;
}

}  // namespace

// Copies the text, replacing the entities it knows; whatever it cannot decode stays as written,
// beginning with its "&".
std::string html_decode(const std::string &text) {
    std::string out;
    for (size_t i = 0; i < text.size(); i++) {
        size_t semi = text[i] == '&' ? text.find(';', i) : std::string::npos;
        // The ";" must come within 12 characters of the "&", so a plain "&" does not pair up with
        // a semicolon far along in the sentence.
        if (semi == std::string::npos || semi - i > 12) {
            out += text[i];
            continue;
        }
        std::string name = text.substr(i + 1, semi - i - 1);
        // Stays -1 until something matches, which tells an unknown entity from a decoded one.
        long code = -1;
        if (name.size() > 1 && name[0] == '#') {
            // "&#x2014;" leaves the digits "2014", read in base 16, and "&#8212;" gives the same
            // character in base 10. The digits are checked first because stol would take a sign or
            // stop early at a stray letter.
            bool hex = name[1] == 'x' || name[1] == 'X';
            std::string digits = name.substr(hex ? 2 : 1);
            if (!digits.empty() && digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") ==
                                       std::string::npos)
                code = std::stol(digits, nullptr, hex ? 16 : 10);
            // Zero and values past the end of Unicode become the replacement character U+FFFD.
            if (code == 0 || code > 0x10FFFF) code = 0xFFFD;
        } else {
            for (const entity &e : entities)
                if (name == e.name) code = (long)e.code;
        }
        if (code < 0) {
            out += text[i];
            continue;
        }
        append_utf8(out, (char32_t)code);
        // Going on after the ";" means decoded text is not decoded again: "&amp;lt;" gives "&lt;",
        // not "<".
        i = semi;
    }
    return out;
}

// Splits the input in one pass, in order. text_from marks where text not yet emitted begins, and i
// looks ahead for the next tag or comment. "a<b>c" gives text at offset 0, a tag at 1 and text at
// 4.
std::vector<html_token> html_tokens(const std::string &html) {
    std::vector<html_token> tokens;
    size_t i = 0, text_from = 0;
    // Decoding comes after the split, so "&lt;b&gt;" ends up as text and cannot turn into a tag.
    // An empty stretch makes no token.
    auto flush_text = [&](size_t to) {
        if (to > text_from) {
            html_token t;
            t.text = html_decode(html.substr(text_from, to - text_from));
            t.offset = text_from;
            tokens.push_back(t);
        }
    };
    while (i < html.size()) {
        if (html[i] != '<') {
            i++;
            continue;
        }
        size_t end = 0;
        html_token t;
        // This test must come before the one for "<!", which would end a comment at the first ">"
        // inside it. An unclosed comment takes the rest of the input.
        if (html.compare(i, 4, "<!--") == 0) {
            size_t close = html.find("-->", i + 4);
            end = close == std::string::npos ? html.size() : close + 3;
            t.kind = html_token::COMMENT;
            t.offset = i;
        } else if (i + 1 < html.size() && (html[i + 1] == '!' || html[i + 1] == '?')) {
            size_t close = html.find('>', i);
            end = close == std::string::npos ? html.size() : close + 1;
            t.kind = html_token::COMMENT;     // a declaration or processing instruction shows nothing
            t.offset = i;
        } else if (!parse_tag(html, i, t, end)) {
            // Only i moves, not text_from, so the "<" joins the text around it.
            i++;
            continue;
        }
        // The text before the tag has to go out first to keep the tokens in order.
        flush_text(i);
        t.raw = html.substr(i, end - i);
        tokens.push_back(t);
        i = text_from = end;
    }
    flush_text(html.size());
    return tokens;
}

// Names are compared exactly and must be in lower case, as parse_tag delivers them.
bool html_block_tag(const std::string &name) {
    static const char *const blocks[] = {
        "p",       "div",     "details", "summary", "h1",      "h2",     "h3",    "h4",     "h5",
        "h6",      "ul",      "ol",      "li",      "table",   "tr",     "thead", "tbody",  "tfoot",
        "blockquote", "center", "section", "article", "header", "footer", "nav",  "aside",  "figure",
        "figcaption", "main",  "dl",      "dt",      "dd",      "hr",     "pre",   "address", "caption",
    };
    for (const char *b : blocks)
        if (name == b) return true;
    return false;
}

// True for the names listed here and for the block tags. "td" and "th" are listed here alone, so
// they are elements but not blocks.
bool html_element(const std::string &name) {
    static const char *const elements[] = {
        "a", "abbr", "b", "bdi", "bdo", "big", "br", "cite", "code", "col", "colgroup", "data", "del", "dfn",
        "em", "font", "i", "img", "input", "ins", "kbd", "mark", "picture", "q", "rp", "rt", "ruby", "s",
        "samp", "small", "source", "span", "strike", "strong", "sub", "sup", "td", "th", "time", "tt", "u",
        "var", "video", "wbr", "g-emoji", "label", "meta", "link", "style", "script", "svg", "path",
    };
    for (const char *e : elements)
        if (name == e) return true;
    return html_block_tag(name);
}

// "h3" gives 3; "hr", "h7" and other names give 0.
int html_heading_level(const std::string &name) {
    return name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6' ? name[1] - '0' : 0;
}
