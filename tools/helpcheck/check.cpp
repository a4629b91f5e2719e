// The help-set checker: every document and link read and followed with the
// viewer's own routines, so the checker and the viewer cannot disagree.
#include "tools/helpcheck/helpcheck.h"
#include "tools/helpcheck/hostpath.h"
#include "platform/sim/sim.h"
#include "docs/docs.h"
#include "display/display.h"
#include "display/text.h"
#include "viewer/viewer.h"
#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

// Walks a help set from its two fixed documents and gathers what is wrong with it, using a
// simulated drive C. Visits wait in a queue; check_document takes one, loads it, lists its links
// and checks them, and a link that can be followed queues its target in turn. Documents that no
// link led to are queued last. The viewer's globals, such as help_dir, page_kind, the loaded lines
// and link_name, carry state between the steps, so the order of loading, reading and switching
// directories matters and two checks cannot run at once.
constexpr int16_t SHOWN_CHARS = 255;          // what file_read_line keeps with 256 bytes
constexpr size_t NAME_CHARS = NAME_SIZE - 1;  // what split_link keeps
constexpr int16_t RAW_LINE = 32767;           // wide enough to measure whole lines

// A name leads to a document only together with the help directory in force when its link is
// followed, so the two travel together.
struct visit {
    std::string dir;       // help directory, as help_dir holds it
    std::string name;      // document name, as a link gives it
};

// Holds copies of the texts, because checking one link loads other documents over the lines and
// link_name that the next links came from.
struct link_ref {
    int line;              // 1-based line (row of a screen image)
    std::string text;      // between the marks, as written
    std::string name, arg;
    bool on_screen;
};

// A link's text between the marks it is written with.
std::string marked(const std::string &text) { return (char)link_open + text + (char)link_close; }

std::string upper(std::string s) {
    for (char &c : s) c = to_upper(c);
    return s;
}

// The characters DOS refuses in a name (besides control characters).
bool bad_name_char(char c) {
    // The cast keeps bytes from 80h up from counting as control characters where char is signed.
    return (uint8_t)c < 0x20 || strchr(" \"*+,:;<=>?[]|", c) != nullptr;
}

// What is wrong with a DOS path as a name for DOS ("" when nothing), and in
// `opens` the path DOS reads instead: each part cut to 8.3.  Lower case is
// no fault: DOS reads it as upper case.
std::string name_fault(const std::string &path, std::string &opens) {
    std::string rest = path;
    opens.clear();
    // The drive is taken off first, since its colon would be refused as a character of a name.
    if (rest.size() >= 2 && rest[1] == ':') {
        opens = rest.substr(0, 2);
        rest = rest.substr(2);
    }
    bool cut = false;
    size_t from = 0;
    // Runs one step past the end so that the last part, which no separator follows, is handled
    // too.
    for (size_t i = 0; i <= rest.size(); i++) {
        if (i < rest.size() && rest[i] != '\\' && rest[i] != '/') continue;
        std::string part = rest.substr(from, i - from);
        if (part != "." && part != "..") {
            size_t dot = part.find('.');
            // Returns at the first refused character or second dot: in A.B.TXT that is the dot at
            // 3. opens is then only partly filled, which does no harm because callers use it just
            // for the 8.3 answer.
            for (size_t k = 0; k < part.size(); k++)
                if (bad_name_char(part[k]) || (part[k] == '.' && k != dot))
                    return std::string("DOS does not allow '") + part[k] + "' in a name";
            std::string dos = sim_dos_name(part);
            // Compared with the upper-case form, so that readme.txt is no cut but a ninth letter
            // in the name is.
            cut |= dos != upper(part);
            part = dos;
        }
        opens += part + (i < rest.size() ? std::string(1, rest[i]) : "");
        from = i + 1;
    }
    return cut ? "longer than 8.3" : "";
}

