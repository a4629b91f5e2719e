// Find: the prompt on the status line and its editing, the search through
// the current document and the help set's other documents in the order DOS
// lists them (screen images too), F3 and n, the history of a match, "not
// found", and a search that a key stops.
#include "tests/view_fixture.h"

using namespace view;

namespace {

const uint16_t SLASH = sim_ch('/'), ALT_F = sim_ext(0x21), F3 = sim_ext(0x3D), NEXT = sim_ch('n');
const uint16_t BS = 0x0E08;

std::vector<uint16_t> typed(const std::string &text) {
    std::vector<uint16_t> keys;
    for (char c : text) keys.push_back(sim_ch(c));
    return keys;
}
std::vector<uint16_t> operator+(std::vector<uint16_t> a, const std::vector<uint16_t> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Every new look of the status row while the viewer runs, as its text with
// the highlighted cells in brackets: what the user sees the prompt do.
std::vector<std::string> status_looks;
void watch_status() {
    std::string look;
    bool lit = false;
    for (int c = 0; c < 80; c++) {
        bool l = sim_attr(24, c) == select_attr;
        if (l != lit) look += l ? '[' : ']';
        lit = l;
        look += (char)sim_char(24, c);
    }
    if (lit) look += ']';
    while (!look.empty() && look.back() == ' ') look.pop_back();
    if (status_looks.empty() || status_looks.back() != look) status_looks.push_back(look);
    nav::keyboard_hook();
}

// A key pressed once the search has read this many more times.
int key_after_reads = -1;
void key_during_search() {
    if (key_after_reads >= 0 && sim_dos_reads >= key_after_reads) {
        key_after_reads = -1;
        sim_key(sim_ch('k'));
        return;
    }
    watch_status();
}

struct find : page {
    // A help set whose documents DOS lists backwards by name: so the order
    // searched is DOS's, not a sorted one.
    void SetUp() override {
        file("HELP/START.TXT", lines({"Start <B.TXT>", "", "the word Xms once here"}));
        file("HELP/B.TXT", lines({"b: a link <C.TXT>", "nothing"}));
        file("HELP/C.TXT", lines({"c: far away", "", "", "where XMS is explained"}));
        file("HELP/A.TXT", lines({"a: memory, also xms"}));
        file("HELP/POPHELP.COM", "xms inside a program is no document\r\n");
        file("HELP/SHOT.SCR", screen_image({{3, "screen with XmS on it"}}));
        file("HELP/DEM/DEMONE.TXT", lines({"in the subdirectory: xms too"}));
        file("HELP/DEM/OTHER.TXT", lines({"xms, but no link reaches this name"}));
        start("HELP");
        sim_find_reversed = true;
        status_looks.clear();
        sim_idle_hook = watch_status;
    }
    static std::string lines(std::initializer_list<std::string> ls) {
        std::string s;
        for (const std::string &l : ls) s += l + "\r\n";
        return s;
    }
    outcome run(const std::vector<uint16_t> &keys) {
        int b = beeps();
        nav::script.assign(keys.begin(), keys.end());
        nav::script.push_back(ESC);
        int16_t code = viewer_loop();
        EXPECT_TRUE(nav::script.empty()) << "keys left over";
        return {beeps() - b, 0, 0, code};
    }
    bool saw(const std::string &look) {
        for (const std::string &l : status_looks)
            if (l == look) return true;
        return false;
    }
    // Where the view is: the document, and the highlighted text of the row
    // that holds the selection (screen pages: the blinking cells).
    std::string where() {
        std::string name = scr_first ? std::string(doc_name) : status_name();
        for (int r = 0; r < 25; r++) {
            std::string text;
            for (int c = 0; c < 80; c++)
                if (scr_first ? (sim_attr(r, c) & 0x80) != 0 : (r < 24 && sim_attr(r, c) == select_attr))
                    text += (char)sim_char(r, c);
            if (!text.empty()) return name + ":" + std::to_string(r) + ":" + text;
        }
        return name + ":-";
    }
};

TEST_F(find, prompt_shows_last_text_selected_and_edits_it) {
    copy_text(search_text, "abc", sizeof search_text);
    std::string before = video_image();
    // Typing replaces the selected text; Home, End, Left, Right move in it;
    // Backspace takes the character before the cursor (the cursor cell is
    // the one highlighted).
    struct step { std::vector<uint16_t> keys; std::string look; };
    const std::vector<step> steps = {
        {{SLASH}, "Find: [abc]"},
        {{SLASH, sim_ch('x')}, "Find: x[ ]"},
        {{SLASH, HOME}, "Find: [a]bc"},
        {{SLASH, HOME, RIGHT, sim_ch('Z')}, "Find: aZ[b]c"},
        {{SLASH, LEFT, BS}, "Find: a[c]"},
        {{SLASH, BS}, "Find: [ ]"},
        {{SLASH, HOME, END, sim_ch('d')}, "Find: abcd[ ]"},
        {{ALT_F, HOME, LEFT}, "Find: [a]bc"},                   // beeps: nothing before
    };
    for (const step &s : steps) {
        status_looks.clear();
        run(s.keys + std::vector<uint16_t>{ESC});
        EXPECT_TRUE(saw(s.look)) << s.look << " not seen; last: " << status_looks.back();
        EXPECT_EQ(video_image(), before) << "Esc leaves page and status line as they were";
        EXPECT_STREQ(search_text, "abc") << "Esc keeps the last text";
    }
    // At most 66 characters: the 67th beeps and is not taken.
    std::string full(66, 'q');
    outcome o = run(std::vector<uint16_t>{SLASH} + typed(full + "r") + std::vector<uint16_t>{ESC});
    EXPECT_EQ(o.beeps, 1);
    EXPECT_TRUE(saw("Find: " + full + "[ ]"));
}

TEST_F(find, order_across_documents_wraps_round_to_the_start) {
    // From START.TXT's first link: its own line 2, then the documents as DOS
    // lists them (backwards here), the subdirectory's after the help
    // directory's, START.TXT again, and round to its match once more.
    run(std::vector<uint16_t>{SLASH} + typed("xms") + std::vector<uint16_t>{ENTER});
    EXPECT_EQ(where(), "START.TXT:2:Xms");
    std::vector<std::string> seen;
    for (int i = 0; i < 6; i++) {
        run({i % 2 ? NEXT : F3});
        seen.push_back(where());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"SHOT.SCR:3:XmS", "C.TXT:3:XMS", "A.TXT:0:xms",
                                              "DEMONE.TXT:0:xms", "START.TXT:2:Xms", "SHOT.SCR:3:XmS"}));
    EXPECT_TRUE(nav::boxes.empty());
}

