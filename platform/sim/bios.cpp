// Simulated PC BIOS: video (10h), equipment (11h), keyboard (09h, 16h) with
// its buffer in the BIOS data area, timer (08h, 1Ah), and the program's BIOS
// calls, which go through the vectors like anyone else's.
#include "platform/sim/internal.h"
#include <algorithm>
#include <cstring>

uint8_t sim_video_mode;
uint16_t sim_cursor_row, sim_cursor_col, sim_cursor_shape;
uint16_t sim_equipment;
uint16_t sim_ega_bx;
uint32_t &sim_tick_count = *reinterpret_cast<uint32_t *>(sim_mem + 0x46C);   // sim_mem is aligned
uint32_t sim_ticks_per_poll;
void (*sim_idle_hook)();

struct timed_key { uint32_t tick; uint16_t ax; };
static std::vector<timed_key> scheduled;      // sim_key_at, in order of time
static long empty_polls;                      // consecutive 16h polls without a key
constexpr long POLL_GUARD = 2000000;

// BIOS data area: keyboard buffer 40:1E-40:3D, head 40:1A, tail 40:1C.  Its
// bounds are the words at 40:80 and 40:82, which a keyboard utility may point
// at another area of the segment; the BIOS goes by them.
constexpr uint16_t KB_HEAD = 0x1A, KB_TAIL = 0x1C, KB_START = 0x1E, KB_END = 0x3E;
constexpr uint16_t KB_BOUND_START = 0x80, KB_BOUND_END = 0x82;
// Cursor of page n at 40:50 + 2n (row high, column low); page 0's is
// sim_cursor_row and sim_cursor_col.
constexpr uint16_t BDA_CURSORS = 0x50;

void sim_reset_bios() {
    sim_video_mode = 3;
    sim_cursor_row = sim_cursor_col = 0;
    sim_cursor_shape = 0x0607;
    sim_equipment = 0x0020;
    sim_ega_bx = 0x0003;
    sim_tick_count = 0;
    sim_ticks_per_poll = 1;
    sim_idle_hook = nullptr;
    scheduled.clear();
    empty_polls = 0;
    poke_word(BDA_SEG, KB_HEAD, KB_START);
    poke_word(BDA_SEG, KB_TAIL, KB_START);
    poke_word(BDA_SEG, KB_BOUND_START, KB_START);
    poke_word(BDA_SEG, KB_BOUND_END, KB_END);
    poke_byte(BDA_SEG, BDA_CGA_MODE, 0x29);  // 80 x 25 colour text, as the BIOS set it
    static uint8_t blank[0x10000];                      // both adapters: a clear screen
    if (!blank[0])
        for (uint32_t a = 0; a < sizeof blank; a += 2) blank[a] = ' ', blank[a + 1] = 0x07;
    memcpy(sim_mem + 0xB0000, blank, sizeof blank);
}

// ---------------------------------------------------------------- key buffer
static uint16_t next_slot(uint16_t p) {
    return p + 2 >= peek_word(BDA_SEG, KB_BOUND_END) ? peek_word(BDA_SEG, KB_BOUND_START) : (uint16_t)(p + 2);
}

static bool buffer_put(uint16_t ax) {        // false: full, the BIOS drops the key
    uint16_t tail = peek_word(BDA_SEG, KB_TAIL);
    if (next_slot(tail) == peek_word(BDA_SEG, KB_HEAD)) return false;
    poke_word(BDA_SEG, tail, ax);
    poke_word(BDA_SEG, KB_TAIL, next_slot(tail));
    return true;
}

static bool buffer_peek(uint16_t &ax) {
    uint16_t head = peek_word(BDA_SEG, KB_HEAD);
    if (head == peek_word(BDA_SEG, KB_TAIL)) return false;
    ax = peek_word(BDA_SEG, head);
    return true;
}

static void buffer_drop() {
    poke_word(BDA_SEG, KB_HEAD, next_slot(peek_word(BDA_SEG, KB_HEAD)));
}

int sim_key_count() {
    int n = 0;
    for (uint16_t p = peek_word(BDA_SEG, KB_HEAD); p != peek_word(BDA_SEG, KB_TAIL); p = next_slot(p)) n++;
    return n;
}

void sim_key(uint16_t ax) {
    if (!buffer_put(ax)) sim_fatal("sim_key: the BIOS keyboard buffer holds only 15 keys");
}
void sim_keys(std::initializer_list<uint16_t> keys) {
    for (uint16_t k : keys) sim_key(k);
}

void sim_key_at(uint32_t tick, uint16_t ax) {
    auto later = std::upper_bound(scheduled.begin(), scheduled.end(), tick,
                                  [](uint32_t t, const timed_key &k) { return t < k.tick; });
    scheduled.insert(later, timed_key{tick, ax});
}

static void deliver_due_keys() {
    while (!scheduled.empty() && scheduled.front().tick <= sim_tick_count) {
        buffer_put(scheduled.front().ax);
        scheduled.erase(scheduled.begin());
    }
}

void sim_set_shift(uint8_t flags) { poke_byte(BDA_SEG, BDA_SHIFT_FLAGS, flags); }

// ---------------------------------------------------------------- time
// An empty 16h poll: the front end may type, then time passes (the timer
// interrupt keeps running while a program polls the keyboard).
static void empty_poll() {
    if (sim_idle_hook) sim_idle_hook();
    uint16_t ax;
    if (buffer_peek(ax)) return;
    if (++empty_polls >= POLL_GUARD && scheduled.empty() && !sim_idle_hook)
        sim_fatal("the program waits for a key that never comes");
    bool was = sim_irq_enabled;
    sim_irq_enabled = true;                  // the BIOS keyboard service runs with STI
    sim_advance_ticks(sim_ticks_per_poll);
    sim_irq_enabled = was;
}