// 4000 bytes that look like a text document rather than a screen image:
// line ends (CR LF, a lone CR or a lone LF, all of which the viewer reads)
// and no control characters besides tab, form feed and Ctrl-Z.
bool looks_like_text(const std::string &bytes) {
    int line_ends = 0;
    for (size_t i = 0; i < bytes.size(); i++) {
        uint8_t b = (uint8_t)bytes[i];
        if (b < 0x20 && b != 9 && b != 10 && b != 12 && b != 13 && b != 26) return false;
        if (b == 10 || (b == 13 && (i + 1 == bytes.size() || bytes[i + 1] != 10))) line_ends++;
    }
    return line_ends >= 2;
}

std::string read_host(const std::string &path) {
    // Binary mode keeps the length exact for the 4000-byte test. A file that cannot be opened
    // reads as empty.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct checker {
    std::string root;
    uint8_t open = 0, close = 0;          // the marks, when not the shipped ones
    bool has_start = true;
    helpcheck_result out;
    std::set<std::string> said;                        // reports already given
    std::deque<visit> queue;
    // The same file is checked again under another help directory, because the names in its links
    // are then looked up from there.
    std::set<std::pair<std::string, std::string>> seen;   // (help directory, host file)
    std::set<std::string> measured;                    // host files read
    std::vector<int> lines;                            // the line of each report

    void report(const std::string &file, int line, const std::string &what, bool warning = false) {
        std::string text = file + (line > 0 ? ":" + std::to_string(line) : "") + ": " +
                           (warning ? "warning: " : "") + what;
        // The whole text is the key, so a fault met again through another help directory is
        // neither listed nor counted twice.
        if (!said.insert(text).second) return;
        out.warnings += warning;
        out.reports.push_back(text);
        lines.push_back(line);
    }
    // The reports from first on, in line order (limits and links interleave).
    void sort_from(size_t first) {
        std::vector<size_t> order;
        for (size_t i = first; i < lines.size(); i++) order.push_back(i);
        std::stable_sort(order.begin(), order.end(),
                         [this](size_t a, size_t b) { return lines[a] < lines[b]; });
        std::vector<std::string> texts;
        std::vector<int> nums;
        // Collected into new lists first, since writing back in place would overwrite entries
        // still to be moved.
        for (size_t i : order) texts.push_back(out.reports[i]), nums.push_back(lines[i]);
        std::copy(texts.begin(), texts.end(), out.reports.begin() + first);
        std::copy(nums.begin(), nums.end(), lines.begin() + first);
    }

    void run();
    void drain();
    void check_document(const visit &v);
    void measure_text(const std::string &file, const std::string &name, file_block *f);
    std::vector<link_ref> text_links(const std::string &file);
    std::vector<link_ref> screen_links(const std::string &file);
    void check_link(const std::string &file, const link_ref &l);
    void check_name(const std::string &file, const link_ref &l, const std::string &name,
                    const char *verb);
    void check_cd(const std::string &file, const link_ref &l);
    void check_target(const std::string &file, const link_ref &l, file_block *f);
    void check_unreached();
};

void checker::run() {
    sim_reset();
    sim_map_drive('C', root);
    sim_set_current('C', "");
    apply_config();
    if (open) link_open = open, link_close = close;
    quiet = 1;                      // no page reaches the screen, no box waits
    get_dir(home_dir);
    copy_text(help_dir, home_dir, DIR_SIZE);
    // Every set needs both; the starter set has them to copy.
    has_start = !host_file(root, home_dir, "START.TXT").empty();
    if (!has_start)
        report("START.TXT", 0, "not found: PopHelp does not start without it"
                               " (helpset/STARTER/ has one to copy)");
    if (host_file(root, home_dir, "HELP.TXT").empty())
        report("HELP.TXT", 0, "not found: F1 shows \"file not found\""
                              " (helpset/STARTER/ has one to copy)");
    queue.push_back({home_dir, "START.TXT"});
    queue.push_back({home_dir, "HELP.TXT"});
    drain();
    check_unreached();
}

