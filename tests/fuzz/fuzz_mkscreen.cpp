// Fuzz target: mkscreen, run as `mkscreen IN OUT` on the input as IN.  It
// either writes a 4000-byte screen image and says nothing, or refuses with
// exit code 1, one "IN:LINE: why" line and no OUT.  A description of plain
// rows (printable ASCII and tabs, none beginning with @, at most 25 of at
// most 80 columns) is made into exactly those characters in attribute 07h.
#include "tests/fuzz/fuzz.h"
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

int mkscreen_main(int argc, char **argv);

using fuzz::check;

namespace {

std::string slurp(const std::string &path, bool *exists) {
    std::ifstream f(path, std::ios::binary);
    *exists = (bool)f;
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The rows of a plain description, or false when it is not one.
bool plain_rows(const std::string &in, std::vector<std::string> &rows) {
    std::istringstream lines(in);
    std::string text;
    while (std::getline(lines, text)) {
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (!text.empty() && text[0] == '@') return false;
        std::string row;
        for (char c : text) {
            if (c == '\t') {
                do row += ' '; while (row.size() % 8);
            } else if (c >= 0x20 && c < 0x7F && c != '{') {
                row += c;
            } else {
                return false;
            }
        }
        if (row.size() > 80) return false;
        rows.push_back(row);
    }
    return rows.size() <= 25;
}

}  // namespace

int fuzz_mkscreen(const uint8_t *data, size_t size) {
    std::string in((const char *)data, size);
    std::string in_path = fuzz::root() + "/IN.TXT", out_path = fuzz::root() + "/OUT.SCR",
                err_path = fuzz::root() + "/ERR";
    fuzz::claim_root("mkscreen");
    fuzz::write_file("IN.TXT", in);
    unlink(out_path.c_str());
    // Its messages go to a file, to be read.
    fflush(stderr);
    int saved = dup(2), err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    check(saved >= 0 && err >= 0, "cannot catch the messages");
    dup2(err, 2);
    close(err);
    std::string prog = "mkscreen";
    char *argv[] = {&prog[0], &in_path[0], &out_path[0], nullptr};
    int code = mkscreen_main(3, argv);
    fflush(stderr);
    dup2(saved, 2);
    close(saved);

    bool have_out, have_err;
    std::string out = slurp(out_path, &have_out), msg = slurp(err_path, &have_err);
    check(code == 0 || code == 1, "an exit code other than 0 and 1");
    if (code == 0) {
        check(have_out && out.size() == 4000, "made something other than 4000 bytes");
        check(msg.empty(), "a message with a screen made");
    } else {
        check(!have_out, "a refusal left an OUT file");
        std::string head = in_path + ":";
        check(msg.compare(0, head.size(), head) == 0 && msg.back() == '\n' &&
                  msg.find('\n') == msg.size() - 1,
              "a refusal is not one line naming IN");
        char *end = nullptr;
        long line = strtol(msg.c_str() + head.size(), &end, 10);
        size_t lines = 0;
        for (char c : in) lines += c == '\n';
        if (!in.empty() && in.back() != '\n') lines++;
        check(line >= 1 && (size_t)line <= lines && end && end[0] == ':' && end[1] == ' ',
              "a refusal names no line of IN");
    }
    std::vector<std::string> rows;
    if (!plain_rows(in, rows)) return 0;
    check(code == 0, "a plain description refused");
    for (int r = 0; r < 25; r++)
        for (int c = 0; c < 80; c++) {
            char want = r < (int)rows.size() && c < (int)rows[r].size() ? rows[r][c] : ' ';
            check(out[(r * 80 + c) * 2] == want && out[(r * 80 + c) * 2 + 1] == 0x07,
                  "a plain row is not its characters in attribute 07h");
        }
    return 0;
}

#ifdef POPHELP_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) { return fuzz_mkscreen(data, size); }
#endif
