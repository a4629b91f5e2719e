// mkhelp's pieces (8.3 names, anchors, characters, wrapping, link marks) and
// what its conversion writes for small Markdown inputs, in memory.
#include <gtest/gtest.h>
#ifdef MKHELP_MISSING
// Markdown inputs are held in memory, given to mkhelp and compared with the exact names, text and
// reports it must return. The name, text and mark tests call single functions, while the
// conversion tests go through convert(), which checks and removes the closing mark, and then
// lines_of(), which splits a file into lines. Where the layout itself is not the point,
// helpcheck_of() writes the set to a directory and expects helpcheck to find nothing. With
// MKHELP_MISSING defined, a single skipped test stands in for all of this and shows the reason.
TEST(mkhelp, not_built) { GTEST_SKIP() << MKHELP_MISSING; }
#else
#include "tools/mkhelp/mkhelp.h"
#include "tools/helpcheck/helpcheck.h"
#include "tests/support.h"
#include <map>

namespace {

// Converts the inputs and returns the files by name, without their closing mark. A caller that
// passes reports has its list replaced, not added to. The function returns a value, so it can use
// EXPECT but not ASSERT, which needs a void function: a wrong mark fails the test but the
// conversion's files still come back.
std::map<std::string, std::string> convert(std::vector<mkhelp_input> in, mkhelp_options o = {},
                                           std::vector<std::string> *reports = nullptr) {
    mkhelp_result r = mkhelp_convert(in, o);
    std::map<std::string, std::string> files;
    // The text the viewer reads: up to the mark after Ctrl-Z.
    const std::string mark = MKHELP_MARK;
    for (auto &f : r.files) {
        // The min keeps the subtraction from wrapping when a file is shorter than the mark. Then
        // at is 0, the whole file is compared with the mark, and the check fails instead of substr
        // throwing.
        size_t at = f.bytes.size() - std::min(f.bytes.size(), mark.size());
        EXPECT_EQ(f.bytes.substr(at), mark) << f.name;
        files[f.name] = f.bytes.substr(0, at);
    }
    if (reports) *reports = r.reports;
    return files;
}

// The lines of a file without their CR LF.
std::vector<std::string> lines_of(const std::string &bytes) {
    std::vector<std::string> out;
    for (size_t at = 0; at < bytes.size();) {
        size_t end = bytes.find("\r\n", at);
        EXPECT_NE(end, std::string::npos) << "a line without CR LF";
        // Without this break, npos + 2 would wrap round to 1 and the loop would read the same text
        // again without end.
        if (end == std::string::npos) break;
        out.push_back(bytes.substr(at, end - at));
        at = end + 2;
    }
    return out;
}

// What helpcheck reports on the help set written to a new directory.
std::vector<std::string> helpcheck_of(const std::map<std::string, std::string> &files) {
    std::string dir = temp_dir();
    for (auto &[name, bytes] : files) write_file(dir, name, bytes);
    return check_help_set(dir).reports;
}

}  // namespace

TEST(mkhelp_names, stems_dos_accepts) {
    // The folder and the last extension go, the rest becomes upper case, characters such as
    // blanks, dots and brackets drop out, and eight characters remain: "getting-started" gives
    // "GETTING-". A DOS device name gets an underscore, since CON or LPT1 would open the device
    // whatever the extension. A name with nothing left becomes DOC.
    const std::pair<const char *, const char *> cases[] = {
        {"README.md", "README"},           {"docs/getting-started.md", "GETTING-"},
        {"my file (v2).md", "MYFILEV2"},   {"a.b.md", "AB"},
        {"con.md", "CON_"},                {"docs/LPT1.markdown", "LPT1_"},
        {"+++.md", "DOC"},                 {"\xC3\x9C" "bersicht.md", "BERSICHT"},
        {"snake_case_name.md", "SNAKE_CA"}, {"C:\\doc\\x.md", "X"},
    };
    for (auto &[path, stem] : cases) EXPECT_EQ(mkhelp_stem(path), stem) << path;
}

