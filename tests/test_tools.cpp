// The tools for help authors: mkscreen and helpcheck, run as the author would.
#include "tests/support.h"
#include "tools/mkhelp/mkhelp.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace {

// The default "." fits a run from inside the build directory. run_tool appends /tools/NAME/NAME,
// so the value must be the top of the build tree, not the directory of one tool.
std::string build_dir() {
    const char *b = getenv("POPHELP_BUILD");
    return b ? b : ".";
}

// Falls back to "..", which matches a build directory placed directly under the source tree, as
// build_dir's "." does for the same working directory.
std::string source_dir() {
    const char *s = getenv("POPHELP_SOURCE");
    return s ? s : "..";
}

// Binary mode keeps CR LF and the bytes of a screen image as they are. A file that cannot be
// opened gives "" just as an empty one does, so a test that must tell the two apart uses exists()
// or checks the size.
std::string slurp(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// True when the path opens for reading, so a file without read permission counts as absent.
bool exists(const std::string &path) { return std::ifstream(path).good(); }

struct run_result {
    int code;
    std::string out, err;
};

// Runs a tool of the build with the arguments (each quoted).
run_result run_tool(const std::string &tool, std::initializer_list<std::string> args) {
    // The captured output goes to a directory asked for here, not to one the caller passes, so
    // that out and err do not mix with the files under test.
    std::string dir = temp_dir(), cmd = build_dir() + "/tools/" + tool + "/" + tool;
    // The quotes keep the shell from acting on arguments such as << or names with spaces. An
    // argument must not itself hold a single quote, which would end the quoting early.
    for (const std::string &a : args) cmd += " '" + a + "'";
    cmd += " >" + dir + "/out 2>" + dir + "/err";
    int status = system(cmd.c_str());
    // system() returns a wait status, not an exit code, so it is unpacked here; -1 stands for a
    // command that did not exit normally. A tool that the shell cannot find shows up as 127, not
    // as the 1 that the refusal tests expect.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(dir + "/out"), slurp(dir + "/err")};
}

// ---------------------------------------------------------------- mkscreen
struct mkscreen_fixture : ::testing::Test {
    // Declared before in and out because members are initialised in order of declaration and both
    // paths are built from dir. GoogleTest constructs the fixture anew for each test, so these
    // lines run again for every one.
    std::string dir = temp_dir();
    std::string in = dir + "/screen.txt", out = dir + "/SCREEN.SCR";

    // Writes the description to the path held in in, then has mkscreen write to out. The caller
    // reads the image from out itself, after checking the code.
    run_result make(const std::string &description) {
        write_file(dir, "screen.txt", description);
        return run_tool("mkscreen", {in, out});
    }
    // A row is 80 cells of two bytes, the character first and its attribute after it: row 1,
    // column 2 is at bytes 164 and 165. The cast matters where char is signed, as 0xC9 would
    // otherwise compare as a negative number.
    uint8_t ch(const std::string &img, int row, int col) { return (uint8_t)img[row * 160 + col * 2]; }
    uint8_t attr(const std::string &img, int row, int col) { return (uint8_t)img[row * 160 + col * 2 + 1]; }
};

// Lines beginning with @rem or @attr make no row, so the A line is row 1 and @@at row 2. There, A,
// B, C9h and { fill columns 0 to 3 and the tab runs from 4 to 8. The colour of {4E} holds past the
// end of its line, through rows 2 and 3, until @attr 70, which comes after the last row and so
// colours the rows that are missing.
TEST_F(mkscreen_fixture, markup_becomes_cells) {
    run_result r = make("Plain\n"
                        "@rem not a row\n"
                        "@attr 1F\n"
                        "A{4E}B{#C9}{{\tT\n"
                        "@@at\r\n"
                        "\xE2\x95\x94\xE2\x95\x90<HELP.TXT>\n"
                        "@attr 70\n");
    // Stops the test here on a failure, with mkscreen's own message, since the cell checks below
    // index into an image that would not be there.
    ASSERT_EQ(r.code, 0) << r.err;
    std::string img = slurp(out);
    ASSERT_EQ(img.size(), 4000u);
    struct cell { int row, col; uint8_t ch, attr; } cases[] = {
        {0, 0, 'P', 0x07}, {0, 4, 'n', 0x07}, {0, 5, ' ', 0x07}, {0, 79, ' ', 0x07},   // padded
        {1, 0, 'A', 0x1F}, {1, 1, 'B', 0x4E}, {1, 2, 0xC9, 0x4E}, {1, 3, '{', 0x4E},
        {1, 4, ' ', 0x4E}, {1, 7, ' ', 0x4E}, {1, 8, 'T', 0x4E}, {1, 79, ' ', 0x4E},   // tab to 8
        {2, 0, '@', 0x4E}, {2, 1, 'a', 0x4E}, {2, 2, 't', 0x4E},                     // @@, CR LF
        {3, 0, 0xC9, 0x4E}, {3, 1, 0xCD, 0x4E}, {3, 2, '<', 0x4E}, {3, 11, '>', 0x4E},  // UTF-8
        {4, 0, ' ', 0x70}, {24, 79, ' ', 0x70},                                      // missing rows
    };
    for (const cell &c : cases) {
        EXPECT_EQ(ch(img, c.row, c.col), c.ch) << "row " << c.row << " col " << c.col;
        EXPECT_EQ(attr(img, c.row, c.col), c.attr) << "row " << c.row << " col " << c.col;
    }
}

// The largest description that fits: both limits are reached and neither is passed. The newline
// after row 25 must not count as the start of a 26th. The last row has i = 24, and 'A' + 24 is
// 'Y'.
TEST_F(mkscreen_fixture, exactly_80_by_25_fits) {
    std::string desc;
    for (int i = 0; i < 25; i++) desc += std::string(80, (char)('A' + i % 26)) + "\n";
    ASSERT_EQ(make(desc).code, 0);
    std::string img = slurp(out);
    EXPECT_EQ(ch(img, 24, 79), 'Y');
    EXPECT_EQ(ch(img, 0, 0), 'A');
}

TEST_F(mkscreen_fixture, input_that_does_not_fit_is_refused) {
    std::string rows25;
    for (int i = 0; i < 25; i++) rows25 += "row\n";
    struct { std::string desc, message; } cases[] = {
        {"ok\n" + std::string(81, 'x') + "\n", ":2: row 2 is 81 columns wide: a row holds 80\n"},
        {std::string(78, 'x') + "\tx\n", ":1: row 1 is 81 columns wide: a row holds 80\n"},
        {std::string(79, 'x') + "{#C9}{#C9}\n", ":1: row 1 is 81 columns wide: a row holds 80\n"},
        {rows25 + "@rem fine\nrow 26\n", ":27: more than 25 rows: a screen holds 25\n"},
        {"a{1G}b\n", ":1: bad escape at column 2: use {HH}, {#HH} or {{\n"},
        {"a{1F\n", ":1: bad escape at column 2: use {HH}, {#HH} or {{\n"},
        {"@attr 1\n", ":1: @attr needs two hex digits, as in @attr 1F\n"},
        {"@colour 1F\n", ":1: unknown command; use @attr, @rem, or @@ for a row beginning with @\n"},
        {"price \xE2\x82\xAC""5\n",
         ":1: character at byte 7 is not in the PC character set; give its code as {#HH}\n"},
        // Latin-1 or the PC character set itself, not UTF-8: said as such.
        {"ok\ncaf\xE9\n", ":2: byte 4 (E9h) is not UTF-8: save the description as UTF-8,"
                          " or give a PC character's code as {#HH}\n"},
        {"\xC9\xCD\xBB\n", ":1: byte 1 (C9h) is not UTF-8: save the description as UTF-8,"
                           " or give a PC character's code as {#HH}\n"},
        {"end \xE2\x95", ":1: byte 5 (E2h) is not UTF-8: save the description as UTF-8,"
                        " or give a PC character's code as {#HH}\n"},
    };
    for (auto &c : cases) {
        // Clears the output path before the run, so that the check for a missing file below speaks
        // of this case alone.
        remove(out.c_str());
        run_result r = make(c.desc);
        EXPECT_EQ(r.code, 1) << c.message;
        // The message starts with the input path exactly as given on the command line, followed by
        // the line number. All of stderr is compared, so a second message would fail too.
        EXPECT_EQ(r.err, in + c.message);
        EXPECT_FALSE(exists(out)) << "no file is written for " << c.message;
    }
}

// Looks for two fragments only, so the rest of the usage text can be reworded without touching
// this test.
TEST_F(mkscreen_fixture, usage_without_arguments) {
    run_result r = run_tool("mkscreen", {});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("usage: mkscreen IN OUT"), std::string::npos);
    EXPECT_NE(r.err.find("@attr HH"), std::string::npos);
}

