// Program entry: settings, the first load of START.TXT, the banner.  All of
// it runs only at start: none of it stays resident.
#include "docs/docs.h"
#include "display/display.h"
#include "display/text.h"
#include "viewer/viewer.h"
#include "resident/resident.h"

TRANSIENT_DATA static const char start_name[] = "START.TXT";
TRANSIENT_DATA static const char title_line[] = "PopHelp -- memory-resident help viewer\r\n$";
TRANSIENT_DATA static const char start_text[] = "  Start --  $";
TRANSIENT_DATA static const char exit_text[] = "  Exit -- ESC$";
TRANSIENT_DATA static const char line_end[] = "\r\n$";
TRANSIENT_DATA static const char not_found[] = ": FILE NOT FOUND\r\n$";
TRANSIENT_DATA static const char no_dir[] = ": CAN'T GET CURRENT DIRECTORY\r\n$";

// Names of the shift keys; entry i stands for bit i of the BIOS shift flags.
TRANSIENT_DATA static constexpr char shift_names[] =
    "(RightShift)\0(LeftShift)\0(Ctrl)\0(Alt)\0(ScrollLock)\0(NumLock)\0(CapsLock)";

// Key names by scan code 00h-53h, one after the other.  The empty ones are
// the shift keys, the space bar and 00h: they name no hot key.
TRANSIENT_DATA static constexpr char key_names[] =
    "\0"        " ESC\0"    " 1\0"      " 2\0"      " 3\0"      " 4\0"      " 5\0"      " 6\0"
    " 7\0"      " 8\0"      " 9\0"      " 0\0"      " -\0"      " =\0"      " BS\0"     " Tab\0"
    " Q\0"      " W\0"      " E\0"      " R\0"      " T\0"      " Y\0"      " U\0"      " I\0"
    " O\0"      " P\0"      " [\0"      " ]\0"      " Enter\0"  "\0"        " A\0"      " S\0"
    " D\0"      " F\0"      " G\0"      " H\0"      " J\0"      " K\0"      " L\0"      " ;\0"
    " '\0"      " `\0"      "\0"        " \\\0"     " Z\0"      " X\0"      " C\0"      " V\0"
    " B\0"      " N\0"      " M\0"      " ,\0"      " .\0"      " /\0"      "\0"        " PrtSc\0"
    "\0"        "\0"        "\0"        " F1\0"     " F2\0"     " F3\0"     " F4\0"     " F5\0"
    " F6\0"     " F7\0"     " F8\0"     " F9\0"     " F10\0"    "\0"        "\0"        " Home\0"
    " Up\0"     " PgUp\0"   " Minus\0"  " Left\0"   " 5\0"      " Right\0"  " Plus\0"   " End\0"
    " Down\0"   " PgDn\0"   " Ins\0"    " Del";
constexpr uint16_t KEY_NAME_COUNT = 0x54;

constexpr int count_texts(const char *s, int size) {
    int n = 0;
    for (int i = 0; i < size; i++) n += s[i] == 0;
    return n;
}
static_assert(count_texts(key_names, sizeof key_names) == KEY_NAME_COUNT, "one name per scan code");
static_assert(count_texts(shift_names, sizeof shift_names) == 7, "one name per shift bit");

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
    for (uint16_t bit = 0; bit < 7; bit++)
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

TRANSIENT void first_load() {
    cur_file = open_document(start_name, &page_kind);
    if (!cur_file) start_failed(not_found);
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
    get_dir(home_dir);      // a failure here comes back, reported, in first_load
    apply_config();
    if (find_resident(config_record)) {
        print_banner();
        dos_exit(0);
    }
    first_load();
    go_resident();
}
