// Fuzz target: the resident layer on the simulated PC.  The start-up (a copy
// already resident, failing DOS calls), then a program interrupted by hot
// keys, ticks and idle calls among other programs' handlers, busy DOS flags,
// moved key buffers, video modes and pages and failing DOS calls, with the
// viewer driven by the same input.  After every moment a popup may come and
// go, the program finds its state as it left it (resident_state.h).
// Input: byte 0 sets up the start, each further byte is one action (some
// take the next byte as argument), from the program's side, or while the
// viewer waits for a key, the viewer's; after the last the viewer gets Esc.
#include "tests/fuzz/fuzz.h"
#include "tests/fuzz/resident_state.h"
#include "platform/sim/sim.h"
#include "docs/docs.h"
#include "display/display.h"
#include "viewer/viewer.h"
#include "resident/resident.h"
#include <sys/stat.h>

using fuzz::check;

namespace {

void help_set() {
    if (fuzz::claim_root("resident")) return;
    for (const char *d : {"/SUB", "/DRIVED", "/DRIVED/PROJ", "/DRIVED/DOCS"}) mkdir((fuzz::root() + d).c_str(), 0755);
    fuzz::write_file("START.TXT", "Resident start <OTHER.TXT> <MISSING.TXT> <CD SUB> <CD D:\\DOCS>\r\n"
                                  "<HELP.TXT> <OTHER.TXT 2 1>\r\n");
    fuzz::write_file("OTHER.TXT", "Other page <START.TXT>\r\n\r\nsecond <CD \\>\r\n");
    fuzz::write_file("HELP.TXT", "Help <START.TXT>\r\n");
    fuzz::write_file("SUB/START.TXT", "Sub start <CD \\> <..\\OTHER.TXT>\r\n");
    fuzz::write_file("DRIVED/DOCS/START.TXT", "On D: <CD C:\\>\r\n");
}

// What a fresh load finds: the start-up code clears the bss.
void fresh_load() {
    popup_request = popup_active = suspended = 0;
    disk_busy = video_busy = 0;
    indos_ptr = crit_err_ptr = own_dta = saved_dta = far_ptr{0, 0};
    psp_slots[0] = psp_slots[1] = far_ptr{0, 0};
    dos_seg = psp_slot_count = 0;
    resident_ss = resident_sp = resident_paras = resident_extra = 0;
    old_int09 = old_int1c = old_int28 = old_int10 = old_int13 = old_int08 = far_ptr{0, 0};
    old_int24 = old_int1b = old_int23 = far_ptr{0, 0};
    saved_ss = saved_sp = saved_psp = quit_request = 0;
    saved_break = 0;
    data_delta = first_mcb = 0;
    has_error_calls = 0;
    video_seg = 0xB800;
    cga_snow = 0;
    quiet = 1;
    crit_flag = 0;
    fuzz::no_document();
    history_reset();
    for (int i = 0; i < 8; i++) tone_tick();   // a tone the last input left ends
}

struct script {
    const uint8_t *data;
    size_t size, pos;
    bool more() const { return pos < size; }
    uint8_t next() { return pos < size ? data[pos++] : 0; }
};
script in;

// ---------------------------------------------------------------- the viewer's side
// A key goes in only when the viewer (or a box) sits in its wait: two empty
// polls with no port or video access between.
bool just_fed;
size_t snap_ports;
int snap_copies;
long polls;
int viewer_waits;
int taken;                                          // vectors other programs took
uint8_t note;                                       // port 61h bits 0-1 as the program set them
bool note_during_tone;                              // ...while a tone of ours may have sounded
size_t quiet_mark;                                  // sim_ports when no tone of ours could sound

constexpr uint8_t CTRL = 0x04, BACKSPACE = 0x0E;
const uint16_t viewer_keys[] = {
    0x1C0D, 0x4D00, 0x4B00, 0x4800, 0x5000, 0x4900, 0x5100, 0x4700, 0x4F00, 0x3B00,
    0x7700, 0x2E03, 0x1900, 0x011B, 0x1F00 /* Alt+S */, 0x1400 /* Alt+T */,
};
constexpr int VIEWER_KEYS = sizeof viewer_keys / sizeof viewer_keys[0];

void hot_key_press() {
    uint8_t shift = (uint8_t)peek_byte(BDA_SEG, BDA(shift_flags));
    sim_set_shift((uint8_t)(shift | CTRL));
    sim_press(BACKSPACE, 0x7F);
    sim_set_shift(shift);
}

void viewer_action() {
    if (!in.more()) {
        sim_key(0x011B);
        return;
    }
    uint8_t b = in.next();
    int kind = b % (VIEWER_KEYS + 4);
    if (kind < VIEWER_KEYS) return sim_key(viewer_keys[kind]);
    switch (kind - VIEWER_KEYS) {
    case 0: hot_key_press(); break;                // swallowed while the viewer shows
    case 1:                                        // Ctrl+Break as the BIOS gives it
        poke_byte(BDA_SEG, BDA(break_flag), (uint8_t)(peek_byte(BDA_SEG, BDA(break_flag)) | 0x80));
        sim_raise(0x1B);
        sim_key(0x0000);
        break;
    case 2: sim_tick_count += 3300; break;          // the user left the keyboard
    default: sim_press((uint8_t)(0x10 + (b >> 4)), (uint8_t)('q' + (b >> 4))); break;
    }
}

void viewer_hook() {
    if (++polls > 400000) check(false, "the viewer waits for ever");
    if (just_fed) {
        just_fed = false;
    } else if (sim_ports.size() == snap_ports && sim_video_copies == snap_copies) {
        viewer_waits++;
        if (popup_active) check(resstate::viewer_visible(shadow_screen), "the viewer waits where the adapter does not show it");
        viewer_action();
        just_fed = true;
    }
    snap_ports = sim_ports.size();
    snap_copies = sim_video_copies;
}

// ---------------------------------------------------------------- start-up
enum class started { resident, refused };

// Byte 0: bit 0 a keyboard handler before ours, bits 1-2 a copy already
// resident (none, low, after ours, high), bit 3 that copy asleep, bit 4 the
// start's first open fails, bit 5 DOS 3.0, bit 6 two PSP slots in DOS,
// bit 7 the start's first read fails.
started start(uint8_t setup) {
    if (setup & 0x01) sim_take_vector(0x09);
    if (setup & 0x20) sim_dos_major = 3;
    if (setup & 0x40) sim_set_psp_slots({0x0010, 0x0044});
    uint16_t copy = 0;
    switch ((setup >> 1) & 3) {
    case 1: copy = sim_add_copy(config_record, (setup >> 3) & 1); break;
    case 2: copy = sim_add_copy_after(config_record, (setup >> 3) & 1); break;
    case 3: copy = sim_add_copy_high(config_record, (setup >> 3) & 1); break;
    }
    if (setup & 0x10) sim_fail(sim_op::open, 1);
    if (setup & 0x80) sim_fail(sim_op::read, 1);
    std::vector<uint8_t> vectors(sim_mem, sim_mem + 0x400);
    sim_end end = sim_run(startup_sequence);
    sim_clear_faults();
    if (end == sim_end::kept) {
        check(!copy, "installed beside a copy already resident");
        check(!(setup & 0x10), "installed without its start document");
        return started::resident;
    }
    check(end == sim_end::exited, "the start-up returned");
    check(std::vector<uint8_t>(sim_mem, sim_mem + 0x400) == vectors, "a refused start changed vectors");
    if (copy) {
        check(sim_exit_code == 0, "a second start did not end with 0");
        check(sim_copy_suspended(copy) == 0, "the resident copy stays asleep after a second start");
    } else {
        check(sim_exit_code == 1, "a failed start did not end with 1");
    }
    check(sim_open_handles() == 0, "a refused start left a file open");
    return started::refused;
}

// The program the popups interrupt: its PSP, DTA, break state, drive and
// directory, screens and cursor.
constexpr uint16_t APP_PSP = 0x8000;
void run_app() {
    dos_set_psp(APP_PSP);
    set_dta(far_ptr{0x0180, APP_PSP});
    dos_set_break(1);
    sim_set_current('D', "PROJ");
    for (uint32_t i = 0; i < 0x8000; i += 2) {
        sim_mem[0xB8000 + i] = (uint8_t)('a' + i / 2 % 26);
        sim_mem[0xB8000 + i + 1] = (uint8_t)(0x10 + i / 2 % 7);
    }
    for (uint32_t i = 0; i < 0x1000; i += 2) sim_mem[0xB0000 + i] = (uint8_t)('A' + i / 2 % 26);
    sim_cursor_row = 12;
    sim_cursor_col = 34;
    sim_cursor_shape = 0x0D0E;
    sim_last_error = dos_error{2, 0x0801, 0x0200, 0, 0, 0x1234, 0, 0x5678, 0, 0, 0};
}

bool removed() {
    for (const sim_mcb &b : sim_mcb_chain())
        if (b.seg == psp_seg() - 1) return b.owner != psp_seg();
    return true;
}

// ---------------------------------------------------------------- the program's side
const uint8_t hookable[] = {0x08, 0x09, 0x1C, 0x28, 0x10, 0x13};
// Calls that DOS may fail.  Not among them: 19h and 0Eh on a drive that
// exists, which have no failure in DOS, and 3Eh, whose failure the simulated
// PC answers by keeping the file open, which nothing a popup does could free.
// 47h fails plainly only for a drive that does not exist (none here), but a
// drive that is not ready may raise a critical error in it.
const sim_op failing[] = {sim_op::open, sim_op::read, sim_op::write, sim_op::chdir, sim_op::ioctl, sim_op::get_cwd};
constexpr int FAILING = sizeof failing / sizeof failing[0];
constexpr int PLAIN_FAILING = FAILING - 1;       // all but 47h
const uint8_t modes[] = {3, 7, 0x13, 1};

// An action that may start a popup: the program's state is the same after
// it, give or take what the removal gives back.
void guarded(void (*act)(uint8_t), uint8_t arg) {
    resstate::program was = resstate::observe();
    bool was_removed = removed();
    int chdir_faults = sim_faults_armed(sim_op::chdir);
    size_t ports = sim_ports.size();
    act(arg);
    // A tone started ends within three ticks (a request may yet be dropped
    // with one in the ticks given it to end).
    for (bool toned = true; toned;) {
        size_t mark = sim_ports.size();
        for (int i = 0; i < 4; i++) sim_tick();
        toned = false;
        for (size_t i = mark; i < sim_ports.size(); i++) toned |= sim_ports[i].out && sim_ports[i].port == 0x43;
    }
    // The speaker as the program set it (a tone may sound as the action starts).
    was.speaker = note;
    if (note_during_tone && !resstate::CHECK_NOTE_CHANGED_DURING_TONE)
        note = was.speaker = resstate::observe().speaker;   // and the program goes on with that
    if (resstate::CHECK_NOTE_LEFT_ALONE && note)
        for (size_t i = ports; i < sim_ports.size(); i++)
            check(!(sim_ports[i].out && (sim_ports[i].port == 0x42 || sim_ports[i].port == 0x43)),
                  "timer channel 2 reprogrammed under the program's note");
    // A drive whose directory DOS refuses to change back keeps the popup's.
    if (sim_faults_armed(sim_op::chdir) < chdir_faults) {
        was.dir_c = sim_drive_dir('C');
        was.dir_d = sim_drive_dir('D');
    }
    check(!popup_active, "a popup still active after its interrupt");
    check(sim_pic_isr() == 0, "an interrupt left in service");
    check(sim_irq_enabled, "interrupts left disabled");
    // Alt+T gives every hooked vector back the value it found.
    if (!was_removed && removed())
        for (const hook &h : hooks) {
            uint8_t *v = &was.vectors[h.num * 4];
            v[0] = (uint8_t)h.old->off, v[1] = (uint8_t)(h.old->off >> 8);
            v[2] = (uint8_t)h.old->seg, v[3] = (uint8_t)(h.old->seg >> 8);
        }
    std::string diff = resstate::difference(was, resstate::observe(), has_error_calls);
    check(diff.empty(), diff.c_str());
    note_during_tone = false;                       // every tone has ended
    quiet_mark = sim_ports.size();
    check(sim_open_handles() == 0, "a popup left a file open");
}

void program_action(uint8_t op) {
    uint8_t a = in.next();
    switch (op % 23) {
    case 0: case 1: hot_key_press(); break;
    case 2: guarded([](uint8_t n) { for (int i = 0; i <= n % 4; i++) sim_tick(); }, a); break;
    case 3: guarded([](uint8_t n) { for (int i = 0; i <= n % 40; i++) sim_tick(); }, a); break;
    case 4: guarded([](uint8_t) { sim_console_wait(); }, a); break;
    case 5: guarded([](uint8_t) { dos_idle(); }, a); break;
    case 6: sim_press((uint8_t)(0x02 + a % 0x34), (uint8_t)('0' + a % 40)); break;   // a key, typed ahead
    case 7: sim_press((uint8_t)(0x80 | (a & 0x7F)), 0); break;                      // a release
    case 8: sim_set_shift(a); break;
    case 9: sim_set_indos(a & 1); break;
    case 10: sim_set_crit_error(a & 1); break;
    case 11: {                                      // a mode and, in mode 3, a page
        sim_video_mode = modes[a % 4];
        uint8_t page = sim_video_mode == 3 ? (uint8_t)((a >> 2) % 4) : 0;
        poke_byte(BDA_SEG, BDA(active_page), page);
        poke_word(BDA_SEG, BDA(page_start), (uint16_t)(page * 0x1000));
        break;
    }
    case 12: {                                      // a keyboard utility moves the buffer
        std::vector<uint16_t> keys = resstate::unread_keys();
        uint16_t start = (a & 1) ? 0xA0 : BDA(kbd_buf);
        uint16_t words = (uint16_t)(4 + (a >> 1) % 29);   // 40:A0 up to 40:FF
        if (start == BDA(kbd_buf)) words = 16;
        poke_word(BDA_SEG, resstate::KB_BOUND_START, start);
        poke_word(BDA_SEG, resstate::KB_BOUND_END, (uint16_t)(start + 2 * words));
        poke_word(BDA_SEG, BDA(kbd_head), start);
        poke_word(BDA_SEG, BDA(kbd_tail), start);
        for (size_t i = 0; i < keys.size() && (int)i < words - 1; i++) sim_key(keys[i]);
        break;
    }
    case 13: if (sim_key_count() + 1 < 4) sim_key((uint16_t)(0x1E00 | ('a' + a % 26))); break;
    case 14: if (sim_key_count()) bios_read_key(); break;
    case 15: {                                      // another program hooks in (a few: the chain has an end)
        if (++taken > 8) break;
        uint8_t num = hookable[a % 6];
        // Some enable interrupts inside, and a tick comes meanwhile (not in
        // the timer's own chain, which would call itself for ever).
        if ((a & 0x80) && num != 0x08 && num != 0x1C) sim_take_vector(num, [] { sim_tick(); });
        else sim_take_vector(num);
        break;
    }
    case 16: sim_last_error = dos_error{(uint16_t)(a % 90), (uint16_t)(a << 4), (uint16_t)(a << 8), 0, 0, a, 0, (uint16_t)(a * 7), 0, 0, 0}; break;
    case 17: poke_byte(BDA_SEG, BDA(break_flag), (uint8_t)(a & 0x80)); dos_set_break(a & 1); break;
    case 18:
        if (a & 1) sim_set_current('C', (a & 2) ? "SUB" : "");
        else sim_set_current('D', (a & 2) ? "DOCS" : "PROJ");
        break;
    case 19:                                        // the nth next such call fails, or raises "not ready"
        if (a & 0x80) sim_crit(failing[a % FAILING], 1 + (a >> 3) % 8, 0x0002, 0x0002, 0x0000);
        else sim_fail(failing[a % PLAIN_FAILING], 1 + (a >> 3) % 8);
        break;
    case 20:
        switch (a % 6) {
        case 0: sim_hold_bios(0x10, a & 8); break;
        case 1: sim_hold_bios(0x13, a & 8); break;
        case 2: sim_dos_code(a & 8); break;
        case 3: sim_dos_stack(a & 8); break;
        default: sim_irq_stacks(a & 8); break;
        }
        break;
    case 21:                                        // the program starts or ends a note on the speaker
        for (size_t i = quiet_mark; i < sim_ports.size(); i++)
            note_during_tone |= sim_ports[i].out && sim_ports[i].port == 0x43;
        if (a & 1) {
            port_out(0x43, 0xB6);
            port_out(0x42, a);
            port_out(0x42, 0x13);
            port_out(0x61, (uint8_t)(port_in(0x61) | 3));
            note = 3;
        } else {
            port_out(0x61, (uint8_t)(port_in(0x61) & ~3));
            note = 0;
        }
        quiet_mark = sim_ports.size();
        break;
    default:                                        // the program writes to its screen and moves the cursor
        sim_mem[0xB8000 + (a * 37u) % 0x8000] = a;
        sim_cursor_row = a % 25;
        sim_cursor_col = a % 80;
        break;
    }
}

}  // namespace

int fuzz_resident(const uint8_t *data, size_t size) {
    help_set();
    sim_reset();
    fresh_load();
    sim_map_drive('C', fuzz::root());
    sim_map_drive('D', fuzz::root() + "/DRIVED");
    sim_cache_lookups = true;
    sim_set_current('C', "");
    in = script{data, size < 600 ? size : 600, 0};
    just_fed = false;
    snap_ports = 0;
    snap_copies = -1;
    polls = 0;
    viewer_waits = 0;
    taken = 0;
    note = 0;
    note_during_tone = false;
    quiet_mark = 0;
    sim_idle_hook = viewer_hook;
    if (start(in.next()) == started::resident) {
        run_app();
        while (in.more()) program_action(in.next());
        // The last request, if one waits, comes now.
        guarded([](uint8_t) { for (int i = 0; i < 40; i++) sim_tick(); }, 0);
    }
    sim_idle_hook = nullptr;
    sim_clear_faults();
    return 0;
}

#ifdef POPHELP_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) { return fuzz_resident(data, size); }
#endif
