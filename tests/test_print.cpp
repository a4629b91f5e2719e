// Printing on LPT1: the exact bytes for text pages, screen pages and the
// captured screen, and printer failures that stop the print-out.
#include "tests/nav_fixture.h"
#include <cstring>

using namespace nav;

struct print : viewer {
    void SetUp() override {
        file("HELP/START.TXT", "abc  \r\n<GUIDE.TXT>\r\n\r\na\tb\r\n");
        file("HELP/GUIDE.TXT", "guide\r\n");
        file("HELP/EMPTY.TXT", "");
        start("HELP");
    }
    static std::string printed() { return std::string(sim_printer.begin(), sim_printer.end()); }
    void open(const char *name) {
        cur_file = open_document(name, &page_kind);
        ASSERT_NE(cur_file, nullptr);
        if (page_kind == PAGE_SCREEN)
            load_screen(name, cur_file, -1, -1);
        else
            load_text(name, "", cur_file, -1);
    }
    // Prints and checks that the view is the same afterwards and that the
    // notice went up and came down (two small writes into video memory).
    void print_and_check_view() {
        std::string screen = screen_dump();
        std::vector<uint16_t> shadow(shadow_screen, shadow_screen + 2000);
        int copies = sim_video_copies;
        long bytes = sim_video_bytes;
        print_document();
        EXPECT_EQ(screen_dump(), screen);
        EXPECT_TRUE(std::equal(shadow.begin(), shadow.end(), shadow_screen));
        if (boxes.empty()) {
            EXPECT_EQ(sim_video_copies - copies, 2);
            EXPECT_EQ(sim_video_bytes - bytes, 44);
        }
        EXPECT_EQ(sim_open_handles(), 0);
    }
    using texts = std::vector<std::string>;
};

TEST_F(print, text_lines_as_stored_then_form_feed) {
    print_and_check_view();
    EXPECT_EQ(printed(), "abc  \r\n<GUIDE.TXT>\r\n\r\na       b\r\n\f");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(print, empty_document_is_only_a_form_feed) {
    open("EMPTY.TXT");
    print_and_check_view();
    EXPECT_EQ(printed(), "\f");
}

TEST_F(print, screen_page_rows_lose_trailing_blanks) {
    std::string full(80, 'X');
    file("HELP/PAGE.SCR", screen_image({{0, "  top  "}, {2, "<GUIDE.TXT>"}, {12, full}, {24, "last"}}));
    open("PAGE.SCR");
    print_and_check_view();
    std::string want = "  top\r\n\r\n<GUIDE.TXT>\r\n";
    for (int r = 3; r < 12; r++) want += "\r\n";
    want += full + "\r\n";
    for (int r = 13; r < 24; r++) want += "\r\n";
    want += "last\r\n\f";
    EXPECT_EQ(printed(), want);
}

TEST_F(print, screen_page_zero_characters_print_as_blanks) {
    std::string img = screen_image({{1, "left"}});
    for (int c = 4; c < 80; c++) img[160 + 2 * c] = 0;     // zero cells, as a cleared screen holds
    img[160 + 2 * 10] = 'R';
    file("HELP/ZERO.SCR", img);
    open("ZERO.SCR");
    print_and_check_view();
    std::string want = "\r\nleft      R\r\n";
    for (int r = 2; r < 25; r++) want += "\r\n";
    EXPECT_EQ(printed(), want + "\f");
}

TEST_F(print, captured_screen_prints_24_lines_of_80) {
    std::string img = screen_image({{0, "Editor"}, {7, "<GUIDE.TXT>"}, {24, "status"}});
    memcpy(&sim_mem[0xB8000], img.data(), 4000);
    save_user_screen();
    ASSERT_EQ(scan_capture(), 1);
    render_page(cur_line, 0);                        // what the viewer shows on start
    print_and_check_view();
    std::string want;
    for (int r = 0; r < 24; r++) {
        std::string line = r == 0 ? "Editor" : r == 7 ? "<GUIDE.TXT>" : "";
        want += line + std::string(80 - line.size(), ' ') + "\r\n";
    }
    EXPECT_EQ(printed(), want + "\f");
}

TEST_F(print, long_document_reaches_the_printer_in_full_in_several_writes) {
    std::string doc, want;
    for (int i = 0; i < 100; i++) {
        std::string line = "line " + std::to_string(i) + std::string(60, '.');
        doc += line + "\r\n";
        want += line + "\r\n";
    }
    ASSERT_GT(want.size(), 4096u);
    file("HELP/LONG.TXT", doc);
    open("LONG.TXT");
    int writes = sim_dos_writes;
    print_and_check_view();
    EXPECT_EQ(printed(), want + "\f");
    EXPECT_EQ(sim_dos_writes - writes, 2);
}

TEST_F(print, printer_that_cannot_be_opened) {
    sim_fail(sim_op::open, 1);                       // the LPT\LPT1 fallback finds no LPT directory
    print_and_check_view();
    EXPECT_EQ(boxes, texts{"LPT1: file not found"});
    EXPECT_EQ(printed(), "");
    EXPECT_EQ(row(24).find("Please Wait"), std::string::npos);
}

TEST_F(print, failed_and_short_writes_are_reported) {
    sim_fail(sim_op::write, 1);
    print_and_check_view();
    EXPECT_EQ(boxes, texts{"LPT1: write error"});
    EXPECT_EQ(printed(), "");
    boxes.clear();
    sim_short_write(1, 10);
    print_and_check_view();
    EXPECT_EQ(boxes, texts{"LPT1: write error"});
    EXPECT_EQ(printed(), "abc  \r\n<GU");
    EXPECT_EQ(row(24).find("Please Wait"), std::string::npos);
}

// A printer switched off: every write fails, after DOS's own retries, as a
// plain failure or as a critical error on the device.  The print-out stops
// at the first failure and nothing more is sent: no line, no form feed, and
// no second try of the bytes that did not go, so one box is all the user
// sees, for a document of one buffer as for one of several.
TEST_F(print, printer_off_stops_at_the_first_failed_write) {
    dos_set_vector(0x24, isr_address(isr::crit));
    std::string long_doc;
    for (int i = 0; i < 100; i++) long_doc += std::string(60, 'x') + "\r\n";
    file("HELP/LONG.TXT", long_doc);
    const struct { const char *doc; bool crit; const char *box; } cases[] = {
        {"LONG.TXT", false, "LPT1: write error"},
        {"LONG.TXT", true, ": drive not ready"},
        {"START.TXT", false, "LPT1: write error"},
        {"START.TXT", true, ": drive not ready"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.doc) + (c.crit ? " critical" : " plain"));
        open(c.doc);
        boxes.clear();
        sim_printer.clear();
        for (int n = 1; n <= 3; n++) {
            if (c.crit)
                sim_crit(sim_op::write, n, 0x8000, 2, 0x8000);
            else
                sim_fail(sim_op::write, n);
        }
        int writes = sim_dos_writes;
        print_and_check_view();
        EXPECT_EQ(boxes, texts{c.box});
        EXPECT_EQ(sim_dos_writes - writes, 1) << "nothing written after the first failure";
        EXPECT_EQ(printed(), "");
        EXPECT_EQ(status_name(), c.doc);
        EXPECT_EQ(row(24).find("Please Wait"), std::string::npos);
        EXPECT_EQ(sim_dos_crit_prompts, 0);
        sim_clear_faults();
    }
}

