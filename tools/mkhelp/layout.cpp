// The layout of one Markdown document, read by cmark-gfm (GitHub's own
// CommonMark parser, so a file reads as GitHub shows it, tables included),
// into blocks of lines 78 columns wide.
#include "tools/mkhelp/internal.h"
#include <cmark-gfm.h>
#include <cmark-gfm-core-extensions.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

namespace {

const char BAR[] = "\xB3 ";                       // a block quote's bar
const uint8_t BULLETS[] = {0xFE, '-', 0xF9};       // by depth: square, dash, dot
// Deeper quotes and lists indent no further, so text keeps half the page.
constexpr int MAX_INDENT = 40;

std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::string type_of(cmark_node *n) { return cmark_node_get_type_string(n); }

int line_of(cmark_node *n) {
    for (; n; n = cmark_node_parent(n))
        if (int l = cmark_node_get_start_line(n)) return l;
    return 1;
}

std::string literal(cmark_node *n) {
    const char *s = cmark_node_get_literal(n);
    return s ? s : "";
}

bool has_scheme(const std::string &url) {
    if (url.compare(0, 2, "//") == 0) return true;
    size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    for (size_t i = 0; i < colon; i++)
        if (!isalnum((unsigned char)url[i]) && !strchr("+.-", url[i])) return false;
    return isalpha((unsigned char)url[0]);
}

std::string percent_decode(const std::string &s) {
    std::string out;
    for (size_t i = 0; i < s.size(); i++) {
        if (s[i] == '%' && i + 2 < s.size() && isxdigit((unsigned char)s[i + 1]) &&
            isxdigit((unsigned char)s[i + 2])) {
            out += (char)std::stoi(s.substr(i + 1, 2), nullptr, 16);
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

bool is_break_tag(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    for (char &c : s) c = (char)tolower((unsigned char)c);
    return s == "<br>" || s == "<br/>";
}

bool is_comment(const std::string &html) {
    size_t a = html.find_first_not_of(" \t\n"), b = html.find_last_not_of(" \t\n");
    return a != std::string::npos && html.compare(a, 4, "<!--") == 0 && b >= a + 6 &&
           html.compare(b - 2, 3, "-->") == 0;
}

struct layout {
    conversion &c;
    int index;
    document &doc;
    std::string file;
    std::map<std::string, int> slugs;     // github's count of each anchor
    int list_depth = 0;
    bool in_table = false;

    // Where the next block goes: the prefix of its first line and of the
    // others (a bullet, then the blanks under it).
    std::string first, rest;

    layout(conversion &conv, int i) : c(conv), index(i), doc(conv.docs[i]), file(conv.docs[i].path) {}

    std::string pc(const std::string &utf8, cmark_node *at) {
        std::vector<char32_t> missing;
        std::string out = mkhelp_pc_text(utf8, missing);
        for (char32_t u : missing) {
            char code[16];
            snprintf(code, sizeof code, "U+%04X", (unsigned)u);
            c.report(file, line_of(at), std::string("character ") + code +
                     " has no equivalent in the PC character set");
        }
        return out;
    }

    int indent() { return std::max(mkhelp_width(first, c.link_widths), mkhelp_width(rest, c.link_widths)); }
    int width() { return MKHELP_WIDTH - indent(); }
    int limit() { return MKHELP_MAX_LINE - indent(); }

    // Lines of one block, given their prefixes; the next block of the same
    // item goes under the bullet.
    void emit(std::vector<std::string> lines, const std::optional<std::string> &gap, int heading = 0,
              int anchor = -1) {
        chunk ch;
        ch.gap = gap;
        ch.heading = heading;
        ch.anchor = anchor;
        for (size_t i = 0; i < lines.size(); i++) ch.lines.push_back(rtrim((i ? rest : first) + lines[i]));
        if (ch.lines.empty()) ch.lines.push_back(rtrim(first));
        first = rest;
        doc.chunks.push_back(std::move(ch));
    }

    std::string gap_line() { return rtrim(rest); }

    void inlines(cmark_node *n, std::string &out, std::string &plain);
    std::string link_text(cmark_node *n, const std::string &text, std::string &plain);
    void block(cmark_node *n, std::optional<std::string> gap);
    void children(cmark_node *n, std::optional<std::string> gap, bool gaps_between);
    void list(cmark_node *n, std::optional<std::string> gap);
    void table(cmark_node *n, std::optional<std::string> gap);
    void verbatim(cmark_node *n, const std::string &text, int indent, std::optional<std::string> gap);
};

void layout::inlines(cmark_node *n, std::string &out, std::string &plain) {
    for (cmark_node *k = cmark_node_first_child(n); k; k = cmark_node_next(k)) {
        cmark_node_type t = cmark_node_get_type(k);
        if (t == CMARK_NODE_TEXT || t == CMARK_NODE_CODE) {
            out += pc(literal(k), k);
            plain += literal(k);
        } else if (t == CMARK_NODE_SOFTBREAK) {
            out += ' ';
            plain += ' ';
        } else if (t == CMARK_NODE_LINEBREAK) {
            out += in_table ? ' ' : '\n';
            plain += ' ';
        } else if (t == CMARK_NODE_HTML_INLINE) {
            std::string html = literal(k);
            if (is_break_tag(html))
                out += in_table ? ' ' : '\n';
            else if (html.compare(0, 4, "<!--") != 0)   // GitHub shows no comment
                out += pc(html, k);
        } else if (t == CMARK_NODE_IMAGE) {
            std::string alt, alt_plain;
            inlines(k, alt, alt_plain);
            out += alt.empty() ? "[image]" : "[image: " + alt + "]";
            plain += alt_plain;
        } else if (t == CMARK_NODE_LINK) {
            std::string text, text_plain;
            inlines(k, text, text_plain);
            out += link_text(k, text, text_plain);
            plain += text_plain;
        } else {
            inlines(k, out, plain);    // emphasis, strong, strikethrough
        }
    }
}

// A link's text and, after it, a link into the set or the address as text.
std::string layout::link_text(cmark_node *n, const std::string &text, std::string &plain) {
    std::string url = cmark_node_get_url(n) ? cmark_node_get_url(n) : "";
    int target = -1;
    std::string fragment;
    if (!url.empty() && url[0] == '#') {
        target = index;
        fragment = url.substr(1);
    } else if (!url.empty() && !has_scheme(url)) {
        size_t hash = url.find('#');
        std::string path = percent_decode(url.substr(0, hash));
        if (hash != std::string::npos) fragment = url.substr(hash + 1);
        path = path.substr(0, path.find('?'));
        namespace fs = std::filesystem;
        std::string key = (fs::path(doc.key).parent_path() / path).lexically_normal().string();
        for (size_t d = 0; d < c.docs.size(); d++)
            if (!path.empty() && c.docs[d].key == key) target = (int)d;
    }
    if (target >= 0) {
        link_ref l;
        l.doc = target;
        l.fragment = percent_decode(fragment);
        l.file = file;
        l.line = line_of(n);
        std::string mark = c.add_link(l);
        return text.empty() ? mark : text + " " + mark;
    }
    if (url.empty()) return text;
    std::string shown = pc(url, n);
    if (text.empty()) return shown;
    // An autolink's text is its address already.
    for (const char *scheme : {"", "mailto:", "http://", "https://"})
        if (scheme + plain == url) return text;
    return text + " (" + shown + ")";
}

void layout::children(cmark_node *n, std::optional<std::string> gap, bool gaps_between) {
    bool first_child = true;
    for (cmark_node *k = cmark_node_first_child(n); k; k = cmark_node_next(k)) {
        std::optional<std::string> g = gap;
        if (!first_child) g = gaps_between ? std::optional<std::string>(gap_line()) : std::nullopt;
        size_t before = doc.chunks.size();
        block(k, g);
        if (doc.chunks.size() > before) first_child = false;
    }
}

void layout::block(cmark_node *n, std::optional<std::string> gap) {
    cmark_node_type t = cmark_node_get_type(n);
    std::string type = type_of(n);
    if (t == CMARK_NODE_PARAGRAPH) {
        std::string text, plain;
        inlines(n, text, plain);
        emit(mkhelp_wrap(text, width(), limit(), c.link_widths), gap);
    } else if (t == CMARK_NODE_HEADING) {
        std::string text, plain;
        inlines(n, text, plain);
        int level = cmark_node_get_heading_level(n);
        std::vector<std::string> lines = mkhelp_wrap(text, width(), limit(), c.link_widths);
        int wide = 0;
        for (const std::string &l : lines) wide = std::max(wide, mkhelp_width(l, c.link_widths));
        if (level <= 2 && wide > 0) lines.push_back(std::string(wide, level == 1 ? '\xCD' : '\xC4'));
        // GitHub's rule: the first "intro" is intro, the next intro-1.
        std::string base = mkhelp_slug(plain), slug = base;
        while (slugs.count(slug)) slug = base + "-" + std::to_string(++slugs[base]);
        slugs[slug] = 0;
        heading_info h;
        h.slug = slug;
        h.text = text;
        h.level = level;
        doc.headings.push_back(h);
        emit(lines, gap, level, (int)doc.headings.size() - 1);
    } else if (t == CMARK_NODE_CODE_BLOCK) {
        verbatim(n, literal(n), 4, gap);
    } else if (t == CMARK_NODE_HTML_BLOCK) {
        if (!is_comment(literal(n))) verbatim(n, literal(n), 0, gap);
    } else if (t == CMARK_NODE_THEMATIC_BREAK) {
        emit({std::string(std::max(width(), 1), '\xC4')}, gap);
    } else if (t == CMARK_NODE_BLOCK_QUOTE) {
        std::string outer_first = first, outer_rest = rest;
        size_t before = doc.chunks.size();
        if (indent() + 2 <= MAX_INDENT) {
            first += BAR;
            rest += BAR;
        }
        children(n, gap, true);
        first = doc.chunks.size() > before ? outer_rest : outer_first;
        rest = outer_rest;
    } else if (t == CMARK_NODE_LIST) {
        list(n, gap);
    } else if (type == "table") {
        table(n, gap);
    } else {
        children(n, gap, true);
    }
}

void layout::list(cmark_node *n, std::optional<std::string> gap) {
    bool tight = cmark_node_get_list_tight(n);
    bool ordered = cmark_node_get_list_type(n) == CMARK_ORDERED_LIST;
    int start = cmark_node_get_list_start(n);
    const char *delim = cmark_node_get_list_delim(n) == CMARK_PAREN_DELIM ? ")" : ".";
    int items = 0;
    for (cmark_node *k = cmark_node_first_child(n); k; k = cmark_node_next(k)) items++;
    size_t number_width = std::to_string(start + std::max(items - 1, 0)).size();
    std::string outer_rest = rest;
    int i = 0;
    list_depth++;
    for (cmark_node *k = cmark_node_first_child(n); k; k = cmark_node_next(k), i++) {
        std::string marker;
        if (ordered) {
            std::string num = std::to_string(start + i);
            marker = std::string(number_width - num.size(), ' ') + num + delim + " ";
        } else {
            marker = std::string(1, (char)BULLETS[(list_depth - 1) % 3]) + " ";
        }
        std::optional<std::string> g = gap;
        if (i > 0) g = tight ? std::nullopt : std::optional<std::string>(rtrim(outer_rest));
        bool deep = mkhelp_width(outer_rest, c.link_widths) + (int)marker.size() > MAX_INDENT;
        if (i > 0 || deep) first = outer_rest;
        first += marker;
        rest = deep ? outer_rest : outer_rest + std::string(marker.size(), ' ');
        size_t before = doc.chunks.size();
        children(k, g, !tight);
        if (doc.chunks.size() == before) emit({""}, g);   // an empty item keeps its bullet
        rest = outer_rest;
    }
    list_depth--;
    first = rest = outer_rest;
}

// Code and HTML blocks as written: tabs to 8 columns, indented, and a line
// the viewer would cut continued on the next.
void layout::verbatim(cmark_node *n, const std::string &text, int indent, std::optional<std::string> gap) {
    std::string pad(indent, ' ');
    std::vector<std::string> lines;
    size_t from = 0;
    int length = 0, offset = 0;
    char fence = 0;
    int line = cmark_node_get_start_line(n) + (cmark_node_get_type(n) == CMARK_NODE_CODE_BLOCK &&
                                               cmark_node_get_fenced(n, &length, &offset, &fence));
    int room = std::max(limit() - indent, 1);
    while (from < text.size()) {
        size_t nl = text.find('\n', from);
        if (nl == std::string::npos) nl = text.size();
        std::string raw = pc(text.substr(from, nl - from), n), expanded;
        for (char ch : raw) {
            if (ch == '\t')
                expanded += std::string(8 - expanded.size() % 8, ' ');
            else
                expanded += ch == '\x03' ? ' ' : ch;
        }
        if ((int)expanded.size() > room)
            c.report(file, line, "line of " + std::to_string(expanded.size() + rest.size() + indent) +
                     " characters: continued on the next line, the viewer shows 255");
        do {
            lines.push_back(pad + expanded.substr(0, room));
            expanded = expanded.size() > (size_t)room ? expanded.substr(room) : "";
        } while (!expanded.empty());
        from = nl + 1;
        line++;
    }
    emit(lines, gap);
}

void layout::table(cmark_node *n, std::optional<std::string> gap) {
    int cols = cmark_gfm_extensions_get_table_columns(n);
    uint8_t *aligns = cmark_gfm_extensions_get_table_alignments(n);
    std::vector<std::vector<std::string>> rows;
    std::vector<bool> header;
    in_table = true;
    for (cmark_node *r = cmark_node_first_child(n); r; r = cmark_node_next(r)) {
        std::vector<std::string> cells;
        for (cmark_node *cell = cmark_node_first_child(r); cell; cell = cmark_node_next(cell)) {
            std::string text, plain;
            inlines(cell, text, plain);
            cells.push_back(text);
        }
        cells.resize(std::max(cols, 1));
        rows.push_back(cells);
        header.push_back(cmark_gfm_extensions_get_table_row_is_header(r));
    }
    in_table = false;
    cols = std::max(cols, 1);
    std::vector<int> natural(cols, 1), least(cols, 1);
    for (auto &row : rows)
        for (int i = 0; i < cols; i++) {
            natural[i] = std::max(natural[i], mkhelp_width(row[i], c.link_widths));
            for (const std::string &w : mkhelp_wrap(row[i], 1, 1 << 20, c.link_widths))
                least[i] = std::max(least[i], mkhelp_width(w, c.link_widths));
        }
    // The columns as wide as their contents; narrowed (widest first) to
    // fit the page, else the 255 columns the viewer keeps, words whole if
    // they can be.
    auto total = [&](const std::vector<int> &w) {
        int t = 1;
        for (int x : w) t += x + 3;
        return t;
    };
    auto narrow = [&](std::vector<int> w, int target, bool keep_words) {
        while (total(w) > target) {
            int widest = -1;
            for (int i = 0; i < cols; i++)
                if (w[i] > (keep_words ? least[i] : 1) && (widest < 0 || w[i] > w[widest])) widest = i;
            if (widest < 0) break;
            w[widest]--;
        }
        return w;
    };
    std::vector<int> w = narrow(natural, width(), true);
    if (total(w) > width()) w = narrow(natural, limit(), true);
    if (total(w) > limit()) w = narrow(w, limit(), false);

    auto rule = [&](const char *l, const char *m, const char *r) {
        std::string s = l;
        for (int i = 0; i < cols; i++) s += std::string(w[i] + 2, '\xC4') + (i + 1 < cols ? m : r);
        return s;
    };
    std::vector<std::string> lines{rule("\xDA", "\xC2", "\xBF")};
    for (size_t r = 0; r < rows.size(); r++) {
        std::vector<std::vector<std::string>> cell_lines(cols);
        size_t height = 1;
        for (int i = 0; i < cols; i++) {
            cell_lines[i] = mkhelp_wrap(rows[r][i], w[i], w[i], c.link_widths);
            height = std::max(height, cell_lines[i].size());
        }
        for (size_t h = 0; h < height; h++) {
            std::string s = "\xB3";
            for (int i = 0; i < cols; i++) {
                std::string text = h < cell_lines[i].size() ? cell_lines[i][h] : "";
                std::replace(text.begin(), text.end(), '\x01', '\x05');   // links keep their room
                int space = w[i] - mkhelp_width(text, c.link_widths);
                char align = aligns ? (char)aligns[i] : 0;
                int left = align == 'r' ? space : align == 'c' ? space / 2 : 0;
                s += " " + std::string(left, ' ') + text + std::string(space - left, ' ') + " \xB3";
            }
            lines.push_back(s);
        }
        if (header[r] && r + 1 < rows.size()) lines.push_back(rule("\xC3", "\xC5", "\xB4"));
    }
    lines.push_back(rule("\xC0", "\xC1", "\xD9"));
    emit(lines, gap);
}

}  // namespace

void layout_document(conversion &c, int index, const std::string &text) {
    cmark_gfm_core_extensions_ensure_registered();
    cmark_parser *p = cmark_parser_new(CMARK_OPT_DEFAULT);
    for (const char *name : {"table", "strikethrough", "autolink", "tagfilter"})
        if (cmark_syntax_extension *e = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(p, e);
    cmark_parser_feed(p, text.data(), text.size());
    cmark_node *root = cmark_parser_finish(p);
    layout l(c, index);
    l.first = l.rest = std::string(MKHELP_MARGIN, ' ');
    l.children(root, std::nullopt, true);
    cmark_node_free(root);
    cmark_parser_free(p);
}
