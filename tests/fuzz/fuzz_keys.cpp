// Fuzz target: the viewer's key loop on a small help set.  Each input byte
// picks one entry of the key table below (one entry lets the idle timeout
// strike instead); the keys are typed one at a time whenever the viewer
// waits, and Esc follows the last one.
#include "tests/fuzz/fuzz.h"
#include "platform/sim/sim.h"
#include "docs/docs.h"
#include "display/display.h"
#include "display/text.h"
#include "viewer/viewer.h"
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <string>

using fuzz::check;

namespace {

constexpr uint16_t IDLE = 0xFFFF;        // not a key: about three minutes pass
const uint16_t key_table[] = {
    0x1C0D, 0x4D00, 0x4B00, 0x4800, 0x5000, 0x4900, 0x5100, 0x4700, 0x4F00,
    0x4E2B, 0x4A2D, 0x7300, 0x7400, 0x7700, 0x3B00, 0x1900, 0x2D78,
    0x2E03, 0x2004, 0x1205, 0x240A, 0x1312, 0x1F13, 0x2D18, IDLE,
};
constexpr size_t KEY_KINDS = sizeof key_table / sizeof key_table[0];

const uint8_t *script;
size_t script_len, script_pos;
bool just_fed;
size_t snap_ports;
int snap_copies;
long polls;

// A key goes in only when the viewer sits in a wait loop (two empty polls
// with no output between), so no key lands in a discard.
void type_keys() {
    if (++polls > 2000000) check(false, "the viewer never comes back to its key loop");
    if (just_fed) {
        just_fed = false;
    } else if (sim_ports.size() == snap_ports && sim_video_copies == snap_copies) {
        uint16_t k = script_pos < script_len ? key_table[script[script_pos++] % KEY_KINDS] : 0x011B;
        if (k == IDLE) sim_tick_count += 3300;
        else sim_key(k);
        just_fed = true;
    }
    snap_ports = sim_ports.size();
    snap_copies = sim_video_copies;
}

std::string lines(int from, int count, const char *extra) {
    std::string s;
    for (int i = from; i < from + count; i++) {
        char buf[96];
        snprintf(buf, sizeof buf, "Line %d of the text%s\r\n", i, (i % 7 == 3) ? extra : "");
        s += buf;
    }
    return s;
}

void put(const std::string &name, const std::string &bytes) {
    std::string path = fuzz::root() + "/" + name;
    FILE *f = fopen(path.c_str(), "wb");
    check(f != nullptr, "cannot write the help set");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

std::string screen_page() {
    std::string img(4000, 0);
    for (int i = 0; i < 2000; i++) img[2 * i] = ' ', img[2 * i + 1] = 0x1E;
    const char *rows[] = {"Screen page  <DOC.TXT>  <START.TXT>", "stray < here", "",
                          "<  HELP.TXT  >   <MISSING.TXT> <CD SUB>", "> lone close", "<>"};
    for (int r = 0; r < 6; r++)
        for (int c = 0; rows[r][c]; c++) img[(r * 4) * 160 + 2 * c] = rows[r][c];
    img[24 * 160 + 150] = '<', img[24 * 160 + 158] = '>';
    return img;
}

// Written once: the viewer only reads the help set.
void help_set() {
    static bool written;
    if (written) return;
    written = true;
    fuzz::clear_root();
    mkdir((fuzz::root() + "/SUB").c_str(), 0755);
    mkdir((fuzz::root() + "/FAL").c_str(), 0755);
    put("START.TXT", "Start <DOC.TXT> and <DOC.TXT 2 3> and <DOC.TXT -needle>\r\n"
                     "\t<PAGE.SCR>\t<CD SUB>  <MISSING.TXT>  <CD NOWHERE>\r\n"
                     "<EMPTY.TXT> <LONG.TXT 15 24> <FALLBACK.TXT> <LONG.TXT -line 390>\r\n" +
                         std::string(150, '.') + "<DOC.TXT 16> far right <DOC.TXT 2,3>" + std::string(90, '=') +
                         "<HELP.TXT>\r\n" + lines(4, 40, " <HELP.TXT>"));
    put("HELP.TXT", "Help\r\n<START.TXT>\r\n<PAGE.SCR>\r\n\x1a<not shown>");
    put("DOC.TXT", lines(0, 40, " <START.TXT 1 5>") + "the needle is here\r\n" + lines(41, 20, " <PAGE.SCR>"));
    put("LONG.TXT", lines(0, 420, " <DOC.TXT -NEEDLE> <START.TXT>"));
    put("EMPTY.TXT", "");
    put("PAGE.SCR", screen_page());
    put("SUB/START.TXT", "Sub start <CD \\> <..\\DOC.TXT> <PAGE.SCR>\r\n");
    put("SUB/PAGE.SCR", screen_page());
    put("FAL/FALLBACK.TXT", "Found in its subdirectory <START.TXT>\n");
}

}  // namespace

int fuzz_keys(const uint8_t *data, size_t size) {
    help_set();
    fuzz::boot();
    go_start();
    script = data;
    script_len = size < 512 ? size : 512;
    script_pos = 0;
    just_fed = false;
    snap_ports = 0;
    snap_copies = -1;
    polls = 0;
    sim_idle_hook = type_keys;
    int16_t code = viewer_loop();
    sim_idle_hook = nullptr;
    check(code == 27, "the loop ended on another key than Esc");
    check(script_pos == script_len, "the loop ended before the last key");
    check(sim_cursor_shape == 0x0F00, "cursor not hidden in the viewer");
    check(memcmp(sim_mem + 0xB8000, shadow_screen, 4000) == 0, "screen differs from the composed page");
    fuzz::check_document();
    return 0;
}

#ifdef POPHELP_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) { return fuzz_keys(data, size); }
#endif
