// The customer card of DEMO.COM as PopHelp sees it: its screen captured at
// the hot key, its link followed into the help set, and the keys that pick
// the field whose link the card shows.
#include "tests/nav_fixture.h"
#include "demo/form.h"
#include <cstdlib>
#include <cstring>

using namespace nav;

namespace {

// Works the demo card through demo_key and demo_draw and reads the result from the cells of
// demo_screen. The demo_help tests copy that screen into video memory, let PopHelp capture it and
// follow the link into the shipped help set; the demo_card tests check the card alone, with no
// viewer running. Both rely on expect_link_of, which holds the card to the rule the capture uses:
// the first link on the screen must be the current field's, at this fixed row and column. The card
// is drawn before it is read, since a key alone need not change the cells.
constexpr int LINK_ROW = 23, LINK_COL = 26;

struct field_case {
    const char *link, *doc, *heading;
};
// The index is the field number, as in demo_field, and also the number of Tabs that lead there
// from a reset card.
const field_case fields[DEMO_FIELDS] = {
    {"<DEMNAME.TXT>", "DEMNAME.TXT", "Customer card: Name"},
    {"<DEMSTRT.TXT>", "DEMSTRT.TXT", "Customer card: Street"},
    {"<DEMCITY.TXT>", "DEMCITY.TXT", "Customer card: City"},
    {"<DEMPHONE.TXT>", "DEMPHONE.TXT", "Customer card: Phone"},
    {"<DEMNOTES.TXT>", "DEMNOTES.TXT", "Customer card: Notes"},
};

std::string card_row(int r) {
    std::string s;
    for (int c = 0; c < 80; c++) s += (char)(demo_screen[r * 80 + c] & 0xFF);
    return s;
}

// Drops the blanks in front, whose number depends on the heading's length; a blank row gives "".
std::string centred_text(const std::string &r) {
    size_t first = r.find_first_not_of(' ');
    return first == std::string::npos ? "" : trimmed(r.substr(first));
}

uint8_t card_attr(int r, int c) { return (uint8_t)(demo_screen[r * 80 + c] >> 8); }

// Each character goes in without a scan code, and 1 means the card stays open. The card is drawn
// once, after the last key.
void type(const char *keys) {
    for (const char *k = keys; *k; k++) EXPECT_EQ(demo_key((uint8_t)*k), 1);
    demo_draw();
}

void press(uint16_t key) {
    EXPECT_EQ(demo_key(key), 1);
    demo_draw();
}

// The first link PopHelp would take: row, open column, close column.
struct found { int row, open, close; };
// Follows the capture's limits: the bottom row is not looked at, an open mark in column 79 does
// not count, and only the first open mark of a row is tried. A row without a close mark after it
// is passed over. The -1 values match no expected position, so a card without a link fails the
// checks.
found first_link() {
    for (int r = 0; r < 24; r++) {
        std::string t = card_row(r);
        size_t o = t.find('<');
        if (o == std::string::npos || o > 78) continue;
        size_t c = t.find('>', o + 1);
        if (c != std::string::npos) return {r, (int)o, (int)c};
    }
    return {-1, -1, -1};
}

// The close column follows from the link's length: <DEMNAME.TXT> has 13 characters, so it runs
// from column 26 to 38.
void expect_link_of(int field) {
    SCOPED_TRACE(fields[field].link);
    std::string link = fields[field].link;
    found f = first_link();
    EXPECT_EQ(f.row, LINK_ROW);
    EXPECT_EQ(f.open, LINK_COL);
    EXPECT_EQ(f.close, LINK_COL + (int)link.size() - 1);
    EXPECT_EQ(card_row(LINK_ROW).substr(LINK_COL, link.size()), link);
}

// The shipped help set on the simulated PC, START.TXT shown, the card on
// the application's screen.
struct demo_help : viewer {
    void SetUp() override {
        const char *src = getenv("POPHELP_SOURCE");
        // A failed ASSERT in SetUp keeps the test body from running, and the return comes before a
        // null src could reach std::string.
        ASSERT_TRUE(src) << "POPHELP_SOURCE names the source tree";
        root = std::string(src) + "/helpset";
        start();
        demo_reset();
    }
    // Stands in for the key press: the card becomes the application's screen and is saved. Keys
    // typed before this must have been drawn, as only the cells are copied.
    void hot_key() {
        memcpy(&sim_mem[0xB8000], demo_screen, 4000);
        save_user_screen();
    }
};

}  // namespace

