// What mkhelp makes of the markup GitHub shows in its own way: HTML, anchors
// set with HTML or in other alphabets, footnotes, task lists, struck-out
// text, links from the repository's root, runs of headings at a page's foot.
#include <gtest/gtest.h>
#ifdef MKHELP_MISSING
// Feeds small Markdown pages to mkhelp_convert and compares the lines that come out with those a
// reader should see. Tables of cases go through check(), which compares START.TXT and the reports
// in full; tests that need two pages, a page break or a table's width call convert() themselves
// and look at single lines. Where MKHELP_MISSING is defined, the one test left skips and gives
// that text as its reason.
TEST(mkhelp_markup, not_built) { GTEST_SKIP() << MKHELP_MISSING; }
#else
#include "tools/mkhelp/mkhelp.h"
#include <map>

namespace {

// The lines of each file as the viewer reads them (up to Ctrl-Z, no CR LF).
std::map<std::string, std::vector<std::string>> convert(const std::vector<mkhelp_input> &in,
                                                        std::vector<std::string> *reports = nullptr) {
    mkhelp_result r = mkhelp_convert(in, {});
    std::map<std::string, std::vector<std::string>> files;
    for (const mkhelp_file &f : r.files) {
        // Without a Ctrl-Z, find() gives npos and substr() keeps the whole text.
        std::string text = f.bytes.substr(0, f.bytes.find('\x1A'));
        // Indexing the map makes the entry even for a file without lines.
        std::vector<std::string> &lines = files[f.name];
        for (size_t at = 0; at < text.size();) {
            // Each line, the last one too, has to end in CR LF, since end + 2 steps over the pair:
            // "a\r\nb\r\n" gives "a" (at goes 0 to 3) and "b" (3 to 6), with no empty line after
            // them.
            size_t end = text.find("\r\n", at);
            lines.push_back(text.substr(at, end - at));
            at = end + 2;
        }
    }
    if (reports) *reports = r.reports;
    return files;
}

// One page and all that must come of it. An empty reports list is a demand too: the page must
// convert without a single report.
struct row {
    const char *what;
    std::string md;
    std::vector<std::string> shown;     // START.TXT
    std::vector<std::string> reports;
};

// Converts the page alone, as a.md, so its text is looked for in START.TXT. Should that file not
// come out, files[] yields an empty list and the comparison fails with the case's name.
void check(const row &r) {
    std::vector<std::string> reports;
    auto files = convert({{"a.md", r.md}}, &reports);
    EXPECT_EQ(files["START.TXT"], r.shown) << r.what;
    EXPECT_EQ(reports, r.reports) << r.what;
}

}  // namespace

// The two blanks in front are the page's margin, and \xC4 underlines a heading with as many
// characters as it has. In <START.TXT 1 3> the last number is the target's line counted from 1:
// "Usage" stands third. A literal < or > is shown as \xAE or \xAF, as the angle brackets enclose
// link targets; a target outside the pages given follows in parentheses.
TEST(mkhelp_markup, html_as_github_shows_it) {
    // Some strings are split after a \x escape because it would take in a following hex digit,
    // such as the b of "br". In the last case the margin and "Run it as " make 12 characters, the
    // x's 60 and the blank, bracket and "file" 6: that is 78, the full width, so "name" goes to
    // the next line.
    const row cases[] = {
        {"a header block", "<p align=\"center\">\n  <img src=\"logo.svg\" alt=\"Logo\"><br>\n"
                           "  A <i>cat(1)</i> clone\n</p>\n",
         {"  [image: Logo]", "  A cat(1) clone"}, {}},
        {"keys", "Press <kbd>Ctrl</kbd>+<kbd>C</kbd> to stop.\n", {"  Press Ctrl+C to stop."}, {}},
        {"links", "<a href=\"#usage\">Usage</a>, <a href=\"https://x.org/\">web</a> and <a href=\"b.md\">b</a>\n\n## Usage\n",
         {"  Usage <START.TXT 1 3>, web (https://x.org/) and b (b.md)", "", "  Usage", "  \xC4\xC4\xC4\xC4\xC4"}, {}},
        {"an image in a link", "<a href=\"https://ci.org\"><img src=\"b.svg\" alt=\"Build\"></a>\n",
         {"  [image: Build] (https://ci.org)"}, {}},
        {"block tags part paragraphs", "<div>one</div>\n<div>two <b>bold</b></div>\n", {"  one", "", "  two bold"}, {}},
        {"details", "<details><summary>More</summary>\n\nHidden text\n\n</details>\n", {"  More", "", "  Hidden text"}, {}},
        {"an HTML heading", "<h2>Title</h2>\n\ntext\n", {"  Title", "  \xC4\xC4\xC4\xC4\xC4", "", "  text"}, {}},
        {"comments", "a <!-- not shown --> b\n\n<!-- nor this -->\n", {"  a b"}, {}},
        {"entities", "<p>Fish &amp; chips&nbsp;&copy; &#xE9;</p>\n", {"  Fish & chips (c) \x82"}, {}},
        {"pre", "<pre>\n  two  spaces\nkept\n</pre>\n", {"    two  spaces", "  kept"}, {}},
        {"code keeps its tags", "`<kbd>x</kbd>`\n\n    <br>\n", {"  \xAEkbd\xAFx\xAE/kbd\xAF", "", "      \xAE" "br\xAF"}, {}},
        {"words in angle brackets", "rg <pattern> [path]\n", {"  rg \xAEpattern\xAF [path]"}, {}},
        {"a line break", "one<br>two<br/>three\n", {"  one", "  two", "  three"}, {}},
        {"a link never closed", "A <a href=\"#b\">open\n\nNext</a> one\n\n## B\n", {"  A open", "", "  Next one", "", "  B",
                                                                                   "  \xC4"}, {}},
        {"a code span over two lines", "Run it as `" + std::string(60, 'x') + " <file name>` and see.\n",
         {"  Run it as " + std::string(60, 'x') + " \xAE" "file", "  name\xAF and see."}, {}},
    };
    for (const row &r : cases) check(r);
}

