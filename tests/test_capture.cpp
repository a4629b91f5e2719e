// Capture of the application's screen: which rows offer a link, the document
// "NONAME" made from it, and going back to it through the history.
#include "tests/nav_fixture.h"
#include <cstring>

using namespace nav;

// Puts made-up application screens into video memory, has them saved as a popup would, and checks
// what scan_capture makes of the copy. A capture replaces the current document with the page
// NONAME and selects its link; without a link it returns 0 and the document stays. The composed
// page sits in shadow_screen until run_keys or a move through the history shows it, so the tests
// look at the shadow first and at the screen afterwards. app_screen has to come before
// scan_capture, which works on the saved copy.
struct capture_test : viewer {
    void SetUp() override {
        file("HELP/START.TXT", "start <GUIDE.TXT>\r\n");
        file("HELP/GUIDE.TXT", "guide\r\n");
        file("HELP/SCREEN.SCR", screen_image({{3, "<GUIDE.TXT>"}}));
        start("HELP");
    }
    // The application's screen as the popup saves it.
    void app_screen(const std::string &img) {
        // 4000 bytes are 25 rows of 80 cells, each a character byte followed by an attribute byte.
        memcpy(&sim_mem[0xB8000], img.data(), 4000);
        save_user_screen();
    }
    static std::string shadow_row(int r) {
        std::string s;
        // The low byte of a cell is its character; the attribute is in the high byte.
        for (int c = 0; c < 80; c++) s += (char)(shadow_screen[r * 80 + c] & 0xFF);
        return s;
    }
    using texts = std::vector<std::string>;
};

struct capture_case {
    const char *what;
    std::vector<std::pair<int, std::string>> rows;
    int16_t line, start, end;               // -1: nothing captured
};

TEST_F(capture_test, rows_that_offer_a_link) {
    // 79 blanks put the mark in the last column, where no close mark can follow. With 78 blanks
    // the pair just fits, in columns 78 and 79.
    const std::string col79 = std::string(79, ' ') + "<";
    const std::string col78 = std::string(78, ' ') + "<>";
    const capture_case cases[] = {
        {"lone open mark above a link", {{5, "open < only"}, {7, "see <GUIDE.TXT> here"}}, 7, 4, 14},
        {"open mark in column 79 starts nothing", {{3, col79}, {4, col78}}, 4, 78, 79},
        {"only the first open mark counts", {{2, "<a <b> c"}}, 2, 0, 5},
        {"close mark before the open mark", {{1, "> wrong <"}, {9, "<X>"}}, 9, 0, 2},
        {"bottom row is not looked at", {{24, "<GUIDE.TXT>"}}, -1, 0, 0},
        {"no marks at all", {{0, "plain application screen"}}, -1, 0, 0},
    };
    for (const capture_case &c : cases) {
        SCOPED_TRACE(c.what);
        // Back to START.TXT for each case, or the name check of a case without a link would meet
        // the NONAME of the case before.
        go_start();
        app_screen(screen_image(c.rows));
        std::string before = screen_dump();
        EXPECT_EQ(scan_capture(), c.line >= 0 ? 1 : 0);
        EXPECT_EQ(quiet, 0);
        EXPECT_EQ(screen_dump(), before);          // composed, shown only by the viewer
        if (c.line < 0) {
            EXPECT_STREQ(doc_name, "START.TXT");
            continue;
        }
        EXPECT_STREQ(doc_name, "NONAME");
        EXPECT_EQ(cur_line, c.line);
        EXPECT_EQ(link_start, c.start);
        EXPECT_EQ(link_end, c.end);
    }
}

TEST_F(capture_test, zero_cells_before_a_link_show_as_blanks_and_the_link_is_followed) {
    std::string img = screen_image({{6, "Help:"}});
    // Only the character bytes, at even offsets, become zero; the attributes keep their values.
    for (int c = 5; c < 80; c++) img[6 * 160 + 2 * c] = 0;   // the row cleared with zero cells
    const char *link = "<GUIDE.TXT>";
    for (int c = 0; link[c]; c++) img[6 * 160 + 2 * (10 + c)] = link[c];
    app_screen(img);
    ASSERT_EQ(scan_capture(), 1);
    // Five letters, five zero cells shown as blanks, 11 cells of link and 59 blanks make up the 80
    // columns.
    EXPECT_EQ(shadow_row(6), "Help:     <GUIDE.TXT>" + std::string(59, ' '));
    EXPECT_EQ(shadow_screen[6 * 80 + 10] >> 8, select_attr);
    follow_link();
    EXPECT_EQ(status_name(), "GUIDE.TXT");
    EXPECT_EQ(beeps(), 0);
}

