// Working directories: reading and changing the current drive and directory,
// and entering a new help directory.
#include "docs/docs.h"
#include "display/display.h"
#include "display/text.h"

char home_dir[DIR_SIZE], help_dir[DIR_SIZE];

// The critical-error handler only sets crit_flag; each DOS call is bracketed
// by clearing it before and testing it after.
static bool crit_seen() {
    if (!crit_flag) return false;
    crit_error_box();
    return true;
}

static int16_t current_drive(uint8_t *drive) {
    crit_flag = 0;
    *drive = dos_get_drive();
    return !crit_seen();
}

int16_t get_dir(char *buffer) {
    uint8_t drive;
    if (!current_drive(&drive)) return 0;
    buffer[0] = (char)('A' + drive);
    buffer[1] = ':';
    buffer[2] = '\\';
    buffer[3] = 0;
    crit_flag = 0;
    int16_t ok = dos_get_cwd(buffer + 3);
    if (crit_seen()) return 0;
    if (!ok) {
        buffer[2] = 0;
        error_box(buffer, ERR_BAD_DRIVE);
        return 0;
    }
    return 1;
}

// DOS keeps one current directory per drive, for every program.  During a
// popup the directory of the one drive the help directory lies on is
// changed; what it was before is kept here and given back when the help
// directory moves to another drive, and at the popup's end.  Of the
// program's current drive only the number is kept: that drive may have no
// diskette in it, and any access would meet a critical error before the
// viewer is up.  Its directory changes only when the help lies there, and
// is then kept as any other.
static char kept_dir[DIR_SIZE];      // "X:\PATH", or "" when nothing is kept
static uint16_t keeping;
static uint8_t user_drive;

static int16_t select_drive(char letter);

int16_t keep_dirs() {
    if (!current_drive(&user_drive)) return 0;
    keeping = 1;
    kept_dir[0] = 0;
    return 1;
}

static void give_back_kept() {
    if (!kept_dir[0]) return;
    crit_flag = 0;
    dos_chdir(kept_dir);             // that drive's, whether current or not
    kept_dir[0] = 0;
    crit_seen();
}

void give_back_dirs() {
    give_back_kept();
    keeping = 0;
    select_drive((char)('A' + user_drive));
}

// Before the directory of drive letter changes: its own is read first.
static int16_t keep_drive_dir(char letter) {
    if (!keeping || kept_dir[0] == letter) return 1;
    give_back_kept();
    crit_flag = 0;
    int16_t ok = dos_get_cwd(kept_dir + 3, (uint8_t)(letter - 'A' + 1));
    if (crit_seen()) return 0;
    if (!ok) return 1;                   // no such drive: selecting it is refused next
    kept_dir[0] = letter;
    kept_dir[1] = ':';
    kept_dir[2] = '\\';
    return 1;
}

// Selects the drive named by a path's "X:" and checks that DOS took it:
// function 0Eh reports nothing, so reading the drive back is the test.
static int16_t select_drive(char letter) {
    uint8_t want = (uint8_t)(to_upper(letter) - 'A');
    crit_flag = 0;
    dos_select_drive(want);
    if (crit_seen()) return 0;
    uint8_t now;
    if (!current_drive(&now)) return 0;
    if (now != want) {
        char subject[2] = {to_upper(letter), 0};
        error_box(subject, ERR_NO_DRIVE);
        return 0;
    }
    return 1;
}

int16_t set_dir(const char *path) {
    const char *dir = path;
    if (path[0] && path[1] == ':') {
        if (!keep_drive_dir(to_upper(path[0])) || !select_drive(path[0])) return 0;
        dir = path + 2;
    } else if (keeping) {
        uint8_t drive;
        if (!current_drive(&drive) || !keep_drive_dir((char)('A' + drive))) return 0;
    }
    // DOS itself refuses a path too long for it; nothing here copies it.
    crit_flag = 0;
    int16_t ok = dos_chdir(dir);
    if (crit_seen()) return 0;
    if (!ok) {
        error_box(path, ERR_NO_DIR);
        return 0;
    }
    return 1;
}

// The new help directory as DOS reports it, read into the file layer's path
// buffer (no file is open meanwhile).  A failed read leaves a cut text
// there, never in help_dir, which every popup enters first.
static_assert(PATH_SIZE >= DIR_SIZE, "a directory fits the path buffer");
static char *const dir_read = path_buf;

int16_t enter_dir(const char *dir) {
    if (same_text_nocase(dir, help_dir)) return 1;
    if (!set_dir(dir)) {
        if (!set_dir(help_dir)) error_box("Internal Eerror 5", ERR_TERMINATED);
        return 0;
    }
    // Read back, so that a relative or lower-case argument is kept in full.
    if (get_dir(dir_read))
        copy_bytes(dir_read, help_dir, DIR_SIZE);
    else
        error_box("Internal Eerror 3", ERR_TERMINATED);
    return 1;
}