TEST(mkhelp_markup, anchors_links_land_on) {
    const row cases[] = {
        {"h3 name", "[Q](#config)\n\n<h3 name=\"config\">\nA question?\n</h3>\n\nAnswer.\n",
         {"  Q <START.TXT 1 3>", "", "  A question?", "", "  Answer."}, {}},
        {"id on a heading", "<h2 id=\"x\">Title</h2>\n\n[go](#x)\n",
         {"  Title", "  \xC4\xC4\xC4\xC4\xC4", "", "  go <START.TXT 1 1>"}, {}},
        {"a name before a paragraph", "[to](#here)\n\n<a name=\"here\"></a>\n\nText\n",
         {"  to <START.TXT 1 3>", "", "  Text"}, {}},
        {"id inside a paragraph", "[to](#p)\n\nSome <span id=\"p\">words</span>.\n",
         {"  to <START.TXT 1 3>", "", "  Some words."}, {}},
        {"German", "[x](#\xC3\x9C" "ber-uns)\n\n## \xC3\x9C" "ber uns\n",
         {"  x <START.TXT 1 3>", "", "  \x9A" "ber uns", "  \xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"}, {}},
        {"Russian",
         "[x](#\xD0\x98\xD1\x81\xD0\xBF\xD0\xBE\xD0\xBB\xD1\x8C\xD0\xB7\xD0\xBE\xD0\xB2\xD0\xB0\xD0\xBD\xD0\xB8\xD0\xB5)\n\n"
         "### \xD0\x98\xD1\x81\xD0\xBF\xD0\xBE\xD0\xBB\xD1\x8C\xD0\xB7\xD0\xBE\xD0\xB2\xD0\xB0\xD0\xBD\xD0\xB8\xD0\xB5\n",
         {"  x <START.TXT 1 3>", "", "  ?????????????"},
         {"a.md:3: character U+0418 has no equivalent in the PC character set",
          "a.md:3: character U+0441 has no equivalent in the PC character set",
          "a.md:3: character U+043F has no equivalent in the PC character set",
          "a.md:3: character U+043E has no equivalent in the PC character set (2 times, the first here)",
          "a.md:3: character U+043B has no equivalent in the PC character set",
          "a.md:3: character U+044C has no equivalent in the PC character set",
          "a.md:3: character U+0437 has no equivalent in the PC character set",
          "a.md:3: character U+0432 has no equivalent in the PC character set",
          "a.md:3: character U+0430 has no equivalent in the PC character set",
          "a.md:3: character U+043D has no equivalent in the PC character set",
          "a.md:3: character U+0438 has no equivalent in the PC character set",
          "a.md:3: character U+0435 has no equivalent in the PC character set"}},
    };
    for (const row &r : cases) check(r);
}

TEST(mkhelp_markup, footnotes_task_lists_and_struck_out_text) {
    const row cases[] = {
        {"a footnote", "Text[^n] more.\n\n[^n]: The note.\n",
         {"  Text[1] <START.TXT 1 6> more.", "", "  Footnotes", "  \xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4", "",
          "  1. The note."}, {}},
        {"footnotes numbered as referred to", "A[^b] B[^a]\n\n[^a]: first defined\n[^b]: first referred\n",
         {"  A[1] <START.TXT 1 6> B[2] <START.TXT 1 8>", "", "  Footnotes",
          "  \xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4", "", "  1. first referred", "", "  2. first defined"}, {}},
        {"task list", "- [ ] to do\n- [x] done\n- plain\n", {"  [ ] to do", "  [x] done", "  \xFE plain"}, {}},
        {"struck out", "~~`--old` is deprecated~~, use `--new`.\n",
         {"  [deleted: --old is deprecated], use --new."}, {}},
    };
    for (const row &r : cases) check(r);
}