// The screen images of the shipped help set are what their descriptions make.
TEST_F(mkscreen_fixture, shipped_screen_images_match_their_descriptions) {
    // The description is read from the source tree but the image goes to the fixture's own
    // directory, so the test leaves helpset/ unchanged.
    std::string desc = source_dir() + "/tools/mkscreen/screens/KEYBOARD.txt";
    ASSERT_EQ(run_tool("mkscreen", {desc, out}).code, 0);
    std::string made = slurp(out);
    // Needed beside the comparison below: two files that cannot be read would both come back as ""
    // and compare equal.
    EXPECT_EQ(made.size(), 4000u);
    // Compared inside EXPECT_TRUE, so a mismatch prints the hint on how to rebuild and not two
    // images of 4000 bytes.
    EXPECT_TRUE(made == slurp(source_dir() + "/helpset/KEYBOARD.SCR"))
        << "helpset/KEYBOARD.SCR is out of date: cmake --build BUILD --target screens";
}

// ---------------------------------------------------------------- helpcheck
std::string crlf(std::initializer_list<std::string> lines) {
    // The last line gets its CR LF too, so the number of strings passed is the number of lines in
    // the document.
    std::string s;
    for (const std::string &l : lines) s += l + "\r\n";
    return s;
}

// A screen image with texts at the given rows, column 0.
std::string screen_image(std::initializer_list<std::pair<int, std::string>> rows) {
    std::string img;
    // Starts from 2000 blank cells, a space with attribute 07h in each, which gives the 4000 bytes
    // of a screen image.
    for (int i = 0; i < 2000; i++) img += " \x07";
    // Only the character bytes are replaced; the attributes stay 07h. Text at row 3 starts at byte
    // 480. A text of more than 80 characters would run on into the next row, and one in row 24
    // past the end of the image.
    for (auto &[row, text] : rows)
        for (size_t i = 0; i < text.size(); i++) img[(row * 80 + i) * 2] = text[i];
    return img;
}

