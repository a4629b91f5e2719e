// Replays POPCFG's fuzz seeds and saved findings in the g++ build.  A test
// program of its own: POPCFG's host entry brings its own DOS file calls,
// which the simulated PC of the other tests also defines.
#include "tests/fuzz/replay.h"

int fuzz_popcfg(const uint8_t *data, size_t size);

TEST(fuzz_replay, popcfg_refuses_without_change_and_changes_only_the_settings) {
    EXPECT_GT(fuzz_replay::replay("popcfg", fuzz_popcfg), 0)
        << "no seeds found under " << fuzz_replay::source_dir();
    EXPECT_EQ(fuzz_popcfg(nullptr, 0), 0);     // no arguments, an empty POPHELP.COM
}
