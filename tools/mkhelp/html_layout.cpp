// HTML in a Markdown document shown as GitHub shows it: tags dropped and
// their text kept, <br> a line break, <img> its alternative text, <a href>
// a link, name= and id= anchors, block tags between paragraphs.
#include "tools/mkhelp/layout.h"
#include <algorithm>

namespace {

bool blank(const std::string &text) { return text.find_first_not_of(" \n\x03") == std::string::npos; }

}  // namespace

void layout::html_inline(const html_token &t, std::string &out, std::string &plain, int at_line) {
    if (!t.closing)
        for (const char *attr : {"id", "name"})
            if (t.attrs.count(attr)) anchor(t.attrs.at(attr));
    const char *newline = in_table ? " " : "\n";
    if (t.name == "br") {
        out += newline;
    } else if (t.name == "img" && !t.closing) {
        std::string alt = t.attrs.count("alt") ? t.attrs.at("alt") : "";
        out += alt.empty() ? "[image]" : "[image: " + pc(alt, at_line) + "]";
        plain += alt;
    } else if (t.name == "a" && !t.closing) {
        if (t.attrs.count("href")) links.push_back({t.attrs.at("href"), &out, out.size(), plain.size(), at_line});
    } else if (t.name == "a") {
        if (links.empty()) return;
        open_link l = links.back();
        links.pop_back();
        if (l.into != &out || l.from > out.size() || l.plain_from > plain.size()) return;
        std::string text = out.substr(l.from), text_plain = plain.substr(l.plain_from);
        size_t lead = text.find_first_not_of(" \n"), end = text.find_last_not_of(" \n");
        text = lead == std::string::npos ? "" : text.substr(lead, end - lead + 1);
        out.resize(l.from);
        out += link_text(l.url, text, text_plain, l.line, nullptr);
    } else if (html_block_tag(t.name) && !out.empty() && out.back() != '\n') {
        out += newline;
    }
}

void layout::html_block(cmark_node *n, std::optional<std::string> gap) {
    const std::string html = cmark_node_get_literal(n) ? cmark_node_get_literal(n) : "";
    const int top = cmark_node_get_start_line(n);
    std::string text, plain;
    int level = 0;
    bool pre = false;
    std::optional<std::string> g = gap;
    auto flush = [&]() {
        links.erase(std::remove_if(links.begin(), links.end(), [&](const open_link &l) { return l.into == &text; }),
                    links.end());
        if (!blank(text)) {
            std::vector<std::string> lines;
            if (pre) {
                for (size_t from = 0; from <= text.size();) {
                    size_t nl = std::min(text.find('\n', from), text.size());
                    std::string l = text.substr(from, nl - from);
                    for (size_t at = 0; at < l.size() || at == 0; at += std::max(limit(), 1))
                        lines.push_back(l.substr(at, std::max(limit(), 1)));
                    from = nl + 1;
                }
                while (!lines.empty() && blank(lines.back())) lines.pop_back();
                while (!lines.empty() && blank(lines.front())) lines.erase(lines.begin());
                emit(lines, g);
            } else if (level) {
                heading(text, level, "", g);
            } else {
                emit(wrap(text), g);
            }
            g = gap_line();
        }
        text.clear();
        plain.clear();
    };
    size_t counted = 0;
    line = top;
    for (const html_token &t : html_tokens(html)) {
        line += (int)std::count(html.begin() + counted, html.begin() + t.offset, '\n');
        counted = t.offset;
        if (t.kind == html_token::COMMENT) continue;
        if (t.kind == html_token::TEXT || !html_element(t.name)) {
            std::string s = t.kind == html_token::TEXT ? t.text : t.raw;
            // Line by line, so that a report names the line of its character.
            for (size_t from = 0; from < s.size();) {
                size_t nl = std::min(s.find('\n', from), s.size());
                text += pc(s.substr(from, nl - from), line + (int)std::count(s.begin(), s.begin() + from, '\n'));
                if (nl < s.size()) text += pre ? '\n' : ' ';
                from = nl + 1;
            }
            if (!pre) std::replace_if(text.begin(), text.end(), [](char ch) { return ch == '\r' || ch == '\t'; }, ' ');
            plain += s;
        } else if (html_block_tag(t.name)) {
            flush();
            if (t.name == "pre") pre = !t.closing;
            if (html_heading_level(t.name)) level = t.closing ? 0 : html_heading_level(t.name);
            if (t.name == "hr") {
                emit({std::string(std::max(width(), 1), '\xC4')}, g);
                g = gap_line();
            }
            if (!t.closing) {
                for (const char *attr : {"id", "name"})
                    if (t.attrs.count(attr)) anchor(t.attrs.at(attr));
                if (t.name == "li") text = "\xFE ";
            }
        } else {
            html_inline(t, text, plain, line);
        }
    }
    flush();
    line = 0;
}
