// Fuzz target: the document loader and link parsing.  Input: a link
// argument (up to the first LF, at most 255 bytes, NULs dropped), then the
// bytes of the document file.  The file is loaded as a followed link would
// load it; then every link of the text is taken apart and its target and
// search resolved.
#include "tests/fuzz/fuzz.h"
#include "platform/sim/sim.h"
#include "docs/docs.h"
#include "display/display.h"
#include "display/text.h"
#include "viewer/viewer.h"
#include <cstdio>
#include <string>

using fuzz::check;

static void write_doc(const std::string &name, const uint8_t *data, size_t size) {
    FILE *f = fopen((fuzz::root() + "/" + name).c_str(), "wb");
    check(f != nullptr, "cannot write the document");
    if (size) fwrite(data, 1, size, f);
    fclose(f);
}

// What following the link with this argument would resolve to.
static void resolve(const char *arg) {
    int16_t target = link_target(arg);
    check(target == -1 || (target >= 0 && target <= 359), "link target out of range");
    int16_t page, line;
    if (parse_page_line(&page, &line, 16, 25, arg)) check(page >= 1 && page <= 15 && line >= 1 && line <= 24, "page/line");
    const char *dash = arg;
    while (*dash && *dash != '-') dash++;
    if (!*dash || !dash[1]) return;
    copy_limited(search_text, dash + 1, 66);
    check(text_len(search_text) <= 66, "search text too long");
    int16_t start = -1, end = -1;
    int16_t hit = find_text(0, 0, &start, &end);
    if (hit < 0) return;
    check(hit < line_count, "found line past the end");
    const char *t = line_text(hit);
    check(start >= 0 && end - start + 1 == text_len(search_text) && end < text_len(t), "found columns");
    check(match_text(t + start, search_text) == 0, "found text does not match there");
}

// Every link of every line, split as Enter would split it.
static void split_every_link() {
    for (int16_t i = 0; i < line_count; i++) {
        int16_t start, end;
        if (!find_link(line_text(i), &start, &end)) continue;
        check(start < end || link_open == link_close, "link marks out of order");
        cur_line = i;
        link_start = start;
        link_end = end;
        split_link(link_name, link_arg);
        check(text_len(link_name) < NAME_SIZE, "link name overruns");
        resolve(link_arg);
    }
}

int fuzz_document(const uint8_t *data, size_t size) {
    std::string arg;
    size_t i = 0;
    for (; i < size && data[i] != '\n'; i++)
        if (data[i] && arg.size() < 255) arg += (char)data[i];
    if (i < size) i++;
    fuzz::claim_root("document");
    write_doc("FUZZ.TXT", data + i, size - i);
    fuzz::boot();

    cur_file = open_document("FUZZ.TXT", &page_kind);
    check(cur_file != nullptr, "an existing document does not open");
    check((page_kind == PAGE_SCREEN) == (size - i == 4000), "kind does not follow the size");
    if (page_kind == PAGE_SCREEN) {
        load_screen("FUZZ.TXT", cur_file, -1, -1);
        fuzz::check_document();
        return 0;
    }
    load_text("FUZZ.TXT", arg.c_str(), cur_file, -1);
    fuzz::check_document();
    check(sim_row_text(24).find("FUZZ.TXT") != std::string::npos, "status line without the name");
    split_every_link();
    resolve(arg.c_str());
    return 0;
}

#ifdef POPHELP_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) { return fuzz_document(data, size); }
#endif