TEST_F(find, ignores_case_and_selects_exactly_the_match) {
    run(std::vector<uint16_t>{SLASH} + typed("eXPLAined") + std::vector<uint16_t>{ENTER});
    EXPECT_EQ(status_name(), "C.TXT");
    EXPECT_EQ(marks(3), span(13, 21));
    EXPECT_EQ(lit_rows().size(), 1u);
    bool notice = false;
    for (const std::string &l : status_looks) notice |= l.find("Please Wait") != std::string::npos;
    EXPECT_TRUE(notice) << "the notice shows while documents are read";
}

TEST_F(find, found_match_is_recorded_and_left_comes_back) {
    std::string start_view = video_image();
    run(std::vector<uint16_t>{SLASH} + typed("far away") + std::vector<uint16_t>{ENTER});
    EXPECT_EQ(where(), "C.TXT:0:far away");
    ASSERT_EQ(nav::history().size(), 1u);
    EXPECT_EQ(nav::history()[0], "START.TXT@C:\\HELP");
    run({LEFT});
    EXPECT_EQ(video_image(), start_view);
    EXPECT_TRUE(nav::history().empty());
    // From a match on a screen image too; a match in the same document is
    // a recorded jump as well.
    run(std::vector<uint16_t>{SLASH} + typed("screen with") + std::vector<uint16_t>{ENTER});
    EXPECT_EQ(where(), "SHOT.SCR:3:screen with");
    run(std::vector<uint16_t>{SLASH} + typed("once") + std::vector<uint16_t>{ENTER});
    EXPECT_EQ(where(), "START.TXT:2:once");
    run(std::vector<uint16_t>{SLASH} + typed("the word") + std::vector<uint16_t>{ENTER});
    EXPECT_EQ(where(), "START.TXT:2:the word");
    EXPECT_EQ(nav::history(), (std::vector<std::string>{"START.TXT@C:\\HELP", "SHOT.SCR@C:\\HELP", "START.TXT@C:\\HELP"}));
    run({LEFT});                                   // the recorded line, as Left shows a text
    EXPECT_EQ(where().rfind("START.TXT:2:the word Xms once here", 0), 0u) << where();
    run({LEFT, LEFT});
    EXPECT_EQ(video_image(), start_view);
}

