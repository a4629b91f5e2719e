// Host benchmark for make bench: DOS reads per document load, video bytes per
// key, and (under callgrind) the cost of loading the largest document and
// drawing its first page.  Usage: bench_host counts | bench_host load.
#include "platform/sim/sim.h"
#include "docs/docs.h"
#include "display/display.h"
#include "viewer/viewer.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

static std::string root;

static void put(const std::string &name, const std::string &bytes) {
    FILE *f = fopen((root + "/" + name).c_str(), "wb");
    if (!f) { perror("bench"); exit(1); }
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

static void boot() {
    sim_reset();
    sim_map_drive('C', root);
    sim_set_current('C', "");
    apply_config();
    detect_adapter();
    quiet = 0;
    get_dir(home_dir);
    get_dir(help_dir);
    history_reset();
}

// n bytes of text in lines of 49 characters and CR LF.
static std::string text_of(size_t n) {
    std::string s;
    for (int i = 0; s.size() < n; i++) {
        char buf[64];
        snprintf(buf, sizeof buf, "%-49.49s\r\n", ("Line " + std::to_string(i) + " <START.TXT>").c_str());
        s += buf;
    }
    s.resize(n);
    return s;
}

// 400 lines, 19,999 bytes of line storage: 399 lines of 49 characters and
// one of 48 (each costs its length plus one).
static std::string largest() {
    std::string s;
    for (int i = 0; i < 400; i++) {
        std::string l = "Line " + std::to_string(i) + " <START.TXT> ";
        l.resize(i == 399 ? 48 : 49, 'x');
        s += l + "\r\n";
    }
    return s;
}

static int reads_for(size_t bytes) {
    put("DOC.TXT", text_of(bytes));
    boot();
    int before = sim_dos_reads;
    cur_file = open_document("DOC.TXT", &page_kind);
    if (!cur_file) return -1;
    load_text("DOC.TXT", "", cur_file, -1);
    return sim_dos_reads - before;
}

// Video bytes written while the viewer handles one key (then Esc).
static long video_for(uint16_t k) {
    boot();
    go_start();
    static int step;
    static uint16_t key_to_send;
    step = 0;
    key_to_send = k;
    sim_idle_hook = [] {
        if (sim_key_count()) return;
        if (step == 0) sim_key(key_to_send);
        else if (step > 3) sim_key(0x011B);
        step++;
    };
    long before = 0;
    // The loop's own first redraw is not the key's: measure from the key on.
    before = sim_video_bytes + 4000;
    viewer_loop();
    sim_idle_hook = nullptr;
    return sim_video_bytes - before;
}

// The measured stretch, named for callgrind's --toggle-collect.
__attribute__((noinline)) void load_and_draw() {
    cur_file = open_document("BIG.TXT", &page_kind);
    load_text("BIG.TXT", "", cur_file, -1);
}

int main(int argc, char **argv) {
    char tmpl[] = "/tmp/pophelp-bench-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    root = tmpl;
    put("START.TXT", "Start\r\n<DOC.TXT>\r\n<DOC.TXT 2>\r\nplain\r\n");
    std::string mode = argc > 1 ? argv[1] : "counts";
    if (mode == "load") {
        put("BIG.TXT", largest());
        boot();
        load_and_draw();
        printf("lines %d pool %d\n", line_count, pool_used);
    } else {
        for (size_t n : {1, 4096, 4097, 19999})
            printf("reads %zu %d\n", n, reads_for(n));
        printf("video down %ld\n", video_for(sim_ext(0x50)));
        printf("video pgdn-beep %ld\n", video_for(sim_ext(0x51)));
        printf("video enter %ld\n", video_for(sim_ch('\r')));
        printf("video x-beep %ld\n", video_for(sim_ch('x')));
    }
    std::string cmd = "rm -rf " + root;
    return system(cmd.c_str()) == 0 ? 0 : 1;
}
