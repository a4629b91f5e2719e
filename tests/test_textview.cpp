// The text-page view: which marks make a link, the offset a selected link is
// shown at, the pages shown with and without a selection, and the selected
// link taken apart into name and argument.
#include "tests/view_fixture.h"
#include <cstring>

using namespace view;

struct textview : page {
    void SetUp() override { doc("start\r\n"); }
    // Puts the texts straight into the pool and the line table, as loaded lines.
    void set_lines(std::initializer_list<std::string> texts) {
        pool_used = 0;
        line_count = 0;
        for (const std::string &t : texts) {
            char *p = pool_alloc((int16_t)(t.size() + 1));
            memcpy(p, t.c_str(), t.size() + 1);
            set_line(line_count++, p);
        }
    }
};

TEST_F(textview, find_link_pairs_the_first_open_mark_with_the_next_close_mark) {
    struct { const char *text; int16_t found, start, end; } cases[] = {
        {"", 0, -9, -9},
        {"no marks at all", 0, -9, -9},
        {"only <open", 0, 5, -9},                   // start is written, end is not
        {"close> before <open", 0, 14, -9},
        {"<a<>", 1, 0, 3},                          // the inner open mark is text
        {"see <A.TXT> and <B.TXT>", 1, 4, 10},
        {"<>", 1, 0, 1},
        {"x> <y>", 1, 3, 5},
    };
    for (const auto &c : cases) {
        int16_t s = -9, e = -9;
        EXPECT_EQ(find_link(c.text, &s, &e), c.found) << c.text;
        EXPECT_EQ(s, c.start) << c.text;
        EXPECT_EQ(e, c.end) << c.text;
    }
}

TEST_F(textview, find_link_down_returns_the_first_line_with_a_link_within_the_range) {
    set_lines({"none", "half <", "<one>", "<two>"});
    int16_t s = -9, e = -9;
    EXPECT_EQ(find_link_down(0, 3, &s, &e), 2);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(e, 4);
    EXPECT_EQ(find_link_down(3, 3, &s, &e), 3);
    EXPECT_EQ(find_link_down(0, 1, &s, &e), -1);
    EXPECT_EQ(find_link_down(3, 2, &s, &e), -1);   // an empty range
}

TEST_F(textview, a_visible_link_opens_within_the_eighty_columns_from_the_offset) {
    std::string blank(300, ' ');
    auto line = [&](int col, const std::string &link) { return blank.substr(0, col) + link; };
    set_lines({line(20, "<A>"), line(40, "<B.TXT>"), line(20, "<A>") + line(17, "<B>"), line(111, "<C" + blank.substr(0, 20) + ">"),
               line(112, "<D>"), std::string(32, 'x'), line(100, "<no close")});
    struct { int16_t line, offset, found, start, end; } cases[] = {
        {0, 32, 0, 0, 0},     // opens left of the window
        {1, 32, 1, 40, 46},   // columns count from the line's start
        {2, 32, 1, 40, 42},   // the first link at or after the offset
        {3, 32, 1, 111, 133}, // the close mark may lie beyond the window
        {4, 32, 0, 0, 0},     // opens one column past the window
        {5, 32, 0, 0, 0},     // the line ends at the offset
        {6, 0, 0, 0, 0},
        {0, 0, 1, 20, 22},
    };
    for (const auto &c : cases) {
        int16_t s = -9, e = -9;
        EXPECT_EQ(find_visible_link(c.line, c.offset, &s, &e), c.found) << "line " << c.line;
        if (c.found) {
            EXPECT_EQ(s, c.start) << "line " << c.line;
            EXPECT_EQ(e, c.end) << "line " << c.line;
        }
    }
}

TEST_F(textview, fit_offset_takes_the_smallest_window_holding_the_link) {
    struct { int16_t start, end, offset; } cases[] = {
        {-1, -1, 0}, {5, -1, 0}, {0, 79, 0},   {0, 5, 0},     {79, 80, 32},  {100, 110, 32},
        {200, 230, 160},                                     // the first window holding both marks
        {10, 100, 0},                                        // longer than a window: the block of its open mark
        {40, 130, 32}, {100, 200, 96}, {230, 254, 192}, {250, 254, 192}, {160, 239, 160}, {193, 272, 192},
    };
    for (const auto &c : cases) EXPECT_EQ(fit_offset(c.start, c.end), c.offset) << c.start << "-" << c.end;
}

TEST_F(textview, split_link_gives_the_name_and_the_argument) {
    std::string long_name(100, 'N');
    struct { std::string link, name, arg; } cases[] = {
        {"<INDEX>", "INDEX", ""},
        {"< INDEX 3 10 >", "INDEX", "3 10 "},
        {"<  GUIDE.TXT  2 5  >", "GUIDE.TXT", "2 5  "},
        {"<DOC -Printer setup>", "DOC", "-Printer setup"},
        {"<NAME >", "NAME", ""},
        {"<   >", "", ""},
        {"<>", "", ""},
        {"<" + long_name.substr(0, 79) + " 1 2>", long_name.substr(0, 79), "1 2"},
        {"<" + long_name + " 2 3>", long_name.substr(0, 79), "2 3"},   // cut, the argument kept whole
        {"<" + long_name + long_name + ">", long_name.substr(0, 79), ""},
        // Longer than any argument a link takes (a search text of 66, a
        // directory): cut as a name is.
        {"<X " + std::string(240, 'a') + ">", "X", std::string(ARG_SIZE - 1, 'a')},
        {"<X -" + std::string(66, 's') + ">", "X", "-" + std::string(66, 's')},
    };
    for (const auto &c : cases) {
        set_lines({"text " + c.link + " <OTHER>"});
        cur_line = 0;
        link_start = 5;
        link_end = (int16_t)(5 + c.link.size() - 1);
        memset(link_name, '?', sizeof link_name);
        memset(link_arg, '?', sizeof link_arg);
        split_link(link_name, link_arg);
        EXPECT_EQ(std::string(link_name), c.name) << c.link;
        EXPECT_EQ(std::string(link_arg), c.arg) << c.link;
    }
}

