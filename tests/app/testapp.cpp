// TESTAPP.COM: an ordinary DOS application for the popup scenarios.  It puts
// its screen, cursor, directory, DTA, break state and handlers into a known
// state, waits for keys, and then checks that all of it is still exactly as
// it left it.  The command line is a list of steps, done in order:
//   D  wait for a key through DOS (INT 21h AH=08h)
//   B  wait for a key through the BIOS (INT 16h AH=00h)
//   K  put the key "x" into the BIOS buffer (INT 16h AH=05h), for runs
//      without a keyboard
//   F  fill its handle table: open one file again and again until DOS says
//      "too many open files", so that whoever runs during a later wait can
//      open a file only with a PSP of his own current
//   L  write the link <HELP.TXT> onto the screen (context help)
//   W  write the screen as it is to SCREEN.DAT in the start directory
//   X  disturb every checked item (proves that the check can fail)
// An empty command line means "DB".  Blanks and "-" are no steps.
// At the end it closes the files of F (each close must succeed), writes
// VERDICT.TXT ("OK" or one line per item that differed) and KEYS.TXT (one
// line per wait: D or B and the key in hex; for F: F and the number of
// files opened, in hex) into the directory it was started in, puts the
// start state back, and exits with 0 for OK, 1 otherwise.
#include "tests/dosbox/dosprog.h"
#include "platform/dos/programs.h"

// ---------------------------------------------------------------- our handlers
// Stand-ins with addresses of their own; whoever runs during a wait must
// leave them in place.  Critical errors fail the call, Ctrl-C is ignored.
asm(".pushsection .text\n"
    ".globl app_int24\n"
    "app_int24: movb $3, %al\n"
    "  iretw\n"
    ".globl app_int23\n"
    "app_int23: iretw\n"
    ".globl app_other\n"
    "app_other: iretw\n"
    ".popsection\n");
extern "C" char app_int24[], app_int23[], app_other[];

static far_ptr code_ptr(const char *label) { return far_ptr{(uint16_t)(uintptr_t)label, code_seg()}; }

// ---------------------------------------------------------------- DOS calls platform.h lacks
static uint16_t current_psp() {          // 62h
    uint16_t ax, bx;
    asm volatile("int $0x21" : "=a"(ax), "=b"(bx) : "a"((uint16_t)0x6200));
    return bx;
}

static uint8_t dos_key() {               // 08h: character input, no echo
    uint16_t ax;
    asm volatile("int $0x21" : "=a"(ax) : "a"((uint16_t)0x0800) : "memory");
    return (uint8_t)ax;
}

static void stuff_key(uint16_t key) {    // 16h/05h
    uint16_t ax;
    asm volatile("int $0x16" : "=a"(ax) : "a"((uint16_t)0x0500), "c"(key));
}

static void dos_mkdir(const char *path) {   // 39h; an existing directory is fine
    uint16_t ax;
    asm volatile("int $0x21" : "=a"(ax) : "a"((uint16_t)0x3900), "d"((uint16_t)(uintptr_t)path) : "cc", "memory");
}

static void dos_delete(const char *path) {  // 41h
    uint16_t ax;
    asm volatile("int $0x21" : "=a"(ax) : "a"((uint16_t)0x4100), "d"((uint16_t)(uintptr_t)path) : "cc", "memory");
}

// 3Dh, read-only: the handle, or DOS's error code with *failed set.
static uint16_t open_or_error(const char *path, bool *failed) {
    uint16_t ax;
    asm volatile("int $0x21" : "=a"(ax), "=@ccc"(*failed)
                 : "a"((uint16_t)0x3D00), "d"((uint16_t)(uintptr_t)path) : "memory");
    return ax;
}


// ---------------------------------------------------------------- the state
struct app_state {
    uint8_t screen[4000];
    uint16_t row, col, shape;
    uint8_t mode;
    uint8_t drive;
    char dir[64];
    far_ptr dta;
    uint16_t psp;
    uint8_t brk;
    far_ptr int24, int23, int1b;
};

static app_state start, set, now;
static uint8_t own_dta[128];
static uint16_t video;

// ---------------------------------------------------------------- the handle table
// DOS keeps a program's handles in its PSP: the table's size at 32h, its
// address at 34h (20 entries at 18h unless the program moved it).
constexpr uint16_t JFT_MAX = 64;
constexpr uint16_t TOO_MANY_OPEN_FILES = 4;
static const char handle_file[] = "C:\\WORK\\HANDLES.DAT";
static uint16_t handles[JFT_MAX];
static uint16_t handle_count, open_error;
static bool filled, close_failed;
static uint8_t filled_jft[JFT_MAX], now_jft[JFT_MAX];

static uint16_t jft_size() {
    uint16_t n = peek_word(psp_seg(), 0x32);
    return n < JFT_MAX ? n : JFT_MAX;
}

