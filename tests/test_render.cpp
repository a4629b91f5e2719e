// The page body, the status line with its marks, and the selection highlight,
// as they appear in video memory after render_page.
#include "tests/support.h"
#include "display/display.h"
#include "docs/docs.h"
#include "display/text.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds small documents straight in the document globals, renders them on a simulated machine and
// compares characters and attributes cell by cell. The fixture resets machine and display state,
// set_doc then fills the line table and page bounds, and render_page composes the page in
// shadow_screen and, unless quiet is set, copies it to video memory. Checks through the sim_
// functions see what is displayed; checks through cell_at see the composed copy, which can differ.
// The three attributes are distinct so that a cell painted by the wrong part shows up.
constexpr uint8_t TEXT = 0x1B, STATUS = 0x20, SELECT = 0x4A;

// A text document of the given lines, showing lines top..bottom.
void set_doc(const std::vector<std::string> &lines, int16_t top, int16_t bottom,
             const char *name = "DEMO.TXT") {
    // Restarting the pool drops the lines of an earlier set_doc, so a test can call this
    // repeatedly. Pointers into the old lines must not be used afterwards.
    pool_used = 0;
    for (size_t i = 0; i < lines.size(); i++) {
        // The extra byte holds the terminating zero, which the copy below brings along from
        // c_str().
        char *p = pool_alloc((int16_t)(lines[i].size() + 1));
        memcpy(p, lines[i].c_str(), lines[i].size() + 1);
        set_line((int16_t)i, p);
    }
    line_count = (int16_t)lines.size();
    page_top = top;
    page_bottom = bottom;
    copy_text(doc_name, name, NAME_SIZE);
}

std::vector<std::string> numbered(int n) {
    std::vector<std::string> v;
    for (int i = 0; i < n; i++) v.push_back("line " + std::to_string(i));
    return v;
}

struct RenderTest : ::testing::Test {
    void SetUp() override {
        // The reset comes first because the adapter is detected from the simulated machine's
        // state.
        sim_reset();
        detect_adapter();
        // These three are ready to combine with a character in the low byte of a cell, hence the
        // shift; plain_attr and select_attr hold the bare attribute byte.
        text_attr = TEXT << 8;
        status_attr = STATUS << 8;
        box_attr = SELECT << 8;
        plain_attr = TEXT;
        select_attr = SELECT;
        // These are globals that outlive a test: the quiet test leaves quiet set and the selection
        // test leaves a link behind, so both are cleared here.
        quiet = 0;
        link_shown = 0;
        link_start = link_end = -1;
    }
    // Characters and attributes of row 24, columns first..last.
    static std::string status_chars(int first, int last) {
        return sim_row_text(STATUS_ROW).substr(first, last - first + 1);
    }
    static void expect_attr(int row, int first, int last, uint8_t attr) {
        for (int c = first; c <= last; c++)
            EXPECT_EQ(sim_attr(row, c), attr) << "row " << row << " col " << c << "\n" << screen_dump();
    }
    // Checks the attribute as well as the spaces, since a blank in the status colour would look
    // like part of the band.
    static void expect_blank(int row, int first, int last, uint8_t attr) {
        EXPECT_EQ(sim_row_text(row).substr(first, last - first + 1), std::string(last - first + 1, ' '))
            << "row " << row;
        expect_attr(row, first, last, attr);
    }
    static void expect_mark(int col, const char *mark) {
        EXPECT_EQ(status_chars(col, col + 1), mark) << "col " << col << "\n" << screen_dump();
        expect_attr(STATUS_ROW, col, col + 1, STATUS);
    }
};

}  // namespace

struct MarkCase {
    const char *what;
    int lines, top, bottom;
    const char *band;        // status text from column 7
    bool down, up;
};

