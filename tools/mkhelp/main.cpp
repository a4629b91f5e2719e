// mkhelp: a PopHelp help set from a project's Markdown documents.
#include "tools/mkhelp/mkhelp.h"
#include "tools/common/marks.h"
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

static const char usage[] =
    "usage: mkhelp [-o DIR] [--index] [--marks XY] [--force] FILE.md...\n"
    "Turns Markdown documents (as GitHub reads them) into a PopHelp help set\n"
    "in DIR (default: help, made if missing).  mkhelp replaces the files it\n"
    "made before and leaves other files alone, but it writes nothing into a\n"
    "DIR that holds a .TXT file it did not make (a help set made by hand)\n"
    "unless --force is given.\n"
    "\n"
    "  -o DIR      where the help set goes\n"
    "  --force     write into DIR even over .TXT files mkhelp did not make\n"
    "  --index     START.TXT lists every document and its headings (levels\n"
    "              1-3), each with its link; without it START.TXT is the\n"
    "              first FILE\n"
    "  --marks XY  the link marks of the POPHELP.COM that will show the set\n"
    "              (POPCFG MARKS=), as two characters or two hex bytes\n"
    "              (3C,3E); < and > unless given\n"
    "\n"
    "Each FILE becomes one document named from its base name, in 8.3 form:\n"
    "upper case, letters, digits, - and _ only, cut to 8 (README.md is\n"
    "README.TXT); a name already taken, in the order of the FILEs, gets a\n"
    "number (README1.TXT).  HELP.TXT (F1) is a page of keys written by mkhelp\n"
    "unless a FILE is named help.md.  A document longer than a part (360 lines,\n"
    "the last a link can reach, and under 20,000 bytes) is split before a\n"
    "heading, else between blocks, into NAME#2.TXT, NAME#3.TXT ... with links\n"
    "to the previous and next part.\n"
    "\n"
    "The page: text wrapped to 78 columns after a margin of 2; a level 1\n"
    "heading underlined with a double line and begun on a new page (24\n"
    "lines), level 2 with a single line; no heading is left at the foot of a\n"
    "page without the first lines of text after it.  Lists with bullets or\n"
    "numbers, task lists with [ ] and [x], code indented and as written (a\n"
    "line past 255 columns continues on the next), tables in box lines,\n"
    "their cells wrapped to fit 78 columns (wider, up to 255, only when the\n"
    "columns cannot have a few characters each), block quotes behind a bar,\n"
    "images as [image: their text], struck-out text as [deleted: text],\n"
    "footnotes as [1] with a link to their text at the end.\n"
    "\n"
    "HTML as a browser shows it: tags dropped and their text kept, <br> a\n"
    "line break, <img alt=...> as [image: alt], <a href> a link, name= and\n"
    "id= anchors links can land on, block tags (p, div, h1-h6 ...) between\n"
    "paragraphs, an HTML heading a heading.  Words in angle brackets that\n"
    "are no HTML tag stay text, and so does all code.\n"
    "\n"
    "Links: to another FILE, \"text <NAME.TXT>\"; to a heading (#anchor,\n"
    "other.md#anchor, GitHub's anchors), \"text <NAME.TXT page line>\"; a link\n"
    "starting with / starts from the FILEs' common folder.  Any other link\n"
    "shows its address as text: \"text (https://...)\".  An open\n"
    "mark in the text shows as \xC2\xAB (and the close mark after it as \xC2\xBB), so no text\n"
    "becomes a link: #include <stdio.h> reads #include \xC2\xABstdio.h\xC2\xBB.\n"
    "\n"
    "Characters: curly quotes become straight ones, dashes - and --, the\n"
    "ellipsis ..., a non-breaking space a blank; letters of the PC character\n"
    "set stay, others become their plain letter (r for r with a caron);\n"
    "invisible selectors and joiners go.  Any other character becomes ? and\n"
    "is reported on stderr, once a FILE, on the line it first stands, as\n"
    "FILE:LINE: character U+XXXX has no equivalent in the PC character set\n"
    "(as are links to a heading that is not there, cut code lines and a\n"
    "FILE no link from START.TXT leads to).\n"
    "Reports leave the exit code 0: the help set is written and complete.\n"
    "Exit code 1 when a FILE cannot be read, DIR cannot be written, or the\n"
    "arguments are wrong.  Check the result with helpcheck DIR.\n";