TEST_F(demo_help, each_field_link_is_captured_and_leads_to_its_topic) {
    for (int i = 0; i < DEMO_FIELDS; i++) {
        SCOPED_TRACE(fields[i].doc);
        // The capture of the round before left its topic open, so each round starts again from
        // START.TXT and a fresh card.
        go_start();
        demo_reset();
        for (int k = 0; k < i; k++) press(sim_ch('\t'));
        expect_link_of(i);
        hot_key();
        ASSERT_EQ(scan_capture(), 1);
        EXPECT_STREQ(doc_name, "NONAME");
        run_keys({ENTER});
        // boxes.front() is evaluated only when the check fails, so an empty list is never read.
        EXPECT_TRUE(boxes.empty()) << boxes.front();
        EXPECT_EQ(status_name(), fields[i].doc);
        EXPECT_EQ(centred_text(row(1)), fields[i].heading) << screen_dump();
    }
}

TEST_F(demo_help, the_card_itself_is_the_first_page_with_its_link_highlighted) {
    hot_key();
    ASSERT_EQ(scan_capture(), 1);
    run_keys({});
    EXPECT_NE(row(0).find("Customer card"), std::string::npos);
    EXPECT_EQ(row(LINK_ROW).substr(LINK_COL, 13), "<DEMNAME.TXT>");
    for (int c = LINK_COL; c < LINK_COL + 13; c++) EXPECT_EQ(sim_attr(LINK_ROW, c), select_attr) << c;
    EXPECT_EQ(sim_attr(LINK_ROW, LINK_COL - 2), plain_attr);
    EXPECT_EQ(status_name(), "NONAME");
    // Left from the topic leads back to the card's screen.
    run_keys({ENTER, LEFT});
    EXPECT_EQ(status_name(), "NONAME");
    EXPECT_EQ(row(LINK_ROW).substr(LINK_COL, 13), "<DEMNAME.TXT>");
}

TEST_F(demo_help, the_overview_and_every_topic_it_lists_open_from_the_help_root) {
    // Fills in the link by hand, as no page is shown that offers DEMO.TXT.
    strcpy(link_name, "DEMO.TXT");
    link_arg[0] = 0;
    ASSERT_NE(open_document(link_name, &page_kind), nullptr);
    load_text(link_name, link_arg, cur_file, -1);
    EXPECT_TRUE(boxes.empty());
    for (const field_case &f : fields) {
        SCOPED_TRACE(f.doc);
        int found = 0;
        for (int16_t l = 0; l < line_count; l++)
            if (std::string(line_text(l)).find(f.link) != std::string::npos) found++;
        // A topic may be listed more than once, but must appear at least once.
        EXPECT_GE(found, 1);
    }
}