TEST_F(capture_test, attributes_are_never_taken_for_marks) {
    app_screen(screen_image({{2, "no marks here"}}, (uint8_t)'<'));
    // Odd offsets are the attributes. Cells now alternate between the two marks there, so a scan
    // that read attributes as text would find a link in the first row. The screen is saved again
    // because app_screen took its copy before this change.
    for (int i = 0; i < 2000; i++) sim_mem[0xB8000 + 2 * i + 1] = (i % 2) ? '>' : '<';
    save_user_screen();
    EXPECT_EQ(scan_capture(), 0);
    EXPECT_STREQ(doc_name, "START.TXT");
}

TEST_F(capture_test, noname_is_a_page_of_24_full_lines_with_the_link_selected) {
    follow_link();                                   // some history to be dropped
    app_screen(screen_image({{0, "Editor"}, {7, "see <GUIDE.TXT> here"}, {24, "F1 Help"}}));
    ASSERT_EQ(scan_capture(), 1);
    EXPECT_EQ(line_count, 24);
    EXPECT_EQ(page_kind, PAGE_TEXT);
    EXPECT_EQ(scr_first, nullptr);
    EXPECT_EQ(std::string(line_text(0)), "Editor" + std::string(74, ' '));
    EXPECT_EQ(std::string(line_text(23)), std::string(80, ' '));
    EXPECT_EQ(history(), texts{});
    EXPECT_EQ(trimmed(shadow_row(7)), "see <GUIDE.TXT> here");
    run_keys({});
    EXPECT_EQ(trimmed(row(0)), "Editor");
    EXPECT_EQ(status_name(), "NONAME");
    EXPECT_EQ(sim_attr(7, 4), select_attr);
    EXPECT_EQ(sim_attr(7, 14), select_attr);
    // The open mark is in column 4 and the close mark in column 14, both highlighted; column 15 is
    // the first cell after the link.
    EXPECT_EQ(sim_attr(7, 15), plain_attr);
}

TEST_F(capture_test, capture_over_a_screen_image_document_makes_a_text_page) {
    // START.TXT now holds a screen image, so go_start leaves scr_first set. The capture has to
    // clear both pointers, or a text page would go on with the old image's data.
    file("HELP/START.TXT", screen_image({{1, "<GUIDE.TXT>"}}));
    go_start();
    ASSERT_NE(scr_first, nullptr);
    app_screen(screen_image({{7, "<GUIDE.TXT>"}}));
    ASSERT_EQ(scan_capture(), 1);
    EXPECT_EQ(scr_first, nullptr);
    EXPECT_EQ(scr_last, nullptr);
    run_keys({});
    EXPECT_EQ(status_name(), "NONAME");
}

TEST_F(capture_test, left_back_to_noname_rebuilds_it_and_empties_the_history) {
    app_screen(screen_image({{7, "see <SCREEN.SCR> here"}}));
    ASSERT_EQ(scan_capture(), 1);
    // The history grows by two steps: NONAME to SCREEN.SCR, then through the link in row 3 of that
    // image to GUIDE.TXT.
    follow_link();
    ASSERT_EQ(page_kind, PAGE_SCREEN);
    follow_link();                                   // on to GUIDE.TXT
    ASSERT_EQ(status_name(), "GUIDE.TXT");
    // A later popup over a screen without links leaves the captured copy alone.
    app_screen(screen_image({{0, "other program"}}));
    EXPECT_EQ(scan_capture(), 0);
    go_back();
    ASSERT_EQ(page_kind, PAGE_SCREEN);
    go_back();
    EXPECT_EQ(status_name(), "NONAME");
    EXPECT_EQ(trimmed(row(7)), "see <SCREEN.SCR> here");
    EXPECT_EQ(cur_line, 7);
    EXPECT_EQ(sim_attr(7, 4), select_attr);
    EXPECT_EQ(history(), texts{});
    // NONAME is the bottom of the history, so one more step back only beeps.
    go_back();
    EXPECT_EQ(beeps(), 1);
    EXPECT_TRUE(boxes.empty());
}
