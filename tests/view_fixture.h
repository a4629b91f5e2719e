// Test helpers for the text-page view, its keys and the key loop: numbered
// help documents, the highlight as the user sees it, and what one run of the
// viewer over some keys did (beeps, screen copies, the code it returned).
#pragma once
#include "tests/nav_fixture.h"
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace view {
using namespace nav;

// A text file of n lines "Lnn", each followed by its extra text, if any.
inline std::string numbered(int n, const std::map<int, std::string> &extra = {}) {
    std::string s;
    for (int i = 0; i < n; i++) {
        char head[8];
        snprintf(head, sizeof head, "L%02d", i);
        auto it = extra.find(i);
        s += head + (it == extra.end() ? std::string() : it->second) + "\r\n";
    }
    return s;
}

// Blanks up to column col, then the text (the line starts with "Lnn").
inline std::string at(int col, const std::string &text) { return std::string(col - 3, ' ') + text; }

// One screen row as the user sees the highlight: '#' where the selection
// colour is, '.' elsewhere.
inline std::string marks(int r) {
    std::string s;
    for (int c = 0; c < 80; c++) s += sim_attr(r, c) == select_attr ? '#' : '.';
    return s;
}
// The highlight expected: columns first to last, or nothing with -1.
inline std::string span(int first, int last) {
    std::string s(80, '.');
    for (int c = first; c >= 0 && c <= last && c < 80; c++) s[c] = '#';
    return s;
}
// Rows that carry any highlight, as "row:marks".
inline std::vector<std::string> lit_rows() {
    std::vector<std::string> out;
    for (int r = 0; r < 24; r++)
        if (marks(r) != span(-1, -1)) out.push_back(std::to_string(r) + ":" + marks(r));
    return out;
}
inline std::string lit(int r, int first, int last) { return std::to_string(r) + ":" + span(first, last); }

// The number of the line shown in a row ("Lnn" at its start, after the
// offset has cut nothing), or -1.
inline int line_in_row(int r) {
    std::string t = sim_row_text(r);
    if (t.size() < 3 || t[0] != 'L' || !isdigit((unsigned char)t[1])) return -1;
    return std::stoi(t.substr(1, 2));
}
// "Screen N of M" of the status line.
inline std::string page_text() {
    std::string s = sim_row_text(24);
    size_t a = s.find("Screen "), b = s.find("  FILE:");
    return a == std::string::npos ? "" : s.substr(a, b - a);
}
inline std::string video_image() { return std::string((const char *)sim_mem + 0xB8000, 4000); }

// What the keys did, the loop's own first copy and its Esc left out.
struct outcome {
    int beeps;
    int copies;
    long bytes;
    int16_t code;
};

struct page : viewer {
    // START.TXT holds the text; it is loaded as start-up would.
    void doc(const std::string &text) {
        file("START.TXT", text);
        start();
    }
    // Opens a document the way link following does.
    void open(const std::string &name) {
        cur_file = open_document(name.c_str(), &page_kind);
        ASSERT_NE(cur_file, nullptr) << name;
        if (page_kind == PAGE_SCREEN)
            load_screen(name.c_str(), cur_file, -1, -1);
        else
            load_text(name.c_str(), "", cur_file, -1);
    }
    outcome press(std::initializer_list<uint16_t> keys) {
        int b = beeps(), c = sim_video_copies;
        long v = sim_video_bytes;
        int16_t code = run_keys(keys);
        return {beeps() - b, sim_video_copies - c - 1, sim_video_bytes - v - 4000, code};
    }
};

inline const uint16_t PGUP = sim_ext(0x49), PGDN = sim_ext(0x51), HOME = sim_ext(0x47), END = sim_ext(0x4F);
inline const uint16_t PLUS = sim_ch('+'), MINUS = sim_ch('-');
inline const uint16_t CTRL_LEFT = sim_ext(0x73), CTRL_RIGHT = sim_ext(0x74);
inline const uint16_t ESC = sim_ch(0x1B), ALT_T = sim_ext(0x14), ALT_S = sim_ext(0x1F);

}  // namespace view
