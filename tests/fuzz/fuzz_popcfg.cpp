// Fuzz target: POPCFG through its host entry.  Input: the arguments (up to
// the first LF, split at bytes 01h; a "/" only in the word "/?"), then the
// bytes of POPHELP.COM in the directory it runs in.  A refusal (exit code 1,
// every line "POPCFG: ...") leaves the file as it was; success means the
// file held exactly one configuration record, and only that record's seven
// setting bytes may change, only when a setting was given, and a second
// run without settings prints the same settings.  Every line fits in 79
// columns; a line too wide goes on over lines indented by two.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

int popcfg_main(int argc, char **argv);
int fuzz_popcfg(const uint8_t *data, size_t size);

namespace {

void check(bool cond, const char *what) {
    if (cond) return;
    fprintf(stderr, "fuzz check failed: %s\n", what);
    fflush(stderr);
    abort();
}

// A directory of its own (made once per process, removed at exit).
std::string dir;
void remove_dir() {
    unlink((dir + "/POPHELP.COM").c_str());
    rmdir(dir.c_str());
    unlink((dir + ".out").c_str());
}
const std::string &work_dir() {
    if (dir.empty()) {
        const char *base = getenv("TMPDIR");
        if (!base) base = access("/dev/shm", W_OK | X_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string tmpl = std::string(base) + "/pophelp-popcfg-XXXXXX";
        check(mkdtemp(&tmpl[0]) != nullptr, "mkdtemp failed");
        dir = tmpl;
        atexit(remove_dir);
    }
    return dir;
}

std::string slurp(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

void spit(const std::string &path, const std::string &bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << bytes;
    check((bool)f, "cannot write the program file");
}

// Lines of at most 79 columns, each ending in CR LF, the first beginning
// with `first` and the others with two blanks.
bool lines_fit(const std::string &out, const char *first) {
    for (size_t at = 0, n = 0; at < out.size(); n++) {
        size_t end = out.find("\r\n", at);
        if (end == std::string::npos || end - at > 79) return false;
        const char *begin = n == 0 ? first : "  ";
        if (out.compare(at, strlen(begin), begin) != 0) return false;
        at = end + 2;
    }
    return !out.empty();
}

struct outcome {
    int code;
    std::string out;
};

// popcfg ARGS in the work directory, its output (fd 1) caught.
outcome run(std::vector<std::string> args) {
    int back = open(".", O_RDONLY);
    check(back >= 0 && chdir(work_dir().c_str()) == 0, "cannot enter the work directory");
    fflush(stdout);
    // Beside the directory, so that no argument names it.
    std::string out_file = work_dir() + ".out";
    int saved = dup(1), out = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    check(saved >= 0 && out >= 0, "cannot catch the output");
    dup2(out, 1);
    close(out);
    std::vector<char *> argv;
    std::string prog = "popcfg";
    argv.push_back(&prog[0]);
    for (std::string &a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    outcome o;
    o.code = popcfg_main((int)argv.size() - 1, argv.data());
    dup2(saved, 1);
    close(saved);
    o.out = slurp(out_file);
    check(fchdir(back) == 0, "cannot go back");
    close(back);
    return o;
}

// A word of the command line (arguments joined, cut at blanks and tabs, up
// to a CR) that sets something.
bool has_setting(const std::vector<std::string> &args) {
    std::string tail;
    for (const std::string &a : args) tail += " " + a;
    tail = tail.substr(0, tail.find('\r'));
    std::string word;
    for (size_t i = 0; i <= tail.size(); i++) {
        char c = i < tail.size() ? tail[i] : ' ';
        if (c != ' ' && c != '\t') {
            word += (char)toupper((unsigned char)c);
            continue;
        }
        if (word == "MONO" || word.compare(0, 4, "KEY=") == 0 || word.compare(0, 7, "COLORS=") == 0 ||
            word.compare(0, 8, "COLOURS=") == 0 || word.compare(0, 6, "MARKS=") == 0)
            return true;
        word.clear();
    }
    return false;
}

}  // namespace

int fuzz_popcfg(const uint8_t *data, size_t size) {
    std::vector<std::string> args(1);
    size_t i = 0;
    for (; i < size && data[i] != '\n'; i++) {
        if (data[i] == 1) args.emplace_back();
        else if (data[i]) args.back() += (char)data[i];
    }
    if (i < size) i++;
    if (args.size() == 1 && args[0].empty()) args.clear();
    // Only the work directory's file: no path leads out of it.
    for (std::string &a : args)
        if (a != "/?")
            for (char &c : a) c = c == '/' ? '_' : c;
    std::string file = work_dir() + "/POPHELP.COM", before((const char *)data + i, size - i);
    spit(file, before);

    outcome o = run(args);
    std::string after = slurp(file);
    check(o.code == 0 || o.code == 1, "an exit code other than 0 and 1");
    check(after.size() == before.size(), "the file changed its size");
    if (o.code == 1) {
        check(after == before, "a refusal changed the file");
        check(!o.out.empty(), "a refusal said nothing");
        check(lines_fit(o.out, "POPCFG: "), "a refusal is not \"POPCFG: ...\" in lines that fit");
        return 0;
    }
    if (o.out.compare(0, 7, "POPCFG ") == 0) {       // the usage, for /?
        check(after == before, "the usage changed the file");
        return 0;
    }
    const char sig[] = "resident start";
    size_t at = before.find(sig), again = at == std::string::npos ? at : before.find(sig, at + 1);
    check(at != std::string::npos && again == std::string::npos, "success without exactly one record");
    check(at + 22 <= before.size() && before[at + 21] == 0, "success with a damaged record");
    for (size_t b = 0; b < before.size(); b++)
        if (b < at + 14 || b >= at + 21) check(after[b] == before[b], "a byte outside the settings changed");
    if (!has_setting(args)) check(after == before, "the file changed without a setting given");
    check(lines_fit(o.out, "KEY=") && o.out.find("COLORS=") != std::string::npos &&
              o.out.find("MARKS=") != std::string::npos,
          "success without the settings, in lines that fit");
    outcome shown = run({});
    check(shown.code == 0 && shown.out == o.out, "the settings read back differ from those printed");
    check(slurp(file) == after, "showing the settings changed the file");
    return 0;
}

#ifdef POPHELP_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) { return fuzz_popcfg(data, size); }
#endif
