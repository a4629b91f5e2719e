// Installation: what the handlers need, the hooked vectors, keep-resident;
// the bodies of the keyboard, timer-tick and DOS-idle handlers; popup entry.
#include "resident/resident.h"
#include "docs/docs.h"
#include "viewer/viewer.h"

uint16_t popup_request, popup_active, suspended;
// What the machine looked like when the request was raised: the BIOS's
// tick count (low word), where the next key would enter the BIOS buffer,
// and the program DOS ran.
static uint16_t request_tick, request_tail, request_psp;
static uint16_t tone_owed;               // a dropped request's tone, for the next tick of ours
uint16_t disk_busy, video_busy;

far_ptr indos_ptr;
far_ptr crit_err_ptr;
uint16_t dos_seg;
far_ptr psp_slots[2];
uint16_t psp_slot_count;
far_ptr own_dta;
uint16_t resident_ss, resident_sp, resident_paras, resident_extra;
far_ptr old_int09, old_int1c, old_int28, old_int10, old_int13, old_int15, old_int08;
uint16_t saved_ss, saved_sp;

constexpr uint16_t PIC_CMD = 0x20, EOI = 0x20;
constexpr uint16_t KBD_DATA = 0x60, KBD_CTRL = 0x61;

// DOS keeps the current PSP somewhere in its data; the places are found by
// watching which words follow function 50h.
TRANSIENT void find_psp_slots() {
    far_ptr lol = dos_list_of_lists();
    first_mcb = peek_word(lol.seg, (uint16_t)(lol.off - 2));
    uint16_t own = psp_seg();
    uint16_t limit = (uint16_t)(first_mcb << 4);
    for (uint16_t i = 0; psp_slot_count < 2; i++) {
        if ((uint16_t)(i + (dos_seg << 4)) >= limit) break;
        if (peek_word(dos_seg, i) != own) continue;
        dos_set_psp((uint16_t)(own + 1));
        if (peek_word(dos_seg, i) == own + 1) psp_slots[psp_slot_count++] = far_ptr{i, dos_seg};
        dos_set_psp(own);
    }
}

// INT 08h last: it sees what the timer interrupted before DOS's own stack
// switcher for hardware interrupts, installed at boot, runs behind it.
const hook hooks[HOOK_COUNT] = {
    {&old_int1c, 0x1C, isr::tick},  {&old_int28, 0x28, isr::idle},  {&old_int09, 0x09, isr::key},
    {&old_int13, 0x13, isr::disk},  {&old_int10, 0x10, isr::video}, {&old_int15, 0x15, isr::kbint},
    {&old_int08, 0x08, isr::timer},
};

[[noreturn]] TRANSIENT void go_resident() {
    // The start-up ran on a stack of its own above the resident image, so
    // popups get the whole of theirs and no start-up frame stays resident.
    resident_sp = stack_top();
    resident_ss = current_ss();
    indos_ptr = dos_indos();
    dos_seg = indos_ptr.seg;
    // DOS's critical-error flag, set while its INT 24h handler runs (InDOS
    // is 0 then): the byte below InDOS from DOS 3 on, the byte after it before.
    uint16_t version = dos_version();
    uint8_t major = (uint8_t)version;
    crit_err_ptr = far_ptr{(uint16_t)(indos_ptr.off + (major >= 3 ? -1 : 1)), dos_seg};
    own_dta = get_dta();
    find_psp_slots();
    hook_in(hooks, HOOK_COUNT);
    // Summed as int, not 16 bits: a stack point near the top of the segment
    // must not wrap round to a handful of paragraphs.
    resident_paras = (uint16_t)(((resident_sp + 50) >> 4) + (resident_extra >> 4) + resident_ss - psp_seg());
    // Nothing beyond the top of the popup stack: above it lies only what the
    // start-up used, and past the image memory that is not ours.
    if (resident_paras > resident_limit()) resident_paras = resident_limit();
    // Handles inherited from the shell (a redirected banner among them) would
    // keep their files unwritten, and DOS's file table entries taken, for as
    // long as we stay.  A popup opens its files with our PSP, from handle 0.
    for (int16_t h = 0; h < 20; h++) dos_close(h);
    // Nothing reads the environment: its block goes back to DOS now.
    uint16_t env = peek_word(psp_seg(), PSP_ENV);
    if (env) {
        dos_free(env);
        poke_word(psp_seg(), PSP_ENV, 0);
    }
    mark_stacks();
    // The start-up code takes no interrupt vectors, so there is none to give back.
    dos_keep(resident_paras);
}

// Out of line: each read of the BIOS's data inline costs more than a call.
__attribute__((noinline)) static uint16_t bda_word(uint16_t off) { return peek_word(BDA_SEG, off); }

static uint16_t current_psp() { return psp_slot_count ? peek_word(psp_slots[0].seg, psp_slots[0].off) : 0; }

static void raise_request() {
    if (!popup_request) {
        request_tick = bda_word(BDA(ticks));
        request_tail = bda_word(BDA(kbd_tail));
        request_psp = current_psp();
    }
    popup_request = 1;
}

// Out of line: the keyboard and the timer ask it.
__attribute__((noinline)) static uint16_t shift_held() {
    return (peek_byte(BDA_SEG, BDA(shift_flags)) & hot_shift) == hot_shift;
}

// The hot key's scan code, with its shift keys held, while we are awake:
// the request is raised (not during a popup, which swallows it) and the
// key is ours.
static uint16_t take_hot(uint16_t scan) {
    if (!hot_scan || scan != hot_scan || suspended || !shift_held()) return 0;
    if (!popup_active) raise_request();
    return 1;
}

