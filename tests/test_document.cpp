// The document model: kinds of document, loading limits, link targets and
// searches as the first view of a followed link shows them.
#include "tests/docs_fixture.h"
#include "viewer/viewer.h"

using namespace docs_test;

namespace {

// Loads documents through a simulated DOS machine and checks what that leaves in the program's
// globals and on the screen. The fixture opens a name and either hands a text on to load_text,
// which also finishes with the handle, or closes the handle itself for a screen image. Tests then
// compare line counts, pool use and the selected line and columns with the coloured cells, so a
// selection right in memory but painted elsewhere fails. Table cases call boot() first because
// these globals are shared. The number parser and the matcher are also called directly, without a
// file.
constexpr uint8_t TEXT = 0x1B, SELECT = 0x4A;

struct DocumentTest : machine {
    // Opens and loads name as a followed link with the argument does.
    bool load(const char *name, const char *arg = "", int16_t line = -1) {
        cur_file = open_document(name, &page_kind);
        if (!cur_file) return false;
        if (page_kind == PAGE_TEXT) load_text(name, arg, cur_file, line);
        else file_close(cur_file);
        return true;
    }
    std::vector<std::string> loaded() {
        std::vector<std::string> v;
        for (int i = 0; i < line_count; i++) v.push_back(line_text(i));
        return v;
    }
    // Columns of screen row r painted in the selection colour, as "first-last".
    static std::string selected_on_row(int r) {
        std::string out;
        // The inner loop stops on the last cell of a run, so the outer c++ goes on behind it. Two
        // separate runs in one row are joined with a comma.
        for (int c = 0; c < 80; c++) {
            if (sim_attr(r, c) != SELECT) continue;
            int first = c;
            while (c + 1 < 80 && sim_attr(r, c + 1) == SELECT) c++;
            out += (out.empty() ? "" : ",") + std::to_string(first) + "-" + std::to_string(c);
        }
        return out;
    }
    // The selection as seen on screen: "row:first-last" for every row with one.
    static std::string selection_on_screen() {
        std::string out;
        for (int r = 0; r < 24; r++) {
            std::string s = selected_on_row(r);
            if (!s.empty()) out += (out.empty() ? "" : " ") + std::to_string(r) + ":" + s;
        }
        return out;
    }
};

// Each line takes width + 2 bytes in the file and, once loaded, width + 1 in the pool. resize()
// cuts as well as pads, so "L400" needs a width of at least 4 to keep its digits.
std::string numbered_lines(int n, size_t width) {
    std::string s;
    for (int i = 0; i < n; i++) {
        std::string line = "L" + std::to_string(i);
        line.resize(width, '.');
        s += line + "\r\n";
    }
    return s;
}

// ---------------------------------------------------------------- kinds
TEST_F(DocumentTest, ExactlyFourThousandBytesIsAScreenImage) {
    std::string image;
    for (int i = 0; i < 4000; i++) image += (char)(i % 2 ? 0x1E : 'a' + i / 2 % 26);
    const struct { size_t size; int16_t kind; } cases[] = {
        {4000, PAGE_SCREEN}, {3999, PAGE_TEXT}, {4001, PAGE_TEXT}, {0, PAGE_TEXT},
    };
    for (const auto &c : cases) {
        boot();
        std::string bytes = image.substr(0, c.size < 4000 ? c.size : 4000);
        if (c.size > 4000) bytes += "x";
        file("DOC.TXT", bytes);
        cur_file = open_document("DOC.TXT", &page_kind);
        ASSERT_NE(cur_file, nullptr) << c.size;
        EXPECT_EQ(page_kind, c.kind) << c.size;
        if (c.kind == PAGE_SCREEN) {
            EXPECT_EQ(scr_first, shadow_screen);
            EXPECT_EQ(scr_last, shadow_screen + 1999);
            EXPECT_EQ(std::string((const char *)shadow_screen, 4000), image);
        } else {
            EXPECT_EQ(scr_first, nullptr);
            EXPECT_EQ(scr_last, nullptr);
        }
        EXPECT_EQ(sim_open_handles(), 1) << "left open for the loader";
        file_close(cur_file);
    }
}

// The kind follows from the size and not from the content: readable lines are taken as screen
// cells once they add up to 4,000 bytes.
TEST_F(DocumentTest, TextOfFourThousandBytesIsStillAScreen) {
    file("FOUR.TXT", numbered_lines(200, 18));     // 200 x 20 bytes
    ASSERT_TRUE(load("FOUR.TXT"));
    EXPECT_EQ(page_kind, PAGE_SCREEN);
    EXPECT_EQ(std::string((const char *)shadow_screen, 6), "L0....");
}

// The two rounds fail at different points: GONE.TXT at the open, BAD.TXT at the first read after a
// good open. The second also has a handle to close, and neither may touch the shadow screen of the
// page still shown.
TEST_F(DocumentTest, FailedOpenChangesNothing) {
    std::string image(4000, '\x07');
    file("SCREEN.SCR", image);
    file("BAD.TXT", "some lines\n");
    ASSERT_TRUE(load("SCREEN.SCR"));
    ASSERT_EQ(page_kind, PAGE_SCREEN);
    for (bool read_fails : {false, true}) {
        boxes.clear();
        if (read_fails) sim_fail(sim_op::read, 1);
        EXPECT_EQ(open_document(read_fails ? "BAD.TXT" : "GONE.TXT", &page_kind), nullptr);
        EXPECT_EQ(boxes, std::vector<std::string>{read_fails ? "BAD.TXT: read error" : "GONE.TXT: file not found"});
        EXPECT_EQ(page_kind, PAGE_SCREEN);
        EXPECT_EQ(scr_first, shadow_screen);
        EXPECT_EQ(std::string((const char *)shadow_screen, 4000), image);
        EXPECT_EQ(sim_open_handles(), 0);
    }
}

// ---------------------------------------------------------------- limits
TEST_F(DocumentTest, LineAndPoolLimits) {
    const struct {
        const char *what;
        int lines;
        size_t width;
        int16_t count, used;
    } cases[] = {
        {"empty file", 0, 0, 0, 0},
        {"401 lines", 401, 5, 400, 400 * 6},
        {"400 lines of 50", 400, 50, 392, 392 * 51},
        {"pool filled to 19,999 exactly", 0, 0, 200, 19999},   // built below
        {"one byte more is dropped", 0, 0, 199, 19900},
    };
    for (const auto &c : cases) {
        boot();
        std::string text = numbered_lines(c.lines, c.width);
        // The used field doubles as the key for the two texts that one numbered_lines call cannot
        // make, so no other row may expect 19999 or 19900.
        if (c.used == 19999) text = numbered_lines(199, 99) + repeat('z', 98) + "\n";
        if (c.used == 19900) text = numbered_lines(199, 99) + repeat('z', 99) + "\n";
        file("LIM.TXT", text);
        ASSERT_TRUE(load("LIM.TXT")) << c.what;
        EXPECT_EQ(line_count, c.count) << c.what;
        EXPECT_EQ(pool_used, c.used) << c.what;
        EXPECT_EQ(sim_open_handles(), 0) << c.what;
        if (c.count > 0) {
            EXPECT_EQ(std::string(line_text(0)).substr(0, 3), "L0.") << c.what;
        }
        EXPECT_TRUE(boxes.empty()) << c.what << ": limits are silent";
    }
}

// The tab fills up to column 8, which gives 9 characters and a NUL; 300 characters are cut to 255
// and a NUL; "last" takes 5.
TEST_F(DocumentTest, LinesAsStored) {
    file("MIX.TXT", "a\tb\r\n" + repeat('x', 300) + "\rlast");
    ASSERT_TRUE(load("MIX.TXT"));
    EXPECT_EQ(loaded(), (std::vector<std::string>{"a       b", repeat('x', 255), "last"}));
    EXPECT_EQ(pool_used, 10 + 256 + 5) << "a line costs its length plus 1";
}

// pool_used is set by hand to get near the end without loading a file. A request ending exactly at
// 19,999 is granted, the next byte is refused, and the refusal leaves pool_used alone.
TEST_F(DocumentTest, PoolNeverHandsOutItsLastByte) {
    pool_used = 19990;
    char *p = pool_alloc(9);
    EXPECT_EQ(p, text_pool + 19990);
    EXPECT_EQ(pool_used, 19999);
    EXPECT_EQ(pool_alloc(1), nullptr);
    EXPECT_EQ(pool_used, 19999);
}

TEST_F(DocumentTest, EmptyDocumentShowsAnEmptyFirstPage) {
    file("EMPTY.TXT", "");
    ASSERT_TRUE(load("EMPTY.TXT"));
    EXPECT_EQ(line_count, 0);
    EXPECT_EQ(link_shown, 0);
    EXPECT_EQ(sim_row_text(0), repeat(' ', 80));
    EXPECT_EQ(selection_on_screen(), "");
    EXPECT_NE(sim_row_text(24).find("EMPTY.TXT"), std::string::npos) << screen_dump();
}

TEST_F(DocumentTest, ReadErrorOnALineBoundaryEndsTheDocument) {
    file("HALF.TXT", numbered_lines(300, 14));     // 16 bytes a line: 256 in the first buffer
    cur_file = open_document("HALF.TXT", &page_kind);
    ASSERT_NE(cur_file, nullptr);
    sim_fail(sim_op::read, 1);
    load_text("HALF.TXT", "", cur_file, -1);
    EXPECT_EQ(line_count, 256);
    EXPECT_EQ(boxes, std::vector<std::string>{"HALF.TXT: read error"});
    EXPECT_EQ(sim_open_handles(), 0);
}

// A failure inside a line keeps what was read of it and ends the document
// there, even when the read after it would succeed.
TEST_F(DocumentTest, ReadErrorInsideALineEndsTheDocument) {
    struct read_error_case {
        const char *what;
        std::string text;
        int16_t lines;
        const char *last;
    } cases[] = {
        {"error in the middle of a line", numbered_lines(300, 13), 274, "L"},
        {"error right behind a CR that ends the buffer",
         numbered_lines(255, 14) + repeat('y', 15) + "\r\n" + numbered_lines(40, 14), 256,
         "yyyyyyyyyyyyyyy"},
    };
    for (const read_error_case &c : cases) {
        SCOPED_TRACE(c.what);
        boot();
        file("HALF.TXT", c.text);
        cur_file = open_document("HALF.TXT", &page_kind);
        ASSERT_NE(cur_file, nullptr);
        // Only one read fails. A loader that simply went on would get the rest of the file from
        // the next read, so the line count shows whether it stopped.
        sim_fail(sim_op::read, 1);
        load_text("HALF.TXT", "", cur_file, -1);
        EXPECT_EQ(line_count, c.lines);
        if (line_count != c.lines) continue;
        EXPECT_STREQ(line_text(line_count - 1), c.last);
        EXPECT_EQ(std::string(line_text(line_count - 2)).substr(0, 4),
                  "L" + std::to_string(line_count - 2));
        EXPECT_EQ(boxes, std::vector<std::string>{"HALF.TXT: read error"});
        EXPECT_EQ(sim_open_handles(), 0);
    }
}

TEST_F(DocumentTest, LongNameIsCutAt79) {
    file("A.TXT", "x\n");
    cur_file = open_document("A.TXT", &page_kind);
    ASSERT_NE(cur_file, nullptr);
    std::string name = repeat('N', 120);
    load_text(name.c_str(), "", cur_file, -1);
    EXPECT_EQ(std::string(doc_name), repeat('N', 79));
}

// ---------------------------------------------------------------- link targets
// 30 lines; links on lines 2, 24 and 26, none on 25.
std::string thirty_lines() {
    std::string s;
    for (int i = 0; i < 30; i++) {
        std::string line = "line " + std::to_string(i);
        if (i == 2) line = "see <FIRST.TXT> here";
        if (i == 24) line = "<P2.TXT>";
        if (i == 26) line = "go to <TARGET.TXT 1 2> now";
        s += line + "\r\n";
    }
    return s;
}

// A target line without a link has start and end -1. top is the first line of the page, so a line
// appears on screen row line - top.
struct target_case {
    const char *arg;
    int16_t passed_line;
    int16_t line, start, end, top;
    const char *screen;        // selection as seen: "row:first-last"
};

TEST_F(DocumentTest, LinkTargets) {
    file("DOC", thirty_lines());
    const char *first_page = "2:4-14";
    const target_case cases[] = {
        {"2 3", -1, 26, 6, 21, 24, "2:6-21"},
        {"2", -1, 24, 0, 7, 24, "0:0-7"},
        {"2 0", -1, 24, 0, 7, 24, "0:0-7"},
        {"0002 0003", -1, 26, 6, 21, 24, "2:6-21"},
        {"2 2", -1, 25, -1, -1, 24, "1:0-79"},       // no link: the whole line
        {"3 10 ", -1, 2, 4, 14, 0, first_page},      // index 57 is past the end
        {"2 7", -1, 2, 4, 14, 0, first_page},        // index 30: one past the last line
        {"16", -1, 2, 4, 14, 0, first_page},
        {"2 25", -1, 2, 4, 14, 0, first_page},
        {"0", -1, 2, 4, 14, 0, first_page},
        {"x", -1, 2, 4, 14, 0, first_page},
        {"2,3", -1, 2, 4, 14, 0, first_page},
        {"2 x", -1, 2, 4, 14, 0, first_page},
        {"-", -1, 2, 4, 14, 0, first_page},          // no search: nothing after "-"
        {"", -1, 2, 4, 14, 0, first_page},
        {"", 26, 26, 6, 21, 24, "2:6-21"},           // the line passed in
        {"", 27, 27, -1, -1, 24, "3:0-79"},
        {"", 30, 2, 4, 14, 0, first_page},
        {"2 3", 5, 26, 6, 21, 24, "2:6-21"},         // the argument wins
    };
    for (const target_case &c : cases) {
        boot();
        ASSERT_TRUE(load("DOC", c.arg, c.passed_line)) << c.arg;
        std::string what = std::string("\"") + c.arg + "\" line " + std::to_string(c.passed_line);
        EXPECT_EQ(cur_line, c.line) << what;
        EXPECT_EQ(link_start, c.start) << what;
        EXPECT_EQ(link_end, c.end) << what;
        EXPECT_EQ(link_shown, 1) << what;
        EXPECT_EQ(page_top, c.top) << what;
        EXPECT_EQ(selection_on_screen(), c.screen) << what << "\n" << screen_dump();
        EXPECT_TRUE(boxes.empty()) << what << ": a bad target is not reported";
    }
}

// No document is involved, so "15 24" gives 359 whether or not such a line exists. A line number
// left out or 0 means the page's first line, and a third number is ignored.
TEST_F(DocumentTest, PageAndLineNumbers) {
    const struct { const char *arg; int16_t index; } cases[] = {
        {"1", 0},        {"1 1", 0},       {"2 3", 26},    {"2", 24},      {"2 0", 24},
        {"15 24", 359},  {"0015", 336},    {" 3 10 ", 57}, {"1  24", 23},  {"2 3 9", 26},
        {"16", -1},      {"2 25", -1},     {"0", -1},      {"x", -1},      {"2,3", -1},
        {"", -1},        {"   ", -1},      {"1 -1", -1},   {"99999", -1},  {"2 3x", -1},
    };
    for (const auto &c : cases) EXPECT_EQ(link_target(c.arg), c.index) << '"' << c.arg << '"';
}

// limit is exclusive: 15 passes with 16, 16 does not. Leading blanks are skipped and the cursor
// stops behind the digits; on failure the result is -1 and the cursor stays put. Reaching the end
// without a digit gives 0 and is no error.
TEST_F(DocumentTest, NumberParsing) {
    const struct { const char *text; int16_t limit, value, moved; } cases[] = {
        {"15", 16, 15, 2}, {"0015 x", 16, 15, 4}, {"16", 16, -1, 0}, {"  7 ", 25, 7, 3},
        {"", 16, 0, 0},    {"   ", 16, 0, 3},     {"7x", 25, -1, 0}, {"x", 25, -1, 0},
    };
    for (const auto &c : cases) {
        const char *cursor = c.text;
        EXPECT_EQ(parse_number(&cursor, c.limit), c.value) << '"' << c.text << '"';
        EXPECT_EQ(cursor - c.text, c.moved) << '"' << c.text << '"';
    }
}

// ---------------------------------------------------------------- searches
TEST_F(DocumentTest, Searches) {
    std::string text = "Intro: the pRINTER SETUP is below\r\n";
    for (int i = 1; i < 40; i++) text += "filler " + std::to_string(i) + "\r\n";
    text += "Menu <SETUP.TXT> and Printer setup here, x\r\n";
    file("GUIDE.TXT", text);
    const struct {
        const char *arg;
        int16_t line, start, end, top;
        const char *screen;
    } cases[] = {
        {"-Printer setup", 0, 11, 23, 0, "0:11-23"},
        {"-printer SETUP here", 40, 21, 38, 24, "16:21-38"},
        {"3 -x", 40, 13, 13, 24, "16:13-13"},        // a search (the X of .TXT), not page 3
        {"-SETUP.TXT>", 40, 6, 15, 24, "16:6-15"},
        {"-nowhere", 0, -1, -1, 0, ""},               // not found: the first page, no link on it
        {"- ", 0, 6, 6, 0, "0:6-6"},                  // a blank is something to find
    };
    for (const auto &c : cases) {
        boot();
        ASSERT_TRUE(load("GUIDE.TXT", c.arg)) << c.arg;
        EXPECT_EQ(cur_line, c.line) << c.arg;
        EXPECT_EQ(link_start, c.start) << c.arg;
        EXPECT_EQ(link_end, c.end) << c.arg;
        EXPECT_EQ(page_top, c.top) << c.arg;
        EXPECT_EQ(link_shown, *c.screen ? 1 : 0) << c.arg;
        EXPECT_EQ(selection_on_screen(), c.screen) << c.arg << "\n" << screen_dump();
    }
}

TEST_F(DocumentTest, SearchTextIsCutAt66) {
    // The document line has one r behind the 66 q's and the argument has four, so the full 70
    // characters occur nowhere and only the cut text can match.
    std::string target = repeat('q', 66);
    file("LONG.TXT", "x\r\n" + target + "r\r\n");
    std::string arg = "-" + target + "rrrr";       // 70 characters after the "-"
    ASSERT_TRUE(load("LONG.TXT", arg.c_str()));
    EXPECT_EQ(std::string(search_text), target);
    EXPECT_EQ(cur_line, 1);
    EXPECT_EQ(link_start, 0);
    EXPECT_EQ(link_end, 65);
}

// Brackets and braces differ by 0x20, just as upper and lower case letters do, so folding every
// byte would match "[x]" with "{X}". Finding "aab" in "aaab" needs a restart at index 1 after the
// try at 0 has failed.
TEST_F(DocumentTest, MatchIgnoresCaseOfAsciiLettersOnly) {
    const struct { const char *text, *pattern; int16_t at; } cases[] = {
        {"abc", "B", 1},         {"aXb", "xB", 1},     {"Printer Setup", "SETUP", 8},
        {"ab", "abc", -1},       {"", "a", -1},        {"aaab", "aab", 1},
        {"\x84", "\x8E", -1},    {"[x]", "{X}", -1},   {"z\x84y", "\x84Y", 1},
    };
    for (const auto &c : cases) EXPECT_EQ(match_text(c.text, c.pattern), c.at) << c.text << " / " << c.pattern;
}

}  // namespace
