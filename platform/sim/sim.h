// The simulated PC behind the host build: the controls and read-outs that
// tests use.  The machine itself is driven through platform/platform.h like
// the real one; everything here is for the test that sets it up and checks
// what a user would see (screen, printer, DOS state, exit code).
#pragma once
#include "platform/platform.h"
#include <string>
#include <vector>
#include <initializer_list>
#include <functional>

// ---------------------------------------------------------------- the machine
// 1 MiB plus the 64 KiB above it: vectors at 0, BIOS data at 400h, video
// memory at B0000h / B8000h, DOS's data, memory control blocks and PSPs.
// A test may read any of it directly but write directly only into video
// memory: other writes go through poke_byte/poke_word/far_write, which
// sim_reset relies on to know what to clear.
constexpr uint32_t SIM_MEM_SIZE = 0x110000;
extern uint8_t sim_mem[SIM_MEM_SIZE];

// Power on: 80 x 25 colour (mode 3, equipment word 0020h, EGA present),
// cursor at 0,0 with shape 0607h, empty keyboard, tick count 0, no drives,
// default BIOS/DOS vectors, InDOS 0, break checking off, the program loaded
// (PSP, environment and program blocks in the MCB chain) and current.
void sim_reset();

// Run a program entry (for example startup_sequence) until it returns, exits
// (4Ch) or stays resident (31h).
enum class sim_end { returned, exited, kept };
sim_end sim_run(void (*fn)());
extern int sim_exit_code;                 // after sim_end::exited
extern uint16_t sim_kept_paras;           // after sim_end::kept
extern std::string sim_console;           // all text printed through 09h, without the '$'
                                          // (and what 40h writes to CON)

[[noreturn]] void sim_fatal(const char *why);   // the simulation cannot go on (test bug)

// ---------------------------------------------------------------- drives, files, devices
// Drive letter -> host directory that is its root.  File names are matched
// as DOS reads them (sim_dos_name) against host names without regard to
// case; CON, NUL, PRN and LPT1 are character devices.
void sim_map_drive(char letter, const std::string &host_root);
// Host files found once are found again without asking the host, until the
// next sim_reset or sim_map_drive: for runs whose host files stay as they
// are (the fuzz targets), never for tests that change them under DOS.
extern bool sim_cache_lookups;
void sim_set_current(char letter, const std::string &dir);  // current drive and its directory ("" = root, "HELP\\SUB")
char sim_current_drive();                  // 'A' + 19h's answer
// A mapped drive whose diskette was taken out: it may be selected and
// stays current, but every access to it (47h, 3Bh, 3Dh) raises a critical
// error, "general failure" on that drive, and fails.
void sim_remove_medium(char letter);
extern int sim_no_medium_accesses;         // such accesses so far
std::string sim_drive_dir(char letter);    // that drive's current directory, as 47h gives it
int sim_open_handles();                    // file handles open right now
bool sim_handle_open(int h);               // that handle, DOS's own five (0-4) included
// A parent's open files, inherited: the lowest free handles take count of
// them (NUL each; sim_open_handles does not count them).
void sim_inherit_handles(int count);
// DOS's system file table (FILES=): entries still free for opens, -1 for
// no limit (the default).  An open with none free fails with "too many open
// files"; closing a handle opened through 3Dh gives its entry back.
extern int sim_files_free;
// A part of a path as DOS reads it: "longname.text " is "LONGNAME.TEX".
std::string sim_dos_name(const std::string &part);
// The host file or directory that a DOS path names, found as DOS finds it
// (from the drive's current directory unless the path says otherwise); ""
// when there is none.
std::string sim_host_path(const std::string &dos_path);
// 4Eh/4Fh list a directory's host names sorted by name; with this set,
// backwards (DOS lists entries in the order they were made, not sorted).
extern bool sim_find_reversed;
extern std::vector<uint8_t> sim_printer;   // every byte written to LPT1 / PRN
extern uint32_t sim_printer_ticks;         // ticks each write to LPT1 / PRN takes (default 0)
extern int sim_dos_reads, sim_dos_writes;  // 3Fh and 40h calls so far
extern uint16_t sim_last_open_psp;         // the current PSP at the last successful 3Dh

