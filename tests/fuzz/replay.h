// Replaying fuzz inputs in the g++ test build: every seed and saved finding
// of a target through its entry point.
#pragma once
#include <gtest/gtest.h>
#include <dirent.h>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fuzz_replay {

inline std::string source_dir() {
    const char *s = getenv("POPHELP_SOURCE");
    return s ? s : ".";
}

// Contents of every file in a directory (none when it does not exist).
inline std::vector<std::string> inputs(const std::string &dir) {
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

// The inputs of tests/fuzz/corpus/TARGET and tests/fuzz/regressions/TARGET,
// each through fn; how many there were.
inline int replay(const std::string &target, int (*fn)(const uint8_t *, size_t)) {
    int n = 0;
    for (const char *kind : {"corpus", "regressions"})
        for (const std::string &in : inputs(source_dir() + "/tests/fuzz/" + kind + "/" + target)) {
            EXPECT_EQ(fn((const uint8_t *)in.data(), in.size()), 0);
            n++;
        }
    return n;
}

}  // namespace fuzz_replay
