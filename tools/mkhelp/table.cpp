// Tables in box lines, narrowed to the page by wrapping their cells.
#include "tools/mkhelp/layout.h"
#include <cmark-gfm-core-extensions.h>
#include <algorithm>

namespace {

constexpr int MIN_COLUMN = 6;     // a column narrower reads as a column of letters

}  // namespace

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
            links.clear();
            cells.push_back(text);
        }
        cells.resize(std::max(cols, 1));
        rows.push_back(cells);
        header.push_back(cmark_gfm_extensions_get_table_row_is_header(r));
    }
    in_table = false;
    cols = std::max(cols, 1);
    // natural: a column's widest cell on one line; least: its widest word;
    // fewest: the least it can have when words are broken (a link is never).
    std::vector<int> natural(cols, 1), least(cols, 1), fewest(cols, 1);
    for (auto &row : rows)
        for (int i = 0; i < cols; i++) {
            natural[i] = std::max(natural[i], mkhelp_width(row[i], c.link_widths));
            for (const std::string &w : mkhelp_wrap(row[i], 1, 1 << 20, c.link_widths))
                least[i] = std::max(least[i], mkhelp_width(w, c.link_widths));
            for (size_t at = row[i].find('\x01'); at != std::string::npos; at = row[i].find('\x01', at + 1))
                fewest[i] = std::max(fewest[i], c.link_widths[std::stoul(row[i].substr(at + 1))]);
        }
    for (int i = 0; i < cols; i++) fewest[i] = std::max(fewest[i], std::min(natural[i], MIN_COLUMN));
    // The columns as wide as their contents, narrowed (widest first) to
    // fit the page: words whole if they can be, else broken.  Only a table
    // with too many columns for the page goes wider, up to the 255 columns
    // the viewer keeps.
    auto total = [&](const std::vector<int> &w) {
        int t = 1;
        for (int x : w) t += x + 3;
        return t;
    };
    auto narrow = [&](std::vector<int> w, int target, const std::vector<int> &floor) {
        while (total(w) > target) {
            int widest = -1;
            for (int i = 0; i < cols; i++)
                if (w[i] > floor[i] && (widest < 0 || w[i] > w[widest])) widest = i;
            if (widest < 0) break;
            w[widest]--;
        }
        return w;
    };
    std::vector<int> w = narrow(natural, width(), least);
    if (total(w) > width()) w = narrow(w, width(), fewest);
    if (total(w) > width()) w = narrow(natural, limit(), least);
    if (total(w) > limit()) w = narrow(w, limit(), fewest);
    if (total(w) > limit()) w = narrow(w, limit(), std::vector<int>(cols, 1));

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
                int space = std::max(w[i] - mkhelp_width(text, c.link_widths), 0);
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