// Fault injection, counting down: the nth next call of op fails (1 = next).
enum class sim_op { open, read, write, close, ioctl, get_drive, select_drive, get_cwd, chdir };
void sim_fail(sim_op op, int nth);         // plain failure: carry set
// (19h, which has no carry, answers FFh; a failed 0Eh selects nothing;
// a failed 4400h answers 0.)
void sim_short_write(int nth, uint16_t written);   // the nth next 40h writes only this many bytes
// Critical error: DOS calls the INT 24h vector with AX, DI and BP:SI at a
// device header whose attribute word is dev_attr; afterwards the call fails.
void sim_crit(sim_op op, int nth, uint16_t ax, uint16_t di, uint16_t dev_attr);
extern int sim_dos_crit_prompts;           // critical errors that reached DOS's own handler
void sim_clear_faults();
int sim_faults_armed(sim_op op);           // faults of op armed and not yet hit

// ---------------------------------------------------------------- keyboard and clock
void sim_key(uint16_t ax);                 // a key into the BIOS buffer: scan << 8 | character
void sim_keys(std::initializer_list<uint16_t> keys);
inline uint16_t sim_ch(char c) { return (uint8_t)c; }                 // a character key
inline uint16_t sim_ext(uint8_t scan) { return (uint16_t)(scan << 8); }  // a key without character
void sim_key_at(uint32_t tick, uint16_t ax);   // enters the buffer once the tick count reaches tick
int sim_key_count();                       // keys waiting in the BIOS buffer
// Points 40:80/82 at start..end of segment 40h, empty, as keyboard utilities
// that enlarge the buffer do; every BIOS key service follows those bounds.
void sim_move_key_buffer(uint16_t start, uint16_t end);
extern uint32_t &sim_tick_count;           // BIOS tick count since midnight: the dword at 40:6C
// The BIOS's midnight flag at 40:70: set when the count reaches 1800B0h and
// goes back to 0; BIOS 1Ah/00h hands it over in AL and clears it.  DOS
// advances its date by it.
uint8_t sim_midnight_flag();
extern uint32_t sim_ticks_per_poll;        // ticks that pass at every empty 16h/01h (default 1)
extern int sim_int28_count;                // INT 28h issued so far by the program (dos_idle)
// Called at every empty 16h/01h poll, before time passes: a front end (the
// terminal edition) reads its own input here and feeds it with sim_key.
extern void (*sim_idle_hook)();
// The hardware side: a key pressed through INT 09h (port 60h = scan).  When
// the BIOS handler gets it, the key enters the buffer (ch with scan).
void sim_press(uint8_t scan, uint8_t ch);
void sim_set_shift(uint8_t flags);         // byte 40:17
void sim_tick();                           // one timer tick (IRQ 0): count + 1, INT 1Ch, end of interrupt
void sim_console_wait();                   // DOS waiting for console input: InDOS set, INT 28h once
void sim_raise(uint8_t num);               // an interrupt raised from outside (1Bh by the BIOS, 23h by DOS)

// ---------------------------------------------------------------- video and ports
extern uint8_t sim_video_mode;             // what 10h/0Fh answers
extern uint16_t sim_cursor_row, sim_cursor_col, sim_cursor_shape;
extern uint16_t sim_equipment;             // what INT 11h answers
extern uint16_t sim_ega_bx;                // BX after 10h/12h BL=10h (0010h: no EGA)
extern int sim_video_copies;               // far_write calls into video memory
extern long sim_video_bytes;               // bytes written into video memory
std::string sim_row_text(int row, uint16_t seg = 0xB800);   // 80 characters of a screen row
uint8_t sim_char(int row, int col, uint16_t seg = 0xB800);
uint8_t sim_attr(int row, int col, uint16_t seg = 0xB800);

struct sim_port_io { uint16_t port; uint8_t value; bool out; };
extern std::vector<sim_port_io> sim_ports;   // every port access, in order
extern uint8_t sim_port60;                 // what port 60h reads
extern bool sim_irq_enabled;               // the interrupt flag
extern uint32_t sim_delay_steps;           // cpu_delay's steps since power-on
// The interrupt controller: the timer is IRQ 0, the keyboard IRQ 1.  An IRQ
// is served when the interrupt flag is set and neither it nor one of higher
// priority (lower number) is in service; otherwise it waits, and is served
// once that holds at a keyboard poll or when an interrupt returns.  The BIOS
// handlers end their IRQ with a non-specific EOI (20h to port 20h, not
// logged); so does whatever the program writes.
uint8_t sim_pic_isr();                     // the in-service register
uint8_t sim_pic_pending();                 // requests waiting to be served
int sim_pic_idle_eois();                   // EOIs that found no interrupt in service

