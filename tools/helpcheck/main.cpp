// helpcheck: reads a help set the way the viewer does and reports every link
// that leads nowhere and every document that the viewer would cut short.
#include "tools/helpcheck/helpcheck.h"
#include "tools/helpcheck/hostpath.h"
#include <cstdio>
#include <cstring>

static const char usage[] =
    "usage: helpcheck DIR\n"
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
    "  text files of exactly 4000 bytes, which are shown as screen images.\n"
    "Exit code 0 when nothing but warnings was reported, 1 otherwise.\n";

int main(int argc, char **argv) {
    if (argc != 2 || !strcmp(argv[1], "--help") || !strcmp(argv[1], "-h")) {
        bool asked = argc == 2;
        fputs(usage, asked ? stdout : stderr);
        return asked ? 0 : 1;
    }
    std::string root;
    if (!host_root(argv[1], root)) {
        fprintf(stderr, "helpcheck: %s is not a directory\n", argv[1]);
        return 1;
    }
    helpcheck_result r = check_help_set(root);
    for (const std::string &line : r.reports) printf("%s\n", line.c_str());
    size_t problems = r.reports.size() - (size_t)r.warnings;
    fprintf(stderr, "helpcheck: %d documents, %d links, %zu problems", r.documents, r.links, problems);
    if (r.warnings) fprintf(stderr, ", %d warnings", r.warnings);
    fputc('\n', stderr);
    return problems == 0 ? 0 : 1;
}
