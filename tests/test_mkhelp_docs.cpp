// mkhelp on real projects' documentation as they publish it on GitHub
// (../shared/markdown/, or the folder POPHELP_MARKDOWN names): what a
// reader of the help set sees, and helpcheck's verdict on it.
#include <gtest/gtest.h>
#ifdef MKHELP_MISSING
// Whole documentation sets are converted and the result is read the way a reader would use it.
// CONVERT_OR_SKIP finds a set through markdown_dir(), runs convert_set() and ends the test as
// skipped when the folder is absent. The tests then look at the lines of each file, follow links
// with target_of() or write the exact bytes to a directory for helpcheck. With MKHELP_MISSING
// defined, one skipped test takes the place of them all.
TEST(mkhelp_docs, not_built) { GTEST_SKIP() << MKHELP_MISSING; }
#else
#include "tools/helpcheck/helpcheck.h"
#include "tools/mkhelp/mkhelp.h"
#include "tests/support.h"
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// POPHELP_MARKDOWN is taken as it stands. Otherwise the folder lies beside the source tree, which
// is POPHELP_SOURCE or, without it, the parent of the working directory: "../../shared/markdown".
std::string markdown_dir() {
    if (const char *m = getenv("POPHELP_MARKDOWN")) return m;
    const char *s = getenv("POPHELP_SOURCE");
    return std::string(s ? s : "..") + "/../shared/markdown";
}

using help_set = std::map<std::string, std::vector<std::string>>;   // file: its lines

struct converted {
    help_set files;
    // The files exactly as mkhelp made them, closing mark included, for writing to disk. The lines
    // in files above stop before the Ctrl-Z.
    std::map<std::string, std::string> bytes;
    std::vector<std::string> reports;
};

// The set's Markdown files, README.md first, converted; false when absent.
bool convert_set(const std::string &name, converted &out, bool index = false) {
    std::string dir = markdown_dir() + "/" + name;
    if (!fs::is_directory(dir)) return false;
    std::vector<mkhelp_input> inputs;
    std::vector<std::string> paths;
    for (auto &e : fs::directory_iterator(dir))
        if (e.path().extension() == ".md") paths.push_back(e.path().string());
    // A directory is listed in no fixed order, and the order of the inputs decides which one
    // becomes START.TXT and how equal names are numbered. README.md goes first, the others follow
    // by path.
    std::sort(paths.begin(), paths.end(), [](const std::string &a, const std::string &b) {
        bool ra = fs::path(a).filename() == "README.md", rb = fs::path(b).filename() == "README.md";
        return ra != rb ? ra : a < b;
    });
    for (const std::string &p : paths) {
        // Binary, so that the bytes reach mkhelp unchanged on every platform.
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        inputs.push_back({p, s.str()});
    }
    mkhelp_options o;
    o.index = index;
    mkhelp_result r = mkhelp_convert(inputs, o);
    for (const mkhelp_file &f : r.files) {
        std::string text = f.bytes.substr(0, f.bytes.find('\x1A'));
        out.bytes[f.name] = f.bytes;
        std::vector<std::string> &lines = out.files[f.name];
        for (size_t at = 0; at < text.size();) {
            size_t end = text.find("\r\n", at);
            lines.push_back(text.substr(at, end - at));
            at = end + 2;
        }
    }
    out.reports = r.reports;
    return true;
}

