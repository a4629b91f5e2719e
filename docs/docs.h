// Documents: start-up and settings, the file layer, the document model and
// its loader, the working directories and the capture of the user's screen.
#pragma once
#include <stdint.h>
#include "platform/platform.h"

// ---------------------------------------------------------------- config.cpp
// The configuration record: the only source of settings, and (read as a
// zero-terminated text) the signature a second start looks for.
constexpr int CONFIG_SIZE = 22;
extern char config_record[CONFIG_SIZE];
static_assert(CONFIG_SIZE == 14 + 7 + 1, "signature text, seven settings, terminator");

extern uint8_t link_open, link_close;
extern uint16_t text_attr, box_attr, status_attr;   // colour << 8
extern uint8_t plain_attr, select_attr;
extern uint16_t hot_scan, hot_shift;
extern int16_t quiet;                               // 1 until the first load is over

void apply_config();                                // record -> run-time settings

// ---------------------------------------------------------------- startup.cpp
void startup_sequence();                            // program entry, from the start-up code
void first_load();
void print_banner();

// ---------------------------------------------------------------- file.cpp
constexpr uint16_t FILE_BUF_SIZE = 4096;
constexpr int16_t FILE_KEEP = 16;
struct file_block {
    int16_t handle;
    int16_t pos;
    uint16_t mode;
    int16_t count;
    // The name the file was opened by, for its messages: the caller's own
    // text, which stays unchanged until the file is closed (a link's name,
    // a history record's, Find's entry, a constant).
    const char *name;
    // Find keeps the end of one buffer here, in front of the next: the reads
    // stay whole 4 KB blocks of the file, which DOS moves fastest.
    uint8_t kept[FILE_KEEP];
    uint8_t buffer[FILE_BUF_SIZE + 4];   // and a NUL behind the data read (text_run)
};
extern file_block doc_file;
// The buffer's first bytes also serve while no data in it is needed (no
// file is open, or a box ends the read or the write it reports; a failed
// write has already dropped its bytes): the rows under a message box and
// its message while it shows, and a path while a file is opened or a
// directory is read back, before any read.
constexpr int16_t BOX_SAVE_BYTES = 480;  // rows 11-13 of the shadow screen
constexpr int16_t MSG_SIZE = 82;
constexpr int16_t PATH_SIZE = 84;        // "ABC\" + a name of 79 + NUL
constexpr int16_t MSG_AT = BOX_SAVE_BYTES, PATH_AT = MSG_AT + MSG_SIZE;
static_assert(PATH_AT + PATH_SIZE <= FILE_BUF_SIZE, "the rows, the message and the path fit the file buffer");
extern char *const path_buf;
extern int16_t crit_flag;
// DOS 3.1 or later: its record of the last error can be read (59h) and put
// back (5D0Ah).  Set at installation; until then failed opens are "not found".
extern uint16_t has_error_calls;

file_block *file_open(const char *name, uint16_t mode);
int16_t file_fill(file_block *b);
int16_t file_flush(file_block *b);
int16_t file_close(file_block *b);
int16_t file_getc(file_block *b);
void file_ungetc(int16_t ch, file_block *b);
int16_t file_putc(int16_t ch, file_block *b);
int16_t file_put_line(const char *text, file_block *b);
int16_t file_read_line(char *buffer, int16_t size, file_block *b);
int16_t is_device(int16_t handle);
int16_t open_error();            // after a failed open: ERR_NOT_FOUND, ERR_TOO_MANY_FILES or ERR_ACCESS_DENIED

// ---------------------------------------------------------------- document.cpp
constexpr int16_t PAGE_SCREEN = 1;
constexpr int16_t PAGE_TEXT = 2;
constexpr int16_t MAX_LINES = 400;
constexpr int16_t POOL_SIZE = 20000;
constexpr int16_t POOL_LIMIT = 19999;    // the pool's last byte is never handed out
constexpr int16_t PAGE_LINES = 24;
constexpr int16_t NAME_SIZE = 80;        // doc_name, link_name

extern int16_t page_kind;
extern uint16_t *scr_first, *scr_last;   // cells of the screen page, or null
extern uint16_t line_table[MAX_LINES];  // where each line starts in text_pool
extern int16_t line_count;
extern char text_pool[POOL_SIZE];
// The lines are kept as offsets in the pool: two bytes each in the DOS
// build, where a pointer takes four.
inline char *line_text(int16_t line) { return text_pool + line_table[line]; }
inline void set_line(int16_t line, const char *text) { line_table[line] = (uint16_t)(text - text_pool); }
extern int16_t pool_used;
extern int16_t page_top, page_bottom, cur_line;
extern int16_t link_start, link_end;
extern int16_t link_shown;
extern int16_t hscroll;
extern char doc_name[NAME_SIZE];
extern char search_text[68];
extern file_block *cur_file;
extern char line_buf[256];
extern char link_name[NAME_SIZE];
// A link's argument: a search text (at most 66 characters behind " -"),
// a directory or a page and line.  Longer ones are cut.
constexpr int16_t ARG_SIZE = NAME_SIZE;
extern char link_arg[ARG_SIZE];

file_block *open_document(const char *name, int16_t *kind);
void load_text(const char *name, const char *argument, file_block *file, int16_t line);
char *pool_alloc(int16_t n);
bool read_failed(const file_block *file);       // the last read broke off a line
int16_t find_text(int16_t line, int16_t column, int16_t *start, int16_t *end);
int16_t match_text(const char *text, const char *pattern);
int16_t link_target(const char *argument);
const char *search_of(const char *argument);   // the text a search argument looks for, or null
int16_t parse_page_line(int16_t *page, int16_t *line, int16_t page_limit, int16_t line_limit,
                        const char *argument);
int16_t parse_number(const char **cursor, int16_t limit);
void copy_limited(char *target, const char *source, int16_t n);

// ---------------------------------------------------------------- dirs.cpp
constexpr int DIR_SIZE = 68;             // "C:\" + 64 + NUL
extern char home_dir[DIR_SIZE], help_dir[DIR_SIZE];

int16_t get_dir(char *buffer);
int16_t set_dir(const char *path);
int16_t enter_dir(const char *dir);
// During a popup: the program's current drive is kept as a number alone
// (keep_dirs, 0 when DOS cannot say), the directories that set_dir changes
// are given back, each drive's as it was, and then that drive is selected
// again, by give_back_dirs.
int16_t keep_dirs();
void give_back_dirs();

// ---------------------------------------------------------------- capture.cpp
constexpr int16_t CAPTURE_ROWS = 24;     // the bottom row is never part of it
extern uint8_t capture[CAPTURE_ROWS * 80];   // the characters of the captured rows
int16_t scan_capture();
void load_capture(int16_t line, int16_t start, int16_t end);