TEST(mkhelp_names, collisions_get_numbers_in_order) {
    // The set is shared by all the calls below, and each name handed out has to be entered in it,
    // so the order of the calls decides the numbers. START.TXT is in it from the beginning, which
    // is why the stem START gets START1.TXT.
    std::set<std::string> taken{"START.TXT"};
    const std::pair<const char *, const char *> cases[] = {
        {"README", "README.TXT"},   {"README", "README1.TXT"},  {"README", "README2.TXT"},
        {"LONGNAME", "LONGNAME.TXT"}, {"LONGNAME", "LONGNAM1.TXT"}, {"START", "START1.TXT"},
    };
    for (auto &[stem, name] : cases) EXPECT_EQ(mkhelp_name(stem, taken), name) << stem;
    for (int i = 1; i <= 9; i++) mkhelp_name("ABCDEFGH", taken);   // ABCDEFGH, ABCDEFG1 ... ABCDEFG8
    // Nine names are taken by now, the plain one and the numbers 1 to 8. A number replaces the end
    // of a full stem, so 9 still leaves seven letters and 10 leaves only six.
    EXPECT_EQ(mkhelp_name("ABCDEFGH", taken), "ABCDEFG9.TXT");
    EXPECT_EQ(mkhelp_name("ABCDEFGH", taken), "ABCDEF10.TXT");
    // The third argument is the first number to try. GUIDE.TXT is free here, yet the name must
    // carry a 2.
    EXPECT_EQ(mkhelp_name("GUIDE", taken, 2), "GUIDE2.TXT");        // a part
    EXPECT_EQ(mkhelp_name("GUIDE", taken, 2), "GUIDE3.TXT");        // GUIDE2 taken
    // Parts carry a '#', which no input's name has.
    EXPECT_EQ(mkhelp_part_name("GUIDE", taken, 2), "GUIDE#2.TXT");
    // The '#' and the number both come out of the eight characters: "#2" leaves six letters of
    // LONGNAME, "#12" leaves five.
    EXPECT_EQ(mkhelp_part_name("LONGNAME", taken, 2), "LONGNA#2.TXT");
    EXPECT_EQ(mkhelp_part_name("LONGNAME", taken, 12), "LONGN#12.TXT");
}

TEST(mkhelp_names, github_anchors) {
    // Each blank becomes its own hyphen and hyphens are not merged. In "C++ & you!" the signs drop
    // out but the blanks on both sides of the '&' stay, which gives "c--you". Links written for
    // GitHub rely on these exact anchors.
    const std::pair<const char *, const char *> cases[] = {
        {"Hello World", "hello-world"},
        {"C++ & you!", "c--you"},
        {"1.2.3 Release", "123-release"},
        {"snake_case-ok", "snake_case-ok"},
        {"\xC3\x9C" "ber  uns", "\xC3\xBC" "ber--uns"},             // Über: letters stay, lower case
        {"Party \xF0\x9F\x8E\x89 time", "party--time"},                // an emoji goes
        {"\xE2\x80\x9CQuoted\xE2\x80\x9D", "quoted"},
    };
    for (auto &[text, slug] : cases) EXPECT_EQ(mkhelp_slug(text), slug) << text;
}