// Comes to an end even when documents link in circles, because check_document drops a directory
// and file already in seen before it queues anything.
void checker::drain() {
    while (!queue.empty()) {
        // A copy, because pop_front destroys the entry and the check adds to the same queue.
        visit v = queue.front();
        queue.pop_front();
        check_document(v);
    }
}

void checker::check_document(const visit &v) {
    // Comes first because the name is looked up in help_dir, which the previous visit may have
    // left elsewhere.
    if (!enter_dir(v.dir.c_str())) return;
    std::string file = host_file(root, help_dir, v.name);
    // The insert tests and marks in one step, before the links are followed, so a document that
    // links to itself is not taken up again.
    if (file.empty() || !seen.insert({upper(help_dir), file}).second) return;
    file_block *f = open_document(v.name.c_str(), &page_kind);
    if (!f) return;
    out.documents++;
    size_t first_report = out.reports.size();
    std::vector<link_ref> links;
    if (page_kind == PAGE_SCREEN) {
        load_screen(v.name.c_str(), f, -1, -1);
        links = screen_links(file);
    } else {
        measure_text(file, v.name, f);
        links = text_links(file);
    }
    // Both texts with their end bytes: a name of 9 and a directory of 70 characters need 9 + 1 +
    // 70 + 1 = 81, one too many for 80. Worked out before the links are checked, since that loads
    // other documents.
    size_t record = text_len(doc_name) + 1 + text_len(help_dir) + 1;
    if (!links.empty() && record > sizeof(hist_node::text))
        report(file, 0, "name and help directory need " + std::to_string(record) +
               " bytes, the history holds 80: no link can be followed from here");
    for (const link_ref &l : links) check_link(file, l);
    sort_from(first_report);
}

// Reads the document once with lines of any length, then loads it as the
// viewer does, and reports what the loader leaves out.
void checker::measure_text(const std::string &file, const std::string &name, file_block *f) {
    // Static, so that 32 KB do not go on the stack.
    static char raw[RAW_LINE];
    std::vector<int> widths;
    // The count is one more than the line's length: an empty line gives 1 and the loop goes on,
    // while 0 or less ends it.
    int16_t n;
    while ((n = file_read_line(raw, RAW_LINE, f)) > 0) widths.push_back(n - 1);
    file_close(f);
    // Opened anew because the measuring has read the file to its end. This load must also come
    // before the return for files already measured: text_links reads the loaded lines, on a
    // repeated visit too.
    f = open_document(name.c_str(), &page_kind);
    if (!f) return;
    load_text(name.c_str(), "", f, -1);
    if (!measured.insert(file).second) return;
    for (int i = 0; i < line_count && i < (int)widths.size(); i++)
        if (widths[i] > SHOWN_CHARS)
            report(file, i + 1, "line of " + std::to_string(widths[i]) +
                   " characters after tab expansion: only the first 255 are shown");
    int dropped = (int)widths.size() - line_count;
    if (dropped <= 0) return;
    std::string rest = dropped == 1 ? "this line is left out"
                                    : "this line and the " + std::to_string(dropped - 1) +
                                      " after it are left out";
    // A loader that stopped below the line limit ran out of line storage instead.
    if (line_count == MAX_LINES)
        report(file, line_count + 1, "more than 400 lines: " + rest);
    else
        report(file, line_count + 1, "more than 19,999 bytes of line storage: " + rest);
}

// The links of the loaded text document, each split by split_link.
std::vector<link_ref> checker::text_links(const std::string &file) {
    std::vector<link_ref> links;
    for (int16_t i = 0; i < line_count; i++) {
        const char *text = line_text(i);
        int16_t col = 0, start, end;
        while (col < text_len(text)) {
            if (!find_link(text + col, &start, &end)) {
                if (strchr(text + col, link_open))
                    report(file, i + 1, std::string(1, (char)link_open) + " without " +
                           std::string(1, (char)link_close) +
                           " after it on this line: a link cannot go on to the next line", true);
                break;
            }
            start += col;
            end += col;
            link_ref l{i + 1, std::string(text + start + 1, text + end), "", "", false};
            size_t first = l.text.find_first_not_of(' '), width = 0;
            if (first != std::string::npos) {
                size_t stop = l.text.find(' ', first);
                width = (stop == std::string::npos ? l.text.size() : stop) - first;
            }
            if (width > NAME_CHARS)
                report(file, l.line, marked(l.text) + ": the name has " + std::to_string(width) +
                       " characters, the viewer uses the first 79");
            cur_line = i;
            link_start = start;
            link_end = end;
            split_link(link_name, link_arg);
            l.name = link_name;
            l.arg = link_arg;
            links.push_back(l);
            col = (int16_t)(end + 1);
        }
    }
    return links;
}

