// Program entry: settings, the first load of START.TXT, the banner.  All of
// it runs only at start: none of it stays resident.
#include "docs/docs.h"
#include "docs/keynames.h"
#include "display/display.h"
#include "display/text.h"
#include "viewer/viewer.h"
#include "resident/resident.h"

TRANSIENT_DATA static const char start_name[] = "START.TXT";
TRANSIENT_DATA static const char title_line[] = "PopHelp -- memory-resident help viewer\r\n$";
TRANSIENT_DATA static const char start_text[] = "  Start --  $";
TRANSIENT_DATA static const char exit_text[] = "  Exit -- ESC$";
TRANSIENT_DATA static const char line_end[] = "\r\n$";
TRANSIENT_DATA static const char woken[] = "\r\n  The resident copy was asleep: it takes the hot key again$";
TRANSIENT_DATA static const char not_found[] = ": FILE NOT FOUND\r\n$";
TRANSIENT_DATA static const char too_many[] = ": TOO MANY OPEN FILES\r\n$";
TRANSIENT_DATA static const char denied[] = ": ACCESS DENIED\r\n$";
TRANSIENT_DATA static const char no_dir[] = ": CAN'T GET CURRENT DIRECTORY\r\n$";

// The banner's names of the shift keys and keys (docs/keynames.h).
TRANSIENT_DATA static constexpr char shift_names[] = SHIFT_NAMES;
TRANSIENT_DATA static constexpr char key_names[] = KEY_NAMES;

// The n-th of a run of zero-terminated texts.
TRANSIENT static const char *nth_text(const char *texts, uint16_t n) {
    while (n--) texts += text_len(texts) + 1;
    return texts;
}

TRANSIENT static char *append(char *dst, const char *text) {
    while (*text) *dst++ = *text++;
    return dst;
}

// At most all seven shift names and the longest key name: 71 characters.
TRANSIENT static void build_hotkey_line(char *line) {
    char *p = line;
    for (uint16_t bit = 0; bit < SHIFT_NAME_COUNT; bit++)
        if (hot_shift & (1u << bit)) p = append(p, nth_text(shift_names, bit));
    if (hot_scan > 0 && hot_scan < KEY_NAME_COUNT) {
        const char *key = nth_text(key_names, hot_scan);
        if (*key == ' ') p = append(p, key);
    }
    copy_text(p, line_end, 4);
}

TRANSIENT void print_banner() {
    char line[80];
    dos_print(title_line);
    dos_print(start_text);
    build_hotkey_line(line);
    dos_print(line);
    dos_print(exit_text);
}

[[noreturn]] TRANSIENT static void start_failed(const char *why) {
    join_texts(line_buf, start_name, why, "", "");
    dos_print(line_buf);
    dos_exit(1);
}

// Why START.TXT did not open, from DOS's record of the last error, which the
// failed open left (DOS 3.1 on; before, or for any other reason, the file is
// taken as missing, as a failed read of it is).
TRANSIENT static const char *open_failure() {
    int16_t why = open_error();
    return why == ERR_TOO_MANY_FILES ? too_many : why == ERR_ACCESS_DENIED ? denied : not_found;
}

// A parent may hand down a full handle table: of the inherited handles only
// the standard input, output and error, through which DOS prints the banner
// and the messages, stay open until keep-resident closes them all.
TRANSIENT static void close_inherited() {
    for (int16_t h = 3; h < 20; h++) dos_close(h);
}

TRANSIENT void first_load() {
    close_inherited();
    cur_file = open_document(start_name, &page_kind);
    if (!cur_file) start_failed(open_failure());
    if (!get_dir(help_dir)) {
        file_close(cur_file);
        start_failed(no_dir);
    }
    history_reset();
    detect_adapter();
    copy_text(link_name, start_name, NAME_SIZE);
    if (page_kind == PAGE_SCREEN)
        load_screen(link_name, cur_file, -1, -1);
    else
        load_text(link_name, "", cur_file, -1);
    quiet = 0;
    print_banner();
}

TRANSIENT void startup_sequence() {
    // The record of the last error and 5D0Ah to put it back: DOS 3.1 on.
    uint16_t version = dos_version();
    uint8_t major = (uint8_t)version, minor = (uint8_t)(version >> 8);
    has_error_calls = major > 3 || (major == 3 && minor >= 10);
    get_dir(home_dir);      // a failure here comes back, reported, in first_load
    apply_config();
    if (uint16_t found = find_resident(config_record)) {
        print_banner();
        if (found == 2) dos_print(woken);
        dos_exit(0);
    }
    first_load();
    go_resident();
}