static int wrong(const char *what) {
    fprintf(stderr, "mkhelp: %s (mkhelp --help tells more)\n", what);
    return 1;
}

// MARKS as two characters (UTF-8, in the PC set) or two hex bytes.
static bool parse_marks(const std::string &arg, uint8_t &open, uint8_t &close) {
    uint8_t o, c;
    if (!parse_mark_pair(arg, o, c)) return false;
    // Marks inside a link's name or numbers would break the links written.
    for (int m : {o, c})
        if (m <= 0x20 || isalnum(m) || strchr("._-#", m)) return false;
    open = o;
    close = c;
    return true;
}

// The first .TXT file in dir (in name order) that mkhelp did not write,
// "" when there is none.
static std::string authors_file(const std::string &dir) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code ec;
    for (const fs::directory_entry &e : fs::directory_iterator(dir, ec)) {
        std::string ext = e.path().extension().string();
        for (char &ch : ext) ch = (char)toupper((unsigned char)ch);
        if (ext == ".TXT" && e.is_regular_file(ec)) names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    for (const std::string &n : names) {
        std::ifstream in(fs::path(dir) / n, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        if (!mkhelp_made(s.str())) return n;
    }
    return "";
}

int main(int argc, char **argv) {
    namespace fs = std::filesystem;
    mkhelp_options options;
    std::string dir = "help";
    std::vector<std::string> files;
    bool force = false;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            fputs(usage, stdout);
            return 0;
        } else if (a == "-o" || a == "--marks") {
            if (i + 1 >= argc) return wrong((a + " needs a value").c_str());
            std::string v = argv[++i];
            if (a == "-o") {
                dir = v;
            } else if (!parse_marks(v, options.open, options.close)) {
                return wrong(("--marks " + v + ": two different characters of the PC set, no blank,"
                              " letter, digit, '.', '-', '_' or '#' (as in [] or 3C,3E)").c_str());
            }
        } else if (a == "--index") {
            options.index = true;
        } else if (a == "--force") {
            force = true;
        } else if (a.size() > 1 && a[0] == '-') {
            return wrong(("unknown option " + a).c_str());
        } else {
            files.push_back(a);
        }
    }
    if (files.empty()) {
        fputs(usage, stderr);
        return 1;
    }
    std::vector<mkhelp_input> inputs;
    for (const std::string &f : files) {
        std::ifstream in(f, std::ios::binary);
        std::stringstream s;
        if (in) s << in.rdbuf();
        if (!in || fs::is_directory(f)) {
            fprintf(stderr, "mkhelp: cannot read %s: %s\n", f.c_str(),
                    fs::is_directory(f) ? "it is a directory" : strerror(errno));
            return 1;
        }
        inputs.push_back({f, s.str()});
    }
    mkhelp_result r = mkhelp_convert(inputs, options);
    for (const std::string &rep : r.reports) fprintf(stderr, "%s\n", rep.c_str());
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir)) {
        fprintf(stderr, "mkhelp: cannot make the directory %s: %s\n", dir.c_str(),
                ec ? ec.message().c_str() : "a file of that name is there");
        return 1;
    }
    if (!force) {
        std::string theirs = authors_file(dir);
        if (!theirs.empty()) {
            fprintf(stderr, "mkhelp: %s holds %s, which mkhelp did not make: nothing written"
                    " (give another directory with -o, or --force to write over its files)\n",
                    dir.c_str(), theirs.c_str());
            return 1;
        }
    }
    for (const mkhelp_file &f : r.files) {
        std::string path = (fs::path(dir) / f.name).string();
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(f.bytes.data(), (std::streamsize)f.bytes.size());
        out.close();
        if (!out) {
            fprintf(stderr, "mkhelp: cannot write %s: %s\n", path.c_str(), strerror(errno));
            return 1;
        }
    }
    fprintf(stderr, "mkhelp: %zu files in %s\n", r.files.size(), dir.c_str());
    return 0;
}