TEST(mkhelp_text, characters_in_the_pc_set) {
    struct row {
        const char *utf8, *pc;
        // Code points that ended up as '?', in the order of the text. A character replaced by a
        // base letter or by several plain characters is not listed.
        std::vector<char32_t> missing;
    };
    // Some literals are split in two because a hex escape takes in every hex digit that follows:
    // "\x9C" directly before "ber" would be read as one longer escape. The non-breaking space
    // becomes \x03, the same character that holds two words together in the wrapping test below. A
    // byte that is not valid UTF-8 shows as '?' and is listed as 0xFFFD.
    const row cases[] = {
        {"\xE2\x80\x9Cquoted\xE2\x80\x9D \xE2\x80\x98it\xE2\x80\x99s\xE2\x80\x99", "\"quoted\" 'it's'", {}},
        {"a\xE2\x80\x93" "b\xE2\x80\x94" "c\xE2\x80\xA6", "a-b--c...", {}},
        {"non\xC2\xA0" "breaking", "non\x03" "breaking", {}},
        {"caf\xC3\xA9 \xC3\x9C" "ber \xC3\xB1", "caf\x82 \x9A" "ber \xA4", {}},
        {"\xE2\x86\x92 \xE2\x80\xA2 \xC2\xA7", "-> \xF9 \x15", {}},          // never Ctrl-Z, BEL
        {"snow \xE2\x98\x83 man \xE4\xB8\xAD", "snow ? man ?", {0x2603, 0x4E2D}},
        // Letters the PC lacks: their base letter (Czech, Polish, Portuguese, Romanian).
        {"\xC5\x99 \xC5\xBE \xC5\xA1 \xC4\x8D \xC4\x9B \xC5\xAF \xC4\x88", "r z s c e u C", {}},
        {"\xC5\x81\xC3\xB3" "d\xC5\xBA \xC4\x85\xC4\x99\xC5\x84", "L\xA2" "dz aen", {}},
        {"S\xC3\xA3o Jo\xC3\xA3o \xC3\x95", "Sao Joao O", {}},
        {"\xC8\x99i \xC8\x9B\xC4\x83ri \xC3\x8E", "si tari I", {}},
        {"e\xCC\x81 \xC5\x92uvre", "e OEuvre", {}},                  // a combining mark, a ligature
        // Invisible selectors and joiners go.
        {"ok\xE2\x9C\x94\xEF\xB8\x8F!", "ok?!", {0x2714}},
        {"a\xE2\x80\x8D" "b\xF3\xA0\x84\x80", "ab", {}},
        {"bell\x07", "bell?", {7}},
        {"\xFF" "bad", "?bad", {0xFFFD}},
    };
    for (const row &r : cases) {
        std::vector<char32_t> missing;
        EXPECT_EQ(mkhelp_pc_text(r.utf8, missing), r.pc) << r.utf8;
        EXPECT_EQ(missing, r.missing) << r.utf8;
    }
}

TEST(mkhelp_text, wrapping) {
    struct row {
        std::string text;
        // The width is where lines wrap between words, the limit is where a word itself is cut. A
        // word longer than the width stays whole up to the limit: with 3 and 4, "abcdefghij"
        // becomes "abcd", "efgh" and "ij".
        int width, limit;
        std::vector<std::string> lines;
    };
    const row cases[] = {
        {"one two three four", 9, 255, {"one two", "three", "four"}},
        {"one   two", 20, 255, {"one two"}},
        {"a verylongword b", 5, 255, {"a", "verylongword", "b"}},
        {"abcdefghij", 3, 4, {"abcd", "efgh", "ij"}},
        {"hard\nbreak", 40, 255, {"hard", "break"}},
        {"keep\x03together now", 13, 255, {"keep\x03together", "now"}},
        {"see \x01" "0\x02", 23, 255, {"see", "\x01" "0\x02"}},   // the link counts 20
        {"see \x01" "0\x02", 24, 255, {"see \x01" "0\x02"}},
    };
    // A link stands in the text as its index between \x01 and \x02, and the last argument gives
    // the shown width of each index. Link 0 counts 20 columns, so "see " and the link need 24:
    // they share a line at width 24 and part at 23.
    for (const row &r : cases)
        EXPECT_EQ(mkhelp_wrap(r.text, r.width, r.limit, {20}), r.lines) << r.text;
}

TEST(mkhelp_text, marks_never_pair_into_a_link) {
    struct row {
        const char *line, *shown;
        // Unsigned, because the marks can be characters above 127, such as 0xAE, which a signed
        // char could not hold in this initializer.
        uint8_t open, close;
    };
    // An opening mark is replaced even when nothing closes it, while a closing mark is replaced
    // only when it has an opening one before it. So "->" keeps its '>', and in "<<a>>" the second
    // '>' stays. Marks other than the configured pair are left as they are.
    const row cases[] = {
        {"#include <stdio.h>", "#include \xAEstdio.h\xAF", '<', '>'},
        {"a -> b and x > 0", "a -> b and x > 0", '<', '>'},
        {"if a < b", "if a \xAE b", '<', '>'},
        {"<<a>>", "\xAE\xAE" "a\xAF>", '<', '>'},
        {"[x] <y>", "\xAEx\xAF <y>", '[', ']'},
        {"\xAEquoted\xAF <x>", "<quoted> <x>", 0xAE, 0xAF},
    };
    for (const row &r : cases) EXPECT_EQ(mkhelp_guard_marks(r.line, r.open, r.close), r.shown) << r.line;
}