static void read_jft(uint8_t *table) {
    far_read(peek_word(psp_seg(), 0x36), peek_word(psp_seg(), 0x34), table, jft_size());
}

static void fill_handles() {
    int16_t made = dos_create(handle_file);
    if (made >= 0) dos_close(made);
    bool failed = false;
    while (handle_count < JFT_MAX) {
        uint16_t ax = open_or_error(handle_file, &failed);
        if (failed) {
            open_error = ax;
            break;
        }
        handles[handle_count++] = ax;
    }
    read_jft(filled_jft);
    filled = true;
}

// Full means DOS refused for want of handles and no entry is free (FFh).
static bool jft_full() {
    if (open_error != TOO_MANY_OPEN_FILES) return false;
    for (uint16_t i = 0; i < jft_size(); i++)
        if (filled_jft[i] == 0xFF) return false;
    return true;
}

static void close_handles() {
    for (uint16_t i = 0; i < handle_count; i++)
        if (!dos_close((int16_t)handles[i])) close_failed = true;
    if (filled) dos_delete(handle_file);
}

static void read_state(app_state &s) {
    s.mode = bios_video_mode();
    far_read(video, 0, s.screen, 4000);
    bios_cursor_read(&s.row, &s.col, &s.shape);
    s.drive = dos_get_drive();
    if (!dos_get_cwd(s.dir)) s.dir[0] = '?', s.dir[1] = 0;
    s.dta = get_dta();
    s.psp = current_psp();
    s.brk = dos_get_break();
    s.int24 = dos_get_vector(0x24);
    s.int23 = dos_get_vector(0x23);
    s.int1b = dos_get_vector(0x1B);
}

// No "<" or ">" anywhere: the pattern itself must not look like a link.
static const char pattern_chars[] = "0123456789abcdefghijklmnopqrstuvwxyz";

static void fill_screen() {
    uint8_t row[160];
    for (uint16_t r = 0; r < 25; r++) {
        for (uint16_t c = 0; c < 80; c++) {
            row[2 * c] = (uint8_t)pattern_chars[(r * 3 + c) % 36];
            row[2 * c + 1] = (uint8_t)((r % 8) << 4 | (1 + c % 15));
        }
        far_write(video, (uint16_t)(r * 160), row, 160);
    }
}

static void write_link() {
    static const char link[] = "<HELP.TXT>";
    for (uint16_t i = 0; link[i]; i++) {
        poke_byte(video, (uint16_t)((10 * 80 + 30 + i) * 2), (uint8_t)link[i]);
        poke_byte(video, (uint16_t)((10 * 80 + 30 + i) * 2 + 1), 0x4F);
    }
}

static void set_state() {
    fill_screen();
    bios_cursor_move(17, 42);
    bios_cursor_shape(0x0205);
    dos_select_drive(2);                 // C:
    dos_mkdir("C:\\WORK");
    dos_chdir("C:\\WORK");
    dos_set_vector(0x24, code_ptr(app_int24));
    dos_set_vector(0x23, code_ptr(app_int23));
    set_dta(far_ptr{data_offset(own_dta), data_seg()});
    dos_set_break(1);
}

// Everything the check looks at, changed.
static void disturb() {
    if (handle_count) dos_close((int16_t)handles[0]);   // before the PSP changes
    poke_byte(video, 2 * (5 * 80 + 7), '#');
    bios_cursor_move(3, 4);
    bios_cursor_shape(0x0607);
    dos_chdir("C:\\");
    dos_select_drive(25);                // Z:, DOSBox's own drive
    set_dta(far_ptr{0x80, psp_seg()});
    dos_set_psp(peek_word(psp_seg(), 0x16));   // the parent
    dos_set_break(0);
    dos_set_vector(0x24, code_ptr(app_other));
    dos_set_vector(0x23, code_ptr(app_other));
    dos_set_vector(0x1B, code_ptr(app_other));
}

// ---------------------------------------------------------------- report texts
static char verdict[400], keys[80];
static uint16_t verdict_len, keys_len;

static void add(char *buf, uint16_t &len, uint16_t size, const char *text) {
    while (*text && len < size - 1) buf[len++] = *text++;
}

static void add_hex(char *buf, uint16_t &len, uint16_t size, uint16_t v, int digits) {
    char t[5];
    for (int i = 0; i < digits; i++) t[i] = "0123456789ABCDEF"[(v >> (4 * (digits - 1 - i))) & 15];
    t[digits] = 0;
    add(buf, len, size, t);
}

static void differs(bool bad, const char *what) {
    if (!bad) return;
    add(verdict, verdict_len, sizeof verdict, what);
    add(verdict, verdict_len, sizeof verdict, "\r\n");
}


static bool same_text(const char *a, const char *b) {
    while (*a && *a == *b) a++, b++;
    return *a == *b;
}