// The totals on stderr prove that everything was visited, which an empty report alone would not.
// The links are 6 in START.TXT, 1 in HELP.TXT, 3 in SUB/START.TXT, 1 in LINKS.TXT and 2 on
// PIC.SCR, 13 together; <CD SUB> and <CD ..> count as links. <help.txt> must find HELP.TXT.
TEST(helpcheck, clean_help_set_reports_nothing) {
    std::string dir = temp_dir();
    write_file(dir, "START.TXT", crlf({"Index", "<GUIDE.TXT 2 1> <GUIDE.TXT -Second> <CD SUB>",
                                       "<PIC.SCR> <help.txt> <LINKS.TXT>"}));
    write_file(dir, "HELP.TXT", crlf({"Keys", "<START.TXT>"}));
    std::string guide;
    for (int i = 1; i <= 30; i++) guide += "guide line " + std::to_string(i) + (i == 25 ? " Second" : "") + "\r\n";
    write_file(dir, "GUIDE.TXT", guide);
    write_file(dir, "SUB/START.TXT", crlf({"<START.TXT> <CD ..> <NOTE.TXT>"}));
    write_file(dir, "SUB/NOTE.TXT", crlf({"note"}));
    write_file(dir, "LIN/LINKS.TXT", crlf({"<GUIDE.TXT 1 3>"}));   // found by its first three letters
    write_file(dir, "PIC.SCR", screen_image({{0, "<START.TXT>"}, {24, "<HELP.TXT>"}}));
    run_result r = run_tool("helpcheck", {dir});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "helpcheck: 7 documents, 13 links, 0 problems\n");
}

