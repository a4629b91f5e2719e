// The DOS, BIOS and PC hardware operations that the rest of the program uses.
//
// Two implementations exist and are chosen at link time: platform/dos/ (the
// real thing, for the 16-bit .COM) and platform/sim/ (a simulated PC for the
// host build's tests).  Nothing outside platform/ knows which one it runs on.
// Each function is one DOS, BIOS or port operation and returns exactly what
// its callers rely on.
#pragma once
#include <stdint.h>
#include <stddef.h>

// Code and constants used only until the program stays resident.  The DOS
// build keeps them out of the resident image (platform/dos/com.ld); nothing
// that runs in a popup or an interrupt handler may reach them.
#define TRANSIENT __attribute__((section(".transient")))
#define TRANSIENT_DATA __attribute__((section(".transient_data")))

// A segment:offset pair, laid out as in the interrupt vector table.
struct far_ptr {
    uint16_t off;
    uint16_t seg;
};

constexpr bool same_far(far_ptr a, far_ptr b) { return a.off == b.off && a.seg == b.seg; }

// ---------------------------------------------------------------- memory
// Memory outside the program's data segment.
uint16_t peek_byte(uint16_t seg, uint16_t off);          // byte, widened
uint16_t peek_word(uint16_t seg, uint16_t off);
void poke_byte(uint16_t seg, uint16_t off, uint8_t value);
void poke_word(uint16_t seg, uint16_t off, uint16_t value);
void far_read(uint16_t seg, uint16_t off, void *dst, uint16_t count);
// How many bytes from p on are 20h or above (text without line ends, tabs
// or Ctrl-Z), at most n.  p[n] must be below 20h: the reader keeps a NUL
// behind its data, and the routine may read up to three bytes past it.
uint16_t text_run(const uint8_t *p, uint16_t n);
// Where the first m bytes of p[0..n) that equal pat's but for bit 5 (a
// letter's case; a few other pairs, such as '[' and '{', also pass) end:
// the offset of their last byte, n or more when there are none.  m is 1 to
// 255; steps is 256 bytes of room for how far each byte lets the search
// move on, written over.
uint16_t find_bytes(const uint8_t *p, uint16_t n, const char *pat, uint16_t m, uint8_t *steps);
void far_write(uint16_t seg, uint16_t off, const void *src, uint16_t count);

uint16_t psp_seg();                      // the program's own PSP segment
uint16_t data_seg();                     // the program's DS (= SS = ES)
uint16_t data_offset(const void *p);     // offset of one of our variables in data_seg()

// ---------------------------------------------------------------- ports
uint8_t port_in(uint16_t port);
void port_out(uint16_t port, uint8_t value);
void irq_off();                          // CLI
void irq_on();                           // STI
// A delay the processor counts (steps turns of an empty loop): tones timed
// with interrupts off, where no clock runs.
void cpu_delay(uint16_t steps);
// The master interrupt controller's in-service register: OCW3 0Bh to port
// 20h, a read of 20h, then 0Ah to leave it reading requests as before.
uint8_t pic_in_service();

// ---------------------------------------------------------------- DOS (INT 21h)
constexpr uint8_t OPEN_READ = 0;         // AL for function 3Dh: read-only
constexpr uint8_t OPEN_WRITE = 1;        // write-only; the file is never created