// The links of the screen image in shadow_screen: those that Down and Up
// reach, named by screen_link_text; and any that neither can select.
std::vector<link_ref> checker::screen_links(const std::string &file) {
    std::map<uint16_t *, uint16_t *> reach;
    uint16_t *open, *close;
    for (uint16_t *cell = scr_first; cell <= scr_last && next_screen_link(cell, &open, &close);
         cell = close + 1)
        reach[open] = close;
    for (uint16_t *cell = scr_last; prev_screen_link(cell, &open, &close); cell = open - 1) {
        reach[open] = close;
        if (open == scr_first) break;
    }
    auto row_of = [](uint16_t *cell) { return (int)((cell - scr_first) / SCREEN_COLS) + 1; };
    auto cells_text = [](uint16_t *from, uint16_t *to) {
        std::string s;
        for (uint16_t *c = from; c <= to; c++) s += (char)(*c & 0xFF);
        return s;
    };
    // Every open mark with a close mark after it on its row, as a reader sees it.
    for (int row = 0; row < SCREEN_ROWS; row++) {
        uint16_t *first = scr_first + row * SCREEN_COLS, *last = first + SCREEN_COLS - 1;
        for (uint16_t *c = first; c <= last; c++) {
            if ((*c & 0xFF) != link_open) continue;
            uint16_t *e = c + 1;
            while (e <= last && (*e & 0xFF) != link_close) e++;
            if (e > last) break;
            if (!reach.count(c))
                report(file, row + 1, marked(cells_text(c + 1, e - 1)) +
                       ": Down and Up cannot select it: a mark without its partner stands before it");
            c = e;
        }
    }
    std::vector<link_ref> links;
    for (auto &[o, c] : reach) {
        sel_first = o;
        sel_last = c;
        screen_link_text(link_name);
        links.push_back({row_of(o), cells_text(o + 1, c - 1), link_name, "", true});
    }
    return links;
}

// A name that DOS reads otherwise than it is written: the file DOS opens
// is not the one the author named.
void checker::check_name(const std::string &file, const link_ref &l, const std::string &name,
                         const char *verb) {
    std::string opens, fault = name_fault(name, opens);
    if (fault.empty()) return;
    std::string where = marked(l.text) + ": ";
    if (fault == "longer than 8.3")
        report(file, l.line, where + name + " is not an 8.3 DOS name: DOS " + verb + " " + opens + " instead");
    else
        report(file, l.line, where + name + " is not a DOS name: " + fault);
}

void checker::check_link(const std::string &file, const link_ref &l) {
    out.links++;
    std::string where = marked(l.text) + ": ";
    if (l.name.empty()) {
        report(file, l.line, where + "no document name");
        return;
    }
    if (!l.on_screen && same_text_nocase(l.name.c_str(), "CD")) {
        std::string dir = l.arg;
        while (!dir.empty() && dir.back() == ' ') dir.pop_back();
        check_name(file, l, dir, "enters");
        check_cd(file, l);
        return;
    }
    bool screen_cd = l.on_screen && upper(l.name).compare(0, 3, "CD ") == 0;
    if (!screen_cd) check_name(file, l, l.name, "opens");
    file_block *f = open_document(l.name.c_str(), &page_kind);
    if (!f) {
        if (screen_cd)
            report(file, l.line, where + "a link on a screen image cannot change the directory");
        else
            report(file, l.line, where + "document " + l.name + " not found");
        return;
    }
    if (page_kind == PAGE_SCREEN) {
        file_close(f);
        if (!l.arg.empty())
            report(file, l.line, where + l.name + " is a screen image: the argument is not used");
    } else if (l.arg.empty()) {
        file_close(f);
    } else {
        check_target(file, l, f);
    }
    queue.push_back({help_dir, l.name});
}