// The report is compared as a whole, so its order is tested too: START.TXT comes first, then the
// documents in the order in which its links lead to them, then those that no link reaches. A new
// problem in any of these files adds a line to the expected text.
TEST(helpcheck, every_kind_of_problem_with_file_and_line) {
    std::string dir = temp_dir();
    write_file(dir, "START.TXT",
               crlf({"Index", "<MISSING.TXT>  <SHORT.TXT 2 1>", "<SHORT.TXT -nowhere> <SHORT.TXT -here>",
                     "<SHORT.TXT 9,9>", "<CD NODIR>", "<CD EMPTY>", "<CD SUB>", "<PIC.SCR 2>",
                     "<LONGDOC.TXT> <MANY.TXT>", "<>", "<" + std::string(85, 'A') + ">", "<WIDE.TXT>",
                     "<AB.TXT>"}));
    write_file(dir, "HELP.TXT", crlf({"Help", "<START.TXT>"}));
    write_file(dir, "SHORT.TXT", crlf({"one", "two", "here"}));
    // The file is there so that the directory exists without a START.TXT, which must be told apart
    // from the missing NODIR.
    write_file(dir, "EMPTY/README", "not a help directory");
    write_file(dir, "SUB/START.TXT", crlf({"<START.TXT 1 3>"}));
    std::string pool;
    for (int i = 0; i < 401; i++) pool += std::string(60, 'x') + "\r\n";
    write_file(dir, "LON/LONGDOC.TXT", pool);
    std::string many;
    for (int i = 0; i < 402; i++) many += "m\r\n";
    write_file(dir, "MANY.TXT", many);
    // The a stands in column 0 and the tab moves on to column 8, so 300 more characters make the
    // 308 of the report.
    write_file(dir, "WIDE.TXT", crlf({"a\t" + std::string(300, 'b'), "<START.TXT>"}));
    // Rows count from 0 here and from 1 in the report, so row 3 is reported as PIC.SCR:4. The lone
    // < on row 5 adds nothing to the report.
    write_file(dir, "PIC.SCR", screen_image({{0, "<START.TXT>"}, {3, "<CD SUB>"}, {5, "< stray"},
                                             {6, "<HELP.TXT> <GONE.TXT>"}, {7, "<  >"}}));
    std::string four;
    while (four.size() < 4000) four += "line of text\r\n";
    // The loop ends at 4004 bytes, 286 lines of 14, and the cut brings the file to exactly 4000,
    // in the middle of a line. The size alone is what the report is about.
    write_file(dir, "FOUR.TXT", four.substr(0, 4000));
    // A document that no link reaches still has its own links checked: the warning comes first,
    // then the missing NOPE.TXT.
    write_file(dir, "ORPHAN.TXT", crlf({"<NOPE.TXT>"}));
    run_result r = run_tool("helpcheck", {dir});
    EXPECT_EQ(r.code, 1);
    // The name is first cut to 79 characters, and the messages after that one speak of the cut
    // name, hence a79 beside the full link a85.
    std::string a85(85, 'A'), a79(79, 'A');
    EXPECT_EQ(r.out,
              "START.TXT:2: <MISSING.TXT>: document MISSING.TXT not found\n"
              "START.TXT:2: <SHORT.TXT 2 1>: page 2 line 1 is past the end of SHORT.TXT (3 lines)\n"
              "START.TXT:3: <SHORT.TXT -nowhere>: \"nowhere\" does not occur in SHORT.TXT\n"
              "START.TXT:4: <SHORT.TXT 9,9>: \"9,9\" is neither a page and line (page 1-15, line 1-24)"
              " nor a search (-text)\n"
              "START.TXT:5: <CD NODIR>: no directory NODIR\n"
              "START.TXT:6: <CD EMPTY>: no START.TXT in EMPTY\n"
              "START.TXT:8: <PIC.SCR 2>: PIC.SCR is a screen image: the argument is not used\n"
              "START.TXT:10: <>: no document name\n"
              "START.TXT:11: <" + a85 + ">: the name has 85 characters, the viewer uses the first 79\n"
              "START.TXT:11: <" + a85 + ">: " + a79 + " is not an 8.3 DOS name: DOS opens AAAAAAAA instead\n"
              "START.TXT:11: <" + a85 + ">: document " + a79 + " not found\n"
              "START.TXT:13: <AB.TXT>: document AB.TXT not found\n"
              "SUB/START.TXT:1: <START.TXT 1 3>: page 1 line 3 is past the end of START.TXT (1 line)\n"
              "PIC.SCR:4: <CD SUB>: a link on a screen image cannot change the directory\n"
              "PIC.SCR:7: <GONE.TXT>: document GONE.TXT not found\n"
              "PIC.SCR:8: <  >: no document name\n"
              "LON/LONGDOC.TXT:328: more than 19,999 bytes of line storage:"
              " this line and the 73 after it are left out\n"
              "MANY.TXT:401: more than 400 lines: this line and the 1 after it are left out\n"
              "WIDE.TXT:1: line of 308 characters after tab expansion: only the first 255 are shown\n"
              "FOUR.TXT: exactly 4000 bytes of text: the viewer shows it as a screen image\n"
              "FOUR.TXT: warning: no link leads here from START.TXT or HELP.TXT: a reader cannot open it\n"
              "ORPHAN.TXT: warning: no link leads here from START.TXT or HELP.TXT: a reader cannot open it\n"
              "ORPHAN.TXT:1: <NOPE.TXT>: document NOPE.TXT not found\n");
}