void dos_print(const char *text);                        // 09h, text ends in '$'
[[noreturn]] void dos_exit(uint8_t code);                // 4Ch
int16_t dos_open(const char *path, uint8_t mode);        // 3Dh: handle, or -1 (carry)
int16_t dos_read(int16_t handle, void *buf, uint16_t count);        // 3Fh: bytes read, -1 (carry)
int16_t dos_write(int16_t handle, const void *buf, uint16_t count); // 40h: bytes written, -1 (carry)
int16_t dos_close(int16_t handle);                       // 3Eh: 1 done, 0 carry
uint16_t dos_device_info(int16_t handle);                // 4400h: DX, 0 on carry
uint8_t dos_get_drive();                                 // 19h: 0 = A:
void dos_select_drive(uint8_t drive);                    // 0Eh
// 47h with DL = drive (0 the current one, 1 A:): 1 done, 0 carry
int16_t dos_get_cwd(char *buf64, uint8_t drive = 0);
int16_t dos_chdir(const char *path);                     // 3Bh: 1 done, 0 carry
// 4Eh with CX = attributes, and 4Fh: 1 when an entry was found, 0 carry.
// Both work in the current DTA, which holds the search's place and the entry.
int16_t dos_find_first(const char *pattern, uint16_t attr);
int16_t dos_find_next();
constexpr uint16_t FIND_ATTR = 0x15;     // in the DTA: the entry's attribute byte
constexpr uint16_t FIND_NAME = 0x1E;     // its name, "NAME.EXT" and NUL (13 bytes)
constexpr uint16_t FIND_SIZE = 43;       // the whole record
constexpr uint8_t ATTR_DIR = 0x10;
uint16_t dos_version();                                  // 30h: AX, major in AL, minor in AH
far_ptr dos_indos();                                     // 34h: ES:BX
far_ptr dos_list_of_lists();                             // 52h: ES:BX
void dos_set_psp(uint16_t seg);                          // 50h
far_ptr get_dta();                                       // 2Fh
void set_dta(far_ptr dta);                               // 1Ah
far_ptr dos_get_vector(uint8_t num);                     // 35h
void dos_set_vector(uint8_t num, far_ptr handler);       // 25h
uint8_t dos_get_break();                                 // 3300h: DL
void dos_set_break(uint8_t on);                          // 3301h
[[noreturn]] void dos_keep(uint16_t paras);              // 31h, AL = 0
// 5802h: whether upper memory blocks are linked into the chain of memory
// control blocks (0 or 1), or -1 where DOS has no upper memory (carry).
int16_t dos_umb_linked();
void dos_link_umbs(uint16_t on);                         // 5803h, BX = on
void dos_free(uint16_t seg);                             // 49h
void dos_idle();                                         // INT 28h
// DOS's record of the last error, as 59h gives it and 5D0Ah takes it back:
// a parameter list of eleven words (DOS 3.1 and later).
struct dos_error {
    uint16_t ax, bx, cx, dx, si, di, ds, es, reserved, computer, psp;
};
static_assert(sizeof(dos_error) == 22, "DOS's parameter list is eleven words");
void dos_get_error(dos_error *e);                        // 59h, BX = 0
void dos_set_error(const dos_error *e);                  // 5D0Ah, DS:DX

// ---------------------------------------------------------------- BIOS
uint8_t bios_video_mode();                               // 10h/0Fh: AL
// 10h/03h and 02h, BH = page
void bios_cursor_read(uint16_t *row, uint16_t *col, uint16_t *shape, uint8_t page = 0);
void bios_cursor_move(uint16_t row, uint16_t col, uint8_t page = 0);
void bios_cursor_shape(uint16_t shape);                  // 10h/01h
uint16_t bios_ega_info();                                // 10h/12h BL=10h: BX afterwards
uint16_t bios_equipment();                               // 11h: AX
uint16_t bios_read_key();                                // 16h/00h: AX
int16_t bios_key_waiting(uint16_t *key);                 // 16h/01h: 1 and AX when ZF clear
// Ticks since midnight from 40:6C, read with interrupts off.  Not 1Ah/00h:
// that clears the midnight flag at 40:70, and DOS advances its date by it.
uint32_t bios_ticks();