TEST(mkhelp_convert, links_in_and_out_of_the_set) {
    std::vector<std::string> reports;
    auto files = convert({{"p/README.md",
                           "# Top\n\nSee [setup](docs/setup.md), [its notes](docs/setup.md#notes),\n"
                           "[here](#top), [gone](docs/setup.md#nothing), [web](https://example.org/a),\n"
                           "<https://example.org/b>, <me@example.org> and [not converted](LICENSE).\n"},
                          {"p/docs/setup.md", "# Setup\n\ntext\n\n## Notes\n\nmore\n"}},
                         {}, &reports);
    // START.TXT from the first input, SETUP.TXT from the second, and the HELP.TXT that mkhelp
    // adds.
    ASSERT_EQ(files.size(), 3u);
    ASSERT_TRUE(files.count("SETUP.TXT"));
    std::vector<std::string> l = lines_of(files["START.TXT"]);
    ASSERT_EQ(l.size(), 7u) << files["START.TXT"];
    std::string para;
    // The heading, its underline and a blank line come first, so the paragraph starts at index 3.
    // The two-column margin is cut off and the lines are joined with blanks, which leaves the
    // comparison below independent of where the words wrap.
    for (size_t i = 3; i < l.size(); i++) para += (i > 3 ? " " : "") + l[i].substr(2);
    EXPECT_EQ(para, "See setup <SETUP.TXT>, its notes <SETUP.TXT 1 6>, here <START.TXT 1 1>, gone "
                    "<SETUP.TXT>, web (https://example.org/a), https://example.org/b, me@example.org "
                    "and not converted (LICENSE).");
    // Index 5 is the sixth line, the one the link "<SETUP.TXT 1 6>" above names: page and line
    // both count from 1.
    EXPECT_EQ(lines_of(files["SETUP.TXT"])[5], "  Notes");
    EXPECT_EQ(reports, std::vector<std::string>{"p/README.md:4: no heading #nothing in p/docs/setup.md:"
                                                " the link opens its first page"});
}

TEST(mkhelp_convert, duplicate_headings_are_numbered_as_on_github) {
    auto files = convert({{"a.md", "## Intro\n\n## Intro\n\n## Intro-1\n\n[2](#intro-1) [3](#intro-1-1)\n"}});
    std::vector<std::string> l = lines_of(files["START.TXT"]);
    ASSERT_GE(l.size(), 10u);
    EXPECT_EQ(l[3], "  Intro");      // second heading: after the first, its line and a blank
    EXPECT_EQ(l[6], "  Intro-1");
    EXPECT_EQ(l.back(), "  2 <START.TXT 1 4> 3 <START.TXT 1 7>");
}

TEST(mkhelp_convert, help_page_unless_an_input_is_named_help) {
    auto made = convert({{"a.md", "text\n"}});
    ASSERT_TRUE(made.count("HELP.TXT"));
    EXPECT_NE(made["HELP.TXT"].find("Esc"), std::string::npos);
    auto own = convert({{"a.md", "text\n"}, {"help.md", "my own help\n"}});
    // START.TXT and the input's own HELP.TXT. A third file would mean that the built-in help page
    // was written as well.
    EXPECT_EQ(own.size(), 2u);
    EXPECT_EQ(own["HELP.TXT"], "  my own help\r\n");
}

TEST(mkhelp_convert, never_4000_bytes) {
    // Code lines of 72 characters, 2 + 4 + 72 + CR LF = 80 bytes each, and
    // a first line that makes the file, its mark included, 3999, 4000 or
    // 4001 bytes: 4000 would be a screen image, so a blank line is added.
    const int mark = sizeof MKHELP_MARK - 1, rest = 4000 - mark - 49 * 80;
    for (int more : {-1, 0, 1}) {
        std::string md = "    " + std::string(rest - 8 + more, 'y') + "\n";
        for (int i = 0; i < 49; i++) md += "    " + std::string(72, 'x') + "\n";
        mkhelp_result r = mkhelp_convert({{"a.md", md}}, {});
        ASSERT_EQ(r.files[0].name, "START.TXT");
        const std::string &start = r.files[0].bytes;
        EXPECT_EQ(start.size(), more ? 4000u + more : 4002u) << more;
        // The six bytes just before the mark show which case ran: one CR LF after the code text,
        // or two when the blank line was added.
        EXPECT_EQ(start.substr(start.size() - mark - 6, 6), more ? "xxxx\r\n" : "xx\r\n\r\n") << more;
    }
}

