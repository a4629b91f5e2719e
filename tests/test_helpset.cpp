// The shipped help set: DOS files, every link followed in the viewer and
// back, and a clean report from helpcheck.
#include "tests/nav_fixture.h"
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/wait.h>

namespace fs = std::filesystem;
using namespace nav;

namespace {

// Without POPHELP_SOURCE the parent directory is used, so a test started by hand has to run one
// level below the source tree.
std::string source_dir() {
    const char *s = getenv("POPHELP_SOURCE");
    return s ? s : "..";
}

std::string helpset_root() { return source_dir() + "/helpset"; }

// Binary mode keeps CR and LF as they are on disk, which the line end checks rely on; a file that
// cannot be opened gives an empty string.
std::string slurp(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string upper(std::string s) {
    for (char &c : s) c = to_upper(c);
    return s;
}

// An upper-case 8.3 name: up to eight letters, digits or _, and an extension of three.
bool dos_name(const std::string &name) {
    size_t dot = name.find('.');
    // Splits at the first dot, so A.B.C gets the extension B.C, whose dot plain() then refuses;
    // without a dot the whole name is the base.
    std::string base = name.substr(0, dot), ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    auto plain = [](const std::string &s) {
        for (char c : s)
            if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
        return true;
    };
    // README passes without an extension, but "README." does not: a dot must be followed by one to
    // three characters.
    return !base.empty() && base.size() <= 8 && ext.size() <= 3 && plain(base) && plain(ext) &&
           (dot == std::string::npos || !ext.empty());
}

TEST(helpset_files, are_dos_documents) {
    int documents = 0;
    for (const fs::directory_entry &e : fs::recursive_directory_iterator(helpset_root())) {
        std::string name = e.path().filename().string(), rel = fs::relative(e.path(), helpset_root());
        // Comes before the skip below, so directory names are held to the same rule as file names.
        EXPECT_TRUE(dos_name(name)) << rel << " is no upper-case 8.3 name";
        if (!e.is_regular_file()) continue;
        documents++;
        std::string bytes = slurp(e.path());
        if (e.path().extension() == ".SCR") {
            // A screen image is 25 rows of 80 cells, each a character byte and an attribute byte.
            EXPECT_EQ(bytes.size(), 4000u) << rel;
            continue;
        }
        EXPECT_NE(bytes.size(), 4000u) << rel << " would be shown as a screen image";
        int line = 1;
        size_t from = 0;
        for (size_t i = 0; i < bytes.size(); i++) {
            if (bytes[i] == '\r') {
                // Has to be an ASSERT: it leaves the test at once, so the two-byte step below
                // never goes past the end of the file.
                ASSERT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << rel << ":" << line << ": lone CR";
                EXPECT_LE(i - from, 78u) << rel << ":" << line << " is too wide";
                // With "AB\r\n" at the start, i is 2 and the next line begins at 4. The extra i++
                // steps over the LF, so the else branch meets only an LF that has no CR before it.
                from = i + 2;
                line++;
                i++;
            } else {
                ASSERT_NE(bytes[i], '\n') << rel << ":" << line << ": LF without CR";
                ASSERT_NE(bytes[i], '\t') << rel << ":" << line << ": tab";
            }
        }
        // After a final CR LF both are equal; "AB\r\nC" would leave from at 4 with 5 bytes. An
        // empty file passes with 0 and 0.
        EXPECT_EQ(from, bytes.size()) << rel << ": the last line has no line end";
    }
    // Keeps the test from passing on a directory with nothing in it to check.
    EXPECT_GE(documents, 8);
}

TEST(helpset_files, helpcheck_reports_nothing) {
    const char *build = getenv("POPHELP_BUILD");
    std::string dir = temp_dir();
    std::string cmd = std::string(build ? build : ".") + "/tools/helpcheck/helpcheck '" + helpset_root() +
                      "' >" + dir + "/out 2>" + dir + "/err";
    int status = system(cmd.c_str());
    // The exit status below means something only if the command ended by exiting.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << slurp(dir + "/err");
    EXPECT_EQ(slurp(dir + "/out"), "");
}

// ---------------------------------------------------------------- in the viewer
struct place {
    std::string dir, name;    // help directory and document name
};

struct link_pos {
    int16_t line, start, end;   // text page: line and mark columns; screen: -1 and cell offsets
};

struct helpset_viewer : ::testing::Test {
    std::string root = helpset_root();

    void SetUp() override { boot_viewer(root); }
    // The hook is global and would otherwise outlast this fixture.
    void TearDown() override { sim_idle_hook = nullptr; }

    // Shows the document as a followed link would, with an empty history.
    void show(const place &p) {
        ASSERT_EQ(enter_dir(p.dir.c_str()), 1) << p.dir;
        // open_document also sets page_kind, which picks the loader below, so it has to run first.
        cur_file = open_document(p.name.c_str(), &page_kind);
        ASSERT_NE(cur_file, nullptr) << p.name;
        if (page_kind == PAGE_SCREEN) load_screen(p.name.c_str(), cur_file, -1, -1);
        else load_text(p.name.c_str(), "", cur_file, -1);
        history_reset();
        ASSERT_TRUE(boxes.empty()) << p.name << ": " << boxes[0];
    }

    // Collects the links of the page now loaded, in page order, so show() has to come first; a
    // non-null scr_first marks a screen page.
    std::vector<link_pos> links() {
        std::vector<link_pos> out;
        if (scr_first) {
            uint16_t *open, *close;
            // Offsets are kept in bytes, two per cell: a link opening at cell 85 is stored as 170,
            // and select() halves it again. The search goes on one cell after the closing mark.
            for (uint16_t *c = scr_first; c <= scr_last && next_screen_link(c, &open, &close); c = close + 1)
                out.push_back({-1, (int16_t)((open - scr_first) * 2), (int16_t)((close - scr_first) * 2)});
            return out;
        }
        for (int16_t i = 0; i < line_count; i++) {
            int16_t col = 0, s, e;
            while (col < text_len(line_text(i)) && find_link(line_text(i) + col, &s, &e)) {
                // find_link counts from the column it was given, so col is added back: from column
                // 10, marks at 3 and 8 are stored as 13 and 18, and the search resumes at 19.
                out.push_back({i, (int16_t)(s + col), (int16_t)(e + col)});
                col = (int16_t)(e + col + 1);
            }
        }
        return out;
    }

    // Selects the link and says what following it should open.
    std::string select(const link_pos &l) {
        if (l.line < 0) {
            select_screen_link(scr_first + l.start / 2, scr_first + l.end / 2);
            screen_link_text(link_name);
            return link_name;
        }
        select_link(l.line, l.start, l.end);
        split_link(link_name, link_arg);
        // A CD link names a directory, and the document it should open is the START.TXT there.
        return same_text_nocase(link_name, "CD") ? "START.TXT" : link_name;
    }

    // The host file behind a place, for telling which documents were seen.
    std::string host_file(const place &p) {
        // Drops the drive and root, so C:\SUB becomes SUB below the host root.
        std::string dir = root + "/" + p.dir.substr(3), name = upper(p.name);
        for (char &c : dir) c = c == '\\' ? '/' : c;
        for (char &c : name) c = c == '\\' ? '/' : c;
        // A document missing from its directory is looked for in a subdirectory named after its
        // first three characters, as in STA/START.TXT.
        fs::path direct = fs::path(dir) / name, fallback = fs::path(dir) / name.substr(0, 3) / name;
        return fs::weakly_canonical(fs::exists(direct) ? direct : fallback).string();
    }
};

TEST_F(helpset_viewer, starts_on_the_index_with_its_status_line) {
    go_start();
    EXPECT_EQ(status_name(), "START.TXT");
    EXPECT_NE(row(24).find("Screen 1 of "), std::string::npos) << screen_dump();
    EXPECT_NE(row(24).find("F1=HELP"), std::string::npos);
    EXPECT_NE(row(1).find("Welcome to PopHelp"), std::string::npos) << screen_dump();
    EXPECT_NE(link_end, -1) << "the first link is selected";
}

// Enter on every link of every document that can be reached, then Left:
// no message box, the named document shown, and back where it was.
TEST_F(helpset_viewer, every_link_opens_its_document_and_left_comes_back) {
    // Both are starting points of the walk, so HELP.TXT counts as reached even if no link leads to
    // it.
    std::deque<place> todo{{home_dir, "START.TXT"}, {home_dir, "HELP.TXT"}};
    std::set<std::pair<std::string, std::string>> queued;
    std::set<std::string> files;
    int followed = 0;
    for (const place &p : todo) queued.insert({p.dir, upper(p.name)});
    while (!todo.empty()) {
        place p = todo.front();
        todo.pop_front();
        files.insert(host_file(p));
        show(p);
        std::vector<link_pos> found = links();
        for (size_t k = 0; k < found.size(); k++) {
            // Loads the page afresh for each link, so every round starts with an empty history;
            // the positions in found still fit because the same document is loaded.
            show(p);
            std::string where = p.dir + "\\" + p.name + " link " + std::to_string(k + 1) + " (line " +
                                std::to_string(found[k].line + 1) + ")";
            std::string target = select(found[k]);
            run_keys({ENTER});
            ASSERT_TRUE(boxes.empty()) << where << ": " << boxes[0] << "\n" << screen_dump();
            EXPECT_TRUE(same_text_nocase(doc_name, target.c_str())) << where << " shows " << doc_name;
            if (!scr_first) {
                EXPECT_EQ(status_name(), std::string(doc_name).substr(0, 50)) << where;
            }
            // Taken before Left, while help_dir and doc_name still describe the opened page; after
            // a CD link help_dir is the new directory.
            place next{help_dir, doc_name};
            // Only the first insert of a directory and upper-cased name queues the page, so links
            // that form a circle still let the walk end.
            if (queued.insert({next.dir, upper(next.name)}).second) todo.push_back(next);
            followed++;

            run_keys({LEFT});
            ASSERT_TRUE(boxes.empty()) << where << ", Left: " << boxes[0];
            EXPECT_EQ(std::string(doc_name), p.name) << where << ", Left";
            EXPECT_EQ(std::string(help_dir), p.dir) << where << ", Left";
            if (found[k].line >= 0) {
                EXPECT_EQ(cur_line, found[k].line) << where << ", Left";
            } else {
                // Screen pages are compared by the selected cell, as they have no line number to
                // go by.
                EXPECT_EQ(sel_first, scr_first + found[k].start / 2) << where << ", Left";
            }
        }
    }
    EXPECT_GE(followed, 50);
    std::set<std::string> shipped;
    for (const fs::directory_entry &e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) shipped.insert(fs::weakly_canonical(e.path()).string());
    // Fails both for a shipped file that no link reaches and for a reached path that is not among
    // the shipped files.
    EXPECT_EQ(files, shipped) << "every document of the help set is reached by links";
}

}  // namespace