// ---------------------------------------------------------------- DOS state and other programs
far_ptr sim_vector(uint8_t num);
void sim_set_indos(uint8_t value);
extern uint8_t sim_dos_major;              // what 30h answers in AL (default 5)
extern uint8_t sim_dos_minor;              // and in AH (default 0)
// DOS's record of the last error (59h reads it, 5D0Ah writes it): the
// simulated calls leave it alone, a test sets what a program's call left.
extern dos_error sim_last_error;
// DOS's critical-error flag: below InDOS from DOS 3 on, after it on DOS 2.
// DOS sets it (and clears InDOS) while it calls INT 24h.
void sim_set_crit_error(uint8_t value);
// While DOS's own INT 24h handler shows "Abort, Retry, Fail?": called before
// the user answers Fail.
extern std::function<void()> sim_dos_prompt_hook;
// DOS running on a stack in its own data segment (SS = DOS's segment), as
// in the moments inside DOS when InDOS and the critical-error flag are 0.
void sim_dos_stack(bool on);
// The code running now is DOS's own (below the first memory control block),
// as between a function's entry and the moment DOS raises InDOS.
void sim_dos_code(bool on);
// DOS's stack switcher for hardware interrupts (STACKS=): the BIOS's timer
// handler, and the INT 1Ch it calls, run on a stack of the switcher's.
void sim_irq_stacks(bool on);
uint16_t sim_current_psp();
far_ptr sim_dta();
uint8_t sim_break();
// BIOS video (10h) or disk (13h) call of the application in progress: entered
// through the vector, held until released.
void sim_hold_bios(uint8_t num, bool held);
// Another program takes over vector num; its handler chains to the previous
// one, after running inside (with interrupts enabled) when given.  How it
// chains: with a jump (the vector found gets the interrupt's own frame);
// with pushf and a far call from a stack of its own (the frame it hands on
// has IF clear, its own CS and SS), as games' and music players' timer
// handlers do; or not at all: a timer handler only ends the interrupt (the
// BIOS's tick count stands still), a keyboard handler does the BIOS's work
// itself (INT 15h 4Fh for each scan code, the buffer, the end of interrupt),
// as a keyboard driver does.
enum class sim_chain { jump, call, none };
void sim_take_vector(uint8_t num, std::function<void()> inside = {}, sim_chain how = sim_chain::jump);
// Times a handler taken with sim_chain::call was entered again before it
// had returned (its stack reset under whatever it had called).
int sim_reentries();
// Another copy of the program resident before ours in the MCB chain, its data
// holding record (22 bytes) and its suspended flag.  Returns its PSP segment.
uint16_t sim_add_copy(const char *record, uint16_t suspended_flag);
uint16_t sim_copy_suspended(uint16_t psp);    // that copy's suspended flag now
// Memory control blocks, in chain order.
struct sim_mcb { uint16_t seg; char kind; uint16_t owner; uint16_t paras; };
std::vector<sim_mcb> sim_mcb_chain();

// ---------------------------------------------------------------- additions
// Where DOS's data keeps the current PSP (offsets in DOS's data segment that
// function 50h writes; default {0010h}).  With {} no scan of DOS's data can
// find it.  The first place is the one DOS goes by.
void sim_set_psp_slots(std::initializer_list<uint16_t> offsets);
// Calls that reached the handlers other programs hooked on num (sim_take_vector).
int sim_taken_calls(uint8_t num);
// Like sim_add_copy, but the copy's blocks follow our program block.
uint16_t sim_add_copy_after(const char *record, uint16_t suspended_flag);
// Like sim_add_copy, but the copy was loaded high: upper memory (DOS 5's
// layout, 5802h/5803h) appears, not linked into the chain, holding it.
uint16_t sim_add_copy_high(const char *record, uint16_t suspended_flag);
bool sim_umbs_linked();