// An end of interrupt ends the highest-priority interrupt in service, which
// must be the one we are in: never another handler's.
constexpr uint8_t IRQ0 = 0x01, IRQ1 = 0x02;

int16_t key_handler() {
    if (!take_hot(port_in(KBD_DATA))) return 1;
    uint8_t v = port_in(KBD_CTRL);       // acknowledge: the key is ours
    port_out(KBD_CTRL, (uint8_t)(v | 0x80));
    port_out(KBD_CTRL, v);
    // Called as a program's INT 09h inside another interrupt, the end of
    // interrupt would be that one's.
    uint8_t busy = pic_in_service();
    if (!busy || (busy & IRQ1)) port_out(PIC_CMD, EOI);
    return 0;
}

// A keyboard driver that takes INT 09h and never chains (KEYB) still asks
// INT 15h about each scan code, as an AT BIOS does.  A key our INT 09h took
// never comes here, and one it passed on is passed on here too: no key is
// acted on twice.  The caller acknowledges and ends the interrupt.
int16_t kbint_handler(uint16_t ax) { return !take_hot((uint8_t)ax); }

static uint16_t dos_byte(far_ptr p) { return peek_byte(p.seg, p.off); }

// Decided from what the timer interrupted, for INT 1Ch may run on the stack
// of DOS's switcher: DOS's code segments lie below the first memory control
// block or at FFFFh (the HMA), and DOS's stacks lie in its data segment.
static uint16_t inside_dos(interrupted at) {
    return at.ss == dos_seg || at.cs < first_mcb || at.cs == 0xFFFF;
}

// A request that cannot start soon (DOS reading the console through 3Fh
// issues no idle interrupt, a long copy keeps DOS busy) is dropped with a
// short tone: a viewer that jumped up later would take keys meant for the
// program.  So is one the user has moved on from: a key reached the
// program's buffer, or the program ended (a game that kept the timer to
// itself stops the BIOS's clock as well).  Checked wherever a popup may start.
constexpr uint16_t REQUEST_TICKS = 36;   // about two seconds

// Ended once DOS freed its memory: the block below its PSP is no longer its
// own.  Not whether it is DOS's current process: a resident program (a print
// spooler) makes itself that for a moment, perhaps just as the hot key comes.
static uint16_t program_ended() {
    uint16_t mcb = (uint16_t)(request_psp - 1);
    uint16_t kind = peek_byte(mcb, 0);
    return request_psp && (kind == 'M' || kind == 'Z') && peek_word(mcb, 1) != request_psp;
}

// With no request pending, as at nearly every tick and idle call, it returns
// before saving a register: the entry stack's deepest use stays where it was
// measured (the DOS build saves registers at a function's entry otherwise).
// Clang, for the fuzzing build, has no such attribute.
#if defined(__clang__)
#define SAVES_LATE
#else
#define SAVES_LATE __attribute__((optimize("shrink-wrap")))
#endif

SAVES_LATE static uint16_t request_kept() {
    if (!popup_request) return 0;
    if ((uint16_t)(bda_word(BDA(ticks)) - request_tick) <= REQUEST_TICKS &&
        bda_word(BDA(kbd_tail)) == request_tail && !program_ended())
        return 1;
    popup_request = 0;
    // Sounded from a tick of ours, which also ends it: an idle call may
    // come while no tick reaches us.
    tone_owed = 1;
    return 0;
}

constexpr uint16_t FLAG_IF = 0x0200;

// Whether the tick interrupted the program itself at a moment it could
// be left: our INT 08h entry recorded this very tick (a record of an
// earlier one, left when a program took INT 08h after us and does not
// call us, tells nothing), from a frame with interrupts enabled (IF clear:
// another program's timer handler called us, perhaps on a stack of its own
// that its next tick would reset under the popup), outside DOS.
static uint16_t tick_interrupted_program() {
    if ((uint16_t)(bda_word(BDA(ticks)) - timer_caller.tick) > 1) return 0;
    if (!(timer_caller.flags & FLAG_IF)) return 0;
    // Inside DOS even in the moments when both flags read 0 (on the way back
    // from its critical-error handler, into or out of a function).
    return !inside_dos(timer_caller);
}

static void tick_request() {
    if (!hot_scan && !suspended && shift_held() && !popup_active) raise_request();
    if (!request_kept()) return;
    if (dos_byte(indos_ptr) || dos_byte(crit_err_ptr) || disk_busy || video_busy) return;
    if (!tick_interrupted_program()) return;
    // Another interrupt being served (a keyboard handler that enabled
    // interrupts): a popup inside it would keep that one from ever ending.
    if (pic_in_service() & ~IRQ0) return;
    port_out(PIC_CMD, EOI);              // the popup runs inside the timer interrupt
    popup_request = 0;
    popup_enter();
}

void tick_handler() {
    tone_tick();
    tick_request();
    if (tone_owed) {
        tone_owed = 0;
        tone_start();
    }
}

// DOS's own console wait, and not its critical-error handler's.
void idle_handler() {
    if (request_kept() && dos_byte(indos_ptr) == 1 && !dos_byte(crit_err_ptr)) {
        popup_request = 0;
        popup_enter();
    }
}

void popup_enter() {
    if (suspended) return;
    popup_active = 1;
    call_on_stack(resident_ss, resident_sp, &saved_ss, &saved_sp, popup_run);
    popup_active = 0;
}
