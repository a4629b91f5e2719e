// The keys of a text page, pressed in the viewer loop: pages, the line
// cursor, link to link, and the sideways shift, each checked on the screen.
#include "tests/view_fixture.h"

using namespace view;

using rows = std::vector<std::string>;

struct textkeys : page {
    // The line cursor on a line, its grid page shown.
    void cursor(int16_t line) { select_link(line, -1, -1); }
    // One key: a redraw is one whole copy, a beep none.
    void expect_key(uint16_t k, bool beeps_expected) {
        outcome o = press({k});
        EXPECT_EQ(o.beeps, beeps_expected ? 1 : 0);
        EXPECT_EQ(o.copies, beeps_expected ? 0 : 1);
        EXPECT_EQ(o.bytes, beeps_expected ? 0 : 4000);
        EXPECT_EQ(o.code, 27);
    }
    int offset_shown() {    // 0 unless the status line shows the left mark
        std::string r = sim_row_text(24).substr(0, 2);
        return r == "^\x1B" ? hscroll : 0;
    }
};

TEST_F(textkeys, backward_search_pairs_a_close_mark_with_the_nearest_open_mark_before_it) {
    doc("x\r\n");
    struct { const char *text; int16_t from, found, start, end; } cases[] = {
        {"<a> b>", 6, 1, 0, 5},     // the last close mark, and the open mark before it
        {"<a> <b>", 6, 1, 4, 6},
        {"<a> <b>", 3, 1, 0, 2},
        {"<<a>", 4, 1, 1, 3},
        {"<a>", 0, 0, 0, 0},        // position 0 is never a close mark
        {">abc", 4, 0, 0, 0},
        {"a>b", 3, 0, 0, 0},        // no open mark before the close mark
        {"<a>b>", 1, 0, 0, 0},      // from stops the search
        {"x <a", 4, 0, 0, 0},
    };
    for (const auto &c : cases) {
        int16_t s = -9, e = -9;
        EXPECT_EQ(find_link_back(c.text, c.from, &s, &e), c.found) << c.text << " from " << c.from;
        if (c.found) {
            EXPECT_EQ(s, c.start) << c.text;
            EXPECT_EQ(e, c.end) << c.text;
        }
    }
    int16_t s, e;                       // the forward search sees the first pair instead
    ASSERT_EQ(find_link("<a> b>", &s, &e), 1);
    EXPECT_EQ(e, 2);
}

TEST_F(textkeys, upward_search_takes_the_last_link_of_the_first_line_going_up) {
    doc("<a>\r\nnone\r\n<b> <c>\r\nx\r\n");
    int16_t s = -9, e = -9;
    EXPECT_EQ(find_link_up(3, 0, &s, &e), 2);
    EXPECT_EQ(s, 4);
    EXPECT_EQ(e, 6);
    EXPECT_EQ(find_link_up(1, 0, &s, &e), 0);
    EXPECT_EQ(find_link_up(3, 3, &s, &e), -1);
    EXPECT_EQ(find_link_up(-1, 0, &s, &e), -1);
}

TEST_F(textkeys, page_keys_step_from_the_current_line_and_select_the_first_link) {
    struct { int lines; int16_t line; uint16_t k; bool beep; int top; std::string page; rows lit; } cases[] = {
        {60, 30, PGUP, false, 0, "Screen 1 of 3", {}},          // PgUp from line 30: the page of line 6
        {30, 0, PGDN, false, 24, "Screen 2 of 2", {}},
        {60, 30, PGDN, false, 48, "Screen 3 of 3", {lit(2, 4, 6)}},   // line 54: the first link of its page
        {60, 40, PGDN, false, 48, "Screen 3 of 3", {lit(2, 4, 6)}},   // cut at the last line
        {60, 5, PGUP, true, 0, "Screen 1 of 3", {lit(5, 0, 79)}},
        {60, 50, PGDN, true, 48, "Screen 3 of 3", {lit(2, 0, 79)}},
        {60, 30, HOME, false, 0, "Screen 1 of 3", {}},
        {60, 3, HOME, true, 0, "Screen 1 of 3", {lit(3, 0, 79)}},
        {60, 30, END, false, 48, "Screen 3 of 3", {lit(2, 4, 6)}},
        {60, 55, END, true, 48, "Screen 3 of 3", {lit(7, 0, 79)}},
        {30, 29, END, true, 24, "Screen 2 of 2", {lit(5, 0, 79)}},
    };
    for (const auto &c : cases) {
        doc(numbered(c.lines, {{50, " <A>"}}));
        cursor(c.line);
        SCOPED_TRACE(std::to_string(c.line) + " key " + std::to_string(c.k));
        expect_key(c.k, c.beep);
        EXPECT_EQ(line_in_row(0), c.top);
        EXPECT_EQ(page_text(), c.page);
        EXPECT_EQ(lit_rows(), c.lit);
    }
}