TEST(mkhelp_markup, links_from_the_root_of_the_common_folder) {
    std::vector<std::string> reports;
    auto files = convert({{"p/README.md", "# Top\n\n[guide](/docs/guide.md#use) [self](/README.md)\n"},
                          {"p/docs/guide.md", "## Use\n\n[home](/README.md#top) [gone](/nothere.md)\n"}},
                         &reports);
    // Both pages lie under p/, so /docs/guide.md means p/docs/guide.md. A link without an anchor
    // names the file alone, with no numbers.
    EXPECT_EQ(files["START.TXT"][3], "  guide <GUIDE.TXT 1 1> self <START.TXT>");
    // A page that is not among the input keeps its address in parentheses and, as the check below
    // shows, causes no report.
    EXPECT_EQ(files["GUIDE.TXT"][3], "  home <START.TXT 1 1> gone (/nothere.md)");
    EXPECT_EQ(reports, std::vector<std::string>{});
}

// A heading, a subheading under it and the text: all three on one page.
TEST(mkhelp_markup, a_run_of_headings_stays_with_its_text) {
    // Pages are 24 lines long. The 18 code lines and the blank after them use 19 and leave 5,
    // enough for a heading but not for the whole run.
    std::string code = "```\n";
    for (int i = 0; i < 18; i++) code += "line " + std::to_string(i) + "\n";
    code += "```\n\n";
    // Drawn out, the first run takes 6 lines (heading, underline, blank, subheading, blank, text)
    // and the second 7, so neither fits in the 5 left.
    const std::pair<const char *, const char *> runs[] = {
        {"## Customization\n\n### Theme\n\ntext\n", "  Customization"},
        {"### One\n\n#### Two\n\n##### Three\n\ntext\n", "  One"},
    };
    for (auto &[run, first] : runs) {
        auto lines = convert({{"a.md", code + run}})["START.TXT"];
        ASSERT_GE(lines.size(), 25u) << run;
        EXPECT_EQ(lines[17], "      line 17") << run;
        // The rest of the first page is filled with empty lines, which puts the first heading at
        // index 24, the top of the second page.
        for (size_t i = 18; i < 24; i++) EXPECT_EQ(lines[i], "") << run << " line " << i;
        EXPECT_EQ(lines[24], first) << run;
        EXPECT_EQ(lines.back(), "  text") << run;
    }
}
// Tables fit the page by wrapping their cells; only one with too many
// columns for a few characters each goes wider, up to what the viewer keeps.
TEST(mkhelp_markup, tables_narrowed_to_the_page) {
    // Hides the row above within this test, as only the table's size is compared here, not its
    // text.
    struct row {
        const char *what;
        std::string md;
        // With lines at 0, widest is an upper limit and the line count is not checked; otherwise
        // both must match exactly.
        size_t widest, lines;       // of the drawn table
    };
    std::string words, url = "https://example.org/" + std::string(120, 'p'), many = "|", rule = "|";
    for (int i = 0; i < 30; i++) words += "word" + std::to_string(i) + " ";
    for (int i = 0; i < 20; i++) many += " column" + std::to_string(i) + " |", rule += "---|";
    // A table of one row has 4 lines besides that row's text: three rules and the header. The 30
    // words wrap to 6 lines in each column, which makes 10. The address has 140 characters and no
    // blank to break at, so it is cut into 3 pieces, which makes 7. The narrow one is 9 characters
    // and the margin, 11.
    const row cases[] = {
        {"long words", "| a | b |\n|---|---|\n| " + words + " | " + words + " |\n", 78, 10},
        {"an address", "| name | where |\n|---|---|\n| home | " + url + " |\n", 78, 7},
        {"narrow already", "| a | b |\n|---|---|\n| 1 | 2 |\n", 11, 5},
        {"twenty columns", many + "\n" + rule + "\n" + many + "\n", 255, 0},
    };
    for (const row &r : cases) {
        auto lines = convert({{"a.md", r.md}})["START.TXT"];
        size_t widest = 0;
        for (const std::string &l : lines) widest = std::max(widest, l.size());
        if (r.lines) {
            EXPECT_EQ(widest, r.widest) << r.what;
            EXPECT_EQ(lines.size(), r.lines) << r.what;
        } else {
            // Must be wider than the page, or the case would not reach the limit it is here for.
            EXPECT_GT(widest, 78u) << r.what;
            EXPECT_LE(widest, r.widest) << r.what;
        }
        for (const std::string &l : lines) EXPECT_EQ(l.substr(0, 2), "  ") << r.what;
    }
}
#endif
