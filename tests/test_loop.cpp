// The viewer loop: every key of the key map on a text page, an empty text
// document and a screen page; the keys that end a popup; the idle return to
// the start document, also across midnight.
#include "tests/view_fixture.h"
#include <unistd.h>

using namespace view;

enum page_kind_t { TEXT, EMPTY, SCREEN };
enum effect { RET, BEEP, DRAW, PRINT };

struct loop : page {
    void SetUp() override {
        file("START.TXT", "start <BIG.TXT>\r\n");
        file("BIG.TXT", numbered(60, {{28, " <A.TXT>"}, {30, at(100, "<OTHER.TXT>")}, {33, " <B.TXT>"}}));
        file("OTHER.TXT", "other page\r\n");
        file("HELP.TXT", "help page\r\n");
        file("EMPTY.TXT", "");
        file("SCREEN.SCR", screen_image({{2, "<OTHER.TXT>"}, {5, "<HELP.TXT>"}, {8, "<START.TXT>"}}));
    }
    // The page the keys are tried on, reached from START.TXT with one
    // record in the history.
    void enter(page_kind_t kind) {
        start();
        history_push();
        if (kind == TEXT) {
            open("BIG.TXT");
            select_link(30, 100, 110);    // page 2 of 3 at offset 32
        } else if (kind == EMPTY) {
            open("EMPTY.TXT");
        } else {
            open("SCREEN.SCR");
            screen_next();                // the middle one of three links
        }
    }
};

TEST_F(loop, every_key_of_the_key_map_on_each_kind_of_page) {
    struct { const char *name; uint16_t k; effect text, empty, screen; } keys[] = {
        {"Esc", ESC, RET, RET, RET},
        {"Alt+T", ALT_T, RET, RET, RET},
        {"Alt+S", ALT_S, RET, RET, RET},
        {"Ctrl+[", sim_ch(0x1B), RET, RET, RET},
        {"Alt+P", nav::ALT_P, PRINT, PRINT, PRINT},
        {"F1", nav::F1, DRAW, DRAW, DRAW},
        {"Ctrl+Home", nav::CTRL_HOME, DRAW, DRAW, DRAW},
        {"Enter", nav::ENTER, DRAW, BEEP, DRAW},
        {"Right", nav::RIGHT, DRAW, BEEP, DRAW},
        {"Left", nav::LEFT, DRAW, DRAW, DRAW},
        {"Up", nav::UP, DRAW, BEEP, DRAW},
        {"Down", nav::DOWN, DRAW, BEEP, DRAW},
        {"PgUp", PGUP, DRAW, BEEP, BEEP},
        {"PgDn", PGDN, DRAW, BEEP, BEEP},
        {"Home", HOME, DRAW, BEEP, BEEP},
        {"End", END, DRAW, BEEP, BEEP},
        {"+", PLUS, DRAW, BEEP, BEEP},
        {"-", MINUS, DRAW, BEEP, BEEP},
        {"keypad +", 0x4E2B, DRAW, BEEP, BEEP},
        {"keypad -", 0x4A2D, DRAW, BEEP, BEEP},
        {"Ctrl+Left", CTRL_LEFT, DRAW, BEEP, BEEP},
        {"Ctrl+Right", CTRL_RIGHT, DRAW, BEEP, BEEP},
        {"a", sim_ch('a'), BEEP, BEEP, BEEP},
        {"F2", sim_ext(0x3C), BEEP, BEEP, BEEP},
        {"Ctrl+PgUp", sim_ext(0x84), BEEP, BEEP, BEEP},
        {"Ctrl+A", sim_ch(0x01), BEEP, BEEP, BEEP},
    };
    const char *kinds[] = {"text page", "empty document", "screen page"};
    for (const auto &k : keys) {
        for (int kind = TEXT; kind <= SCREEN; kind++) {
            effect want = kind == TEXT ? k.text : kind == EMPTY ? k.empty : k.screen;
            SCOPED_TRACE(std::string(k.name) + " on a " + kinds[kind]);
            enter((page_kind_t)kind);
            std::string before = video_image();
            sim_printer.clear();
            int b = beeps(), c = sim_video_copies;
            long v = sim_video_bytes;
            int16_t code;
            if (want == RET) {
                script.assign({k.k});
                code = viewer_loop();
            } else {
                code = run_keys({k.k});
            }
            int copies = sim_video_copies - c - 1;   // the loop's own first copy left out
            long bytes = sim_video_bytes - v - 4000;
            EXPECT_EQ(beeps() - b, want == BEEP ? 1 : 0);
            EXPECT_EQ(sim_cursor_shape, 0x0F00);
            EXPECT_EQ(code, want == RET ? (int16_t)(k.k & 0xFF ? k.k & 0xFF : 0x80 | k.k >> 8) : 27);
            if (want == RET || want == BEEP) {
                EXPECT_EQ(copies, 0);
                EXPECT_EQ(video_image(), before);
            }
            if (want == DRAW) {
                EXPECT_EQ(copies, 1);
                EXPECT_EQ(bytes, 4000);
                EXPECT_NE(video_image(), before) << screen_dump();
            }
            if (want == PRINT) {
                ASSERT_FALSE(sim_printer.empty());
                EXPECT_EQ(sim_printer.back(), 0x0C);
                EXPECT_EQ(video_image(), before);
            }
            EXPECT_TRUE(boxes.empty()) << boxes[0];
        }
    }
}

