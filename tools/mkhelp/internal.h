// What the layout of one Markdown document hands the pagination: blocks of
// finished lines (links still as placeholders), its headings and links.
#pragma once
#include "tools/mkhelp/mkhelp.h"
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

// The widest a link can become: "<" 8.3 name ">", and " 15 24" for a heading.
constexpr int LINK_WIDTH = 14;
constexpr int ANCHOR_LINK_WIDTH = 20;

struct link_ref {
    int from = -1;                // the document it stands in
    int doc = -1;                 // the document it opens
    std::string fragment;         // "#..." without the '#', "" for the document's top
    int heading = -1;             // the heading it names, once resolved
    int part = 0;                 // else the part of the document it opens
    std::string file;             // where it was written, for a report
    int line = 0;
};

// Lines that go onto the page together unless they fill more than a part.
struct chunk {
    std::vector<std::string> lines;
    std::optional<std::string> gap;   // the blank line before it (a quote keeps its bar)
    int heading = 0;                  // heading level, 0 for any other block
    std::vector<int> anchors;         // the document's headings (and HTML anchors) it holds
};

struct heading_info {
    std::string slug;             // GitHub's anchor, duplicates numbered ("" for none)
    std::string text;             // PC text, as the index shows it
    int level = 0;                // 0 for an HTML anchor (name= or id=), which the index leaves out
    int part = -1, line = -1;     // where it stands: part of the document, line in it
};

struct document {
    std::string path;             // as given
    std::string key;              // the normal absolute path links are compared with
    std::vector<chunk> chunks;
    std::vector<heading_info> headings;
    std::string stem;
    std::vector<std::vector<std::string>> parts;   // lines of each file
    std::vector<std::string> names;                // file name of each part
};

struct conversion {
    mkhelp_options options;
    std::vector<document> docs;
    std::vector<link_ref> links;
    std::vector<int> link_widths;
    std::vector<std::string> reports;

    int current = -1;             // the document being laid out: links made now stand in it
    std::string root;             // the inputs' common folder, where a link from "/" starts
    // Characters that became '?', in the order first met: where, how often.
    struct missing {
        char32_t u;
        int line, count;
    };
    std::vector<missing> missing_chars;

    void report(const std::string &file, int line, const std::string &what) {
        reports.push_back(file + ":" + std::to_string(line) + ": " + what);
    }
    void missing_character(const std::string &, int line, char32_t u) {
        for (missing &m : missing_chars)
            if (m.u == u) {
                m.count++;
                return;
            }
        missing_chars.push_back({u, line, 1});
    }
    // One report for each character of the file that became '?'.
    void report_missing(const std::string &file) {
        for (const missing &m : missing_chars) {
            char code[16];
            snprintf(code, sizeof code, "U+%04X", (unsigned)m.u);
            report(file, m.line, std::string("character ") + code + " has no equivalent in the PC character set" +
                   (m.count > 1 ? " (" + std::to_string(m.count) + " times, the first here)" : ""));
        }
        missing_chars.clear();
    }
    // A placeholder for a new link, with its width reserved.
    std::string add_link(link_ref l) {
        link_widths.push_back(l.fragment.empty() ? LINK_WIDTH : ANCHOR_LINK_WIDTH);
        if (l.from < 0) l.from = current;
        links.push_back(std::move(l));
        return "\x01" + std::to_string(links.size() - 1) + "\x02";
    }
};

// Parses docs[index].path's text and fills its chunks and headings.
void layout_document(conversion &c, int index, const std::string &text);
