// From laid-out documents to the files of a help set: parts that the viewer
// holds whole, their names, the links between them, START.TXT and HELP.TXT.
#include "tools/mkhelp/internal.h"
#include <algorithm>
#include <filesystem>

namespace {

constexpr int PAGE = 24;
constexpr int PART_LINES = 360;           // a page and line link reaches no further
constexpr int FOOTER_LINES = 2;
const char NEXT_PART[] = "  Continued in the next part ";
// Line storage (each line and its end) left for the text once the blank
// and the next-part line, link at its widest, have their room.
constexpr int PART_BYTES = 19999 - 1 - (int)(sizeof NEXT_PART - 1 + LINK_WIDTH + 1);
constexpr int KEEP_WITH_HEADING = 3;      // lines of text a heading keeps on its page

const char *const HELP_PAGE =
    "# Keys\n\n"
    "| Key | What it does |\n|---|---|\n"
    "| PgDn, PgUp, Home, End | page through the document, 24 lines a page |\n"
    "| Down, Up | the next or the previous link |\n"
    "| Enter, Right | follow the selected link |\n"
    "| Left | back to where you were |\n"
    "| + and - | the line cursor down and up |\n"
    "| Ctrl+Right, Ctrl+Left | scroll sideways |\n"
    "| F1 | this page |\n"
    "| Ctrl+Home | the first page of the help |\n"
    "| Alt+P | print the document |\n"
    "| Esc | back to the program |\n\n"
    "A link shows the name of the document it opens after its text. The first page of the "
    "help:\n";


struct placed {
    size_t chunk;
    int line;                  // of its first line in the part
    size_t lines_before;       // the part's size before it went in
    int bytes_before;
};

struct part_builder {
    conversion &c;
    std::vector<std::string> lines;
    int bytes = 0;
    int top = 0;               // lines of the part's own heading (the previous-part line)
    std::vector<placed> chunks;