// Names that DOS reads otherwise than they are written: each link of the
// table on a line of its own, with what helpcheck says of it ("" for
// nothing).  DOS cuts each part of a name to 8.3 and takes any case, so a
// long name opens another file, or none.
TEST(helpcheck, names_that_are_not_8_3_and_what_dos_opens_instead) {
    std::string dir = temp_dir();
    // A link that DOS would shorten to the name of an existing file gets the one message given
    // here. The space before > in the <CD SUBDIRECTORY > link is not part of the name in the
    // message.
    struct { std::string link, says; } cases[] = {
        {"<HELP.TXT>", ""},
        {"<help.txt>", ""},                                   // any case is the same name
        {"<LONGFILE.TXT>", ""},
        {"<LONGFILENAME.TXT>", "LONGFILENAME.TXT is not an 8.3 DOS name: DOS opens LONGFILE.TXT instead"},
        {"<longfilename.txt>", "longfilename.txt is not an 8.3 DOS name: DOS opens LONGFILE.TXT instead"},
        {"<NOTES.TEXT>", "NOTES.TEXT is not an 8.3 DOS name: DOS opens NOTES.TEX instead"},
        {"<SUBDIRECTORY\\X.TXT 1 1>",
         "SUBDIRECTORY\\X.TXT is not an 8.3 DOS name: DOS opens SUBDIREC\\X.TXT instead"},
        {"<CD SUBDIRECTORY >", "SUBDIRECTORY is not an 8.3 DOS name: DOS enters SUBDIREC instead"},
        {"<CD SUBDIREC>", ""},
        {"<NEWNAMEISLONG.TXT>", "NEWNAMEISLONG.TXT is not an 8.3 DOS name: DOS opens NEWNAMEI.TXT instead"},
        {"<A+B.TXT>", "A+B.TXT is not a DOS name: DOS does not allow '+' in a name"},
        {"<A.B.TXT>", "A.B.TXT is not a DOS name: DOS does not allow '.' in a name"},
    };
    std::vector<std::string> lines{"Index"};
    for (auto &c : cases) lines.push_back(c.link);
    std::string start;
    for (const std::string &l : lines) start += l + "\r\n";
    write_file(dir, "START.TXT", start);
    write_file(dir, "HELP.TXT", crlf({"help"}));
    write_file(dir, "LONGFILE.TXT", crlf({"<START.TXT>"}));
    write_file(dir, "NOTES.TEX", crlf({"<START.TXT>"}));
    write_file(dir, "SUBDIREC/X.TXT", crlf({"x"}));
    write_file(dir, "SUBDIREC/START.TXT", crlf({"<CD ..>"}));
    // Files that DOS cannot open under their own names.
    write_file(dir, "NEWNAMEISLONG.TXT", crlf({"<START.TXT>"}));
    write_file(dir, "My Notes/NOTE.TXT", crlf({"<START.TXT>"}));
    std::string expected;
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        if (cases[i].says.empty()) continue;
        std::string at = "START.TXT:" + std::to_string(i + 2) + ": " + cases[i].link + ": ";
        expected += at + cases[i].says + "\n";
        // These three names lead to no file even after DOS has cut them, so a second line follows
        // the one about the name. The others with a message reach LONGFILE.TXT, NOTES.TEX or
        // SUBDIREC.
        if (cases[i].link == "<NEWNAMEISLONG.TXT>") expected += at + "document NEWNAMEISLONG.TXT not found\n";
        if (cases[i].link == "<A+B.TXT>") expected += at + "document A+B.TXT not found\n";
        if (cases[i].link == "<A.B.TXT>") expected += at + "document A.B.TXT not found\n";
    }
    // Files that are themselves misnamed are reported after the links, without a line number. A
    // name that is merely too long also says what a link to it would open.
    expected += "My Notes/NOTE.TXT: not a DOS name: DOS does not allow ' ' in a name\n"
                "NEWNAMEISLONG.TXT: not an 8.3 DOS name: DOS cannot open it under this name"
                " (a link to it opens NEWNAMEI.TXT)\n";
    run_result r = run_tool("helpcheck", {dir});
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.code, 1);
}

// A link mark whose closing mark is not on its line: the link was broken
// across lines, and the viewer shows no link there.
TEST(helpcheck, an_open_mark_without_its_close_mark_on_the_line) {
    std::string dir = temp_dir();
    write_file(dir, "START.TXT", crlf({"Index", "see <HELP.TXT", ">", "<HELP.TXT> and <HELP.TXT 1 1> then <",
                                       "<HELP.TXT> <HELP.TXT>", "a > b"}));
    write_file(dir, "HELP.TXT", crlf({"help"}));
    run_result r = run_tool("helpcheck", {dir});
    EXPECT_EQ(r.out, "START.TXT:2: warning: < without > after it on this line: a link cannot go on to"
                     " the next line\n"
                     "START.TXT:4: warning: < without > after it on this line: a link cannot go on to"
                     " the next line\n");
    EXPECT_EQ(r.err, "helpcheck: 2 documents, 4 links, 0 problems, 2 warnings\n");
    EXPECT_EQ(r.code, 0) << "a lone mark may be meant as plain text";
    // One broken link in HELP.TXT beside the same two warnings: problems and warnings are counted
    // apart, and the summary switches to the singular "1 problem".
    write_file(dir, "HELP.TXT", crlf({"help", "<NONE.TXT>"}));
    r = run_tool("helpcheck", {dir});
    EXPECT_EQ(r.err, "helpcheck: 2 documents, 5 links, 1 problem, 2 warnings\n");
    write_file(dir, "START.TXT", crlf({"see <HELP.TXT"}));
    write_file(dir, "HELP.TXT", crlf({"help"}));
    EXPECT_EQ(run_tool("helpcheck", {dir}).err, "helpcheck: 2 documents, 0 links, 0 problems, 1 warning\n");
    // r still holds the run with the link to NONE.TXT, because the result of the run just above is
    // not stored. The code 1 therefore belongs to that one problem, warnings or not.
    EXPECT_EQ(r.code, 1);
}