static void compare() {
    uint16_t first_row = 25;
    for (uint16_t i = 0; i < 4000 && first_row == 25; i++)
        if (now.screen[i] != set.screen[i]) first_row = i / 160;
    if (first_row < 25) {
        add(verdict, verdict_len, sizeof verdict, "screen from row ");
        add_hex(verdict, verdict_len, sizeof verdict, first_row, 2);
        add(verdict, verdict_len, sizeof verdict, "h\r\n");
    }
    differs(now.row != set.row || now.col != set.col, "cursor position");
    differs(now.shape != set.shape, "cursor shape");
    differs(now.mode != set.mode, "video mode");
    differs(now.drive != set.drive, "drive");
    differs(!same_text(now.dir, set.dir), "directory");
    differs(!same_far(now.dta, set.dta), "DTA");
    differs(now.psp != set.psp, "PSP");
    differs(now.brk != set.brk, "break checking");
    differs(!same_far(now.int24, set.int24), "INT 24h");
    differs(!same_far(now.int23, set.int23), "INT 23h");
    differs(!same_far(now.int1b, set.int1b), "INT 1Bh");
    if (filled) {
        differs(!jft_full(), "handle table not full");
        bool same = true;
        for (uint16_t i = 0; i < jft_size(); i++)
            if (now_jft[i] != filled_jft[i]) same = false;
        differs(!same, "file handles");
        differs(close_failed, "closing files");
    }
    if (!verdict_len) add(verdict, verdict_len, sizeof verdict, "OK\r\n");
}

static void write_file(const char *name, const void *data, uint16_t count) {
    int16_t h = dos_create(name);
    if (h < 0) return;
    dos_write(h, data, count);
    dos_close(h);
}

// The start state back: the batch file and the shell go on from there.
static void put_back() {
    dos_set_psp(psp_seg());
    dos_select_drive(start.drive);
    dos_chdir("\\");
    if (start.dir[0]) dos_chdir(start.dir);
    set_dta(start.dta);
    dos_set_break(start.brk);
    dos_set_vector(0x24, start.int24);
    dos_set_vector(0x23, start.int23);
    dos_set_vector(0x1B, start.int1b);
    bios_cursor_shape(start.shape);
}

// ---------------------------------------------------------------- the run
static char steps[128];
static bool dump_screen;

static void read_command_line() {
    uint16_t n = peek_byte(psp_seg(), 0x80);
    uint16_t k = 0;
    for (uint16_t i = 0; i < n && i < 126; i++) {
        uint8_t c = (uint8_t)peek_byte(psp_seg(), (uint16_t)(0x81 + i));
        if (c == '\r') break;
        if (c >= 'a' && c <= 'z') c = (uint8_t)(c - 32);
        steps[k++] = (char)c;
    }
    steps[k] = 0;
    bool any = false;
    for (uint16_t i = 0; i < k; i++)
        if (steps[i] != ' ') any = true;
    if (!any) steps[0] = 'D', steps[1] = 'B', steps[2] = 0;
}

static void run_steps() {
    for (const char *s = steps; *s; s++) {
        switch (*s) {
        case 'D':
            add(keys, keys_len, sizeof keys, "D ");
            add_hex(keys, keys_len, sizeof keys, dos_key(), 2);
            add(keys, keys_len, sizeof keys, "\r\n");
            break;
        case 'B':
            add(keys, keys_len, sizeof keys, "B ");
            add_hex(keys, keys_len, sizeof keys, bios_read_key(), 4);
            add(keys, keys_len, sizeof keys, "\r\n");
            break;
        case 'F':
            fill_handles();
            add(keys, keys_len, sizeof keys, "F ");
            add_hex(keys, keys_len, sizeof keys, handle_count, 2);
            add(keys, keys_len, sizeof keys, "\r\n");
            break;
        case 'K': stuff_key(0x2D78); break;
        case 'L':
            write_link();
            far_read(video, 0, set.screen, 4000);   // the link is part of the screen now
            break;
        case 'W': dump_screen = true; break;
        case 'X': disturb(); break;
        default: break;
        }
    }
}

void startup_sequence() {
    video = bios_video_mode() == 7 ? 0xB000 : 0xB800;
    read_command_line();
    read_state(start);
    set_state();
    read_state(set);
    run_steps();
    read_state(now);
    read_jft(now_jft);
    put_back();
    close_handles();                     // with its own PSP current; VERDICT.TXT needs a handle
    compare();
    write_file("VERDICT.TXT", verdict, verdict_len);
    write_file("KEYS.TXT", keys, keys_len);
    if (dump_screen) write_file("SCREEN.DAT", now.screen, 4000);
    dos_exit(verdict[0] == 'O' && verdict[1] == 'K' ? 0 : 1);
}