TEST_F(find, nothing_found_beeps_once_and_keeps_the_view) {
    std::string before = video_image();
    outcome o = run(std::vector<uint16_t>{SLASH} + typed("nowhere at all") + std::vector<uint16_t>{ENTER});
    EXPECT_EQ(o.beeps, 1);
    EXPECT_TRUE(saw("not found"));
    EXPECT_EQ(video_image(), before);
    EXPECT_EQ(status_name(), "START.TXT");
    EXPECT_TRUE(nav::history().empty());
    // F3 with the same text: the same again; a program's text is never found.
    o = run({F3});
    EXPECT_EQ(o.beeps, 1);
    status_looks.clear();
    o = run(std::vector<uint16_t>{SLASH} + typed("is no document") + std::vector<uint16_t>{ENTER});
    EXPECT_TRUE(saw("not found"));
    // F3 before any text was ever looked for beeps.
    search_text[0] = 0;
    o = run({F3});
    EXPECT_EQ(o.beeps, 1);
    EXPECT_EQ(video_image(), before);
}

// The document found, read again to be shown, fails on its first read:
// the box says so, and a full history is as it was, its oldest position too.
TEST_F(find, a_match_that_cannot_be_shown_leaves_a_full_history_as_it_was) {
    const std::vector<uint16_t> keys = std::vector<uint16_t>{SLASH} + typed("far away") + std::vector<uint16_t>{ENTER};
    int reads = sim_dos_reads;
    run(keys);                                     // a first run counts the reads to the match
    ASSERT_EQ(where(), "C.TXT:0:far away");
    int to_show = sim_dos_reads - reads - 1;       // the last two show it: its first and its end
    start("HELP");
    sim_find_reversed = true;
    sim_idle_hook = watch_status;
    for (int16_t i = 0; i < HIST_SIZE; i++) {
        cur_line = i;
        ASSERT_EQ(history_push(), 1);
    }
    auto records = [] {
        std::vector<std::string> out;
        for (hist_node *r = hist_newest; r; r = hist_at(r->prev))
            out.push_back(std::string(r->text) + "@" + text_after(r->text) + ":" + std::to_string(r->line));
        return out;
    };
    std::vector<std::string> full = records();
    ASSERT_EQ(full.size(), 32u);
    std::string before = video_image();
    sim_fail(sim_op::read, to_show);
    run(keys);
    EXPECT_EQ(nav::boxes, (std::vector<std::string>{"C.TXT: read error"}));
    EXPECT_EQ(records(), full);
    EXPECT_EQ(video_image(), before);
    EXPECT_EQ(sim_faults_armed(sim_op::read), 0);
}