// The close that follows a failed write may fail as well: its box is the
// second and last.
TEST_F(print, printer_off_whose_close_fails_too_shows_two_boxes) {
    std::string doc;
    for (int i = 0; i < 100; i++) doc += std::string(60, 'z') + "\r\n";
    file("HELP/LONG.TXT", doc);
    open("LONG.TXT");
    for (int n = 1; n <= 3; n++) sim_fail(sim_op::write, n);
    sim_fail(sim_op::close, 1);
    int writes = sim_dos_writes;
    std::string screen = screen_dump();
    print_document();
    EXPECT_EQ(screen_dump(), screen);
    EXPECT_EQ(boxes, (texts{"LPT1: write error", "LPT1: close error"}));
    EXPECT_EQ(sim_dos_writes - writes, 1);
    EXPECT_EQ(printed(), "");
}

// The printer goes off after the first buffer: what was sent stays, nothing
// follows it.
TEST_F(print, printer_off_after_the_first_buffer_gets_nothing_more) {
    std::string doc;
    for (int i = 0; i < 200; i++) doc += std::string(60, 'y') + "\r\n";   // three buffers
    file("HELP/LONG.TXT", doc);
    open("LONG.TXT");
    for (int n = 2; n <= 4; n++) sim_fail(sim_op::write, n);
    int writes = sim_dos_writes;
    print_and_check_view();
    EXPECT_EQ(boxes, texts{"LPT1: write error"});
    EXPECT_EQ(sim_dos_writes - writes, 2);
    EXPECT_EQ(printed(), doc.substr(0, 4096));
}

TEST_F(print, printer_out_of_paper_is_a_critical_error_on_a_device) {
    dos_set_vector(0x24, isr_address(isr::crit));
    sim_crit(sim_op::write, 1, 0x8000, 9, 0x8000);
    print_and_check_view();
    EXPECT_EQ(boxes, texts{": printer out of paper"});
    EXPECT_EQ(sim_dos_crit_prompts, 0);
    EXPECT_EQ(printed(), "");
}

TEST_F(print, alt_p_prints_from_the_viewer) {
    run_keys({ALT_P});
    EXPECT_EQ(printed(), "abc  \r\n<GUIDE.TXT>\r\n\r\na       b\r\n\f");
    EXPECT_EQ(beeps(), 0);
}