    int line_bytes(const std::string &l) { return mkhelp_width(l, c.link_widths) + 1; }
    void add(const std::string &l) {
        lines.push_back(l);
        bytes += line_bytes(l);
    }
    bool fits(int more_lines, int more_bytes) const {
        return (int)lines.size() + more_lines <= PART_LINES - FOOTER_LINES &&
               bytes + more_bytes <= PART_BYTES;
    }
    bool empty() const { return (int)lines.size() == top; }
    int room_on_page() const { return PAGE - (int)lines.size() % PAGE; }
};

// The blank lines before a chunk: its gap (not at the top of a page or a
// part), or up to the next page for a heading of level 1 and for one that
// would stand at the foot of a page without its first lines (those of the
// first text after it, through any headings between).
int lead(const part_builder &p, const std::vector<chunk> &chunks, size_t at) {
    const chunk &ch = chunks[at];
    int pos = (int)p.lines.size();
    if (p.empty() || pos % PAGE == 0) return 0;
    int gap = ch.gap ? 1 : 0;
    if (ch.heading == 1) return p.room_on_page();
    if (ch.heading) {
        int need = gap + (int)ch.lines.size();
        size_t next = at + 1;
        for (; next < chunks.size() && chunks[next].heading; next++)
            need += (chunks[next].gap ? 1 : 0) + (int)chunks[next].lines.size();
        if (next < chunks.size())
            need += (chunks[next].gap ? 1 : 0) + std::min((int)chunks[next].lines.size(), KEEP_WITH_HEADING);
        if (need > p.room_on_page() && need <= PAGE) return p.room_on_page();
    }
    return gap;
}

void paginate(conversion &c, int index) {
    document &doc = c.docs[index];
    std::vector<chunk> &ch = doc.chunks;
    size_t i = 0;
    doc.parts.clear();
    while (i < ch.size() || doc.parts.empty()) {
        int k = (int)doc.parts.size();
        part_builder p{c, {}, 0, 0, {}};
        if (k > 0) {
            link_ref back;
            back.doc = index;
            back.part = k - 1;
            p.add("  Continued from the previous part " + c.add_link(back));
            p.add("");
            p.top = 2;
        }
        while (i < ch.size()) {
            int blank = lead(p, ch, i);
            int bytes = blank;
            for (const std::string &l : ch[i].lines) bytes += p.line_bytes(l);
            if (p.fits(blank + (int)ch[i].lines.size(), bytes)) {
                p.chunks.push_back({i, (int)(p.lines.size() + blank), p.lines.size(), p.bytes});
                for (int b = 0; b < blank; b++)
                    p.add(b == blank - 1 && ch[i].gap && blank == 1 ? *ch[i].gap : "");
                for (const std::string &l : ch[i].lines) p.add(l);
                i++;
                continue;
            }
            if (p.empty()) {
                // A block longer than a part on its own: as much as fits here.
                size_t n = 0;
                int b = 0;
                while (n < ch[i].lines.size() && p.fits((int)n + 1, b + p.line_bytes(ch[i].lines[n])))
                    b += p.line_bytes(ch[i].lines[n++]);
                n = std::max<size_t>(n, 1);
                chunk rest;
                rest.lines.assign(ch[i].lines.begin() + n, ch[i].lines.end());
                ch[i].lines.resize(n);
                ch.insert(ch.begin() + i + 1, rest);
                continue;
            }
            // Rather end the part before the last heading in its second half.
            if (!ch[i].heading) {
                for (size_t j = p.chunks.size(); j-- > 1;) {
                    const placed &pl = p.chunks[j];
                    if (pl.line < PART_LINES / 2) break;
                    if (!ch[pl.chunk].heading) continue;
                    p.lines.resize(pl.lines_before);
                    p.bytes = pl.bytes_before;
                    i = pl.chunk;
                    p.chunks.resize(j);
                    break;
                }
            }
            break;
        }
        for (const placed &pl : p.chunks)
            for (int a : ch[pl.chunk].anchors) {
                doc.headings[a].part = k;
                doc.headings[a].line = pl.line;
            }
        if (i < ch.size()) {
            link_ref on;
            on.doc = index;
            on.part = k + 1;
            p.lines.push_back("");
            p.lines.push_back(NEXT_PART + c.add_link(on));
        }
        doc.parts.push_back(p.lines);
    }
}

// The link's text: its marks around the part's name and, for a heading, its
// page and line.
std::string link_markup(const conversion &c, const link_ref &l) {
    const document &d = c.docs[l.doc];
    std::string s(1, (char)c.options.open);
    if (l.heading >= 0) {
        const heading_info &h = d.headings[l.heading];
        s += d.names[h.part] + " " + std::to_string(h.line / PAGE + 1) + " " + std::to_string(h.line % PAGE + 1);
    } else {
        s += d.names[std::min<size_t>(l.part, d.names.size() - 1)];
    }
    return s + (char)c.options.close;
}

std::string render_line(const conversion &c, const std::string &line) {
    std::string guarded = mkhelp_guard_marks(line, c.options.open, c.options.close), out;
    for (size_t i = 0; i < guarded.size(); i++) {
        char ch = guarded[i];
        if (ch == '\x01' || ch == '\x05') {
            size_t end = guarded.find('\x02', i);
            size_t id = std::stoul(guarded.substr(i + 1, end - i - 1));
            std::string link = link_markup(c, c.links[id]);
            if (ch == '\x05') link.resize(std::max<size_t>(link.size(), c.link_widths[id]), ' ');
            out += link;
            i = end;
        } else {
            out += ch == '\x03' ? ' ' : ch;
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

void resolve(conversion &c, link_ref &l) {
    if (l.fragment.empty()) return;
    const document &d = c.docs[l.doc];
    for (int pass = 0; pass < 2 && l.heading < 0; pass++)
        for (size_t h = 0; h < d.headings.size() && l.heading < 0; h++)
            if ((pass ? mkhelp_lower(l.fragment) : l.fragment) == d.headings[h].slug) l.heading = (int)h;
    if (l.heading < 0)
        c.report(l.file, l.line, "no heading #" + l.fragment + " in " + d.path +
                 ": the link opens its first page");
}

// An input that no chain of links from START.TXT (or from HELP.TXT, which
// F1 opens anywhere) reaches: a reader never sees it.
void warn_unreached(conversion &c, const std::vector<std::string> &names, int start, size_t first_input,
                    size_t inputs) {
    std::vector<bool> reached(c.docs.size(), false);
    std::vector<int> todo{start};
    for (size_t d = 0; d < c.docs.size(); d++)
        if (names[d] == "HELP.TXT") todo.push_back((int)d);
    while (!todo.empty()) {
        int d = todo.back();
        todo.pop_back();
        if (reached[d]) continue;
        reached[d] = true;
        for (const link_ref &l : c.links)
            if (l.from == d && !reached[l.doc]) todo.push_back(l.doc);
    }
    for (size_t d = first_input; d < first_input + inputs; d++)
        if (!reached[d])
            c.report(c.docs[d].path, 1, "no link from START.TXT leads to this document: readers cannot open it"
                                        " (--index makes START.TXT a contents page with a link to every file)");
}

// START.TXT as an index: every document, after it its headings (levels 1
// to 3), each with its link.
void build_index(conversion &c, int index, size_t first_input, size_t inputs) {
    document &idx = c.docs[index];
    chunk title;
    title.heading = 1;
    title.lines = {"  Contents", "  \xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"};
    idx.chunks.push_back(title);
    for (size_t d = first_input; d < first_input + inputs; d++) {
        const document &doc = c.docs[d];
        size_t h0 = 0;
        std::string name = std::filesystem::path(doc.path).filename().string(), title_text;
        std::vector<char32_t> missing;
        title_text = mkhelp_pc_text(name, missing);
        if (!doc.headings.empty() && doc.headings[0].level == 1) title_text = doc.headings[h0++].text;
        link_ref top;
        top.doc = (int)d;
        chunk entry;
        entry.gap = "";
        for (const std::string &l : mkhelp_wrap(title_text + " " + c.add_link(top), MKHELP_WIDTH - 2,
                                                MKHELP_MAX_LINE - 2, c.link_widths))
            entry.lines.push_back("  " + l);
        idx.chunks.push_back(entry);
        for (size_t h = h0; h < doc.headings.size(); h++) {
            if (doc.headings[h].level < 1 || doc.headings[h].level > 3) continue;
            link_ref to;
            to.doc = (int)d;
            to.fragment = doc.headings[h].slug;
            to.heading = (int)h;
            std::string indent(2 + 2 * doc.headings[h].level, ' ');
            chunk e;
            for (const std::string &l : mkhelp_wrap(doc.headings[h].text + " " + c.add_link(to),
                                                    MKHELP_WIDTH - (int)indent.size(),
                                                    MKHELP_MAX_LINE - (int)indent.size(), c.link_widths))
                e.lines.push_back(indent + l);
            idx.chunks.push_back(e);
        }
    }
}

}  // namespace

mkhelp_result mkhelp_convert(const std::vector<mkhelp_input> &inputs, const mkhelp_options &options) {
    namespace fs = std::filesystem;
    conversion c;
    c.options = options;
    int start = 0;
    if (options.index) c.docs.push_back(document{"START.TXT", "", {}, {}, "START", {}, {}});
    size_t first_input = c.docs.size();
    for (const mkhelp_input &in : inputs) {
        document d;
        d.path = in.path;
        std::error_code ec;
        fs::path abs = fs::absolute(in.path, ec);
        d.key = (ec ? fs::path(in.path) : abs).lexically_normal().string();
        d.stem = mkhelp_stem(in.path);
        c.docs.push_back(d);
    }
    if (c.docs.empty()) return {};
    // The inputs' common folder: a link from "/" starts there.
    for (size_t d = first_input; d < c.docs.size(); d++) {
        fs::path dir = fs::path(c.docs[d].key).parent_path();
        if (d == first_input) {
            c.root = dir.string();
            continue;
        }
        fs::path common, root = c.root;
        auto a = root.begin(), b = dir.begin();
        for (; a != root.end() && b != dir.end() && *a == *b; ++a, ++b) common /= *a;
        c.root = common.string();
    }
    for (size_t i = 0; i < inputs.size(); i++) layout_document(c, (int)(first_input + i), inputs[i].text);

    // Names: START.TXT first, then every document in input order, HELP.TXT
    // when no input took it, then the further parts.
    std::set<std::string> taken{"START.TXT"};
    std::vector<std::string> primary(c.docs.size());
    if (!c.docs.empty()) primary[start] = "START.TXT", c.docs[start].stem = "START";
    for (size_t d = 0; d < c.docs.size(); d++)
        if ((int)d != start) primary[d] = mkhelp_name(c.docs[d].stem, taken);
    if (!taken.count("HELP.TXT")) {
        document help{"HELP.TXT", "", {}, {}, "HELP", {}, {}};
        c.docs.push_back(help);
        primary.push_back(mkhelp_name("HELP", taken));
        size_t reports = c.reports.size();
        layout_document(c, (int)c.docs.size() - 1, HELP_PAGE);
        c.reports.resize(reports);
        link_ref home;
        home.from = (int)c.docs.size() - 1;
        home.doc = start;
        c.docs.back().chunks.push_back(chunk{{"  " + c.add_link(home)}, std::string(), 0, {}});
    }
    c.current = start;
    if (options.index) build_index(c, start, first_input, inputs.size());
    for (link_ref &l : c.links) resolve(c, l);
    warn_unreached(c, primary, start, first_input, inputs.size());
    for (size_t d = 0; d < c.docs.size(); d++) paginate(c, (int)d);
    for (size_t d = 0; d < c.docs.size(); d++) {
        c.docs[d].names = {primary[d]};
        for (size_t k = 1; k < c.docs[d].parts.size(); k++)
            c.docs[d].names.push_back(mkhelp_part_name(c.docs[d].stem, taken, (int)k + 1));
    }

    mkhelp_result r;
    for (document &d : c.docs)
        for (size_t k = 0; k < d.parts.size(); k++) {
            mkhelp_file f;
            f.name = d.names[k];
            for (const std::string &l : d.parts[k]) f.bytes += render_line(c, l) + "\r\n";
            // 4000 bytes would be a screen image.
            if (f.bytes.size() + sizeof MKHELP_MARK - 1 == 4000) f.bytes += "\r\n";
            f.bytes += MKHELP_MARK;
            r.files.push_back(f);
        }
    r.reports = c.reports;
    return r;
}

bool mkhelp_made(const std::string &bytes) { return bytes.find(MKHELP_MARK) != std::string::npos; }