TEST(demo_card, field_moves_wrap_both_ways) {
    struct move_case { const char *what; std::vector<uint16_t> keys; int field; };
    const uint16_t TAB = 0x0F09, SHIFT_TAB = 0x0F00, ENTER_KEY = 0x1C0D;
    const move_case cases[] = {
        {"Tab", {TAB}, 1},
        {"Enter", {ENTER_KEY}, 1},
        {"Down", {DOWN}, 1},
        {"grey Down", {0x50E0}, 1},
        {"Up wraps to the last", {UP}, 4},
        {"Shift+Tab wraps to the last", {SHIFT_TAB}, 4},
        {"Tab past the last wraps to the first", {TAB, TAB, TAB, TAB, TAB}, 0},
        {"there and back", {TAB, TAB, SHIFT_TAB}, 1},
        {"Left, Right and F1 do nothing", {LEFT, RIGHT, F1}, 0},
    };
    for (const move_case &c : cases) {
        SCOPED_TRACE(c.what);
        demo_reset();
        for (uint16_t k : c.keys) press(k);
        EXPECT_EQ(demo_field, c.field);
        expect_link_of(c.field);
        // Fields stand on every other row from 5 and their text starts in column 20, so Phone,
        // number 3, is on row 11.
        int row = 5 + 2 * c.field;
        EXPECT_EQ(demo_cursor_row, row);
        EXPECT_EQ(demo_cursor_col, 20);
        // Compares each field's colour with the current field's instead of a fixed value, so the
        // test holds for any pair of colours that differ.
        for (int f = 0; f < DEMO_FIELDS; f++)     // only the current field stands out
            EXPECT_EQ(card_attr(5 + 2 * f, 20) == card_attr(row, 20), f == c.field) << f;
    }
}

TEST(demo_card, typing_edits_the_current_field_and_moves_the_cursor) {
    demo_reset();
    type("Ann Smith");
    EXPECT_EQ(card_row(5).substr(20, 10), "Ann Smith ");
    EXPECT_EQ(demo_cursor_col, 29);
    press(0x0E08);                                  // Backspace
    press(0x0E08);
    // Two backspaces leave "Ann Smi", and the new letters are added at its end.
    type("mith");
    EXPECT_EQ(card_row(5).substr(20, 11), "Ann Smimith");
    press(0x0F09);
    type("12 Station Road");
    EXPECT_EQ(card_row(7).substr(20, 15), "12 Station Road");
    EXPECT_EQ(card_row(5).substr(20, 11), "Ann Smimith");   // kept while elsewhere
    EXPECT_EQ(demo_cursor_row, 7);
    // The 15 characters typed end in column 34, so the cursor waits in column 35.
    EXPECT_EQ(demo_cursor_col, 35);
}

TEST(demo_card, backspace_on_an_empty_field_and_typing_past_its_width) {
    demo_reset();
    press(0x0E08);
    EXPECT_EQ(card_row(5).substr(20, 41), std::string(41, ' '));
    EXPECT_EQ(demo_cursor_col, 20);
    for (int i = 0; i < 3; i++) press(0x0F09);       // Phone: 20 characters
    // 25 digits for 20 places: the last five are dropped, but each key still returns 1. The text
    // fills columns 20 to 39, and the field is drawn one cell wider, so the cursor has column 40
    // to stand on.
    type("0123456789012345678901234");
    EXPECT_EQ(card_row(11).substr(20, 22), "01234567890123456789  ");
    EXPECT_EQ(demo_cursor_col, 40);                // on the field's last cell
    EXPECT_EQ(card_attr(11, 40), card_attr(11, 20));
    EXPECT_NE(card_attr(11, 41), card_attr(11, 20));
}

TEST(demo_card, marks_typed_into_a_field_never_come_before_its_help_link) {
    demo_reset();
    for (int i = 0; i < 4; i++) press(0x0F09);       // Notes
    type("see <a> and <b>");
    // Only the open marks are dropped. Notes is on row 13, above the link row, so an open mark
    // kept there would be captured before the card's own link; a close mark alone starts nothing.
    EXPECT_EQ(card_row(13).substr(20, 13), "see a> and b>");
    expect_link_of(4);
    // Ctrl+Backspace without PopHelp, and other control characters, are not typed.
    press(0x0E7F);
    press(0x0000);                                  // no character, no scan code
    type("\x01\x1a");
    // The blank in the 14th place shows that none of these keys added a character.
    EXPECT_EQ(card_row(13).substr(20, 14), "see a> and b> ");
}

TEST(demo_card, esc_ends_the_card) {
    demo_reset();
    // 0 tells the caller to end; the keys in the other tests return 1.
    EXPECT_EQ(demo_key(0x011B), 0);
}