// Fifty lines at 24 to a page make three screens, the last with two lines. The middle screen
// expects the down mark alone; the up mark is expected on the last one.
TEST_F(RenderTest, StatusLineAndUpDownMarks) {
    const MarkCase cases[] = {
        {"empty", 0, 0, -1, "Screen 1 of 1  FILE: DEMO.TXT", false, false},
        {"one page", 10, 0, 9, "Screen 1 of 1  FILE: DEMO.TXT", false, false},
        {"one full page", 24, 0, 23, "Screen 1 of 1  FILE: DEMO.TXT", false, false},
        {"first", 50, 0, 23, "Screen 1 of 3  FILE: DEMO.TXT", true, false},
        {"middle", 50, 24, 47, "Screen 2 of 3  FILE: DEMO.TXT", true, false},
        {"last", 50, 48, 49, "Screen 3 of 3  FILE: DEMO.TXT", false, true},
    };
    for (const MarkCase &c : cases) {
        SCOPED_TRACE(c.what);
        set_doc(numbered(c.lines), (int16_t)c.top, (int16_t)c.bottom);
        render_page((int16_t)c.top, 0);
        std::string band = c.band;
        // The band fills columns 7 to 65, 59 cells, and F1=HELP takes 66 to 72. A band text longer
        // than 59 would make this unsigned subtraction wrap.
        band += std::string(59 - band.size(), ' ');
        EXPECT_EQ(status_chars(7, 72), band + "F1=HELP");
        expect_attr(STATUS_ROW, 7, 72, STATUS);
        if (c.down) expect_mark(3, "\x19\x19"); else expect_blank(STATUS_ROW, 3, 4, TEXT);
        if (c.up) expect_mark(75, "\x18\x18"); else expect_blank(STATUS_ROW, 75, 76, TEXT);
        // The gaps around the marks keep the text colour. Columns 0, 1, 78 and 79 belong to the
        // sideways marks, absent here because the offset is 0 and the lines are short.
        for (int col : {0, 1, 2, 5, 6, 73, 74, 77, 78, 79}) expect_blank(STATUS_ROW, col, col, TEXT);
        // Body: the page's lines from row 0, then blank rows.
        for (int r = 0; r < 24; r++) {
            int i = c.top + r;
            std::string want = i <= c.bottom ? "line " + std::to_string(i) : "";
            want += std::string(80 - want.size(), ' ');
            EXPECT_EQ(sim_row_text(r), want) << "row " << r;
            expect_attr(r, 0, 79, TEXT);
        }
    }
}

TEST_F(RenderTest, PageNumberFollowsTheCurrentLine) {
    set_doc(numbered(300), 240, 263);
    render_page(250, 0);
    EXPECT_EQ(status_chars(7, 23), "Screen 11 of 13  ");
    EXPECT_EQ(cur_line, 250);
}

struct WideCase {
    int length, offset;
    bool right;
};

// The mark depends on what remains after the offset: 112 - 32 = 80 just fits, 113 - 32 = 81 does
// not. The wide line is the middle one, so neither the first nor the current line alone can decide
// it.
TEST_F(RenderTest, RightMarkOnlyForTextBeyondColumn79) {
    const WideCase cases[] = {
        {80, 0, false}, {81, 0, true}, {112, 32, false}, {113, 32, true}, {255, 192, false},
    };
    for (const WideCase &c : cases) {
        SCOPED_TRACE("length " + std::to_string(c.length) + " offset " + std::to_string(c.offset));
        std::string text;
        for (int i = 0; i < c.length; i++) text += (char)('A' + i % 26);
        set_doc({"short", text, "x"}, 0, 2);
        render_page(0, (int16_t)c.offset);
        if (c.right) expect_mark(78, "^\x1A"); else expect_blank(STATUS_ROW, 78, 79, TEXT);
        std::string shown = text.substr(c.offset, 80);
        shown += std::string(80 - shown.size(), ' ');
        EXPECT_EQ(sim_row_text(1), shown);
        EXPECT_EQ(hscroll, c.offset);
    }
}

TEST_F(RenderTest, LeftMarkWithOffsetEvenOverBlankRows) {
    // The longest line has 24 characters, so offset 32 lies beyond the end of them all; reading
    // past a terminator would put stray characters on the rows checked below.
    set_doc({"too short for the offset", "", "also short"}, 0, 2);
    render_page(0, 32);
    expect_mark(0, "^\x1B");
    expect_blank(STATUS_ROW, 2, 2, TEXT);
    for (int r = 0; r < 24; r++) expect_blank(r, 0, 79, TEXT);
    render_page(0, 0);
    expect_blank(STATUS_ROW, 0, 1, TEXT);
}

TEST_F(RenderTest, LongNameIsCutBeforeF1Help) {
    // "Screen 1 of 1  FILE: " ends at column 27: 38 characters fit (28-65).
    struct { int length; int blanks; } cases[] = {{37, 1}, {38, 0}, {39, 0}, {79, 0}};
    for (auto c : cases) {
        SCOPED_TRACE(c.length);
        std::string name;
        for (int i = 0; i < c.length; i++) name += (char)('A' + i % 26);
        set_doc(numbered(3), 0, 2, name.c_str());
        render_page(0, 0);
        // The name field is 38 cells wide: 37 characters leave one blank before F1=HELP, while 38
        // or more run right up to it.
        std::string want = name.substr(0, 38 - c.blanks) + std::string(c.blanks, ' ') + "F1=HELP";
        EXPECT_EQ(status_chars(28, 72), want);
        expect_attr(STATUS_ROW, 28, 72, STATUS);
        expect_blank(STATUS_ROW, 73, 74, TEXT);
    }
}