void sim_advance_ticks(uint32_t n) {
    for (uint32_t i = 0; i < n; i++) sim_irq(0);
}

constexpr uint32_t TICKS_PER_DAY = 0x1800B0;
constexpr uint16_t BDA_MIDNIGHT = 0x70;
uint8_t sim_midnight_flag() { return (uint8_t)peek_byte(BDA_SEG, BDA_MIDNIGHT); }

// ---------------------------------------------------------------- services
static void keyboard_service(sim_regs &r) {
    uint8_t fn = sim_ah(r);
    deliver_due_keys();
    uint16_t ax;
    if (fn == 0x00 || fn == 0x10) {          // read: wait for a key
        while (!buffer_peek(ax)) empty_poll();
        buffer_drop();
        empty_polls = 0;
        r.ax = ax;
    } else if (fn == 0x01 || fn == 0x11) {   // key waiting?
        r.zero = !buffer_peek(ax);
        if (r.zero) empty_poll();
        else { r.ax = ax; empty_polls = 0; }
    } else if (fn == 0x02) {
        r.ax = (uint16_t)((r.ax & 0xFF00) | peek_byte(BDA_SEG, BDA_SHIFT_FLAGS));
    }
}

static void video_service(sim_regs &r) {
    switch (sim_ah(r)) {
    case 0x01: sim_cursor_shape = r.cx; break;
    case 0x02:
        if (r.bx >> 8) poke_word(BDA_SEG, (uint16_t)(BDA_CURSORS + 2 * (r.bx >> 8 & 7)), r.dx);
        else sim_cursor_row = r.dx >> 8, sim_cursor_col = r.dx & 0xFF;
        break;
    case 0x03:
        r.dx = (r.bx >> 8) ? peek_word(BDA_SEG, (uint16_t)(BDA_CURSORS + 2 * (r.bx >> 8 & 7)))
                           : (uint16_t)(sim_cursor_row << 8 | sim_cursor_col);
        r.cx = sim_cursor_shape;
        break;
    case 0x0F: r.ax = (uint16_t)(80 << 8 | sim_video_mode); r.bx &= 0x00FF; break;
    case 0x12: if ((r.bx & 0xFF) == 0x10) r.bx = sim_ega_bx; break;
    }
}

void sim_bios_service(uint8_t num, sim_regs &r) {
    switch (num) {
    case 0x08:                               // timer: count, the user hook, end of interrupt
        if (++sim_tick_count >= TICKS_PER_DAY) {
            sim_tick_count = 0;
            poke_byte(BDA_SEG, BDA_MIDNIGHT, 1);
        }
        deliver_due_keys();
        if (sim_irq_stacks_on()) {
            uint16_t was = sim_set_ss(SIM_IRQ_STACK_SEG);
            sim_int(0x1C, r);
            sim_set_ss(was);
        } else {
            sim_int(0x1C, r);
        }
        sim_pic_eoi();
        break;
    case 0x09:                               // keyboard: make codes enter the buffer
        if (!(sim_port60 & 0x80)) buffer_put((uint16_t)(sim_port60 << 8 | sim_pressed_char()));
        sim_pic_eoi();
        break;
    case 0x10: video_service(r); break;
    case 0x11: r.ax = sim_equipment; break;
    case 0x16: keyboard_service(r); break;
    case 0x1A:
        if (sim_ah(r) == 0) {
            r.cx = (uint16_t)(sim_tick_count >> 16);
            r.dx = (uint16_t)sim_tick_count;
            r.ax = (uint16_t)((r.ax & 0xFF00) | sim_midnight_flag());
            poke_byte(BDA_SEG, BDA_MIDNIGHT, 0);   // handed over: whoever asked must keep the date
        }
        break;
    default: break;                          // 13h, 1Bh, 1Ch ...: nothing to do here
    }
}

// ---------------------------------------------------------------- the program's calls
static sim_regs call(uint8_t num, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    sim_regs r{};
    r.ax = ax; r.bx = bx; r.cx = cx; r.dx = dx;
    sim_int(num, r);
    return r;
}

uint8_t bios_video_mode() { return (uint8_t)call(0x10, 0x0F00).ax; }
void bios_cursor_read(uint16_t *row, uint16_t *col, uint16_t *shape, uint8_t page) {
    sim_regs r = call(0x10, 0x0300, (uint16_t)(page << 8));
    *row = r.dx >> 8;
    *col = r.dx & 0xFF;
    *shape = r.cx;
}
void bios_cursor_move(uint16_t row, uint16_t col, uint8_t page) {
    call(0x10, 0x0200, (uint16_t)(page << 8), 0, (uint16_t)(row << 8 | (col & 0xFF)));
}
void bios_cursor_shape(uint16_t shape) { call(0x10, 0x0100, 0, shape); }
uint16_t bios_ega_info() { return call(0x10, 0x1200, 0x0010).bx; }
uint16_t bios_equipment() { return call(0x11, 0).ax; }
uint16_t bios_read_key() { return call(0x16, 0x0000).ax; }
int16_t bios_key_waiting(uint16_t *key) {
    sim_regs r = call(0x16, 0x0100);
    if (r.zero) return 0;
    *key = r.ax;
    return 1;
}
uint32_t bios_ticks() {
    bool was = sim_irq_enabled;
    sim_irq_enabled = false;
    uint32_t t = (uint32_t)peek_word(BDA_SEG, BDA_TICKS + 2) << 16 | peek_word(BDA_SEG, BDA_TICKS);
    sim_irq_enabled = was;
    return t;
}
