// Link following and the history: Enter/Right, Left, F1 and Ctrl+Home on a
// help set of its own, with every failure keeping or dropping its record.
#include "tests/nav_fixture.h"
#include <unistd.h>

using namespace nav;

// Drives the viewer through links and history on a small help set written anew for each test, by
// direct calls or by keys. Following a link records the page being left with its directory and
// selection, and keeps no record if the target cannot be opened. Left reopens the newest record
// and removes it only on success; Ctrl+Home empties the list. Tests read the list as
// NAME@DIRECTORY, newest first, and compare screen dumps from before and after to show that a
// failure left the page alone.
static std::string lines(std::initializer_list<std::string> ls) {
    std::string s;
    for (const std::string &l : ls) s += l + "\r\n";
    return s;
}

struct follow : viewer {
    // The files have to exist before start(), which shows START.TXT. Tests address its links by
    // line index, such as 2 for <cd SUB> and 8 for <SCREEN.SCR>, so new lines belong at the end.
    void SetUp() override {
        file("HELP/START.TXT", lines({"Start page <GUIDE.TXT>", "<GUIDE.TXT 2 3> <OTHER.TXT>", "<cd SUB>",
                                      "<CD NODIR>", "<CD EMPTY>", "<MISSING.TXT>", "<TOPICS.TXT>", "<CDX>",
                                      "<SCREEN.SCR>", "<ONLY.TXT>", "<N01.TXT>", "<A.TXT>", "no link here"}));
        std::string guide;
        for (int i = 0; i < 30; i++) guide += "guide line " + std::to_string(i) + (i == 26 ? " <START.TXT>" : "") + "\r\n";
        file("HELP/GUIDE.TXT", guide);
        file("HELP/OTHER.TXT", "other\r\n");
        file("HELP/SUB/START.TXT", "sub start <SUBDOC.TXT>\r\n");
        file("HELP/SUB/SUBDOC.TXT", "in sub\r\n");
        file("HELP/EMPTY/ONLY.TXT", "only in empty\r\n");
        file("HELP/TOP/TOPICS.TXT", "topics here\r\n");
        file("HELP/CDX", "the cdx document\r\n");
        file("HELP/SCREEN.SCR", screen_image({{2, "<GUIDE.TXT>"}, {5, "<OTHER.TXT>"}}));
        file("HELP/HELP.TXT", "help text <START.TXT>\r\n");
        file("HELP/A.TXT", "a <B.TXT>\r\n");
        file("HELP/B.TXT", "b\r\n");
        // N01 to N33 each link to the next. N34.TXT is not written, so the chain ends in a link
        // that fails.
        for (int k = 1; k <= 33; k++)
            file("HELP/" + name(k), "page " + std::to_string(k) + " <" + name(k + 1) + ">\r\n");
        start("HELP");
    }
    static std::string name(int k) {
        return std::string("N") + (char)('0' + k / 10) + (char)('0' + k % 10) + ".TXT";
    }
    // Selects the nth link of a line of the current text page.
    void pick(int16_t line, int nth = 0) {
        std::string t = line_text(line);
        // npos + 1 wraps to 0, so the first search starts at column 0 and a later one behind the
        // previous opening mark. The line must have at least nth + 1 links.
        size_t s = std::string::npos;
        for (int i = 0; i <= nth; i++) s = t.find((char)link_open, s + 1);
        select_link(line, (int16_t)s, (int16_t)t.find((char)link_close, s));
    }
    void follow_line(int16_t line, int nth = 0) {
        pick(line, nth);
        follow_link();
    }
    using texts = std::vector<std::string>;
};