TEST_F(loop, the_viewer_starts_by_showing_the_shadow_screen_with_the_cursor_hidden) {
    enter(TEXT);
    fill_cells(0x1F00 | 'Z', shadow_screen, 2000);   // composed, not yet shown
    sim_cursor_shape = 0x0607;
    script.assign({ESC});
    EXPECT_EQ(viewer_loop(), 27);
    EXPECT_EQ(sim_cursor_shape, 0x0F00);
    EXPECT_EQ(sim_row_text(0), std::string(80, 'Z'));
    EXPECT_EQ(sim_row_text(24), std::string(80, 'Z'));
}

// The user answers a message box with two keys at once: the first closes the
// box and the one behind it is dropped, not taken as a command.
static void answer_with_two_keys() {
    std::string msg = box_message();
    if (!msg.empty() && sim_video_copies != nav::box_copies) {
        nav::boxes.push_back(msg);
        nav::box_copies = sim_video_copies;
        sim_key(sim_ch(' '));
        sim_key(PGDN);
        nav::just_fed = true;
        return;
    }
    nav::keyboard_hook();
}

TEST_F(loop, a_message_box_drops_the_keys_typed_behind_the_one_that_closes_it) {
    unlink((root + "/HELP.TXT").c_str());
    doc(numbered(60));
    sim_idle_hook = answer_with_two_keys;
    std::string before = video_image();
    EXPECT_EQ(run_keys({nav::F1}), 27);
    EXPECT_EQ(boxes, std::vector<std::string>{"HELP.TXT: file not found"});
    EXPECT_EQ(page_text(), "Screen 1 of 3");
    EXPECT_TRUE(video_image() == before) << screen_dump();
    EXPECT_EQ(sim_key_count(), 0);
}

// ---------------------------------------------------------------- idle
struct idle : loop {
    uint32_t t0;
    int copies0, int28_0;
    bool start_gone = false;             // START.TXT deleted once the page is up
    uint32_t printer_ticks = 0;          // each write to the printer takes this long
    // The viewer on page 2 of BIG.TXT until Esc arrives at t0 + ticks.
    void wait_for_esc(uint32_t ticks, std::initializer_list<std::pair<uint32_t, uint16_t>> more = {}) {
        enter(TEXT);
        if (start_gone) unlink((root + "/START.TXT").c_str());
        sim_printer_ticks = printer_ticks;
        t0 = sim_tick_count;
        for (const auto &k : more) sim_key_at(t0 + k.first, k.second);
        sim_key_at(t0 + ticks, ESC);
        copies0 = sim_video_copies;
        int28_0 = sim_int28_count;
        EXPECT_EQ(viewer_loop(), 27);
    }
    int redraws() { return sim_video_copies - copies0 - 1; }
};