TEST(helpcheck, stray_marks_on_a_screen_image_hide_a_link_from_down_and_up) {
    std::string dir = temp_dir();
    write_file(dir, "HELP.TXT", crlf({"help"}));
    // Down stops at the stray open mark of row 2, Up at the stray close mark
    // of row 4: the link between them cannot be selected.
    write_file(dir, "START.TXT", screen_image({{0, "<HELP.TXT>"}, {1, "<"}, {2, "<HELP.TXT>"}, {3, ">"}}));
    run_result r = run_tool("helpcheck", {dir});
    EXPECT_EQ(r.out, "START.TXT:3: <HELP.TXT>: Down and Up cannot select it:"
                     " a mark without its partner stands before it\n");
    EXPECT_EQ(r.code, 1);
    // With the stray > gone only Down is blocked. A link that can be reached in one of the two
    // directions is not reported.
    write_file(dir, "START.TXT", screen_image({{0, "<HELP.TXT>"}, {1, "<"}, {2, "<HELP.TXT>"}}));
    EXPECT_EQ(run_tool("helpcheck", {dir}).out, "") << "Up from the end reaches it";
}

// Exactly 4000 bytes are a screen image to the viewer whatever their line
// ends: helpcheck says so for each convention the viewer reads as text.
TEST(helpcheck, text_of_4000_bytes_with_any_line_ends) {
    for (const char *end : {"\r\n", "\n", "\r"}) {
        std::string dir = temp_dir(), four;
        while (four.size() < 4000) four += std::string("line of text") + end;
        write_file(dir, "START.TXT", crlf({"<FOUR.TXT>", "<HELP.TXT>"}));
        write_file(dir, "HELP.TXT", crlf({"help"}));
        write_file(dir, "FOUR.TXT", four.substr(0, 4000));
        run_result r = run_tool("helpcheck", {dir});
        // Names the convention in a failure message: "\r\n" and "\r" begin alike, and the second
        // character, the terminating zero for "\r", tells them apart.
        EXPECT_EQ(r.out, "FOUR.TXT: exactly 4000 bytes of text: the viewer shows it as a screen image\n")
            << (end[0] == '\n' ? "LF" : end[1] ? "CR LF" : "CR");
        EXPECT_EQ(r.code, 1);
    }
}

// A set made for other link marks (POPCFG MARKS=[]): checked with them.
TEST(helpcheck, other_link_marks) {
    std::string dir = temp_dir();
    // Holds both kinds of marks, so that one file serves both ways: with [] the part in <> is
    // plain text, and with the default marks it is the only link.
    write_file(dir, "START.TXT", crlf({"see [HELP.TXT] and [GONE.TXT], <not a link>"}));
    write_file(dir, "HELP.TXT", crlf({"[START.TXT 1 1]"}));
    // The same pair twice, as characters and as their hex codes: 5Bh is [ and 5Dh is ].
    for (const char *marks : {"[]", "5B,5D"}) {
        run_result r = run_tool("helpcheck", {"--marks", marks, dir});
        EXPECT_EQ(r.out, "START.TXT:1: [GONE.TXT]: document GONE.TXT not found\n") << marks;
        EXPECT_EQ(r.err, "helpcheck: 2 documents, 3 links, 1 problem\n") << marks;
    }
    // Without --marks the first word of <not a link> is taken for the document name, which is why
    // the message reads "document not not found".
    EXPECT_EQ(run_tool("helpcheck", {dir}).out, "START.TXT:1: <not a link>: document not not found\n");
    // One character twice, one character alone, three characters, and a hex pair whose second half
    // has one digit.
    for (const char *wrong : {"[[", "[", "[]]", "3C,3"}) {
        run_result r = run_tool("helpcheck", {"--marks", wrong, dir});
        EXPECT_EQ(r.err, std::string("helpcheck: --marks ") + wrong + ": two different characters of the PC set,"
                         " or two hex bytes (as in [] or 3C,3E)\n");
        EXPECT_EQ(r.code, 1);
    }
}

