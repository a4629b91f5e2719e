// Screen-image pages: which marks form links, the blinking selection moved by
// Up and Down, the selected link's text, and re-opening with recorded offsets.
#include "tests/nav_fixture.h"

using namespace nav;

// Builds a 25 by 80 page image, loads it through the viewer and judges the selection by the blink
// bits that end up in simulated video memory. The cases share the viewer's global state, so
// beeps() keeps adding up within a test, and moves made by screen_next and screen_prev build on
// the selection left by open_screen.
struct screenpage : viewer {
    void SetUp() override {
        file("START.TXT", "start\r\n");
        start();
    }
    // Opens a screen image the way link following does.
    void open_screen(const std::string &img, int16_t open_off = -1, int16_t close_off = -1) {
        file("PAGE.SCR", img);
        cur_file = open_document("PAGE.SCR", &page_kind);
        ASSERT_NE(cur_file, nullptr);
        ASSERT_EQ(page_kind, PAGE_SCREEN);
        load_screen("PAGE.SCR", cur_file, open_off, close_off);
    }
    // The cells that blink on the screen, as "row:first-last" spans.
    static std::vector<std::string> blinking() {
        // Bit 7 of a cell's attribute makes it blink. Runs are gathered row by row, so a span
        // never crosses a row, but two links touching each other would merge into one. For "see
        // <A.TXT>" on row 2 the run covers columns 4 to 10, giving "2:4-10".
        std::vector<std::string> spans;
        for (int r = 0; r < 25; r++)
            for (int c = 0; c < 80; c++) {
                if (!(sim_attr(r, c) & 0x80)) continue;
                int e = c;
                while (e + 1 < 80 && (sim_attr(r, e + 1) & 0x80)) e++;
                spans.push_back(std::to_string(r) + ":" + std::to_string(c) + "-" + std::to_string(e));
                c = e;
            }
        return spans;
    }
    using spans = std::vector<std::string>;
};

// A cell takes two bytes, character then attribute, so a row is 160 bytes and a cell offset is
// even: off(3, 6) is 492, and the last cell, off(24, 79), is 3998.
static int16_t off(int row, int col) { return (int16_t)(row * 160 + col * 2); }

TEST_F(screenpage, page_is_shown_as_stored_with_first_link_blinking) {
    open_screen(screen_image({{0, "Title"}, {2, "see <A.TXT> and <B.TXT>"}, {24, "bottom row"}}));
    EXPECT_EQ(trimmed(row(0)), "Title");
    EXPECT_EQ(trimmed(row(24)), "bottom row");          // no status line on a screen page
    EXPECT_EQ(blinking(), spans{"2:4-10"});
    EXPECT_EQ(sim_attr(2, 3), 0x07);
    EXPECT_EQ(sim_attr(2, 4), 0x87);
    EXPECT_STREQ(doc_name, "PAGE.SCR");
    EXPECT_EQ(beeps(), 0);
}

TEST_F(screenpage, marks_on_different_rows_are_no_link) {
    open_screen(screen_image({{3, "open < here"}, {4, "close > here"}}));
    EXPECT_EQ(blinking(), spans{});
    screen_next();
    screen_prev();
    EXPECT_EQ(beeps(), 2);
    EXPECT_EQ(blinking(), spans{});
}

// The results fit a Down that starts from the first '<' and an Up that starts from the last '>'.
// The mark on row 2 has its next '>' on row 5, which makes no link, while the '>' on row 5 has its
// own '<' just before it.
TEST_F(screenpage, stray_open_mark_hides_later_link_from_down_but_not_from_up) {
    open_screen(screen_image({{2, "<stray"}, {5, "go <A.TXT>"}}));
    EXPECT_EQ(blinking(), spans{});
    screen_next();
    EXPECT_EQ(beeps(), 1);
    screen_prev();
    EXPECT_EQ(blinking(), spans{"5:3-9"});
    EXPECT_EQ(beeps(), 1);
}

// Going up from row 6, the nearest '>' is the stray one on row 4, and the '<' before it is on row
// 2. The pair spans rows, so Up beeps and the selection stays.
TEST_F(screenpage, stray_close_mark_between_links_stops_up) {
    open_screen(screen_image({{2, "<A.TXT>"}, {4, "stray >"}, {6, "<B.TXT>"}}));
    screen_next();                                   // Down does not see the stray mark
    ASSERT_EQ(blinking(), spans{"6:0-6"});
    screen_prev();
    EXPECT_EQ(beeps(), 1);
    EXPECT_EQ(blinking(), spans{"6:0-6"});
}

