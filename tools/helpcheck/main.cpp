// helpcheck: reads a help set the way the viewer does and reports every link
// that leads nowhere and every document that the viewer would cut short.
#include "tools/helpcheck/helpcheck.h"
#include "tools/helpcheck/hostpath.h"
#include "tools/common/marks.h"
#include <cstdio>
#include <cstring>
#include <string>

// The text goes to stdout for --help and to stderr for a bad command line, so its line breaks and
// indents are printed as they stand here.
static const char usage[] =
    "usage: helpcheck [--marks XY] DIR\n"
    "Checks the help set in DIR as the viewer reads it: from START.TXT and\n"
    "HELP.TXT, following every link (CD links included), then every other\n"
    "document (.TXT files and screen images) in DIR and below.  Reports,\n"
    "with file and line:\n"
    "  links to a document that is not there (the three-letter subdirectory\n"
    "  rule included), a page and line past the end, a search text that does\n"
    "  not occur, a CD directory that is missing or has no START.TXT;\n"
    "  documents the viewer cuts short: over 400 lines, over 19,999 bytes\n"
    "  of line storage, lines over 255 characters after tab expansion, link\n"
    "  names over 79 characters;\n"
    "  names that are not 8.3 DOS names, in links and among the files, with\n"
    "  what DOS opens instead (it cuts each part to 8 letters, a dot and 3);\n"
    "  a link mark with no closing mark after it on its line (a warning:\n"
    "  it may be meant as plain text);\n"
    "  text files of exactly 4000 bytes, which are shown as screen images;\n"
    "  documents no link leads to from START.TXT or HELP.TXT (a warning: a\n"
    "  program may open them itself).\n"
    "  --marks XY  the link marks of the POPHELP.COM that shows the set\n"
    "              (POPCFG MARKS=), as two characters or two hex bytes\n"
    "              (3C,3E); < and > unless given\n"
    "Exit code 0 when nothing but warnings was reported, 1 otherwise.\n";

// One takes the singular and zero the plural, as in "0 problems".
static const char *plural(size_t n, const char *one, const char *more) { return n == 1 ? one : more; }

int main(int argc, char **argv) {
    // Zeros stand for the marks POPHELP.COM ships with, so they must reach check_help_set
    // unchanged when --marks is not given.
    uint8_t open = 0, close = 0;
    std::string dir;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        // Arguments are handled from left to right, so a bad one before --help ends the run first,
        // with exit code 1.
        if (a == "--help" || a == "-h") {
            fputs(usage, stdout);
            return 0;
        }
        if (a == "--marks") {
            if (i + 1 >= argc) {
                fprintf(stderr, "helpcheck: --marks needs a value\n");
                return 1;
            }
            // Stepping i here uses up the value, which would otherwise be taken for DIR on the
            // next pass.
            std::string v = argv[++i];
            if (!parse_mark_pair(v, open, close)) {
                fprintf(stderr, "helpcheck: --marks %s: two different characters of the PC set,"
                                " or two hex bytes (as in [] or 3C,3E)\n", v.c_str());
                return 1;
            }
        } else if (dir.empty() && !(a.size() > 1 && a[0] == '-')) {
            // A second directory or an unknown option falls through to the usage text, while a
            // lone "-" counts as a directory name.
            dir = a;
        } else {
            fputs(usage, stderr);
            return 1;
        }
    }
    // This catches an empty argument as well as a missing one, since storing "" leaves dir empty.
    if (dir.empty()) {
        fputs(usage, stderr);
        return 1;
    }
    std::string root;
    // check_help_set needs an absolute root; host_root supplies it and drops trailing slashes,
    // which the prefix comparison in host_file relies on.
    if (!host_root(dir.c_str(), root)) {
        fprintf(stderr, "helpcheck: %s is not a directory\n", dir.c_str());
        return 1;
    }
    helpcheck_result r = check_help_set(root, open, close);
    // Reports go to stdout and the summary to stderr, so redirected output holds nothing but
    // report lines.
    for (const std::string &line : r.reports) printf("%s\n", line.c_str());
    // Warnings are among the reports, so 5 reports with 2 warnings make 3 problems. The count is
    // unsigned, so warnings must never exceed the number of reports.
    size_t problems = r.reports.size() - (size_t)r.warnings;
    fprintf(stderr, "helpcheck: %d %s, %d %s, %zu %s", r.documents, plural(r.documents, "document", "documents"),
            r.links, plural(r.links, "link", "links"), problems, plural(problems, "problem", "problems"));
    if (r.warnings) fprintf(stderr, ", %d %s", r.warnings, plural(r.warnings, "warning", "warnings"));
    fputc('\n', stderr);
    // Warnings alone still give exit code 0.
    return problems == 0 ? 0 : 1;
}