TEST(helpcheck, missing_start_and_help_documents) {
    std::string dir = temp_dir();
    // Gives the directory a document that is neither of the two required ones. The report names
    // only those two; OTHER.TXT gets no warning that nothing links to it.
    write_file(dir, "OTHER.TXT", crlf({"x"}));
    run_result r = run_tool("helpcheck", {dir});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "START.TXT: not found: PopHelp does not start without it"
                     " (helpset/STARTER/ has one to copy)\n"
                     "HELP.TXT: not found: F1 shows \"file not found\""
                     " (helpset/STARTER/ has one to copy)\n");
    EXPECT_EQ(run_tool("helpcheck", {dir + "/none"}).code, 1);
    EXPECT_NE(run_tool("helpcheck", {}).err.find("usage: helpcheck [--marks XY] DIR"), std::string::npos);
}

// The starter set that AUTHOR.TXT and the messages above point to: an
// author who copies it begins with a set that has no problem at all, and
// its HELP.TXT, copied alone beside a START.TXT, brings in no other file.
TEST(helpcheck, the_starter_set_is_clean_and_its_help_page_stands_alone) {
    std::string starter = source_dir() + "/helpset/STARTER";
    run_result r = run_tool("helpcheck", {starter});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "helpcheck: 2 documents, 2 links, 0 problems\n");

    std::string dir = temp_dir();
    // This index links to HELP.TXT only, so a link in the starter page to any other document of
    // the starter set would be reported as not found.
    write_file(dir, "START.TXT", crlf({"My own index", "<HELP.TXT>"}));
    write_file(dir, "HELP.TXT", slurp(starter + "/HELP.TXT"));
    r = run_tool("helpcheck", {dir});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out, "");
}

// ---------------------------------------------------------------- the README's sizes
// ---------------------------------------------------------------- mkhelp
// What goes wrong on the command line: one line that says what, exit code
// 1, and no help set written.
TEST(mkhelp, refusals_say_what_and_write_nothing) {
    // mkhelp is built only where the cmark-gfm libraries are installed. Without this check its
    // absence would look like a wrong exit code in each case below.
    if (!exists(build_dir() + "/tools/mkhelp/mkhelp"))
        GTEST_SKIP() << "mkhelp is not built: install libcmark-gfm-dev and libcmark-gfm-extensions-dev";
    // out is only a path at this point: mkhelp has to make the directory itself, and the refusals
    // must not leave a START.TXT in it.
    std::string dir = temp_dir(), out = dir + "/out";
    write_file(dir, "a.md", "# A\n");
    // A plain file that stands where a directory is wanted, used as the output directory itself
    // and as the parent of one.
    write_file(dir, "file", "");
    // A help set made by hand, from the starter set: mkhelp must not write over it.
    std::string hand = dir + "/hand";
    write_file(dir, "hand/START.TXT", "My own start\r\n");
    write_file(dir, "hand/NOTES.txt", "My notes\r\n");
    // says is the beginning of what stderr must hold, so a case may leave out the tail of a long
    // message, as the two for --marks do.
    struct row {
        std::vector<std::string> args;
        std::string says;
    };
    const row cases[] = {
        {{}, "usage: mkhelp [-o DIR] [--index] [--marks XY] [--force] FILE.md...\n"},
        {{"-o", out, dir + "/none.md"}, "mkhelp: cannot read " + dir + "/none.md: No such file or directory\n"},
        {{"-o", out, dir}, "mkhelp: cannot read " + dir + ": it is a directory\n"},
        {{"-o", dir + "/file/sub", dir + "/a.md"}, "mkhelp: cannot make the directory " + dir + "/file/sub: Not a directory\n"},
        {{"-o", dir + "/file", dir + "/a.md"}, "mkhelp: cannot make the directory " + dir + "/file: Not a directory\n"},
        {{"-o", out, "--marks", "<<", dir + "/a.md"}, "mkhelp: --marks <<: two different characters"},
        {{"-o", out, "--marks", "AB", dir + "/a.md"}, "mkhelp: --marks AB: two different characters"},
        {{"-o", out, "--bogus", dir + "/a.md"}, "mkhelp: unknown option --bogus (mkhelp --help tells more)\n"},
        {{"-o"}, "mkhelp: -o needs a value (mkhelp --help tells more)\n"},
        {{"-o", hand, dir + "/a.md"}, "mkhelp: " + hand + " holds NOTES.txt, which mkhelp did not make: nothing"
                                      " written (give another directory with -o, or --force to write over its files)\n"},
    };
    for (const row &r : cases) {
        // The command is put together here because run_tool takes an initializer_list, which
        // cannot be made from a vector at run time.
        std::string cmd = build_dir() + "/tools/mkhelp/mkhelp";
        for (const std::string &a : r.args) cmd += " '" + a + "'";
        cmd += " >" + dir + "/stdout 2>" + dir + "/stderr";
        int status = system(cmd.c_str());
        std::string err = slurp(dir + "/stderr");
        EXPECT_EQ(WEXITSTATUS(status), 1) << cmd;
        EXPECT_EQ(err.compare(0, r.says.size(), r.says), 0) << cmd << "\n" << err;
        EXPECT_EQ(slurp(dir + "/stdout"), "");
        EXPECT_FALSE(exists(out + "/START.TXT")) << cmd;
        // Checked after every case and not just the one that names hand, so that no refusal can
        // have touched the author's files.
        EXPECT_EQ(slurp(hand + "/START.TXT"), "My own start\r\n") << cmd;
        EXPECT_FALSE(exists(hand + "/HELP.TXT")) << cmd;
    }
    run_result ok = run_tool("mkhelp", {"-o", out, "--marks", "3C,3E", dir + "/a.md"});
    EXPECT_EQ(ok.code, 0) << ok.err;
    // A heading is set in by two columns and underlined with CDh, one for its single letter.
    // MKHELP_MARK comes from mkhelp's own header, so the test follows if that text changes.
    EXPECT_EQ(slurp(out + "/START.TXT"), "  A\r\n  \xCD\r\n" + std::string(MKHELP_MARK));
    EXPECT_TRUE(exists(out + "/HELP.TXT"));
    // Its own files it writes over; with --force an author's too.
    write_file(dir, "a.md", "# B\n");
    EXPECT_EQ(run_tool("mkhelp", {"-o", out, dir + "/a.md"}).code, 0);
    EXPECT_EQ(slurp(out + "/START.TXT"), "  B\r\n  \xCD\r\n" + std::string(MKHELP_MARK));
    ok = run_tool("mkhelp", {"-o", hand, "--force", dir + "/a.md"});
    EXPECT_EQ(ok.code, 0) << ok.err;
    EXPECT_EQ(slurp(hand + "/START.TXT"), "  B\r\n  \xCD\r\n" + std::string(MKHELP_MARK));
    // --force replaces the files that mkhelp has pages for and leaves the others in the directory
    // as they were.
    EXPECT_EQ(slurp(hand + "/NOTES.txt"), "My notes\r\n");
}