TEST_F(textkeys, page_keys_from_a_window_scrolled_off_the_grid) {
    doc(numbered(60));
    cursor(23);
    expect_key(PLUS, false);             // window 1-24, current line 24
    EXPECT_EQ(line_in_row(0), 1);
    expect_key(PGUP, false);             // the top is not 0, so PgUp goes to line 0's page
    EXPECT_EQ(line_in_row(0), 0);
    cursor(23);
    expect_key(PLUS, false);
    expect_key(HOME, false);
    EXPECT_EQ(line_in_row(0), 0);
}

// After "+" or "-" has scrolled the window off the grid, PgDn and PgUp step
// 24 lines from the current line; from the window's top they would reach
// another page.
TEST_F(textkeys, page_keys_step_from_the_current_line_of_a_scrolled_window) {
    std::vector<uint16_t> minus_then_plus10(11, PLUS);
    minus_then_plus10[0] = MINUS;
    struct { const char *what; int16_t line; std::vector<uint16_t> keys; uint16_t k; int top; } cases[] = {
        {"+ from 23: window 1-24 on line 24", 23, {PLUS}, PGDN, 48},
        {"+ from 47: window 25-48 on line 48", 47, {PLUS}, PGUP, 24},
        {"- from 24, + x10: window 23-46 on line 33", 24, minus_then_plus10, PGDN, 48},
        {"- from 48, + x10: window 47-70 on line 57", 48, minus_then_plus10, PGUP, 24},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        doc(numbered(100));
        cursor(c.line);
        for (uint16_t k : c.keys) expect_key(k, false);
        ASSERT_NE(page_top % 24, 0) << "the window is off the grid";
        expect_key(c.k, false);
        EXPECT_EQ(line_in_row(0), c.top);
        EXPECT_EQ(page_text(), "Screen " + std::to_string(c.top / 24 + 1) + " of 5");
        EXPECT_EQ(lit_rows(), rows{});
    }
}

TEST_F(textkeys, plus_and_minus_move_the_line_cursor_and_scroll_by_one_line) {
    struct { int lines; int16_t line; bool plain; uint16_t k; bool beep; int top; int bottom_row_line; std::string page; rows lit; } cases[] = {
        {30, 5, false, PLUS, false, 0, 23, "Screen 1 of 2", {lit(6, 0, 79)}},
        {30, 5, false, MINUS, false, 0, 23, "Screen 1 of 2", {lit(4, 0, 79)}},
        {30, 23, false, PLUS, false, 1, 24, "Screen 2 of 2", {lit(23, 0, 79)}},   // the page number follows the line
        {60, 24, false, MINUS, false, 23, 46, "Screen 1 of 3", {lit(0, 0, 79)}},
        {30, 24, false, MINUS, false, 23, 29, "Screen 1 of 2", {lit(0, 0, 79)}},  // a short page grows upward
        {30, 29, false, PLUS, true, 24, 29, "Screen 2 of 2", {lit(5, 0, 79)}},
        {30, 0, false, MINUS, true, 0, 23, "Screen 1 of 2", {lit(0, 0, 79)}},
        {30, 0, true, PLUS, false, 0, 23, "Screen 1 of 2", {lit(11, 0, 79)}},     // nothing selected: the middle line
        {30, 0, true, MINUS, false, 0, 23, "Screen 1 of 2", {lit(11, 0, 79)}},
        {30, 24, true, MINUS, false, 24, 29, "Screen 2 of 2", {lit(2, 0, 79)}},   // (24 + 29) / 2
        {1, 0, true, PLUS, false, 0, 0, "Screen 1 of 1", {lit(0, 0, 79)}},
    };
    for (const auto &c : cases) {
        doc(numbered(c.lines));
        if (c.plain) show_plain(c.line); else cursor(c.line);
        SCOPED_TRACE(std::to_string(c.lines) + " lines, line " + std::to_string(c.line) + (c.plain ? " plain " : " ") + (char)c.k);
        expect_key(c.k, c.beep);
        EXPECT_EQ(line_in_row(0), c.top);
        int last_row = -1;
        for (int r = 0; r < 24; r++) if (line_in_row(r) >= 0) last_row = r;
        EXPECT_EQ(line_in_row(last_row), c.bottom_row_line);
        EXPECT_EQ(page_text(), c.page);
        EXPECT_EQ(lit_rows(), c.lit);
    }
}