TEST_F(idle, more_than_idle_limit_ticks_without_a_key_act_as_ctrl_home_once_a_period) {
    struct { uint32_t esc_at; int timeouts; } cases[] = {
        {100, 0}, {3276, 0}, {3277, 1}, {6553, 1}, {6554, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.esc_at);
        wait_for_esc(c.esc_at);
        EXPECT_EQ(redraws(), c.timeouts);
        EXPECT_EQ(beeps(), 0);
        EXPECT_GE(sim_int28_count - int28_0, (int)c.esc_at);   // idle time for DOS on every empty look
        if (c.timeouts) {
            EXPECT_EQ(status_name(), "START.TXT");
            EXPECT_EQ(trimmed(row(0)), "start <BIG.TXT>");
            EXPECT_TRUE(history().empty());
        } else {
            EXPECT_EQ(status_name(), "BIG.TXT");
            EXPECT_EQ(line_in_row(0), -1);       // still at offset 32
            EXPECT_EQ(history().size(), 1u);
        }
    }
}

TEST_F(idle, a_key_restarts_the_idle_clock) {
    wait_for_esc(3000 + 3270, {{3000, PLUS}});
    EXPECT_EQ(redraws(), 1);                     // the "+" alone
    EXPECT_EQ(status_name(), "BIG.TXT");
    EXPECT_EQ(history().size(), 1u);
}

// A print-out that keeps a slow printer busy for longer than idle_limit: the
// idle time counts from the end of the print, so the page and history stay.
TEST_F(idle, the_idle_clock_starts_when_the_action_of_a_key_has_ended) {
    struct { uint32_t esc_after; int timeouts; } cases[] = {{100, 0}, {3200, 0}, {3400, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.esc_after);
        printer_ticks = 3300;                 // the one write of BIG.TXT
        wait_for_esc(10 + 3300 + c.esc_after, {{10, nav::ALT_P}});
        EXPECT_EQ(sim_printer.back(), 0x0C);
        EXPECT_EQ(redraws(), 2 + c.timeouts);    // the notice up and down, then the start page
        EXPECT_EQ(status_name(), c.timeouts ? "START.TXT" : "BIG.TXT");
        EXPECT_EQ(history().size(), c.timeouts ? 0u : 1u);
    }
}

TEST_F(idle, a_timeout_whose_start_document_is_missing_keeps_the_view) {
    start_gone = true;
    wait_for_esc(3277 + 3200);
    ASSERT_EQ(boxes.size(), 1u);         // shown once, answered, then no second timeout yet
    EXPECT_EQ(status_name(), "BIG.TXT");
    EXPECT_EQ(history().size(), 1u);
}

// The BIOS count goes back to 0 at midnight; the hook sees it go back and
// sends Esc a given number of ticks later.
static uint32_t esc_after_midnight, last_count;
static bool wrapped, esc_sent;
static void midnight_hook() {
    if (!wrapped && sim_tick_count < last_count) wrapped = true;
    last_count = sim_tick_count;
    if (wrapped && !esc_sent && sim_tick_count >= esc_after_midnight) {
        sim_key(ESC);
        esc_sent = true;
    }
}

TEST_F(idle, midnight_restarts_the_idle_clock_instead_of_timing_out) {
    struct { uint32_t esc_at; int timeouts; } cases[] = {{50, 0}, {3200, 0}, {3400, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.esc_at);
        enter(TEXT);
        sim_tick_count = last_count = 0x1800B0 - 100;
        esc_after_midnight = c.esc_at;
        wrapped = esc_sent = false;
        sim_idle_hook = midnight_hook;
        int copies = sim_video_copies;
        EXPECT_EQ(viewer_loop(), 27);
        EXPECT_TRUE(wrapped);
        EXPECT_EQ(sim_video_copies - copies - 1, c.timeouts);
        EXPECT_EQ(status_name(), c.timeouts ? "START.TXT" : "BIG.TXT");
    }
}