TEST(mkhelp_convert, code_lines_past_255_continue_and_are_reported) {
    std::vector<std::string> reports;
    auto files = convert({{"a.md", "text\n\n\tcode " + std::string(300, 'y') + "\n"}}, {}, &reports);
    std::vector<std::string> l = lines_of(files["START.TXT"]);
    ASSERT_EQ(l.size(), 4u);
    // Six columns of margin and indent, five of "code " and 244 of 'y' make 255. The other 56 go
    // to the next line with the same indent, and the report counts the whole line: 6 + 5 + 300 =
    // 311.
    EXPECT_EQ(l[2], "      code " + std::string(244, 'y'));
    EXPECT_EQ(l[3], "      " + std::string(56, 'y'));
    EXPECT_EQ(reports, std::vector<std::string>{"a.md:3: line of 311 characters: continued on the next line,"
                                                " the viewer shows 255"});
}

TEST(mkhelp_convert, characters_reported_with_their_line) {
    std::vector<std::string> reports;
    convert({{"x.md", "# T\n\npara\nwith \xE2\x98\x83\n\n- item \xE4\xB8\xAD\n\n"
                      "```\ncode\n\xE4\xB8\xAD \xE2\x9C\x88\n```\n\n<div>\nhtml\nmore \xE2\x9C\x94</div>\n"}},
            {}, &reports);
    // Each character once, on the line it first stands, with how often.
    EXPECT_EQ(reports, (std::vector<std::string>{
                           "x.md:4: character U+2603 has no equivalent in the PC character set",
                           "x.md:6: character U+4E2D has no equivalent in the PC character set (2 times, the first here)",
                           "x.md:10: character U+2708 has no equivalent in the PC character set",
                           "x.md:15: character U+2714 has no equivalent in the PC character set"}));
}

TEST(mkhelp_convert, configured_marks) {
    mkhelp_options o;
    // With these marks "[x]" in the text would look like a link and has to be changed, while "<y>"
    // is now ordinary text.
    o.open = '[';
    o.close = ']';
    auto files = convert({{"a.md", "See [b](b.md) and [x] <y>.\n"}, {"b.md", "b\n"}}, o);
    EXPECT_EQ(files["START.TXT"], "  See b [B.TXT] and \xAEx\xAF <y>.\r\n");
}

TEST(mkhelp_convert, index_lists_documents_and_headings) {
    mkhelp_options o;
    o.index = true;
    auto files = convert({{"a.md", "# Alpha\n\n## One\n\n#### Deep\n"}, {"b.md", "plain\n"}}, o);
    // With an index START.TXT is the contents page, so the first input becomes A.TXT; B.TXT and
    // HELP.TXT make four. The level 4 heading is left out of the list, and a document without a
    // heading is listed under its path.
    EXPECT_EQ(files.size(), 4u);
    EXPECT_EQ(lines_of(files["START.TXT"]),
              (std::vector<std::string>{"  Contents", "  \xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD", "",
                                        "  Alpha <A.TXT>", "      One <A.TXT 1 4>", "", "  b.md <B.TXT>"}));
}
TEST(mkhelp_convert, every_part_fits_with_its_links) {
    // A first line of every length before paragraphs of 248 bytes each, so that
    // some part ends a byte or two short of what the viewer holds: the
    // next-part line must fit all the same.
    std::string blocks;
    // A paragraph and the blank line after it take 250 bytes, so first lines of 1 to 250
    // characters shift the end of a part through every position within a paragraph.
    for (int i = 0; i < 100; i++) blocks += std::string(244, 'a' + i % 26) + "\n\n";
    for (int first = 1; first <= 250; first++) {
        auto files = convert({{"a.md", std::string(first, 'x') + "\n\n" + blocks}});
        // START.TXT and HELP.TXT are there in any case, so a third file proves that the text was
        // split at least once.
        ASSERT_GE(files.size(), 3u) << first;
        EXPECT_EQ(helpcheck_of(files), std::vector<std::string>{}) << "a first line of " << first;
    }
}