// "+" or "-" that scrolls the window brings a line with a link into it: the
// link is selected (not the whole row), and Enter follows it.
TEST_F(textkeys, a_line_scrolled_into_the_window_has_its_link_selected) {
    struct { const char *what; int16_t line; uint16_t k; int top; rows lit; const char *doc; } cases[] = {
        {"+ from the last row", 23, PLUS, 1, {lit(23, 4, 10)}, "A.TXT"},
        {"- from the top row", 24, MINUS, 23, {lit(0, 4, 10)}, "B.TXT"},
    };
    file("A.TXT", "document A\r\n");
    file("B.TXT", "document B\r\n");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        doc(numbered(60, {{23, " <B.TXT>"}, {24, " <A.TXT>"}}));
        cursor(c.line);
        expect_key(c.k, false);
        EXPECT_EQ(line_in_row(0), c.top);
        EXPECT_EQ(lit_rows(), c.lit);
        expect_key(nav::ENTER, false);
        EXPECT_EQ(status_name(), c.doc);
        EXPECT_EQ(nav::trimmed(sim_row_text(0)), std::string("document ") + c.doc[0]);
    }
}

TEST_F(textkeys, the_line_cursor_selects_only_links_that_open_in_the_window) {
    doc(numbered(30, {{0, at(100, "<X.TXT>")}, {1, at(20, "<Y.TXT>")}, {2, at(40, "<Z.TXT>")}}));
    select_link(0, 100, 106);
    EXPECT_EQ(lit_rows(), rows{lit(0, 68, 74)});
    std::string status = sim_row_text(24);
    expect_key(PLUS, false);
    EXPECT_EQ(lit_rows(), rows{lit(1, 0, 79)});   // its link opens left of column 32
    expect_key(nav::ENTER, true);                 // so there is nothing to follow
    expect_key(PLUS, false);
    EXPECT_EQ(lit_rows(), rows{lit(2, 8, 14)});
    EXPECT_EQ(sim_row_text(24), status);
    EXPECT_EQ(sim_row_text(2).substr(8, 7), "<Z.TXT>");
}

TEST_F(textkeys, down_walks_links_across_lines_and_pages) {
    std::string line5 = " <A>" + at(150, "<B>").substr(4);   // B at column 150
    doc(numbered(72, {{5, line5}, {55, " <C>"}}));
    select_link(5, 4, 6);
    struct { uint16_t k; bool beep; int top; std::string page; rows lit; int offset; } steps[] = {
        {nav::DOWN, false, 0, "Screen 1 of 3", {lit(5, 54, 56)}, 96},   // the same line, beyond the window
        {nav::DOWN, false, 24, "Screen 2 of 3", {}, 0},                 // no link up to line 47: its page, plain
        {nav::DOWN, false, 48, "Screen 3 of 3", {lit(7, 4, 6)}, 0},
        {nav::DOWN, true, 48, "Screen 3 of 3", {lit(7, 4, 6)}, 0},      // the last grid page
        {nav::UP, false, 24, "Screen 2 of 3", {}, 0},                   // no link back to line 24: its page, plain
        {nav::UP, false, 0, "Screen 1 of 3", {lit(5, 54, 56)}, 96},     // the last link of line 5
        {nav::UP, false, 0, "Screen 1 of 3", {lit(5, 4, 6)}, 0},
        {nav::UP, true, 0, "Screen 1 of 3", {lit(5, 4, 6)}, 0},         // within the first 24 lines
    };
    int n = 0;
    for (const auto &s : steps) {
        SCOPED_TRACE("step " + std::to_string(n++));
        expect_key(s.k, s.beep);
        EXPECT_EQ(line_in_row(0), s.offset ? -1 : s.top);
        EXPECT_EQ(page_text(), s.page);
        EXPECT_EQ(lit_rows(), s.lit);
        EXPECT_EQ(offset_shown(), s.offset);
    }
    EXPECT_EQ(cur_line, 5);
}

