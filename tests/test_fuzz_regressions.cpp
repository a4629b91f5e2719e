// Replays every fuzz seed and every saved fuzz finding through the fuzz
// entry points in the sanitizer build, so they run in every test pass even
// where clang and libFuzzer are missing.  A broken invariant aborts with its
// message; a finding turned into a fix also gets its own case below.
#include "tests/fuzz/fuzz.h"
#include "tests/fuzz/replay.h"
#include "platform/sim/sim.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

int mkscreen_main(int argc, char **argv);

namespace {

using fuzz_replay::source_dir;

int replay(const std::string &target, int (*fn)(const uint8_t *, size_t)) {
    int n = fuzz_replay::replay(target, fn);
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

TEST(fuzz_replay, resident_popups_leave_the_program_as_it_was) {
    EXPECT_GT(replay("resident", fuzz_resident), 0) << "no seeds found under " << source_dir();
}

TEST(fuzz_replay, captured_screens_become_noname_and_come_back) {
    EXPECT_GT(replay("capture", fuzz_capture), 0) << "no seeds found under " << source_dir();
}

TEST(fuzz_replay, help_sets_are_checked_alike_twice_without_change) {
    EXPECT_GT(replay("helpcheck", fuzz_helpcheck), 0) << "no seeds found under " << source_dir();
}

TEST(fuzz_replay, screen_descriptions_make_4000_bytes_or_one_refusal) {
    EXPECT_GT(replay("mkscreen", fuzz_mkscreen), 0) << "no seeds found under " << source_dir();
}

TEST(fuzz_replay, terminal_bytes_make_the_same_keys_however_read) {
    EXPECT_GT(replay("termkeys", fuzz_termkeys), 0) << "no seeds found under " << source_dir();
}

#ifdef POPHELP_FUZZ_MKHELP
TEST(fuzz_replay, markdown_becomes_a_help_set_helpcheck_passes) {
    EXPECT_GT(replay("mkhelp", fuzz_mkhelp), 0) << "no seeds found under " << source_dir();
    EXPECT_EQ(fuzz_mkhelp(nullptr, 0), 0);
}
#endif

// The empty input of each target: an empty document, a blank page, no keys,
// a plain start-up, a blank application screen, no help set, an empty
// description, no bytes.
TEST(fuzz_replay, empty_inputs) {
    EXPECT_EQ(fuzz_document(nullptr, 0), 0);
    EXPECT_EQ(fuzz_screen(nullptr, 0), 0);
    EXPECT_EQ(fuzz_keys(nullptr, 0), 0);
    EXPECT_EQ(fuzz_resident(nullptr, 0), 0);
    EXPECT_EQ(fuzz_capture(nullptr, 0), 0);
    EXPECT_EQ(fuzz_helpcheck(nullptr, 0), 0);
    EXPECT_EQ(fuzz_mkscreen(nullptr, 0), 0);
    EXPECT_EQ(fuzz_termkeys(nullptr, 0), 0);
    sim_idle_hook = nullptr;
}

// ---------------------------------------------------------------- findings
// mkscreen kept its screen between runs: a second description in the same
// process went on below the first one's rows (and soon had "more than 25").
TEST(fuzz_findings, mkscreen_starts_every_description_at_the_top) {
    fuzz::claim_root("mkscreen twice");
    std::string in = fuzz::root() + "/TWICE.TXT", out = fuzz::root() + "/TWICE.SCR";
    fuzz::write_file("TWICE.TXT", "First row\n@attr 1E\nSecond row\n");
    std::string prog = "mkscreen";
    char *argv[] = {&prog[0], &in[0], &out[0], nullptr};
    std::string made[2];
    for (std::string &m : made) {
        ASSERT_EQ(mkscreen_main(3, argv), 0);
        std::ifstream f(out, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        m = s.str();
    }
    ASSERT_EQ(made[0].size(), 4000u);
    EXPECT_EQ(made[1], made[0]);
    EXPECT_EQ(made[1].substr(0, 9), std::string("F\x07i\x07r\x07s\x07t", 9));
    EXPECT_EQ((uint8_t)made[1][160 * 2 + 1], 0x1E) << "the third row in the attribute set before it";
}
