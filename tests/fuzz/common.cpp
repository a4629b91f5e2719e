// Shared fuzz set-up: the scratch drive, a clean machine for every input, the
// document invariants, and an idle hook that answers message boxes.
#include "tests/fuzz/fuzz.h"
#include "platform/sim/sim.h"
#include "docs/docs.h"
#include "display/display.h"
#include "display/text.h"
#include "viewer/viewer.h"
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fuzz {

static void remove_tree(const std::string &path);
static void remove_root();

// Made on the first call and kept for the life of the process. The static string is built before
// atexit registers remove_root, so at exit remove_root runs while the string still exists.
const std::string &root() {
    static std::string dir;
    if (dir.empty()) {
        // Every input writes and reads its files here: memory (/dev/shm)
        // spares each execution a disk file system's journal.
        const char *base = getenv("TMPDIR");
        if (!base) base = access("/dev/shm", W_OK | X_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string tmpl = std::string(base) + "/pophelp-fuzz-XXXXXX";
        // mkdtemp writes the final name over the six X's in place, so it needs the string's own
        // writable buffer.
        if (!mkdtemp(&tmpl[0])) check(false, "mkdtemp failed");
        dir = tmpl;
        atexit(remove_root);
    }
    return dir;
}

// Deletes what lies below path but keeps path itself; the caller removes that if it wants to. A
// directory that cannot be opened counts as empty.
static void remove_tree(const std::string &path) {
    DIR *d = opendir(path.c_str());
    if (!d) return;
    while (dirent *e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        std::string p = path + "/" + name;
        struct stat st;
        // lstat, not stat: a symbolic link to a directory is unlinked as a link, and the walk
        // never leaves the tree.
        if (lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            remove_tree(p);
            rmdir(p.c_str());
        } else {
            unlink(p.c_str());
        }
    }
    closedir(d);
}

void clear_root() { remove_tree(root()); }

static std::string owner;
// owner starts empty, so the first claim of a named target also clears the root. Two targets
// taking turns empty it at each change; repeated inputs of one target keep their files.
bool claim_root(const char *target) {
    if (owner == target) return true;
    clear_root();
    owner = target;
    return false;
}

void write_file(const std::string &name, const std::string &bytes) {
    FILE *f = fopen((root() + "/" + name).c_str(), "wb");
    check(f != nullptr, "cannot write a file of the input");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

// Memory is not left holding the last input's files.
static void remove_root() {
    remove_tree(root());
    rmdir(root().c_str());
}

// A box waiting on the screen gets a blank; nothing else is typed.  A
// program that keeps polling after that is hung.
static long polls;
static void answer_boxes() {
    if (++polls > 200000) check(false, "waits for a key forever");
    if (sim_key_count() == 0) sim_key(sim_ch(' '));
}

void no_document() {
    page_kind = 0;
    scr_first = scr_last = nullptr;
    line_count = pool_used = 0;
    page_top = page_bottom = cur_line = 0;
    // -1 means no link is selected; column 0 is a valid start, and check_document() tests for >=
    // 0.
    link_start = link_end = -1;
    link_shown = hscroll = 0;
    doc_name[0] = search_text[0] = link_name[0] = link_arg[0] = 0;
    cur_file = nullptr;
    sel_first = sel_last = nullptr;
}

// Sets the current directory before get_dir() reads it into home_dir and help_dir. It also
// installs answer_boxes, so keys_begin() must come after boot(), or its script is never typed.
void boot() {
    sim_reset();
    sim_map_drive('C', root());
    sim_cache_lookups = true;            // the files stay as written until the next boot
    sim_set_current('C', "");
    apply_config();
    detect_adapter();
    quiet = 0;
    crit_flag = 0;
    no_document();
    fill_cells(0, shadow_screen, SCREEN_CELLS);
    history_reset();
    get_dir(home_dir);
    get_dir(help_dir);
    polls = 0;
    sim_idle_hook = answer_boxes;
}

// ---------------------------------------------------------------- key scripts
constexpr uint16_t IDLE = 0xFFFF;        // not a key: about three minutes pass
// BIOS key words: scan code in the high byte, ASCII in the low. A script byte picks an entry
// modulo the table's length, so with 25 entries 24 gives IDLE and 25 wraps to 0x1C0D (Enter).
// Adding or moving entries changes what saved inputs type.
const uint16_t key_table[] = {
    0x1C0D, 0x4D00, 0x4B00, 0x4800, 0x5000, 0x4900, 0x5100, 0x4700, 0x4F00,
    0x4E2B, 0x4A2D, 0x7300, 0x7400, 0x7700, 0x3B00, 0x1900, 0x2D78,
    0x2E03, 0x2004, 0x1205, 0x240A, 0x1312, 0x1F13, 0x2D18, IDLE,
};
constexpr size_t KEY_KINDS = sizeof key_table / sizeof key_table[0];

static const uint8_t *script;
static size_t script_len, script_pos;
static bool just_fed;
static size_t snap_ports;
static int snap_copies;
static void (*first_wait)();

// A key goes in only when the viewer sits in a wait loop (two empty polls
// with no output between), so no key lands in a discard.
static void type_keys() {
    if (++polls > 2000000) check(false, "the viewer never comes back to its key loop");
    // The poll after a key only renews the snapshots. With no output, poll 1 takes a snapshot,
    // poll 2 feeds a key, poll 3 skips and poll 4 feeds the next.
    if (just_fed) {
        just_fed = false;
    } else if (sim_ports.size() == snap_ports && sim_video_copies == snap_copies) {
        if (first_wait) {
            void (*f)() = first_wait;
            // Cleared before the call, so polls made from inside f cannot start it again.
            first_wait = nullptr;
            f();
        }
        // Past the end of the script every further wait gets Esc (0x011B), so nested screens can
        // all be left.
        uint16_t k = script_pos < script_len ? key_table[script[script_pos++] % KEY_KINDS] : 0x011B;
        if (k == IDLE) sim_tick_count += 3300;
        else sim_key(k);
        just_fed = true;
    }
    snap_ports = sim_ports.size();
    snap_copies = sim_video_copies;
}

void keys_begin(const uint8_t *keys, size_t count, void (*at_first_wait)()) {
    script = keys;
    script_len = count;
    script_pos = 0;
    just_fed = false;
    snap_ports = 0;
    // -1 differs from any real count of copies, so the first poll only takes a snapshot.
    snap_copies = -1;
    polls = 0;
    first_wait = at_first_wait;
    sim_idle_hook = type_keys;
}

// True once the last byte is handed over, which does not show that the viewer has acted on it. An
// empty script still waits for at_first_wait to run.
bool keys_all_typed() { return script_pos == script_len && !first_wait; }

void check(bool cond, const char *what) {
    if (cond) return;
    fprintf(stderr, "fuzz check failed: %s\n", what);
    fflush(stderr);
    // abort() runs no atexit handlers, so the root and the failing input's files stay on the disk.
    abort();
}

void check_document() {
    check(sim_open_handles() == 0, "a file stays open after loading");
    if (scr_first) {
        check(scr_first == shadow_screen && scr_last == shadow_screen + SCREEN_CELLS - 1, "screen bounds");
        check((sel_first == nullptr) == (sel_last == nullptr), "half a screen selection");
        if (sel_first) {
            check(sel_first >= scr_first && sel_last <= scr_last && sel_first < sel_last, "selection outside the page");
            // Equal quotients mean the same 80-column row: offsets 79 and 80 are neighbours but
            // give 0 and 1, and fail.
            check((sel_first - scr_first) / 80 == (sel_last - scr_first) / 80, "selection spans rows");
            check((uint8_t)*sel_first == link_open && (uint8_t)*sel_last == link_close, "selection not on marks");
            for (uint16_t *c = sel_first; c <= sel_last; c++) check(*c & 0x8000, "selected cell not blinking");
        }
        // A captured screen has no line table, so the checks below do not apply to it.
        return;
    }
    check(line_count >= 0 && line_count <= MAX_LINES, "line count");
    check(pool_used >= 0 && pool_used <= POOL_LIMIT, "pool use");
    for (int16_t i = 0; i < line_count; i++) {
        // Comes before line_text(i) is read, so a bad offset is reported here instead of being
        // followed.
        check(line_table[i] < pool_used, "line outside the pool");
        check(text_len(line_text(i)) <= 255, "line longer than 255");
    }
    // Both ends are inclusive: a difference of 23 is 24 lines.
    check(page_top >= 0 && page_bottom - page_top <= 23, "page window");
    check(hscroll >= 0 && hscroll <= 192 && hscroll % 32 == 0, "horizontal offset");
    // With no lines page_bottom is 0, which would fail the test against line_count.
    if (line_count > 0) {
        check(page_bottom < line_count, "page past the end");
        check(cur_line >= page_top && cur_line <= page_bottom, "current line off the page");
    }
    if (link_shown && link_start >= 0 && line_count > 0) {
        const char *t = line_text(cur_line);
        int16_t n = text_len(t);
        check(link_start <= link_end && link_end < n, "selection columns outside the line");
    }
}

}  // namespace fuzz
