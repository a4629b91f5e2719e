// Replays every fuzz seed and every saved fuzz finding through the fuzz
// entry points in the sanitizer build, so they run in every test pass even
// where clang and libFuzzer are missing.  A broken invariant aborts with its
// message; a finding turned into a fix also gets its own case below.
#include "tests/fuzz/fuzz.h"
#include "platform/sim/sim.h"
#include <gtest/gtest.h>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string source_dir() {
    const char *s = getenv("POPHELP_SOURCE");
    return s ? s : ".";
}

// Contents of every file in a directory (none when it does not exist).
std::vector<std::string> inputs(const std::string &dir) {
    std::vector<std::string> out;
    DIR *d = opendir(dir.c_str());
    if (!d) return out;
    while (dirent *e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        std::ifstream f(dir + "/" + e->d_name, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        out.push_back(s.str());
    }
    closedir(d);
    return out;
}

int replay(const std::string &target, int (*fn)(const uint8_t *, size_t)) {
    int n = 0;
    for (const char *kind : {"corpus", "regressions"})
        for (const std::string &in : inputs(source_dir() + "/tests/fuzz/" + kind + "/" + target)) {
            EXPECT_EQ(fn((const uint8_t *)in.data(), in.size()), 0);
            n++;
        }
    sim_idle_hook = nullptr;
    return n;
}

}  // namespace

TEST(fuzz_replay, document_inputs_load_and_resolve_cleanly) {
    EXPECT_GT(replay("document", fuzz_document), 0) << "no seeds found under " << source_dir();
}

TEST(fuzz_replay, screen_inputs_walk_their_links_cleanly) {
    EXPECT_GT(replay("screen", fuzz_screen), 0) << "no seeds found under " << source_dir();
}

TEST(fuzz_replay, key_sequences_end_on_esc_with_the_page_shown) {
    EXPECT_GT(replay("keys", fuzz_keys), 0) << "no seeds found under " << source_dir();
}

// The empty input of each target: an empty document, a blank page, no keys.
TEST(fuzz_replay, empty_inputs) {
    EXPECT_EQ(fuzz_document(nullptr, 0), 0);
    EXPECT_EQ(fuzz_screen(nullptr, 0), 0);
    EXPECT_EQ(fuzz_keys(nullptr, 0), 0);
    sim_idle_hook = nullptr;
}