TEST(mkhelp_convert, deep_nesting_ends_and_keeps_room_for_text) {
    struct row {
        const char *what;
        std::string md;
    };
    std::string bullets, numbers, mixed;
    // Each item is indented to the text of the one above it, two columns for "- " and three for
    // "1. ", which makes it one level deeper.
    for (int i = 0; i < 200; i++) bullets += std::string(2 * i, ' ') + "- level " + std::to_string(i) + "\n";
    for (int i = 0; i < 130; i++) numbers += std::string(3 * i, ' ') + "1. n\n";
    for (int i = 0; i < 130; i++) mixed += i % 2 ? "- " : "> ";
    const row cases[] = {
        {"quotes", std::string(127, '>') + " deep quoted text that goes on for a while\n"},
        {"quotes 300", std::string(300, '>') + " x\n"},
        {"bullets", bullets},
        {"numbers", numbers},
        {"quotes and bullets", mixed + "some words that wrap onto more than one line of the page, "
                                       "as a paragraph deep in a quoted list would\n"},
        {"bullets on one line", std::string(200, '-') + "\n"},
    };
    for (const row &r : cases) {
        auto files = convert({{"a.md", r.md}});
        ASSERT_TRUE(files.count("START.TXT")) << r.what;
        for (const std::string &l : lines_of(files["START.TXT"])) EXPECT_LE(l.size(), 78u) << r.what << ": " << l;
        EXPECT_EQ(helpcheck_of(files), std::vector<std::string>{}) << r.what;
    }
    // The last of the 127 levels still shows its words on one line.
    auto files = convert({{"a.md", std::string(127, '>') + " deep quoted text\n"}});
    EXPECT_NE(files["START.TXT"].find("deep quoted text\r\n"), std::string::npos);
}
// The first input's parts and a second input of the same name: names
// that cannot be taken one for the other.
TEST(mkhelp_convert, parts_and_inputs_of_one_name_look_apart) {
    std::string longer;
    for (int i = 0; i < 40; i++) longer += "## Section " + std::to_string(i) + "\n\n" + std::string(600, 'x') + "\n\n";
    mkhelp_options o;
    o.index = true;
    auto files = convert({{"README.md", longer}, {"docs/README.md", "# Docs\n"}}, o);
    std::vector<std::string> names;
    for (auto &f : files) names.push_back(f.first);
    // The map sorts by byte value and '#' comes before '.', which comes before '1'. README#2.TXT
    // is the second part of the first input, README1.TXT is the second input.
    EXPECT_EQ(names, (std::vector<std::string>{"HELP.TXT", "README#2.TXT", "README.TXT", "README1.TXT", "START.TXT"}));
    EXPECT_EQ(helpcheck_of(files), std::vector<std::string>{});
}

// An input no link leads to from START.TXT is reported, with the way out.
TEST(mkhelp_convert, unreachable_inputs_are_reported) {
    const std::string unreached = "b.md:1: no link from START.TXT leads to this document: readers cannot open it"
                                  " (--index makes START.TXT a contents page with a link to every file)";
    struct row {
        const char *what;
        std::vector<mkhelp_input> in;
        bool index;
        std::vector<std::string> reports;
    };
    // Links are followed from document to document, so b.md counts as reached through c.md. A link
    // from b.md to itself does not help, and a link from the help page does, as a reader can open
    // that page too.
    const row cases[] = {
        {"no link", {{"a.md", "a\n"}, {"b.md", "b\n"}}, false, {unreached}},
        {"a link", {{"a.md", "[b](b.md)\n"}, {"b.md", "b\n"}}, false, {}},
        {"through a third", {{"a.md", "[c](c.md)\n"}, {"c.md", "[b](b.md#x)\n"}, {"b.md", "# X\n"}}, false, {}},
        {"only from itself", {{"a.md", "a\n"}, {"b.md", "[me](#top)\n\n# Top\n"}}, false, {unreached}},
        {"an index", {{"a.md", "a\n"}, {"b.md", "b\n"}}, true, {}},
        {"from the own help page", {{"a.md", "a\n"}, {"help.md", "[b](b.md)\n"}, {"b.md", "b\n"}}, false, {}},
    };
    for (const row &r : cases) {
        mkhelp_options o;
        o.index = r.index;
        std::vector<std::string> reports;
        convert(r.in, o, &reports);
        // The whole list is compared, so a row with an empty list also fails on a report of any
        // other kind.
        EXPECT_EQ(reports, r.reports) << r.what;
    }
}
#endif
