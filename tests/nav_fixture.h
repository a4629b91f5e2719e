// Test helpers for the navigation tests: a viewer started on a help set of
// the test's own, message boxes answered and recorded, beeps counted, keys
// fed one at a time to a waiting viewer.
#pragma once
#include "tests/support.h"
#include "docs/docs.h"
#include "display/display.h"
#include "viewer/viewer.h"
#include "resident/resident.h"
#include "display/text.h"
#include <gtest/gtest.h>
#include <deque>
#include <string>
#include <vector>

namespace nav {

// ---------------------------------------------------------------- keyboard side
// Called at every empty keyboard poll.  A box on the screen is answered with
// a blank (and recorded once); otherwise the next scripted key goes in once
// the viewer sits in a wait loop (two empty polls with nothing happening in
// between: no port, video or file read), never into the look-ahead that
// beep and get_key use to discard keys, nor between two documents a search
// reads.
inline std::vector<std::string> boxes;
inline std::deque<uint16_t> script;
inline bool just_fed;
inline int box_copies = -1;
inline size_t snap_ports;
inline int snap_copies = -1;
inline int snap_reads = -1;
inline long idle_polls;


inline void keyboard_hook() {
    if (just_fed) {
        just_fed = false;
        snap_ports = sim_ports.size();
        snap_copies = sim_video_copies;
        snap_reads = sim_dos_reads;
        return;
    }
    std::string msg = box_message();
    if (!msg.empty()) {
        if (sim_video_copies != box_copies) boxes.push_back(msg);
        box_copies = sim_video_copies;
        sim_key(sim_ch(' '));
        just_fed = true;
        return;
    }
    if (!script.empty() && sim_ports.size() == snap_ports && sim_video_copies == snap_copies &&
        sim_dos_reads == snap_reads) {
        sim_key(script.front());
        script.pop_front();
        just_fed = true;
        return;
    }
    snap_ports = sim_ports.size();
    snap_copies = sim_video_copies;
    snap_reads = sim_dos_reads;
    if (++idle_polls > 200000) sim_fatal("the viewer waits for a key that the test never sends");
}

// Beeps so far: each one programs timer channel 2 three times.
inline int beeps() {
    int n = 0;
    for (const sim_port_io &io : sim_ports)
        if (io.out && io.port == 0x43 && io.value == 0xB6) n++;
    return n / 3;
}

// Runs the viewer loop over the given keys (Esc is added at the end).
inline int16_t run_keys(std::initializer_list<uint16_t> keys) {
    script.assign(keys.begin(), keys.end());
    script.push_back(sim_ch(0x1B));
    int16_t code = viewer_loop();
    EXPECT_TRUE(script.empty()) << "keys left over";
    return code;
}

inline const uint16_t ENTER = sim_ch('\r');
inline const uint16_t LEFT = sim_ext(0x4B), RIGHT = sim_ext(0x4D), UP = sim_ext(0x48), DOWN = sim_ext(0x50);
inline const uint16_t F1 = sim_ext(0x3B), CTRL_HOME = sim_ext(0x77), ALT_P = sim_ext(0x19);

// ---------------------------------------------------------------- screen side
inline std::string row(int r) { return sim_row_text(r); }
inline std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}
// The document name shown on the status line of a text page.
inline std::string status_name() {
    std::string s = sim_row_text(24);
    size_t at = s.find("FILE: ");
    if (at == std::string::npos) return "";
    return trimmed(s.substr(at + 6, 66 - (at + 6)));
}

// A 4000-byte screen image: rows of text (blank-filled) in attribute 07h.
inline std::string screen_image(const std::vector<std::pair<int, std::string>> &rows, uint8_t attr = 0x07) {
    std::string img(4000, 0);
    for (int i = 0; i < 2000; i++) img[2 * i] = ' ', img[2 * i + 1] = (char)attr;
    for (const auto &r : rows)
        for (size_t c = 0; c < r.second.size(); c++) img[r.first * 160 + 2 * c] = r.second[c];
    return img;
}

// The history, newest first, as "NAME@DIR".
inline std::vector<std::string> history() {
    std::vector<std::string> out;
    for (hist_node *r = hist_newest; r; r = hist_at(r->prev)) out.push_back(std::string(r->text) + "@" + text_after(r->text));
    return out;
}

// ---------------------------------------------------------------- the viewer
// What start-up and a popup leave behind, with C:\dir of root current: the
// settings, the adapter, home and help directory read from DOS, an empty
// history; message boxes answered and the scripted keys fed.
inline void boot_viewer(const std::string &root, const std::string &dir = "") {
    boot_with(root, dir);
    boxes.clear();
    script.clear();
    just_fed = false;
    box_copies = snap_copies = snap_reads = -1;
    idle_polls = 0;
    sim_idle_hook = keyboard_hook;
    apply_config();
    detect_adapter();
    quiet = 0;
    crit_flag = 0;
    get_dir(home_dir);
    get_dir(help_dir);
    history_reset();
    sel_first = sel_last = nullptr;
}

// The same with START.TXT shown, on a help set of the test's own.
struct viewer : ::testing::Test {
    std::string root = temp_dir();

    void start(const std::string &dir = "", bool load = true) {
        boot_viewer(root, dir);
        if (load) go_start();
    }
    void TearDown() override { sim_idle_hook = nullptr; }
    void file(const std::string &name, const std::string &bytes) { write_file(root, name, bytes); }
};

}  // namespace nav