void checker::check_target(const std::string &file, const link_ref &l, file_block *f) {
    std::string where = marked(l.text) + ": ";
    load_text(l.name.c_str(), "", f, -1);
    if (const char *search = search_of(l.arg.c_str())) {
        copy_limited(search_text, search, sizeof(search_text) - 2);
        int16_t start, end;
        if (find_text(0, 0, &start, &end) < 0)
            report(file, l.line, where + "\"" + search_text + "\" does not occur in " + l.name);
        return;
    }
    int16_t target = link_target(l.arg.c_str());
    if (target < 0)
        report(file, l.line, where + "\"" + l.arg +
               "\" is neither a page and line (page 1-15, line 1-24) nor a search (-text)");
    else if (target >= line_count)
        report(file, l.line, where + "page " + std::to_string(target / PAGE_LINES + 1) + " line " +
               std::to_string(target % PAGE_LINES + 1) + " is past the end of " + l.name + " (" +
               std::to_string(line_count) + (line_count == 1 ? " line)" : " lines)"));
}

void checker::check_cd(const std::string &file, const link_ref &l) {
    std::string where = marked(l.text) + ": ";
    if (l.arg.empty()) {
        report(file, l.line, where + "CD without a directory");
        return;
    }
    std::string back = help_dir;
    if (!enter_dir(l.arg.c_str())) {
        report(file, l.line, where + "no directory " + l.arg);
        return;
    }
    std::string there = help_dir;
    file_block *f = open_document("START.TXT", &page_kind);
    if (!f) {
        report(file, l.line, where + "no START.TXT in " + l.arg);
    } else {
        file_close(f);
        queue.push_back({there, "START.TXT"});
    }
    enter_dir(back.c_str());
}

// Text files of exactly 4000 bytes; then every document that no link led to,
// read from its own directory (or the one above, for a three-letter one).
void checker::check_unreached() {
    for (const std::string &file : all_files(root)) {
        std::filesystem::path p(file);
        std::string bytes = read_host(root + "/" + file);
        if (bytes.size() == SCREEN_BYTES && looks_like_text(bytes))
            report(file, 0, "exactly 4000 bytes of text: the viewer shows it as a screen image");
        std::string name = p.filename().string(), dir = p.parent_path().string();
        bool is_doc = upper(p.extension().string()) == ".TXT" || bytes.size() == SCREEN_BYTES;
        if (!is_doc || name[0] == '.') continue;
        std::string opens, fault = name_fault(file, opens);
        if (fault == "longer than 8.3") {
            report(file, 0, "not an 8.3 DOS name: DOS cannot open it under this name"
                            " (a link to it opens " + opens + ")");
            continue;
        }
        if (!fault.empty()) {
            report(file, 0, "not a DOS name: " + fault);
            continue;
        }
        std::string base = std::filesystem::path(dir).filename().string();
        if (!base.empty() && upper(base) == upper(name.substr(0, 3)))
            dir = std::filesystem::path(dir).parent_path().string();
        bool reached = false;
        for (auto &s : seen) reached |= s.second == file;
        if (reached) continue;
        if (has_start)    // without START.TXT nothing is reached, as said above
            report(file, 0, "no link leads here from START.TXT or HELP.TXT: a reader cannot open it", true);
        queue.push_back({dos_dir_of(dir), name});
        drain();
    }
}

}  // namespace

helpcheck_result check_help_set(const std::string &root, uint8_t open, uint8_t close) {
    checker c;
    c.root = root;
    c.open = open;
    c.close = close;
    c.run();
    quiet = 1;
    return c.out;
}