TEST_F(textkeys, down_on_the_last_page_without_links_beeps_and_plain_page_keeps_its_last_line) {
    doc(numbered(30, {{5, " <A>"}}));
    select_link(5, 4, 6);
    expect_key(nav::DOWN, false);
    EXPECT_EQ(line_in_row(0), 24);
    EXPECT_EQ(cur_line, 29);             // the next Down searches on from the page's last line
    expect_key(nav::DOWN, true);
    EXPECT_EQ(lit_rows(), rows{});
}

TEST_F(textkeys, up_with_the_line_cursor_takes_the_last_link_of_its_line) {
    doc(numbered(30, {{10, " <A> <B> none"}}));
    cursor(10);
    expect_key(nav::UP, false);
    EXPECT_EQ(lit_rows(), rows{lit(10, 8, 10)});
    expect_key(nav::UP, false);
    EXPECT_EQ(lit_rows(), rows{lit(10, 4, 6)});
    expect_key(nav::DOWN, false);
    EXPECT_EQ(lit_rows(), rows{lit(10, 8, 10)});
}

TEST_F(textkeys, sideways_shift_goes_in_steps_of_32_up_to_192) {
    std::string wide = "L00" + std::string(252, '=');   // the longest line there is
    doc(numbered(30, {{0, wide.substr(3)}}));
    auto slice = [&](int o) { std::string t = wide.substr(o, 80); return t + std::string(80 - t.size(), ' '); };
    int offset = 0;
    for (int i = 0; i < 7; i++) {
        bool end = offset == 192;
        expect_key(CTRL_RIGHT, end);
        if (!end) offset += 32;
        EXPECT_EQ(hscroll, offset);
        EXPECT_EQ(sim_row_text(0), slice(offset));
    }
    EXPECT_EQ(sim_row_text(24).substr(0, 2), "^\x1B");
    for (int i = 0; i < 7; i++) {
        bool end = offset == 0;
        expect_key(CTRL_LEFT, end);
        if (!end) offset -= 32;
        EXPECT_EQ(hscroll, offset);
    }
    EXPECT_EQ(sim_row_text(24).substr(0, 2), "  ");
}

TEST_F(textkeys, a_shift_selects_a_link_the_window_shows_and_keeps_the_line_cursor_otherwise) {
    struct { int16_t line; int state; int shifts; rows lit; } cases[] = {   // state: 0 plain, 1 line cursor, 2 the link
        {1, 1, 1, {lit(1, 0, 79)}},     // no link on the line: still the line cursor
        {1, 0, 1, {}},                  // still nothing
        {0, 1, 1, {lit(0, 68, 74)}},    // the link at column 100 comes into view
        {0, 0, 1, {lit(0, 68, 74)}},
        {0, 2, 1, {lit(0, 36, 42)}},    // from offset 32 to 64
        {0, 2, 2, {lit(0, 4, 10)}},
        {0, 2, 3, {lit(0, 0, 79)}},     // at 128 the link opens left of the window: line cursor
    };
    for (const auto &c : cases) {
        doc(numbered(30, {{0, at(100, "<X.TXT>")}}));
        if (c.state == 0) show_plain(c.line);
        if (c.state == 1) cursor(c.line);
        if (c.state == 2) select_link(c.line, 100, 106);
        SCOPED_TRACE(std::to_string(c.line) + " state " + std::to_string(c.state));
        for (int i = 0; i < c.shifts; i++) expect_key(CTRL_RIGHT, false);
        EXPECT_EQ(lit_rows(), c.lit);
    }
}