// A macro, because GTEST_SKIP returns from the function it stands in and that has to be the test
// itself. It declares var in the caller's block, so it needs a block of its own and cannot be the
// single statement of a loop. Inside a loop, the first absent set ends the whole test.
#define CONVERT_OR_SKIP(name, var, ...)                                                         \
    converted var;                                                                              \
    if (!convert_set(name, var, ##__VA_ARGS__))                                                 \
        GTEST_SKIP() << markdown_dir() << "/" << name << " is not there: the real documentation" \
                     << " sets are test data beside the source tree";

// The line a link "<NAME page line>" in text opens, "" when it names none.
std::string target_of(const help_set &set, const std::string &text, std::string *link = nullptr) {
    // The last '<' counts, so an entry may have other text before its link.
    size_t open = text.rfind('<'), close = text.find('>', open);
    if (open == std::string::npos || close == std::string::npos) return "";
    std::istringstream in(text.substr(open + 1, close - open - 1));
    std::string name;
    // Both stay 0 for a link that names only a file. Such a link gives "" below, since it names no
    // line.
    int page = 0, line = 0;
    in >> name >> page >> line;
    if (link) *link = text.substr(open, close - open + 1);
    auto f = set.find(name);
    size_t at = (size_t)(page - 1) * 24 + (size_t)(line - 1);
    if (f == set.end() || page < 1 || line < 1 || at >= f->second.size()) return "";
    return f->second[at];
}

}  // namespace

TEST(mkhelp_docs, bat_header_is_text_and_working_links) {
    CONVERT_OR_SKIP("bat", bat);
    const std::vector<std::string> &start = bat.files["START.TXT"];
    ASSERT_GE(start.size(), 12u);
    EXPECT_EQ(start[0], "  [image: bat - a cat clone with wings]");
    for (auto &[name, lines] : bat.files)
        for (const std::string &l : lines)
            for (const char *tag : {"<p", "\xAEp", "<img", "\xAEimg", "<a href", "\xAE" "a href", "</", "\xAE/", "<br"})
                EXPECT_EQ(l.find(tag), std::string::npos) << name << ": " << l;
    // The header's contents: each entry opens the heading it names.
    const std::pair<const char *, const char *> entries[] = {
        {"Key Features", "  Syntax highlighting"},   {"How To Use", "  How to use"},
        {"Installation", "  Installation"},          {"Customization", "  Customization"},
        {"Project goals, alternatives", "  Project goals and alternatives"},
    };
    std::string header;
    for (size_t i = 0; i < 12; i++) header += start[i] + "\n";
    for (auto &[entry, heading] : entries) {
        size_t at = header.find(entry);
        ASSERT_NE(at, std::string::npos) << entry << " in\n" << header;
        // From the entry's words to the first '>' after them, which ends the entry's own link. The
        // piece may run over a line end: target_of() reads the name and numbers as words, so line
        // ends and margins between them do no harm.
        std::string rest = header.substr(at, header.find('>', at) - at + 1), link;
        EXPECT_EQ(target_of(bat.files, rest, &link), heading) << entry << " " << link;
    }
}

TEST(mkhelp_docs, ripgrep_faq_entries_land_on_their_questions) {
    CONVERT_OR_SKIP("ripgrep", rg);
    // The questions, in order, as FAQ.md marks them: <h3 name="...">, the
    // question on the next line.
    std::vector<std::string> questions;
    // The expected questions come from the Markdown source itself, so the test follows the
    // document when questions are added or reworded.
    std::ifstream md(markdown_dir() + "/ripgrep/FAQ.md");
    for (std::string l, prev; std::getline(md, l); prev = l)
        if (prev.compare(0, 10, "<h3 name=\"") == 0) {
            for (size_t tag; (tag = l.find("<")) != std::string::npos;) l.erase(tag, l.find('>', tag) - tag + 1);
            questions.push_back(l);     // as a browser shows it: <code> tags go
        }
    // Guards against a source whose headings are marked in another way: with no questions and no
    // entries found, the comparisons below would pass without checking anything.
    ASSERT_GT(questions.size(), 20u);
    // The contents list at the top: an entry is its bullet line and those under it.
    std::vector<std::string> entries;
    // A bullet line begins with the margin, the bullet and a blank, four characters that are cut
    // off. Lines indented by four belong to the entry above and are joined to it, so that a link
    // on a continuation line is found. Lines before the first bullet are passed over, and the
    // first other line after it ends the list.
    for (const std::string &l : rg.files["FAQ.TXT"]) {
        if (l.compare(0, 3, "  \xFE") == 0)
            entries.push_back(l.substr(4));
        else if (!entries.empty() && l.compare(0, 4, "    ") == 0)
            entries.back() += " " + l.substr(4);
        else if (!entries.empty())
            break;
    }
    ASSERT_EQ(entries.size(), questions.size());
    for (size_t i = 0; i < entries.size(); i++) {
        std::string link, lands = target_of(rg.files, entries[i], &link);
        EXPECT_EQ(lands, "  " + questions[i]) << entries[i];
    }
    for (const std::string &r : rg.reports) EXPECT_EQ(r.find("no heading"), std::string::npos) << r;
}

TEST(mkhelp_docs, ripgrep_tables_fit_the_page) {
    CONVERT_OR_SKIP("ripgrep", rg);
    // Counted so that the test cannot pass merely because no table line was recognised.
    int rows = 0;
    for (auto &[name, lines] : rg.files)
        for (const std::string &l : lines)
            if (l.size() > 2 && strchr("\xDA\xB3\xC3\xC0", l[2]) && l.back() != ' ') {
                EXPECT_LE(l.size(), 78u) << name << ": " << l;
                rows++;
            }
    EXPECT_GT(rows, 50) << "the benchmark tables are drawn in box lines";
}

// Every part of every set, with and without a contents page: within what
// the viewer holds, every link landing, no level 1 or 2 heading left at the
// foot of a page, helpcheck silent but for a file no link leads to, which
// mkhelp reported too.
TEST(mkhelp_docs, every_set_within_the_viewer_and_helpcheck_clean) {
    for (bool index : {false, true})
        for (const char *name : {"ripgrep", "bat", "fzf"}) {
            CONVERT_OR_SKIP(name, set, index);
            std::string dir = temp_dir(), what = std::string(name) + (index ? " --index" : "");
            for (auto &[file, bytes] : set.bytes) write_file(dir, file, bytes);
            helpcheck_result r = check_help_set(dir);
            for (const std::string &rep : r.reports) {
                // A report starts with the file's name and a colon. The only text accepted after
                // it is the warning about a file that no link leads to.
                std::string file = rep.substr(0, rep.find(':'));
                EXPECT_EQ(rep, file + ": warning: no link leads here from START.TXT or HELP.TXT: a reader cannot open it")
                    << what;
                bool said = false;
                for (const std::string &m : set.reports) said |= m.find("no link from START.TXT leads") != std::string::npos;
                // A contents page links to every file, so with an index even this warning is a
                // failure.
                EXPECT_TRUE(said && !index) << what << ": mkhelp did not report " << file;
            }
            EXPECT_EQ(r.documents, (int)set.files.size()) << what << ": every part read";
            for (auto &[file, lines] : set.files) {
                EXPECT_LE(lines.size(), 400u) << what << "/" << file;
                for (size_t page = 0; page * 24 < lines.size(); page++) {
                    // One past the last line of the page, then moved back over blank lines to the
                    // last one with text. In a file of 60 lines the second page gives 48, the
                    // third 60.
                    size_t last = std::min(lines.size(), page * 24 + 24);
                    while (last > page * 24 && lines[last - 1].empty()) last--;
                    if (last == page * 24) continue;
                    const std::string &l = lines[last - 1];
                    // A heading of level 1 or 2 is underlined with one repeated line character
                    // after the margin. If such a line is the last text on a page, the heading has
                    // been parted from what it introduces. A line that fills all 78 columns is not
                    // taken for an underline.
                    bool underline = l.size() > 2 && l.find_first_not_of(l[2], 2) == std::string::npos &&
                                     (l[2] == '\xCD' || l[2] == '\xC4') && l.size() < 78;
                    EXPECT_FALSE(underline) << what << "/" << file << " page " << page + 1
                                            << " ends with the heading " << lines[last - 2];
                }
            }
        }
}
#endif
