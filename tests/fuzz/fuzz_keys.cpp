// Fuzz target: the viewer's key loop on a small help set.  Input: a key
// script (fuzz::keys_begin), at most 512 keys.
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

// Builds a fixed help set once, then plays each input as keystrokes into the viewer over it. The
// helpers make file contents as strings, which help_set writes under the fuzz root before the
// simulated machine boots and the start page opens. After the key loop returns, the end state is
// checked: exit key, keys used up, cursor, video memory and document.
std::string lines(int from, int count, const char *extra) {
    std::string s;
    for (int i = from; i < from + count; i++) {
        char buf[96];
        snprintf(buf, sizeof buf, "Line %d%s\r\n", i, (i % 7 == 3) ? extra : "");
        s += buf;
    }
    return s;
}

// Any directory in name must already exist, since fopen creates none; empty bytes leave a
// zero-length file.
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
    // Row r lands on screen row 4r, 160 bytes per row; only character bytes are written, so the
    // attribute stays 1Eh.
    for (int r = 0; r < 6; r++)
        for (int c = 0; rows[r][c]; c++) img[(r * 4) * 160 + 2 * c] = rows[r][c];
    // Columns 75 and 79 of the last row: a link of three blanks whose closing mark is the very
    // last cell.
    img[24 * 160 + 150] = '<', img[24 * 160 + 158] = '>';
    return img;
}

// Written once: the viewer only reads the help set.
void help_set() {
    if (fuzz::claim_root("keys")) return;
    mkdir((fuzz::root() + "/SUB").c_str(), 0755);
    mkdir((fuzz::root() + "/FAL").c_str(), 0755);
    put("START.TXT", "Start <DOC.TXT> and <DOC.TXT 2 3> and <DOC.TXT -needle>\r\n"
                     "\t<PAGE.SCR>\t<CD SUB>  <MISSING.TXT>  <CD NOWHERE>\r\n"
                     "<EMPTY.TXT> <LONG.TXT 15 24> <FALLBACK.TXT> <LONG.TXT -line 390>\r\n" +
                         std::string(150, '.') + "<DOC.TXT 16> far right <DOC.TXT 2,3>" + std::string(90, '=') +
                         "<HELP.TXT>\r\n" + lines(4, 40, " <HELP.TXT>"));
    // The hex escape stops at '<' because that is no hex digit; a following letter a to f would be
    // absorbed into it.
    put("HELP.TXT", "Help\r\n<START.TXT>\r\n<PAGE.SCR>\r\n\x1a<not shown>");
    put("DOC.TXT", lines(0, 40, " <START.TXT 1 5>") + "the needle is here\r\n" + lines(41, 20, " <PAGE.SCR>"));
    put("LONG.TXT", lines(0, 420, " <DOC.TXT -NEEDLE> <START.TXT>"));
    put("EMPTY.TXT", "");
    put("PAGE.SCR", screen_page());
    put("SUB/START.TXT", "Sub start <CD \\> <..\\DOC.TXT> <PAGE.SCR>\r\n");
    put("SUB/PAGE.SCR", screen_page());
    // Exists only in FAL, while START.TXT links to it by its bare name.
    put("FAL/FALLBACK.TXT", "Found in its subdirectory <START.TXT>\n");
}

}  // namespace

int fuzz_keys(const uint8_t *data, size_t size) {
    help_set();
    fuzz::boot();
    go_start();
    fuzz::keys_begin(data, size < 512 ? size : 512);
    int16_t code = viewer_loop();
    sim_idle_hook = nullptr;
    check(code == 27, "the loop ended on another key than Esc");
    check(fuzz::keys_all_typed(), "the loop ended before the last key");
    check(sim_cursor_shape == 0x0F00, "cursor not hidden in the viewer");
    // 80 by 25 cells of two bytes each, so attributes must match as well as characters.
    check(memcmp(sim_mem + 0xB8000, shadow_screen, 4000) == 0, "screen differs from the composed page");
    fuzz::check_document();
    return 0;
}

#ifdef POPHELP_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) { return fuzz_keys(data, size); }
#endif