TEST_F(find, the_bytes_of_a_file_find_what_its_lines_show_and_nothing_else) {
    // A file's bytes are searched as they are read and its lines decide:
    // a text across two 4 KB reads is found, and so is a blank typed for a
    // tab; a text the lines do not show (past a cut line's 255 columns,
    // behind the 400th line) is not, and a text cut by a line end is
    // selected only where one line holds it.
    std::string strad;
    for (int i = 0; i < 63; i++) strad += std::string(62, 'a' + i % 26) + "\r\n";
    strad += std::string(58, 'f') + " straddled end\r\n";          // "straddled" at 4091-4099
    file("HELP/STRAD.TXT", strad);
    file("HELP/TAB.TXT", "col1\tdata here\r\n");                   // "col1    data here"
    file("HELP/CUT.TXT", std::string(260, 'x') + "cutword\r\n");
    std::string many;
    for (int i = 0; i < 400; i++) many += "line\r\n";
    file("HELP/MANY.TXT", many + "beyondword\r\n");
    file("HELP/ENDS.TXT", lines({"linend", "nextone", "linend nextone"}));
    struct search { std::string text, where; };
    const std::vector<search> searches = {
        {"straddled", "STRAD.TXT:"},
        {"col1    data", "TAB.TXT:0:col1    data"},
        {"cutword", ""},
        {"beyondword", ""},
        {"linend nextone", "ENDS.TXT:2:linend nextone"},
    };
    for (const search &f : searches) {
        start("HELP");
        outcome o = run(std::vector<uint16_t>{SLASH} + typed(f.text) + std::vector<uint16_t>{ENTER});
        if (f.where.empty()) {
            EXPECT_EQ(o.beeps, 1) << f.text << " is not shown: not found";
            EXPECT_EQ(status_name(), "START.TXT") << f.text;
        } else {
            EXPECT_EQ(where().substr(0, f.where.size()), f.where) << f.text;
            EXPECT_EQ(where().substr(where().size() - f.text.size()), f.text) << "selected: " << f.text;
        }
    }
}

TEST_F(find, a_key_stops_the_search_and_leaves_the_view) {
    for (int i = 0; i < 40; i++) file("HELP/M" + std::to_string(10 + i) + ".TXT", lines({"filler"}));
    file("HELP/LAST.TXT", lines({"the needle"}));
    std::string before = video_image();
    sim_idle_hook = key_during_search;
    key_after_reads = sim_dos_reads + 12;          // pressed while documents are read
    int reads = sim_dos_reads;
    outcome o = run(std::vector<uint16_t>{SLASH} + typed("needle") + std::vector<uint16_t>{ENTER});
    EXPECT_EQ(o.beeps, 0);
    EXPECT_EQ(key_after_reads, -1) << sim_dos_reads - reads;
    EXPECT_TRUE(video_image() == before);
    EXPECT_EQ(status_name(), "START.TXT");
    EXPECT_TRUE(nav::history().empty());
    EXPECT_EQ(key_after_reads, -1) << "the key came during the search";
    EXPECT_LT(sim_dos_reads - reads, 30) << "the search ended when the key came";
    EXPECT_EQ(sim_key_count(), 0) << "the key that stopped it goes no further";
    // Left alone, the same search gets there.
    run({F3});
    EXPECT_EQ(where(), "LAST.TXT:0:needle");
}

TEST_F(find, a_document_that_cannot_be_read_is_reported_and_the_view_stays) {
    std::string before = video_image();
    sim_fail(sim_op::read, 1);                       // the first document the search reads
    outcome o = run(std::vector<uint16_t>{SLASH} + typed("kookaburra") + std::vector<uint16_t>{ENTER});
    EXPECT_EQ(nav::boxes, (std::vector<std::string>{"SHOT.SCR: read error"}));
    EXPECT_EQ(o.beeps, 1) << "the box's beep, and no \"not found\" after it";
    EXPECT_TRUE(video_image() == before);
    EXPECT_TRUE(nav::history().empty());
    EXPECT_EQ(sim_open_handles(), 0);
}

}  // namespace