// Start, end and offset are in text columns, and a highlight column is the text column minus the
// offset: 40 to 50 at offset 32 paints 8 to 18. A link starting left of the offset lights the
// whole row, and one starting at screen column 80 lights nothing.
struct SelectCase {
    const char *what;
    int16_t shown, start, end, offset;
    int first, last;         // painted screen columns, first > last: none
};

TEST_F(RenderTest, SelectionHighlight) {
    const SelectCase cases[] = {
        {"link", 1, 5, 10, 0, 5, 10},
        {"link after offset", 1, 40, 50, 32, 8, 18},
        {"no link: whole row", 1, -1, -1, 0, 0, 79},
        {"link left of offset: whole row", 1, 10, 40, 32, 0, 79},
        {"link past column 79 is cut", 1, 70, 120, 0, 70, 79},
        {"link from screen column 80", 1, 112, 120, 32, 1, 0},
        {"not shown", 0, 5, 10, 0, 1, 0},
    };
    std::string text(200, 'x');
    for (const SelectCase &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> lines = numbered(40);
        lines[27] = text;
        set_doc(lines, 24, 39);
        // The link state must be set before render_page, which draws the highlight as part of the
        // page.
        link_shown = c.shown;
        link_start = c.start;
        link_end = c.end;
        render_page(27, c.offset);
        for (int col = 0; col < 80; col++) {
            bool lit = col >= c.first && col <= c.last;
            EXPECT_EQ(sim_attr(3, col), lit ? SELECT : TEXT) << "col " << col;
            EXPECT_EQ(sim_char(3, col), 'x');
        }
        // The rows directly above and below must stay plain, which catches a highlight that runs
        // over a row's end.
        for (int r : {2, 4}) expect_attr(r, 0, 79, TEXT);
    }
}

// paint_row takes a document line, not a screen row, and the checks read shadow_screen, where it
// changes the attribute byte of a cell and leaves the character byte.
TEST_F(RenderTest, PaintRowKeepsCharactersAndStaysOnItsRow) {
    set_doc(numbered(40), 24, 39);
    render_page(24, 0);
    uint16_t before[SCREEN_CELLS];
    copy_bytes(shadow_screen, before, SCREEN_BYTES);
    paint_row(SELECT, 30, 2, 200);                  // row 6, cut at 79
    for (int c = 0; c < 80; c++)
        EXPECT_EQ(*cell_at(6, c), (c >= 2 ? SELECT << 8 : TEXT << 8) | (before[6 * 80 + c] & 0xFF));
    // Repainting in the text colour undoes the first call, so the final comparison with the saved
    // screen also exposes cells that call changed on other rows.
    paint_row(TEXT, 30, 0, 79);
    paint_row(SELECT, 31, 9, 8);                    // first > last: nothing
    paint_row(SELECT, 3, 0, 79);                    // above the page: nothing
    EXPECT_EQ(0, memcmp(before, shadow_screen, SCREEN_BYTES));
}

TEST_F(RenderTest, OneWholeCopyPerRenderAndNoneWhenQuiet) {
    set_doc(numbered(30), 0, 23);
    int copies = sim_video_copies;
    long bytes = sim_video_bytes;
    render_page(0, 0);
    EXPECT_EQ(sim_video_copies, copies + 1);
    // One copy moves the whole screen: 25 rows of 80 cells at two bytes each.
    EXPECT_EQ(sim_video_bytes, bytes + 4000);

    std::string screen = screen_dump();
    quiet = 1;
    set_doc(numbered(30), 24, 29, "OTHER.TXT");
    render_page(26, 64);
    // The count still stands at the one copy of the first render: quiet suppresses the copy, while
    // the position and the composed page are updated all the same.
    EXPECT_EQ(sim_video_copies, copies + 1);
    EXPECT_EQ(screen_dump(), screen);
    EXPECT_EQ(cur_line, 26);
    EXPECT_EQ(hscroll, 64);
    EXPECT_EQ((char)*cell_at(STATUS_ROW, 7), 'S');
    EXPECT_EQ((char)*cell_at(STATUS_ROW, 14), '2');   // the new page, composed but not shown
}