TEST_F(screenpage, down_and_up_walk_two_links_on_a_row_and_a_third_below) {
    open_screen(screen_image({{1, "<ONE> <TWO>"}, {3, "  <THREE>"}}));
    EXPECT_EQ(blinking(), spans{"1:0-4"});
    // Order matters: each step starts from the selection the previous one left, and beeps is the
    // running total. The third Down and the third Up run off the ends and add one each.
    const struct { void (*key)(); spans shown; int beeps; } steps[] = {
        {screen_next, {"1:6-10"}, 0}, {screen_next, {"3:2-8"}, 0}, {screen_next, {"3:2-8"}, 1},
        {screen_prev, {"1:6-10"}, 1}, {screen_prev, {"1:0-4"}, 1}, {screen_prev, {"1:0-4"}, 2},
    };
    for (const auto &s : steps) {
        s.key();
        EXPECT_EQ(blinking(), s.shown);
        EXPECT_EQ(beeps(), s.beeps);
    }
}

TEST_F(screenpage, link_at_the_very_first_cell_has_nothing_before_it) {
    open_screen(screen_image({{0, "<A>"}}));
    EXPECT_EQ(blinking(), spans{"0:0-2"});
    screen_prev();
    EXPECT_EQ(beeps(), 1);
}

TEST_F(screenpage, link_in_bottom_row_and_last_cell_is_found) {
    std::string last(80, ' ');
    // The ten characters fill columns 70 to 79, putting the '>' in the page's very last cell.
    last.replace(70, 10, "<LAST.TXT>");
    open_screen(screen_image({{0, "<FIRST>"}, {24, last}}));
    screen_next();
    EXPECT_EQ(blinking(), spans{"24:70-79"});
    screen_next();
    EXPECT_EQ(beeps(), 1);
}

TEST_F(screenpage, leaving_a_link_clears_a_blink_bit_the_file_had) {
    std::string img = screen_image({{1, "<ONE> <TWO>"}});
    // The + 1 picks the attribute byte of row 1, column 2, at offset 165.
    img[1 * 160 + 2 * 2 + 1] = (char)0x87;           // "N" blinks in the file itself
    open_screen(img);
    screen_next();
    EXPECT_EQ(blinking(), spans{"1:6-10"});
    // The cell goes back to plain 0x07, not to the 0x87 it was loaded with; otherwise a second
    // span "1:2-2" would remain.
    EXPECT_EQ(sim_attr(1, 2), 0x07);
}

TEST_F(screenpage, recorded_offsets_select_that_link_while_it_still_is_one) {
    std::string img = screen_image({{1, "<ONE> <TWO>"}, {3, "<THREE>"}});
    // Rejected offsets fall back to the first link, without a beep.
    const struct { int16_t open, close; spans shown; } cases[] = {
        {off(3, 0), off(3, 6), {"3:0-6"}},
        {off(1, 6), off(1, 10), {"1:6-10"}},
        {off(1, 6), off(1, 6), {"1:0-4"}},           // two equal values: nothing was selected
        {-1, -1, {"1:0-4"}},
        {off(1, 7), off(1, 10), {"1:0-4"}},          // not an open mark there
        {off(1, 6), off(3, 6), {"1:0-4"}},           // not on one row
        {7, 21, {"1:0-4"}},                          // odd: made on a text page
        {off(1, 6), 4100, {"1:0-4"}},                // beyond the page
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.open) + " " + std::to_string(c.close));
        open_screen(img, c.open, c.close);
        EXPECT_EQ(blinking(), c.shown);
    }
    EXPECT_EQ(beeps(), 0);
}

TEST_F(screenpage, link_text_is_trimmed_and_cut_to_a_name) {
    const struct { const char *row; const char *name; } cases[] = {
        {"<  HELP.TXT >", "HELP.TXT"},
        {"<CD SUB>", "CD SUB"},                      // a screen link has no argument
        {"<    >", ""},
        {"<>", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        open_screen(screen_image({{4, c.row}}));
        char name[NAME_SIZE];
        screen_link_text(name);
        EXPECT_STREQ(name, c.name);
    }
    // With both marks this fills all 80 columns, the longest text a one-row link can have; it
    // needs 79 bytes with its terminator.
    std::string wide = "<" + std::string(78, 'N') + ">";
    open_screen(screen_image({{4, wide}}));
    screen_link_text(link_name);
    EXPECT_EQ(std::string(link_name), std::string(78, 'N'));
}

TEST_F(screenpage, quiet_load_composes_without_showing) {
    std::string before = screen_dump();
    quiet = 1;
    open_screen(screen_image({{0, "<A>"}}));
    quiet = 0;
    EXPECT_EQ(screen_dump(), before);
    // A shadow cell is one word, character low and attribute high, so a selected '<' reads 0x873C.
    EXPECT_EQ(shadow_screen[0] & 0xFF, '<');
    EXPECT_EQ(shadow_screen[0] >> 8, 0x87);
}

TEST_F(screenpage, keys_of_the_viewer_move_the_selection) {
    open_screen(screen_image({{1, "<ONE> <TWO>"}, {3, "<THREE>"}}));
    // The keys go to TWO, THREE and back to TWO, so ignored keys would leave a different span.
    run_keys({DOWN, DOWN, UP});
    EXPECT_EQ(blinking(), spans{"1:6-10"});
    EXPECT_EQ(beeps(), 0);
}