// tools/readme_sizes.sh puts make bench's table between its two marker lines
// with the line that says how it stays true, and leaves every other byte as
// it was; with a third file it writes there and leaves README alone (the
// test readme_sizes compares that with README).
TEST(readme_sizes, the_table_between_the_markers_and_nothing_else) {
    std::string dir = temp_dir();
    std::string before = "# Title\n\n## Sizes\n\n<!-- bench: begin -->\n";
    std::string after = "<!-- bench: end -->\n\nText after.\n";
    std::string old_readme = before + "| old | 1 |\nold words\n" + after;
    // The new text stands between the same two halves as the old, which proves that the markers
    // and everything outside them are kept byte for byte.
    std::string want = before + "Measured by `make bench` on the sources this README comes with:\n"
                                "`make test` fails when a figure differs from what they measure now,\n"
                                "and `make readme` measures again and rewrites this table.\n\n"
                                "| Measure | Value | Expected |\n|---|---|---|\n| size | 2 bytes | - |\n" + after;
    write_file(dir, "README.md", old_readme);
    write_file(dir, "bench.md", "| Measure | Value | Expected |\n|---|---|---|\n| size | 2 bytes | - |\n");
    std::string script = source_dir() + "/tools/readme_sizes.sh";
    std::string cmd = "sh '" + script + "' '" + dir + "/README.md' '" + dir + "/bench.md'";
    // The run with a third file must come first: it shows README.md still unchanged, which could
    // not be seen once the run below has rewritten it.
    ASSERT_EQ(system((cmd + " '" + dir + "/NEW.md'").c_str()), 0);
    EXPECT_EQ(slurp(dir + "/NEW.md"), want);
    EXPECT_EQ(slurp(dir + "/README.md"), old_readme);
    ASSERT_EQ(system(cmd.c_str()), 0);
    EXPECT_EQ(slurp(dir + "/README.md"), want);
    // Without the markers nothing is written.
    write_file(dir, "README.md", "no markers\n");
    // The script must fail here as well as leave the file alone, so that a README that lost its
    // markers is noticed. Its message is dropped to keep the test output short.
    EXPECT_NE(system((cmd + " 2>/dev/null").c_str()), 0);
    EXPECT_EQ(slurp(dir + "/README.md"), "no markers\n");
}

}  // namespace
