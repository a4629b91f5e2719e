// The layout of one document while it is read: where the next block goes,
// the anchors waiting for it; Markdown blocks (layout.cpp), tables
// (table.cpp) and HTML (html_layout.cpp) share it.
#pragma once
#include "tools/mkhelp/internal.h"
#include "tools/mkhelp/html.h"
#include <cmark-gfm.h>
#include <map>
#include <optional>
#include <string>
#include <vector>

std::string rtrim(std::string s);
int line_of(cmark_node *n);

// An <a href> whose text is still being read.
struct open_link {
    std::string url;
    const std::string *into;      // the text it stands in
    size_t from, plain_from;      // where its text starts there
    int line;
};

struct layout {
    conversion &c;
    int index;
    document &doc;
    std::string file;
    std::map<std::string, int> slugs;     // github's count of each anchor
    std::vector<int> pending;             // anchors for the next block
    std::vector<open_link> links;         // <a href> not yet closed
    int footnote_count = 0;               // footnotes laid out
    int list_depth = 0;
    bool in_table = false;
    int line = 0;                         // the input line a report names, when known

    // Where the next block goes: the prefix of its first line and of the
    // others (a bullet, then the blanks under it).
    std::string first, rest;

    layout(conversion &conv, int i) : c(conv), index(i), doc(conv.docs[i]), file(conv.docs[i].path) {}

    std::string pc(const std::string &utf8, int at_line);
    std::string pc(const std::string &utf8, cmark_node *at) { return pc(utf8, line ? line : line_of(at)); }

    int indent();
    int width() { return MKHELP_WIDTH - indent(); }
    int limit() { return MKHELP_MAX_LINE - indent(); }
    std::string gap_line() { return rtrim(rest); }

    // Text wrapped to the room left, its marks made harmless.
    std::vector<std::string> wrap(const std::string &text);
    void emit(std::vector<std::string> lines, const std::optional<std::string> &gap, int heading = 0);
    // A heading's lines (underlined at levels 1 and 2) and its entry among
    // the document's headings, under slug ("" for none).
    void heading(const std::string &text, int level, const std::string &slug, std::optional<std::string> gap);
    // An anchor (HTML name= or id=) on the next block.
    void anchor(const std::string &name);

    void inlines(cmark_node *n, std::string &out, std::string &plain);
    std::string link_text(const std::string &url, const std::string &text, const std::string &plain, int at_line,
                          cmark_node *at);
    void block(cmark_node *n, std::optional<std::string> gap);
    void children(cmark_node *n, std::optional<std::string> gap, bool gaps_between);
    void list(cmark_node *n, std::optional<std::string> gap);
    void table(cmark_node *n, std::optional<std::string> gap);
    void verbatim(cmark_node *n, const std::string &text, int indent, std::optional<std::string> gap);
    // HTML: one tag of a paragraph's text, and a block of HTML.
    void html_inline(const html_token &t, std::string &out, std::string &plain, int at_line);
    void html_block(cmark_node *n, std::optional<std::string> gap);
    void footnote_section();
};
