// The layout of one Markdown document, read by cmark-gfm (GitHub's own
// CommonMark parser, so a file reads as GitHub shows it, tables included),
// into blocks of lines 78 columns wide.
#include "tools/mkhelp/layout.h"
#include <cmark-gfm-core-extensions.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

const char BAR[] = "\xB3 ";                       // a block quote's bar
const uint8_t BULLETS[] = {0xFE, '-', 0xF9};       // by depth: square, dash, dot
// Deeper quotes and lists indent no further, so text keeps half the page.
constexpr int MAX_INDENT = 40;

std::string type_of(cmark_node *n) { return cmark_node_get_type_string(n); }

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

// The anchor a footnote's text stands under: no heading's anchor has a '^'.
std::string footnote_anchor(const std::string &label) { return "^" + label; }

}  // namespace

std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

int line_of(cmark_node *n) {
    for (; n; n = cmark_node_parent(n))
        if (int l = cmark_node_get_start_line(n)) return l;
    return 1;
}

std::string layout::pc(const std::string &utf8, int at_line) {
    std::vector<char32_t> missing;
    std::string out = mkhelp_pc_text(utf8, missing);
    for (char32_t u : missing) c.missing_character(file, at_line, u);
    return out;
}

int layout::indent() {
    return std::max(mkhelp_width(first, c.link_widths), mkhelp_width(rest, c.link_widths));
}

// Lines of one block, given their prefixes; the next block of the same
// item goes under the bullet.  It takes the anchors waiting for a block.
void layout::emit(std::vector<std::string> lines, const std::optional<std::string> &gap, int level) {
    chunk ch;
    ch.gap = gap;
    ch.heading = level;
    ch.anchors.swap(pending);
    for (size_t i = 0; i < lines.size(); i++) ch.lines.push_back(rtrim((i ? rest : first) + lines[i]));
    if (ch.lines.empty()) ch.lines.push_back(rtrim(first));
    first = rest;
    doc.chunks.push_back(std::move(ch));
}

std::vector<std::string> layout::wrap(const std::string &text) {
    std::vector<std::string> lines = mkhelp_wrap(text, width(), limit(), c.link_widths);
    // A mark whose partner the wrapping put on the next line keeps its look-alike there.
    bool waiting = false;
    for (std::string &l : lines) l = mkhelp_guard_marks(l, c.options.open, c.options.close, &waiting);
    return lines;
}

void layout::anchor(const std::string &name) {
    if (name.empty()) return;
    heading_info h;
    h.slug = name;
    doc.headings.push_back(h);
    pending.push_back((int)doc.headings.size() - 1);
}

void layout::heading(const std::string &text, int level, const std::string &slug, std::optional<std::string> gap) {
    std::vector<std::string> lines = wrap(text);
    int wide = 0;
    for (const std::string &l : lines) wide = std::max(wide, mkhelp_width(l, c.link_widths));
    if (level <= 2 && wide > 0) lines.push_back(std::string(wide, level == 1 ? '\xCD' : '\xC4'));
    heading_info h;
    h.slug = slug;
    h.text = text;
    h.level = level;
    doc.headings.push_back(h);
    pending.push_back((int)doc.headings.size() - 1);
    emit(lines, gap, level);
}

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
            for (const html_token &tok : html_tokens(literal(k))) {
                if (tok.kind == html_token::TEXT)
                    out += pc(tok.text, k), plain += tok.text;
                else if (tok.kind == html_token::TAG && !html_element(tok.name))
                    out += pc(tok.raw, k), plain += tok.raw;
                else if (tok.kind == html_token::TAG)
                    html_inline(tok, out, plain, line ? line : line_of(k));
            }
        } else if (t == CMARK_NODE_IMAGE) {
            std::string alt, alt_plain;
            inlines(k, alt, alt_plain);
            out += alt.empty() ? "[image]" : "[image: " + alt + "]";
            plain += alt_plain;
        } else if (t == CMARK_NODE_LINK) {
            std::string text, text_plain;
            inlines(k, text, text_plain);
            const char *url = cmark_node_get_url(k);
            out += link_text(url ? url : "", text, text_plain, line ? line : line_of(k), k);
            plain += text_plain;
        } else if (t == CMARK_NODE_FOOTNOTE_REFERENCE) {
            // As GitHub: the note's number (cmark-gfm's literal), and a link
            // to its text at the end.
            std::string number = literal(k);
            link_ref l;
            l.doc = index;
            l.fragment = footnote_anchor(number);
            l.file = file;
            l.line = line_of(k);
            out += "[" + number + "] " + c.add_link(l);
            plain += "[" + number + "]";
        } else if (type_of(k) == "strikethrough") {
            // Struck out as GitHub draws it, said in words.
            out += "[deleted: ";
            inlines(k, out, plain);
            out += "]";
        } else {
            inlines(k, out, plain);    // emphasis, strong
        }
    }
}

