// Test helpers for the documents tests: a machine booted on the test's own
// help set, with every message box recorded and answered with a blank.
#pragma once
#include "tests/support.h"
#include "docs/docs.h"
#include "display/display.h"
#include "display/text.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace docs_test {

inline std::vector<std::string> boxes;   // the message of every box shown
inline int answered_copy = -1;          // video copy of the box last answered


// At every empty keyboard poll: a newly shown box is recorded and answered.
inline void answer_boxes() {
    std::string msg = box_message();
    if (msg.empty() || sim_video_copies == answered_copy) return;
    boxes.push_back(msg);
    answered_copy = sim_video_copies;
    sim_key(sim_ch(' '));
}

inline std::string repeat(char c, size_t n) { return std::string(n, c); }

struct machine : ::testing::Test {
    std::string root = temp_dir();

    void SetUp() override { boot(); }
    void TearDown() override {
        sim_idle_hook = nullptr;
        quiet = 1;
    }
    // Power on with C:\dir current, the shipped settings and boxes shown.
    void boot(const std::string &dir = "") {
        boot_with(root, dir);
        apply_config();
        detect_adapter();
        quiet = 0;
        crit_flag = 0;
        boxes.clear();
        answered_copy = -1;
        sim_idle_hook = answer_boxes;
    }
    void file(const std::string &name, const std::string &bytes) { write_file(root, name, bytes); }
    // Our own critical-error handler, as a popup installs it.
    static void own_crit_handler() { dos_set_vector(0x24, isr_address(isr::crit)); }
};

}  // namespace docs_test