// ---------------------------------------------------------------- BIOS data area
// The BIOS's own variables at 0040:0000, up to the rows of the screen.  Far
// memory, reached through peek and poke: BDA(field) is a field's offset.
constexpr uint16_t BDA_SEG = 0x40;
struct __attribute__((packed)) bios_data {
    uint16_t com_port[4];            // 40:00
    uint16_t lpt_port[3];            // 40:08
    uint16_t ebda_seg;               // 40:0E
    uint16_t equipment;              // 40:10 as INT 11h gives it
    uint8_t post_flag;               // 40:12
    uint16_t memory_kb;              // 40:13
    uint8_t reserved_15[2];          // 40:15
    uint8_t shift_flags;             // 40:17 keyboard shift flags
    uint8_t shift_flags2;            // 40:18
    uint8_t alt_keypad;              // 40:19
    uint16_t kbd_head;               // 40:1A next key to read (an offset in segment 40h)
    uint16_t kbd_tail;               // 40:1C where the next key goes
    uint16_t kbd_buf[16];            // 40:1E the keyboard buffer where the BIOS first puts it
    uint8_t floppy[11];              // 40:3E diskette recalibration, motor, status, results
    uint8_t video_mode;              // 40:49
    uint16_t video_cols;             // 40:4A
    uint16_t page_size;              // 40:4C bytes of one video page
    uint16_t page_start;             // 40:4E offset of the active page in video memory
    uint16_t cursor_pos[8];          // 40:50 each page's cursor, row high, column low
    uint16_t cursor_shape;           // 40:60
    uint8_t active_page;             // 40:62 the page the display shows
    uint16_t crtc_port;              // 40:63
    uint8_t cga_mode;                // 40:65 the value last written to port 3D8h
    uint8_t cga_palette;             // 40:66
    uint8_t reserved_67[5];          // 40:67
    uint32_t ticks;                  // 40:6C ticks since midnight
    uint8_t midnight;                // 40:70 set when the count passed midnight
    uint8_t break_flag;              // 40:71 bit 7: Ctrl+Break was pressed
    uint16_t reset_flag;             // 40:72
    uint8_t disk[4];                 // 40:74 hard disk status, count, control, port
    uint8_t lpt_timeout[4];          // 40:78
    uint8_t com_timeout[4];          // 40:7C
    uint16_t kbd_start;              // 40:80 the keyboard buffer's first byte
    uint16_t kbd_end;                // 40:82 one past its last byte
    uint8_t video_rows;              // 40:84 rows of the screen, less one
};
#define BDA(field) ((uint16_t)offsetof(bios_data, field))
static_assert(BDA(shift_flags) == 0x17 && BDA(kbd_head) == 0x1A && BDA(kbd_buf) == 0x1E,
              "keyboard fields where the BIOS keeps them");
static_assert(BDA(video_mode) == 0x49 && BDA(page_start) == 0x4E && BDA(cursor_pos) == 0x50 &&
              BDA(active_page) == 0x62 && BDA(cga_mode) == 0x65, "video fields where the BIOS keeps them");
static_assert(BDA(ticks) == 0x6C && BDA(midnight) == 0x70 && BDA(break_flag) == 0x71,
              "clock and break fields where the BIOS keeps them");
static_assert(BDA(kbd_start) == 0x80 && BDA(kbd_end) == 0x82 && sizeof(bios_data) == 0x85,
              "the keyboard buffer's bounds where the BIOS keeps them");

// ---------------------------------------------------------------- resident entry points
// Far addresses of the program's interrupt entry points, for the vector table.
enum class isr : uint8_t { key, tick, idle, disk, video, crit, brk, timer, kbint };
far_ptr isr_address(isr which);

// What the timer interrupt (INT 08h) interrupted, stored by its entry point
// before it chains on: its code and stack segments, the flags of the frame
// it was called with, and the low word of the BIOS tick count (40:6C) at
// that moment.  DOS's stack switcher for hardware interrupts runs behind
// it, so INT 1Ch itself sees only the switcher's stack.
struct interrupted { uint16_t cs, ss, flags, tick; };
static_assert(sizeof(interrupted) == 8, "isr.S fills it word by word");
extern interrupted timer_caller;

uint16_t current_sp();                   // SP inside the caller's frame
uint16_t current_ss();
uint16_t stack_top();                    // top of the popup stack in data_seg()
// Fills the popup stack below the caller's frame and the entry stack with a
// pattern, so that a look at the resident copy shows how deep each was used.
void mark_stacks();
uint16_t resident_limit();               // paragraphs from the PSP to the top of that stack
// Runs fn on the stack ss:sp; the previous SS:SP go to *old_ss, *old_sp while
// it runs.  The switch itself runs with interrupts disabled.
void call_on_stack(uint16_t ss, uint16_t sp, uint16_t *old_ss, uint16_t *old_sp, void (*fn)());
