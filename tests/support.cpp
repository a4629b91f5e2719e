// Small helpers shared by the host tests.
#include "tests/support.h"
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

// Every directory made, removed when the test program ends (failed tests
// included) unless POPHELP_KEEP is set, for a look at what a test left.
static std::vector<std::string> made_dirs;

static void remove_made_dirs() {
    // An empty POPHELP_KEEP counts as unset, so the directories still go.
    if (getenv("POPHELP_KEEP") && *getenv("POPHELP_KEEP")) return;
    for (const std::string &d : made_dirs) {
        // With an error_code a failed removal is noted here instead of thrown; an exception
        // leaving an exit handler would end in terminate.
        std::error_code ignored;
        std::filesystem::remove_all(d, ignored);
    }
}

std::string temp_dir() {
    const char *base = getenv("TMPDIR");
    std::string tmpl = std::string(base ? base : "/tmp") + "/pophelp-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so it needs a writable, zero-terminated copy.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data())) sim_fatal("mkdtemp failed");
    if (made_dirs.empty()) atexit(remove_made_dirs);
    made_dirs.push_back(buf.data());
    return std::string(buf.data());
}

void write_file(const std::string &dir, const std::string &name, const std::string &bytes) {
    std::string path = dir + "/" + name;
    for (size_t i = dir.size() + 1; i < path.size(); i++)
        if (path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
    FILE *f = fopen(path.c_str(), "wb");
    if (!f) sim_fatal("cannot write test file");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

void boot_with(const std::string &root, const std::string &dir) {
    sim_reset();
    sim_map_drive('C', root);
    sim_set_current('C', dir);
}

std::string screen_dump(uint16_t seg) {
    std::string out;
    for (int r = 0; r < 25; r++) out += sim_row_text(r, seg) + "\n";
    return out;
}

std::string box_message() {
    std::string row = sim_row_text(12);
    size_t hit = row.find(" -- HIT ANY KEY TO CONTINUE");
    if (hit == std::string::npos) return "";
    // Searching backwards finds the frame character nearest the prompt; the 2 steps over it and
    // the cell after it.
    size_t left = row.rfind('\xBA', hit);
    return row.substr(left + 2, hit - left - 2);
}
