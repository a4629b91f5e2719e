// pophelp-term: the PopHelp viewer in a terminal.  The product's own code
// runs on the simulated PC: the start-up as at the DOS prompt, then one
// popup as after the hot key, with the terminal as screen and keyboard.
#include "tools/term/term.h"
#include "platform/sim/sim.h"
#include "docs/docs.h"
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

static const char usage[] =
    "usage: pophelp-term [--print FILE | --print-cmd CMD] [DIR]\n"
    "Starts PopHelp on the help set in DIR (default: the current directory)\n"
    "and opens the viewer in this terminal, as Ctrl+Backspace would.\n"
    "Esc, Alt+S or Alt+T (ESC then the letter) end it.  / or Alt+F: find a\n"
    "text in this and the other documents; F3 or n: the next place with that\n"
    "text.\n"
    "  --print FILE     Alt+P appends the printout to FILE\n"
    "  --print-cmd CMD  Alt+P hands each printout to the shell command CMD\n"
    "                   on its standard input\n"
    "Without either, printouts are discarded.\n"
    "The terminal must have at least 80 columns and 25 rows.\n";

namespace {

constexpr double TICKS_PER_SECOND = 1193180.0 / 65536.0;   // the BIOS timer, 18.2 Hz
constexpr int POLL_MS = 20;           // wait for the terminal at each idle poll
constexpr int ESC_MS = 50;            // more to an escape sequence, or a lone Esc

std::string print_file, print_cmd, print_job;
std::string pending;
std::deque<uint16_t> keys;
bool fed_last = false;                // a key went in at the previous poll
bool viewer_ran = false;
bool printed = false;                 // something went into print_file
bool print_failed = false;            // and something did not
std::chrono::steady_clock::time_point started;
uint64_t ticks_done = 0;

void flush_printer() {
    if (sim_printer.empty()) return;
    std::string bytes(sim_printer.begin(), sim_printer.end());
    sim_printer.clear();
    if (!print_file.empty()) {
        if (FILE *f = fopen(print_file.c_str(), "ab")) {
            bool whole = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
            whole &= fclose(f) == 0;
            (whole ? printed : print_failed) = true;
        } else {
            print_failed = true;
        }
        return;
    }
    if (print_cmd.empty()) return;
    print_job += bytes;
    size_t ff;
    while ((ff = print_job.find('\f')) != std::string::npos) {   // a printout ends in a form feed
        std::string cmd = "{ " + print_cmd + "\n} >/dev/null 2>&1";
        if (FILE *p = popen(cmd.c_str(), "w")) {
            fwrite(print_job.data(), 1, ff + 1, p);
            pclose(p);
        }
        print_job.erase(0, ff + 1);
    }
}

// The speaker sounds when both low bits of port 61h are set.
void sound_bell() {
    bool sounded = false;
    for (size_t i = 0; i < sim_ports.size(); i++)
        sounded |= sim_ports[i].out && sim_ports[i].port == 0x61 && (sim_ports[i].value & 3) == 3;
    sim_ports.clear();
    if (sounded) term_bell();
}

// Real time becomes BIOS ticks, so the idle return comes after three minutes.
void keep_time() {
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    uint64_t due = (uint64_t)(secs * TICKS_PER_SECOND);
    while (ticks_done < due) {
        sim_tick();
        ticks_done++;
    }
}

const uint8_t *video_cells() {
    return sim_mem + (sim_video_mode == 7 ? 0xB0000 : 0xB8000);
}

// At every empty keyboard poll of the viewer: show, listen, type.
void idle() {
    viewer_ran = true;
    term_draw(video_cells());
    sound_bell();
    flush_printer();
    if (keys.empty()) {
        if (!term_read(pending, POLL_MS)) {
            keys.push_back(0x011B);          // the terminal is gone: leave as with Esc
        } else {
            if (!pending.empty() && pending[0] == 0x1B) term_read(pending, ESC_MS);
            decode_keys(pending, keys, true);
        }
    }
    keep_time();
    // One key at a time, with an empty poll between: the viewer drops the
    // keys that wait behind the one it takes.
    if (!keys.empty() && !fed_last && sim_key_count() == 0) {
        sim_key(keys.front());
        keys.pop_front();
        fed_last = true;
    } else {
        fed_last = false;
    }
}

bool parse_args(int argc, char **argv, std::string &dir) {
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if ((a == "--print" || a == "--print-cmd") && i + 1 < argc) {
            (a == "--print" ? print_file : print_cmd) = argv[++i];
        } else if (a == "--help" || a == "-h" || (!a.empty() && a[0] == '-') || !dir.empty()) {
            return false;
        } else {
            dir = a;
        }
    }
    return print_file.empty() || print_cmd.empty();
}

}  // namespace

int main(int argc, char **argv) {
    std::string dir;
    if (!parse_args(argc, argv, dir)) {
        bool asked = argc == 2 && (!strcmp(argv[1], "--help") || !strcmp(argv[1], "-h"));
        fputs(usage, asked ? stdout : stderr);
        return asked ? 0 : 2;
    }
    std::error_code err;
    std::filesystem::path root = std::filesystem::absolute(dir.empty() ? "." : dir, err);
    if (err || !std::filesystem::is_directory(root, err)) {
        fprintf(stderr, "pophelp-term: %s is not a directory\n", dir.c_str());
        return 2;
    }
    sim_reset();
    sim_map_drive('C', root.string());
    sim_set_current('C', "");
    sim_end end = sim_run(startup_sequence);
    if (end != sim_end::kept) {                 // the DOS program's own message
        fputs(sim_console.c_str(), stdout);
        return end == sim_end::exited ? sim_exit_code : 1;
    }
    int cols = 0, rows = 0;
    if (term_size(cols, rows) && (cols < 80 || rows < 25)) {
        fprintf(stderr, "pophelp-term: this terminal is %d x %d; PopHelp needs 80 x 25 or more\n",
                cols, rows);
        return 2;
    }
    if (!term_enter()) {
        fprintf(stderr, "pophelp-term: standard input is not a terminal\n");
        return 2;
    }
    started = std::chrono::steady_clock::now();
    sim_ticks_per_poll = 0;                    // time passes by the clock instead
    sim_idle_hook = idle;
    sim_ports.clear();
    sim_set_shift(0x04);                       // Ctrl held, Backspace pressed: the hot key
    sim_press(0x0E, 0x7F);
    sim_set_shift(0);
    sim_tick();                                // the popup runs inside this tick
    sim_idle_hook = nullptr;
    flush_printer();
    term_leave();
    if (!viewer_ran) {
        fprintf(stderr, "pophelp-term: the viewer did not open\n");
        return 1;
    }
    if (print_failed)
        fprintf(stderr, "pophelp-term: Alt+P could not write to %s\n", print_file.c_str());
    else if (printed)
        printf("pophelp-term: Alt+P printed to %s\n", print_file.c_str());
    return 0;
}