TEST_F(follow, text_link_and_back_to_the_recorded_line) {
    EXPECT_EQ(status_name(), "START.TXT");
    follow_line(1, 1);                               // the second link of line 1
    EXPECT_EQ(trimmed(row(0)), "other");
    EXPECT_EQ(status_name(), "OTHER.TXT");
    EXPECT_EQ(history(), texts{"START.TXT@C:\\HELP"});
    go_back();
    EXPECT_EQ(status_name(), "START.TXT");
    EXPECT_EQ(cur_line, 1);
    EXPECT_EQ(link_start, 0);                        // the line's first link, not the one followed
    EXPECT_EQ(sim_attr(1, 0), select_attr);
    EXPECT_EQ(history(), texts{});
    go_back();
    EXPECT_EQ(beeps(), 1);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(follow, page_and_line_argument_selects_target_line) {
    follow_line(1);
    EXPECT_EQ(status_name(), "GUIDE.TXT");
    EXPECT_EQ(cur_line, 26);
    EXPECT_EQ(trimmed(row(2)), "guide line 26 <START.TXT>");
    EXPECT_EQ(sim_attr(2, 14), select_attr);
}

// A cd link changes both help_dir and DOS's current directory and then shows the START.TXT found
// there. The record holds the old directory, which lets Left put both back.
TEST_F(follow, cd_link_enters_directory_and_left_comes_back) {
    follow_line(2);
    EXPECT_EQ(trimmed(row(0)), "sub start <SUBDOC.TXT>");
    EXPECT_STREQ(help_dir, "C:\\HELP\\SUB");
    EXPECT_EQ(sim_drive_dir('C'), "HELP\\SUB");
    go_back();
    EXPECT_EQ(status_name(), "START.TXT");
    EXPECT_EQ(cur_line, 2);
    EXPECT_STREQ(help_dir, "C:\\HELP");
    EXPECT_EQ(sim_drive_dir('C'), "HELP");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(follow, failures_drop_the_record_and_keep_the_view) {
    // The EMPTY case has to come last: it leaves help_dir changed, and the steps after the loop
    // depend on that.
    const struct { int16_t line; texts boxes; const char *help_after; } cases[] = {
        {3, {"NODIR: no such directory"}, "C:\\HELP"},
        {5, {"MISSING.TXT: file not found"}, "C:\\HELP"},
        // The directory was entered; only its START.TXT is missing.
        {4, {"START.TXT: file not found"}, "C:\\HELP\\EMPTY"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        pick(c.line);
        // Taken after pick(), which moves the selection on the screen.
        std::string before = screen_dump();
        boxes.clear();
        follow_link();
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_EQ(screen_dump(), before);
        EXPECT_EQ(history(), texts{});
        EXPECT_STREQ(help_dir, c.help_after);
    }
    // Links are now looked up in the new help directory.
    follow_line(9);
    EXPECT_EQ(trimmed(row(0)), "only in empty");
    EXPECT_EQ(history(), texts{"START.TXT@C:\\HELP\\EMPTY"});
}

// A document that fails while it is read in or closed after the first
// read, however it was reached: each box names it as the link, the record
// or the key gave it, and the page shown is that document's.
TEST_F(follow, a_failure_while_loading_names_the_document_however_it_was_reached) {
    const struct { const char *what; void (*before)(follow &); void (*act)(follow &); const char *name; } cases[] = {
        {"a link", nullptr, [](follow &f) { f.follow_line(1, 1); }, "OTHER.TXT"},
        {"a link found in TOP\\", nullptr, [](follow &f) { f.follow_line(6); }, "TOPICS.TXT"},
        {"CD", nullptr, [](follow &f) { f.follow_line(2); }, "START.TXT"},
        {"Left", [](follow &f) { f.follow_line(1, 1); }, [](follow &) { go_back(); }, "START.TXT"},
        {"F1", nullptr, [](follow &) { show_help(); }, "HELP.TXT"},
        {"Ctrl+Home", [](follow &f) { f.follow_line(1, 1); }, [](follow &) { go_start(); }, "START.TXT"},
        // A screen image is read whole by the first read: only its close is left to fail.
        {"Left to a screen image", [](follow &f) { f.follow_line(8); screen_next(); follow_link(); },
         [](follow &) { go_back(); }, "SCREEN.SCR"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        start("HELP");
        if (c.before) c.before(*this);
        boxes.clear();
        bool screen = std::string(c.name) == "SCREEN.SCR";
        if (!screen) sim_fail(sim_op::read, 2);      // the read after the first buffer
        sim_fail(sim_op::close, 1);
        c.act(*this);
        std::string n = c.name;
        if (screen) {
            EXPECT_EQ(boxes, texts{n + ": close error"});
            EXPECT_EQ(std::string(doc_name), n);
        } else {
            EXPECT_EQ(boxes, (texts{n + ": read error", n + ": close error"}));
            EXPECT_EQ(status_name(), n);
        }
    }
}

// CD is a command only as a word of its own, so <CDX> opens the document CDX.
TEST_F(follow, names_that_are_not_cd_and_the_three_letter_fallback) {
    follow_line(7);
    EXPECT_EQ(trimmed(row(0)), "the cdx document");
    go_back();
    follow_line(6);
    EXPECT_EQ(trimmed(row(0)), "topics here");       // found as TOP\TOPICS.TXT
    EXPECT_EQ(status_name(), "TOPICS.TXT");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(follow, no_selected_link_beeps) {
    select_link(12, -1, -1);                         // line cursor on a line without links
    std::string before = screen_dump();
    follow_link();
    EXPECT_EQ(beeps(), 1);
    EXPECT_EQ(screen_dump(), before);
    EXPECT_EQ(history(), texts{});
}

// On a screen page the selected link has attribute bit 0x80 set. Its record has line -1 and byte
// offsets into the screen, 160 to a row: <OTHER.TXT> on row 5 runs from 800 to 800 + 10 * 2 = 820.
TEST_F(follow, screen_page_link_and_back_to_the_recorded_link) {
    follow_line(8);
    ASSERT_EQ(page_kind, PAGE_SCREEN);
    screen_next();
    ASSERT_EQ(sim_attr(5, 0) & 0x80, 0x80);
    follow_link();
    EXPECT_EQ(status_name(), "OTHER.TXT");
    EXPECT_EQ(history(), (texts{"SCREEN.SCR@C:\\HELP", "START.TXT@C:\\HELP"}));
    EXPECT_EQ(hist_newest->line, -1);
    EXPECT_EQ(hist_newest->link_start, 5 * 160);
    EXPECT_EQ(hist_newest->link_end, 5 * 160 + 20);
    go_back();
    EXPECT_EQ(sim_attr(5, 0) & 0x80, 0x80);
    EXPECT_EQ(sim_attr(2, 0) & 0x80, 0);
    // The page has changed since: its first link is selected instead.
    follow_link();
    // Rewritten while OTHER.TXT is shown, so the recorded offset 800 no longer meets a link when
    // Left loads the page again.
    file("HELP/SCREEN.SCR", screen_image({{2, "<GUIDE.TXT>"}, {6, "<OTHER.TXT>"}}));
    go_back();
    EXPECT_EQ(sim_attr(2, 0) & 0x80, 0x80);
    EXPECT_EQ(sim_attr(6, 0) & 0x80, 0);
}

// A screen link has no argument: the one of the text link that led to the
// screen page is not carried on to the next document.
TEST_F(follow, screen_link_opens_its_document_without_the_last_text_argument) {
    file("HELP/ARG.TXT", "<SCREEN.SCR 2 3>\r\n");
    cur_file = open_document("ARG.TXT", &page_kind);
    ASSERT_NE(cur_file, nullptr);
    load_text("ARG.TXT", "", cur_file, -1);
    follow_link();
    ASSERT_EQ(page_kind, PAGE_SCREEN);
    follow_link();                                   // <GUIDE.TXT> on row 2
    EXPECT_EQ(status_name(), "GUIDE.TXT");
    EXPECT_EQ(cur_line, 0);                          // "2 3" would have been line 26
    EXPECT_EQ(trimmed(row(0)), "guide line 0");
    EXPECT_TRUE(boxes.empty());
}

// A search argument selects the text found, which is no link: Enter and
// Right on it beep, they open nothing.
TEST_F(follow, enter_on_a_search_hit_beeps) {
    file("HELP/ASK.TXT", "<HAY.TXT -needle>\r\n");
    file("HELP/HAY.TXT", "first line\r\nhay and needle here\r\n");
    cur_file = open_document("ASK.TXT", &page_kind);
    ASSERT_NE(cur_file, nullptr);
    load_text("ASK.TXT", "", cur_file, -1);
    follow_link();
    ASSERT_EQ(status_name(), "HAY.TXT");
    // The word found covers columns 8 to 13. The other columns are checked too, so a highlight
    // over the whole row would fail.
    for (int c = 0; c < 80; c++)
        EXPECT_EQ(sim_attr(1, c) == select_attr, c >= 8 && c <= 13) << "column " << c;
    std::string before = screen_dump();
    EXPECT_EQ(run_keys({ENTER, RIGHT}), 0x1B);
    EXPECT_EQ(beeps(), 2);
    // boxes[0] is evaluated only when the check fails, and then there is a box.
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    EXPECT_EQ(screen_dump(), before);
    EXPECT_EQ(history(), texts{"ASK.TXT@C:\\HELP"});
}

// On a screen page the text between the marks is a file name without its outer blanks, and cd has
// no special meaning: help_dir stays and "CD SUB" is looked up as a document.
TEST_F(follow, screen_link_reading_cd_is_a_document_name) {
    file("HELP/SCREEN.SCR", screen_image({{2, "< CD SUB >"}}));
    follow_line(8);
    std::string before = screen_dump();
    follow_link();
    EXPECT_EQ(boxes, texts{"CD SUB: file not found"});
    EXPECT_EQ(screen_dump(), before);
    EXPECT_STREQ(help_dir, "C:\\HELP");
    EXPECT_EQ(history(), texts{"START.TXT@C:\\HELP"});
}

// 33 links make 33 records: START.TXT and N01 to N32. The list holds 32, so the oldest, START.TXT,
// falls out and N01 is the last page Left can reach.
TEST_F(follow, thirty_three_links_then_thirty_two_lefts_then_a_beep) {
    follow_line(10);
    for (int k = 1; k < 33; k++) follow_link();      // each page's only link is selected
    EXPECT_EQ(status_name(), name(33));
    EXPECT_EQ(history().size(), 32u);
    for (int k = 32; k >= 1; k--) {
        go_back();
        EXPECT_EQ(status_name(), name(k));
    }
    EXPECT_EQ(beeps(), 0);
    go_back();
    EXPECT_EQ(beeps(), 1);
    EXPECT_EQ(status_name(), name(1));
}

TEST_F(follow, a_link_that_fails_leaves_a_full_history_as_it_was) {
    follow_line(10);
    for (int k = 1; k < 33; k++) follow_link();      // 32 positions recorded: the history is full
    texts full = history();
    ASSERT_EQ(full.size(), 32u);
    std::string before = screen_dump();
    // A new record in a full list costs the oldest one, so a failed link has to leave that one in
    // place as well. Pushing it out and then removing only the newest would leave 31.
    follow_link();                                   // N33 links to N34.TXT, which is not there
    EXPECT_EQ(boxes, texts{"N34.TXT: file not found"});
    EXPECT_EQ(screen_dump(), before);
    EXPECT_EQ(history(), full);
    remove((root + "/HELP/HELP.TXT").c_str());
    show_help();                                     // F1 without HELP.TXT: the same
    EXPECT_EQ(boxes, (texts{"N34.TXT: file not found", "HELP.TXT: file not found"}));
    EXPECT_EQ(history(), full);
    for (int k = 32; k >= 1; k--) {
        go_back();
        EXPECT_EQ(status_name(), name(k));
    }
    int before_beeps = beeps();
    go_back();                                       // all 32 came back, and no more
    EXPECT_EQ(beeps(), before_beeps + 1);
}

TEST_F(follow, keys_drive_links_and_history) {
    // GUIDE.TXT's first page has no link, so Right beeps there.
    EXPECT_EQ(run_keys({ENTER, RIGHT, LEFT, F1, ENTER, LEFT, LEFT, LEFT, DOWN, ENTER}), 0x1B);
    EXPECT_EQ(status_name(), "GUIDE.TXT");
    EXPECT_EQ(cur_line, 26);
    EXPECT_EQ(beeps(), 2);
    EXPECT_EQ(history(), texts{"START.TXT@C:\\HELP"});
    EXPECT_TRUE(boxes.empty());
}

// Left must not use up the record when its document cannot be opened, so a second try gives the
// same box and the same list. Ctrl+Home still works because it does not need the list.
TEST_F(follow, left_to_a_document_that_has_gone_stays_until_ctrl_home) {
    follow_line(11);
    follow_link();
    ASSERT_EQ(status_name(), "B.TXT");
    unlink((root + "/HELP/A.TXT").c_str());
    std::string before = screen_dump();
    for (int i = 0; i < 2; i++) {
        go_back();
        EXPECT_EQ(screen_dump(), before);
        EXPECT_EQ(history(), (texts{"A.TXT@C:\\HELP", "START.TXT@C:\\HELP"}));
    }
    EXPECT_EQ(boxes, (texts{"A.TXT: file not found", "A.TXT: file not found"}));
    go_start();
    EXPECT_EQ(status_name(), "START.TXT");
    EXPECT_EQ(history(), texts{});
    int before_left = beeps();                       // each box beeped too
    go_back();
    EXPECT_EQ(beeps() - before_left, 1);
    EXPECT_EQ(boxes.size(), 2u);
}

// F1 has moved to the home directory, so Left must first change back to SUB. That step fails, and
// the box names the directory from the record instead of a document.
TEST_F(follow, left_into_a_directory_that_has_gone_keeps_the_record) {
    follow_line(2);
    show_help();
    rename((root + "/HELP/SUB").c_str(), (root + "/HELP/GONE").c_str());
    std::string before = screen_dump();
    go_back();
    EXPECT_EQ(boxes, texts{"C:\\HELP\\SUB: no such directory"});
    EXPECT_EQ(screen_dump(), before);
    EXPECT_STREQ(help_dir, "C:\\HELP");
    EXPECT_EQ(sim_drive_dir('C'), "HELP");
    EXPECT_EQ(history(), (texts{"START.TXT@C:\\HELP\\SUB", "START.TXT@C:\\HELP"}));
}

// HELP.TXT is looked for in the home directory even when F1 is pressed in SUB. A second F1 records
// HELP.TXT like another page, so it takes two Lefts to return to SUB.
TEST_F(follow, f1_records_and_shows_help_from_the_home_directory) {
    follow_line(2);                                  // into SUB
    show_help();
    EXPECT_EQ(trimmed(row(0)), "help text <START.TXT>");
    EXPECT_STREQ(help_dir, "C:\\HELP");
    show_help();                                     // F1 while HELP.TXT is shown
    EXPECT_EQ(status_name(), "HELP.TXT");
    EXPECT_EQ(history(), (texts{"HELP.TXT@C:\\HELP", "START.TXT@C:\\HELP\\SUB", "START.TXT@C:\\HELP"}));
    go_back();
    go_back();
    EXPECT_EQ(trimmed(row(0)), "sub start <SUBDOC.TXT>");
    EXPECT_STREQ(help_dir, "C:\\HELP\\SUB");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(follow, f1_failure_drops_its_record) {
    unlink((root + "/HELP/HELP.TXT").c_str());
    std::string before = screen_dump();
    show_help();
    EXPECT_EQ(boxes, texts{"HELP.TXT: file not found"});
    EXPECT_EQ(screen_dump(), before);
    EXPECT_EQ(history(), texts{});
}

TEST_F(follow, f1_on_a_screen_page_records_its_selection) {
    follow_line(8);
    screen_next();
    show_help();
    // F1 records the selected screen link just as following it does, so Left selects row 5 again
    // and not the first link on row 2.
    EXPECT_EQ(hist_newest->link_start, 5 * 160);
    go_back();
    EXPECT_EQ(sim_attr(5, 0) & 0x80, 0x80);
    EXPECT_EQ(sim_attr(2, 0) & 0x80, 0);
}

TEST_F(follow, ctrl_home_returns_home_and_empties_history) {
    follow_line(2);
    follow_line(0);
    go_start();
    EXPECT_EQ(status_name(), "START.TXT");
    // SUB has a START.TXT too, so the name in the status line does not tell which one is shown;
    // row 0 and help_dir do.
    EXPECT_EQ(trimmed(row(0)), "Start page <GUIDE.TXT>");
    EXPECT_STREQ(help_dir, "C:\\HELP");
    EXPECT_EQ(history(), texts{});
}

TEST_F(follow, ctrl_home_without_start_document_changes_nothing) {
    follow_line(0);
    std::string before = screen_dump();
    sim_fail(sim_op::open, 1);
    sim_fail(sim_op::open, 2);                       // and the STA\ fallback
    go_start();
    EXPECT_EQ(boxes, texts{"START.TXT: file not found"});
    EXPECT_EQ(screen_dump(), before);
    // The list may be emptied only once START.TXT is open, or this record would be gone.
    EXPECT_EQ(history(), texts{"START.TXT@C:\\HELP"});
}

// F1, Ctrl+Home or Left whose document cannot be opened after its directory
// was entered: the help directory goes back, so the page still shown (SUB's)
// finds its links and its way back where they came from.  The home
// directory holds a SUBDOC.TXT of its own, which a wrong directory would show.
TEST_F(follow, failed_jump_to_another_directory_leaves_the_help_directory_as_it_was) {
    const struct { const char *key_name; uint16_t k; const char *box; } cases[] = {
        {"F1", F1, "HELP.TXT: file not found"},
        {"Ctrl+Home", CTRL_HOME, "START.TXT: file not found"},
        {"Left", LEFT, "START.TXT: file not found"},
    };
    file("HELP/SUBDOC.TXT", "subdoc of the home directory\r\n");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key_name);
        // Starting again gives each key the home directory, an empty history and an empty box
        // list.
        start("HELP");
        follow_line(2);                              // <cd SUB>
        ASSERT_EQ(trimmed(row(0)), "sub start <SUBDOC.TXT>");
        std::string before = screen_dump();
        if (c.k == F1) {
            remove((root + "/HELP/HELP.TXT").c_str());
        } else {
            sim_fail(sim_op::open, 1);               // START.TXT in C:\HELP
            sim_fail(sim_op::open, 2);               // and its STA\ fallback
        }
        run_keys({c.k});
        EXPECT_EQ(boxes, texts{c.box});
        EXPECT_EQ(screen_dump(), before);
        EXPECT_STREQ(help_dir, "C:\\HELP\\SUB");
        EXPECT_EQ(sim_current_drive(), 'C');
        EXPECT_EQ(sim_drive_dir('C'), "HELP\\SUB");
        // Enter opens SUB's own SUBDOC.TXT, and two Lefts then walk the untouched history back to
        // the start page.
        run_keys({ENTER});
        EXPECT_EQ(trimmed(row(0)), "in sub");
        run_keys({LEFT});
        EXPECT_EQ(trimmed(row(0)), "sub start <SUBDOC.TXT>");
        run_keys({LEFT});
        EXPECT_EQ(trimmed(row(0)), "Start page <GUIDE.TXT>");
        EXPECT_STREQ(help_dir, "C:\\HELP");
        EXPECT_EQ(boxes.size(), 1u);
        // The F1 case removed this file, so it is put back for the next one.
        file("HELP/HELP.TXT", "help text <START.TXT>\r\n");
    }
}

// 40 + 1 and 40 + 1 do not fit a record of 80 bytes; 38 + 1 and 40 + 1 do.
TEST_F(follow, position_too_long_for_a_record_is_not_enough_memory) {
    const std::string dir = "LEVEL001\\LEVEL002\\LEVEL003\\LEVEL004\\X";      // C:\ + 37 = 40
    const std::string doc40 = "SUBDIR01\\SUBDIR02\\SUBDIR03\\SUBDI\\DOC.TXT";
    const std::string doc38 = "SUBDIR01\\SUBDIR02\\SUBDIR03\\SUB\\DOC.TXT";
    ASSERT_EQ(doc40.size(), 40u);
    std::string host = dir;
    for (char &c : host) if (c == '\\') c = '/';
    std::string h40 = doc40, h38 = doc38;
    for (char &c : h40) if (c == '\\') c = '/';
    for (char &c : h38) if (c == '\\') c = '/';
    file(host + "/START.TXT", lines({"<" + doc40 + ">", "<" + doc38 + ">"}));
    file(host + "/" + h40, "forty <OTHER.TXT>\r\n");
    file(host + "/" + h38, "thirty-eight <OTHER.TXT>\r\n");
    file(host + "/OTHER.TXT", "other\r\n");
    start(dir);
    ASSERT_EQ(text_len(help_dir), 40);
    follow_line(0);
    ASSERT_EQ(trimmed(row(0)), "forty <OTHER.TXT>");
    std::string before = screen_dump();
    // A record is made for the page being left. Leaving START.TXT took only 9 + 1 + 40 + 1 = 51
    // bytes, so the long name did not matter until this link, on the long-named page itself, was
    // followed.
    follow_link();
    EXPECT_EQ(boxes, texts{"not enough memory"});  // the long subject does not fit the box
    EXPECT_EQ(screen_dump(), before);
    // The refused record took nothing away: the one for START.TXT is still there for Left to use.
    EXPECT_EQ(history().size(), 1u);
    go_back();
    follow_line(1);
    follow_link();
    EXPECT_EQ(trimmed(row(0)), "other");
    EXPECT_EQ(history().back(), "START.TXT@C:\\" + dir);
    EXPECT_EQ(history().front(), doc38 + "@C:\\" + dir);
}

// The boundary of a record's 80 bytes, name and directory with their NULs,
// in a help directory of 40 characters: 79 and 80 bytes are recorded and
// Left comes back; 81 and 82 are "not enough memory" and nothing changes.
TEST_F(follow, record_sizes_around_80_bytes) {
    const std::string dir = "LEVEL001\\LEVEL002\\LEVEL003\\LEVEL004\\X";      // C:\ + 37 = 40
    std::string host = dir;
    for (char &c : host) if (c == '\\') c = '/';
    const struct { int name_len; bool fits; } cases[] = {{37, true}, {38, true}, {39, false}, {40, false}};
    std::string links;
    for (const auto &c : cases) {
        // Three directories with their backslashes take 27 characters, and the last backslash with
        // DOC.TXT takes 8, so name_len - 35 letters fill the rest, 2 to 5 of them.
        std::string name = "SUBDIR01\\SUBDIR02\\SUBDIR03\\" + std::string(c.name_len - 35, 'S') + "\\DOC.TXT";
        ASSERT_EQ((int)name.size(), c.name_len);
        std::string h = name;
        for (char &ch : h) if (ch == '\\') ch = '/';
        file(host + "/" + h, "name of " + std::to_string(c.name_len) + " <OTHER.TXT>\r\n");
        links += "<" + name + ">\r\n";
    }
    file(host + "/START.TXT", links);
    file(host + "/OTHER.TXT", "other\r\n");
    start(dir);
    ASSERT_EQ(text_len(help_dir), 40);
    for (int16_t i = 0; i < 4; i++) {
        const auto &c = cases[i];
        // The record's size in bytes: the name and its NUL, then 40 for the directory and its NUL.
        // A name of 38 gives exactly 80.
        SCOPED_TRACE(c.name_len + 1 + 41);
        boxes.clear();
        follow_line(i);
        ASSERT_EQ(trimmed(row(0)), "name of " + std::to_string(c.name_len) + " <OTHER.TXT>");
        std::string before = screen_dump();
        follow_link();
        if (c.fits) {
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(trimmed(row(0)), "other");
            ASSERT_EQ(history().size(), 2u);
            EXPECT_EQ(history().front().size(), (size_t)(c.name_len + 1 + 40));   // "NAME@DIR"
            go_back();
            EXPECT_EQ(trimmed(row(0)), "name of " + std::to_string(c.name_len) + " <OTHER.TXT>");
        } else {
            EXPECT_EQ(boxes, texts{"not enough memory"});
            EXPECT_EQ(screen_dump(), before);
        }
        // Both branches end on the long-named page with only START.TXT recorded, so a single Left
        // prepares the next case.
        EXPECT_EQ(history().size(), 1u);
        go_back();
        EXPECT_EQ(status_name(), "START.TXT");
        EXPECT_TRUE(history().empty());
    }
}