// A link's text and, after it, a link into the set or the address as text.
std::string layout::link_text(const std::string &url, const std::string &text, const std::string &plain,
                              int at_line, cmark_node *at) {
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
        // A path from the root means the root of the inputs' common folder.
        fs::path from = path[0] == '/' ? fs::path(c.root) : fs::path(doc.key).parent_path();
        std::string key = (from / fs::path(path).relative_path()).lexically_normal().string();
        for (size_t d = 0; d < c.docs.size(); d++)
            if (!path.empty() && c.docs[d].key == key) target = (int)d;
    }
    if (target >= 0) {
        link_ref l;
        l.doc = target;
        l.fragment = percent_decode(fragment);
        l.file = file;
        l.line = at_line;
        std::string mark = c.add_link(l);
        return text.empty() ? mark : text + " " + mark;
    }
    if (url.empty()) return text;
    std::string shown = at ? pc(url, at) : pc(url, at_line);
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
    line = 0;
    links.clear();      // an <a href> never closed in the block before stays text
    if (t == CMARK_NODE_PARAGRAPH) {
        std::string text, plain;
        inlines(n, text, plain);
        // Nothing to show (as <a name="x"></a>): its anchors go on the next block.
        if (text.find_first_not_of(" \n") != std::string::npos)
            emit(wrap(text), gap);
    } else if (t == CMARK_NODE_HEADING) {
        std::string text, plain;
        inlines(n, text, plain);
        // GitHub's rule: the first "intro" is intro, the next intro-1.
        std::string base = mkhelp_slug(plain), slug = base;
        while (slugs.count(slug)) slug = base + "-" + std::to_string(++slugs[base]);
        slugs[slug] = 0;
        heading(text, cmark_node_get_heading_level(n), slug, gap);
    } else if (t == CMARK_NODE_CODE_BLOCK) {
        verbatim(n, literal(n), 4, gap);
    } else if (t == CMARK_NODE_HTML_BLOCK) {
        html_block(n, gap);
    } else if (t == CMARK_NODE_FOOTNOTE_DEFINITION) {
        // The notes stand at the end in the order of their numbers.
        std::string number = std::to_string(++footnote_count);
        if (footnote_count == 1) {
            heading("Footnotes", 2, "", gap);
            gap = gap_line();
        }
        anchor(footnote_anchor(number));
        std::string marker = number + ". ", outer_rest = rest;
        first += marker;
        rest += std::string(marker.size(), ' ');
        children(n, gap, true);
        first = rest = outer_rest;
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
        if (type_of(k) == "tasklist") {
            marker = cmark_gfm_extensions_get_tasklist_item_checked(k) ? "[x] " : "[ ] ";
        } else if (ordered) {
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

// Code blocks as written: tabs to 8 columns, indented, and a line
// the viewer would cut continued on the next.
void layout::verbatim(cmark_node *n, const std::string &text, int indent, std::optional<std::string> gap) {
    std::string pad(indent, ' ');
    std::vector<std::string> lines;
    size_t from = 0;
    int length = 0, offset = 0;
    char fence = 0;
    int row = cmark_node_get_start_line(n) + (cmark_node_get_type(n) == CMARK_NODE_CODE_BLOCK &&
                                              cmark_node_get_fenced(n, &length, &offset, &fence));
    int room = std::max(limit() - indent, 1);
    while (from < text.size()) {
        size_t nl = text.find('\n', from);
        if (nl == std::string::npos) nl = text.size();
        std::string raw = pc(text.substr(from, nl - from), row), expanded;
        for (char ch : raw) {
            if (ch == '\t')
                expanded += std::string(8 - expanded.size() % 8, ' ');
            else
                expanded += ch == '\x03' ? ' ' : ch;
        }
        if ((int)expanded.size() > room)
            c.report(file, row, "line of " + std::to_string(expanded.size() + rest.size() + indent) +
                     " characters: continued on the next line, the viewer shows 255");
        do {
            lines.push_back(pad + expanded.substr(0, room));
            expanded = expanded.size() > (size_t)room ? expanded.substr(room) : "";
        } while (!expanded.empty());
        from = nl + 1;
        row++;
    }
    emit(lines, gap);
}


void layout_document(conversion &c, int index, const std::string &text) {
    cmark_gfm_core_extensions_ensure_registered();
    cmark_parser *p = cmark_parser_new(CMARK_OPT_DEFAULT | CMARK_OPT_FOOTNOTES);
    for (const char *name : {"table", "strikethrough", "autolink", "tagfilter", "tasklist"})
        if (cmark_syntax_extension *e = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(p, e);
    cmark_parser_feed(p, text.data(), text.size());
    cmark_node *root = cmark_parser_finish(p);
    layout l(c, index);
    c.current = index;
    l.first = l.rest = std::string(MKHELP_MARGIN, ' ');
    l.children(root, std::nullopt, true);
    // Anchors after the last block stand on it.
    if (!l.pending.empty()) {
        if (l.doc.chunks.empty()) l.emit({""}, std::nullopt);
        for (int a : l.pending) l.doc.chunks.back().anchors.push_back(a);
        l.pending.clear();
    }
    cmark_node_free(root);
    cmark_parser_free(p);
    c.report_missing(l.file);
}