// A 60-line document whose line 30 holds one link at the given columns.
struct shown : page {
    void with_link(int start, int end) {
        std::string text = at(start, "<" + std::string(end - start - 1, 'x') + ">");
        doc(numbered(60, {{30, text}}));
        line30 = "L30" + text;
    }
    std::string line30;
    std::string slice(int offset) {
        std::string s = offset < (int)line30.size() ? line30.substr(offset, 80) : "";
        return s + std::string(80 - s.size(), ' ');
    }
};

TEST_F(shown, a_selected_link_is_shown_at_the_offset_that_brings_it_into_view) {
    struct { int start, end, offset, first, last; } cases[] = {
        {10, 100, 0, 10, 79},      // longer than a window: highlighted to the edge
        {200, 230, 160, 40, 70},
        {100, 110, 32, 68, 78},
        {230, 254, 192, 38, 62},
        {5, 12, 0, 5, 12},
    };
    for (const auto &c : cases) {
        with_link(c.start, c.end);
        select_link(30, (int16_t)c.start, (int16_t)c.end);
        SCOPED_TRACE(c.start);
        EXPECT_EQ(sim_row_text(6), slice(c.offset));
        EXPECT_EQ(lit_rows(), std::vector<std::string>{lit(6, c.first, c.last)});
        EXPECT_EQ(sim_row_text(24).substr(0, 2), c.offset ? "^\x1B" : "  ");   // the left mark
        EXPECT_EQ(page_text(), "Screen 2 of 3");
        EXPECT_EQ(line_in_row(0), c.offset ? -1 : 24);
    }
}

TEST_F(shown, the_line_cursor_lights_the_whole_row_at_offset_zero) {
    with_link(200, 230);
    select_link(30, 200, 230);
    select_link(31, -1, -1);
    EXPECT_EQ(lit_rows(), std::vector<std::string>{lit(7, 0, 79)});
    EXPECT_EQ(line_in_row(0), 24);
    EXPECT_EQ(sim_row_text(24).substr(0, 2), "  ");
}

TEST_F(shown, show_first_link_selects_the_first_link_of_the_grid_page_or_nothing) {
    doc(numbered(60, {{5, " <A>"}, {26, " no <B> <C>"}, {29, " <D>"}}));
    struct { int16_t line; int top; std::vector<std::string> lit; } cases[] = {
        {30, 24, {lit(2, 7, 9)}},   // line 26's first link, not line 29's
        {47, 24, {lit(2, 7, 9)}},
        {0, 0, {lit(5, 4, 6)}},
        {59, 48, {}},               // a page without links: nothing selected
    };
    for (const auto &c : cases) {
        show_first_link(c.line);
        SCOPED_TRACE(c.line);
        EXPECT_EQ(line_in_row(0), c.top);
        EXPECT_EQ(lit_rows(), c.lit);
    }
    EXPECT_EQ(line_in_row(11), 59);   // the short last page: rows below it are blank
    EXPECT_EQ(nav::trimmed(sim_row_text(12)), "");
}

TEST_F(shown, show_plain_forgets_the_selection_and_the_offset) {
    with_link(200, 230);
    select_link(30, 200, 230);
    show_plain(30);
    EXPECT_EQ(lit_rows(), std::vector<std::string>{});
    EXPECT_EQ(line_in_row(0), 24);
    EXPECT_EQ(sim_row_text(24).substr(0, 2), "  ");
    EXPECT_EQ(link_start, -1);
    EXPECT_EQ(link_end, -1);
}

TEST_F(shown, every_page_shown_is_one_whole_copy_and_none_while_quiet) {
    with_link(100, 110);
    int copies = sim_video_copies;
    long bytes = sim_video_bytes;
    std::string before = video_image();
    quiet = 1;
    select_link(30, 100, 110);
    show_first_link(59);
    show_page(0, 0);
    EXPECT_EQ(sim_video_copies, copies);
    EXPECT_EQ(video_image(), before);
    quiet = 0;
    select_link(30, 100, 110);
    EXPECT_EQ(sim_video_copies, copies + 1);
    EXPECT_EQ(sim_video_bytes, bytes + 4000);
    EXPECT_EQ(lit_rows(), std::vector<std::string>{lit(6, 68, 78)});
}

TEST_F(shown, an_empty_document_shows_one_blank_page_without_selection) {
    doc("");
    for (int r = 0; r < 24; r++) EXPECT_EQ(nav::trimmed(sim_row_text(r)), "") << r;
    EXPECT_EQ(page_text(), "Screen 1 of 1");
    EXPECT_EQ(lit_rows(), std::vector<std::string>{});
    EXPECT_EQ(page_top, 0);
    EXPECT_EQ(page_bottom, -1);
}
