// Installation and the interrupt handlers: what is hooked and kept, when a
// requested popup starts, and what the hot key does in each state.
#include "tests/resident_fixture.h"

using namespace res;

namespace {

// Each popup that is left to itself ends with one Esc from the poll hook.
int popups() { return extra_escs; }

// Port accesses from..to as "in60=0E", "out20=20".
std::vector<std::string> port_log(size_t from, size_t to = SIZE_MAX) {
    std::vector<std::string> io;
    for (size_t i = from; i < sim_ports.size() && i < to; i++) {
        char b[16];
        snprintf(b, sizeof b, "%s%02X=%02X", sim_ports[i].out ? "out" : "in", sim_ports[i].port, sim_ports[i].value);
        io.push_back(b);
    }
    return io;
}

TEST_F(resident_pc, installation_hooks_seven_vectors_and_keeps_the_popup_stack) {
    sim_take_vector(0x09);                  // a keyboard program loaded before us
    install();
    for (int i = 0; i < HOOK_COUNT; i++) EXPECT_TRUE(same_far(sim_vector(HOOKED[i]), isr_address(HOOK_ISR[i]))) << i;
    const far_ptr *olds[HOOK_COUNT] = {&old_int1c, &old_int28, &old_int09, &old_int13, &old_int10, &old_int15, &old_int08};
    for (int i = 0; i < HOOK_COUNT; i++) EXPECT_TRUE(same_far(*olds[i], before[i])) << i;
    // Popups get the whole stack, from its top; of the 50 bytes above it
    // nothing beyond the program's image is kept (here the end of DS).
    EXPECT_EQ(resident_ss, data_seg());
    EXPECT_EQ(resident_sp, 0xFFFE);
    EXPECT_EQ(sim_kept_paras, 0x1800);
    EXPECT_EQ(sim_kept_paras, resident_limit());
    EXPECT_EQ(resident_paras, sim_kept_paras);
    EXPECT_LT((uint32_t)(resident_ss - psp_seg()) * 16 + resident_sp, (uint32_t)sim_kept_paras * 16);
    EXPECT_TRUE(same_far(indos_ptr, dos_indos()));
    EXPECT_TRUE(same_far(own_dta, (far_ptr{0x0080, psp_seg()})));
    ASSERT_EQ(psp_slot_count, 1);
    EXPECT_TRUE(same_far(psp_slots[0], (far_ptr{0x0010, dos_indos().seg})));
    EXPECT_EQ(sim_current_psp(), psp_seg()) << "the slot search puts the current PSP back";
    auto chain = sim_mcb_chain();
    EXPECT_EQ(chain[1].owner, 0) << "nothing reads the environment: its block is DOS's again";
    EXPECT_EQ(chain[2].owner, psp_seg());
    EXPECT_EQ(peek_word(psp_seg(), 0x2C), 0);
}

TEST_F(resident_pc, slot_search_takes_odd_places_and_stops_at_two) {
    sim_set_psp_slots({0x0013, 0x0040, 0x0051});
    install();
    uint16_t dos = dos_indos().seg;
    ASSERT_EQ(psp_slot_count, 2);
    EXPECT_TRUE(same_far(psp_slots[0], (far_ptr{0x0013, dos})));
    EXPECT_TRUE(same_far(psp_slots[1], (far_ptr{0x0040, dos})));
    run_app();
    uint16_t inside[3] = {};
    steps.push_back([&] {
        for (int i = 0; i < 3; i++) inside[i] = peek_word(dos, (uint16_t[]){0x13, 0x40, 0x51}[i]);
        sim_key(ESC);
    });
    hot_key();
    sim_tick();
    EXPECT_EQ(inside[0], psp_seg());
    EXPECT_EQ(inside[1], psp_seg());
    EXPECT_EQ(inside[2], APP_PSP) << "a third place is never written";
    for (uint16_t off : {0x13, 0x40, 0x51}) EXPECT_EQ(peek_word(dos, off), APP_PSP) << off;
}

TEST_F(resident_pc, hot_key_is_acknowledged_and_never_reaches_the_application) {
    sim_take_vector(0x09);
    install();
    run_app();
    int below = sim_taken_calls(0x09);
    sim_set_shift(CTRL | 0x08);             // Alt held as well: still the hot key
    size_t mark = sim_ports.size();
    sim_press(BACKSPACE, 0x7F);
    sim_set_shift(0);
    EXPECT_EQ(sim_key_count(), 0);
    EXPECT_EQ(sim_taken_calls(0x09), below) << "the handler below ours never saw it";
    // The acknowledge pulse, then the in-service register read: IRQ 1 is
    // ours to end.
    EXPECT_EQ(port_log(mark), (std::vector<std::string>{"in60=0E", "in61=30", "out61=B0", "out61=30",
                                                        "out20=0B", "in20=02", "out20=0A", "out20=20"}));
    EXPECT_EQ(sim_pic_isr(), 0);
    // The popup runs inside the timer interrupt: its end of interrupt first,
    // once the in-service register shows the timer's alone.
    mark = sim_ports.size();
    sim_tick();
    EXPECT_EQ(popups(), 1);
    ASSERT_GE(sim_ports.size(), mark + 4);
    EXPECT_EQ(port_log(mark, mark + 4), (std::vector<std::string>{"out20=0B", "in20=01", "out20=0A", "out20=20"}));
    EXPECT_EQ(sim_pic_idle_eois(), 1) << "the BIOS's own EOI after the popup finds nothing in service";
    // Anything else passes: Backspace without Ctrl, another key, the release.
    sim_press(BACKSPACE, 0x08);
    sim_set_shift(CTRL);
    sim_press(0x1E, 0x01);
    sim_press(BACKSPACE | 0x80, 0);
    sim_set_shift(0);
    EXPECT_EQ(sim_taken_calls(0x09), below + 3);
    EXPECT_EQ(bios_read_key(), 0x0E08);
    EXPECT_EQ(bios_read_key(), 0x1E01);
    sim_tick();
    EXPECT_EQ(popups(), 1);
}

// A request waits while DOS or a BIOS disk or video call is busy.
TEST_F(resident_pc, pending_popup_waits_until_dos_and_bios_are_free) {
    install();
    run_app();
    struct blocker { const char *what; std::function<void(bool)> set; };
    blocker blockers[] = {
        {"InDOS", [](bool on) { sim_set_indos(on ? 1 : 0); }},
        {"disk", [](bool on) { sim_hold_bios(0x13, on); }},
        {"video", [](bool on) { sim_hold_bios(0x10, on); }},
    };
    int expected = 0;
    for (blocker &b : blockers) {
        b.set(true);
        hot_key();
        for (int i = 0; i < 3; i++) sim_tick();
        EXPECT_EQ(popups(), expected) << b.what;
        b.set(false);
        sim_tick();
        EXPECT_EQ(popups(), ++expected) << b.what;
        sim_tick();
        EXPECT_EQ(popups(), expected) << b.what << ": one request, one popup";
    }
}

// A request that meets a suspended program is dropped, not kept for later.
TEST_F(resident_pc, suspended_program_drops_a_pending_request) {
    install();
    run_app();
    popup_request = 1;
    suspended = 1;
    sim_tick();
    EXPECT_EQ(popups(), 0);
    suspended = 0;
    sim_tick();
    sim_console_wait();
    EXPECT_EQ(popups(), 0);
}

TEST_F(resident_pc, console_wait_starts_the_popup_inside_dos) {
    install();
    run_app();
    sim_hold_bios(0x13, true);              // keeps the tick from taking the request
    hot_key();
    dos_idle();                             // an INT 28h with InDOS clear starts nothing
    sim_tick();
    EXPECT_EQ(popups(), 0);
    uint8_t indos = 0;
    steps.push_back([&] {
        indos = (uint8_t)peek_byte(dos_indos().seg, dos_indos().off);
        sim_key(ESC);
    });
    sim_console_wait();
    EXPECT_TRUE(steps.empty()) << "the popup ran from the idle interrupt";
    EXPECT_EQ(indos, 1);
    sim_hold_bios(0x13, false);
    sim_tick();
    EXPECT_EQ(popups(), 0) << "the request was taken";
}

TEST_F(resident_pc, hot_key_during_a_popup_is_swallowed) {
    install();
    run_app();
    int waiting = -1;
    steps.push_back([&] {
        hot_key();
        sim_press(BACKSPACE | 0x80, 0);
        waiting = sim_key_count();
    });
    steps.push_back(press(ESC));
    hot_key();
    sim_tick();
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(waiting, 0) << "neither the viewer nor the application gets it";
    for (int i = 0; i < 3; i++) sim_tick();
    sim_console_wait();
    EXPECT_EQ(popups(), 0) << "no second popup follows";
}

struct shift_only : resident_pc {
    char shipped[CONFIG_SIZE];
    void SetUp() override {
        resident_pc::SetUp();
        copy_bytes(config_record, shipped, CONFIG_SIZE);
        config_record[19] = 0;              // no scan code: Ctrl+Alt alone
        config_record[20] = 0x0C;
    }
    void TearDown() override {
        copy_bytes(shipped, config_record, CONFIG_SIZE);
        resident_pc::TearDown();
    }
};

TEST_F(shift_only, requested_at_every_tick_while_held) {
    install();
    run_app();
    sim_set_shift(0x0C);
    sim_press(BACKSPACE, 0x7F);             // keys all reach the application
    EXPECT_EQ(bios_read_key(), 0x0E7F);
    sim_set_shift(0x0C | 0x01);             // another shift key besides does not matter
    for (int i = 1; i <= 3; i++) {
        sim_tick();
        EXPECT_EQ(popups(), i);
    }
    sim_set_shift(0x04);                    // Ctrl alone is not enough
    sim_tick();
    EXPECT_EQ(popups(), 3);
    suspended = 1;
    sim_set_shift(0x0C);
    sim_tick();
    EXPECT_EQ(popups(), 3) << "suspended: ignored";
}

TEST_F(resident_pc, alt_s_passes_the_hot_key_on_until_restarted) {
    install();
    run_app();
    steps.push_back(press(ALT_S));
    hot_key();
    sim_tick();
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(suspended, 1);
    EXPECT_TRUE(vectors_are_ours());
    hot_key();
    EXPECT_EQ(bios_read_key(), 0x0E7F) << "the application receives Ctrl+Backspace";
    sim_tick();
    sim_console_wait();
    EXPECT_EQ(popups(), 0);
    // A new start from the prompt finds this copy suspended and clears the
    // flag in its data (find_resident's result 2, see test_check).
    suspended = 0;
    hot_key();
    sim_tick();
    EXPECT_EQ(popups(), 1);
    EXPECT_EQ(sim_key_count(), 0);
}

TEST_F(resident_pc, alt_t_with_intact_vectors_removes_the_program) {
    auto blocks_before = sim_mcb_chain();
    install();
    run_app();
    app_state app = observe();
    steps.push_back(press(ALT_T));
    hot_key();
    sim_tick();
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(boxes, std::vector<std::string>{});
    for (int i = 0; i < HOOK_COUNT; i++) EXPECT_TRUE(same_far(sim_vector(HOOKED[i]), before[i])) << i;
    EXPECT_TRUE(observe() == app) << "the application's state is back first";
    auto chain = sim_mcb_chain();
    ASSERT_EQ(chain.size(), blocks_before.size());
    ASSERT_EQ(blocks_before[1].owner, psp_seg());
    ASSERT_EQ(blocks_before[2].owner, psp_seg());
    EXPECT_EQ(chain[1].owner, 0) << "environment freed (at installation)";
    EXPECT_EQ(chain[2].owner, 0) << "program freed";
    // The hot key is an ordinary key again; a new start installs a new copy.
    hot_key();
    EXPECT_EQ(bios_read_key(), 0x0E7F);
    fresh_load();
    sim_set_current('C', "");
    install();
    EXPECT_TRUE(vectors_are_ours());
}

TEST_F(resident_pc, alt_t_after_a_vector_was_taken_over_suspends) {
    for (int i = 0; i < HOOK_COUNT; i++) {
        SCOPED_TRACE(i);
        SetUp();
        install();
        sim_take_vector(HOOKED[i]);
        run_app();
        far_ptr taken = sim_vector(HOOKED[i]);
        steps.push_back(press(ALT_T));
        hot_key();
        sim_tick();
        EXPECT_TRUE(steps.empty());
        EXPECT_EQ(boxes, std::vector<std::string>{"cannot be removed: a later program hooked in"})
            << "said before the viewer closes";
        EXPECT_EQ(suspended, 1);
        EXPECT_EQ(quit_request, 0);
        EXPECT_TRUE(same_far(sim_vector(HOOKED[i]), taken));
        for (int j = 0; j < HOOK_COUNT; j++) {
            if (j != i) { EXPECT_TRUE(same_far(sim_vector(HOOKED[j]), isr_address(HOOK_ISR[j]))) << j; }
        }
        auto chain = sim_mcb_chain();
        EXPECT_EQ(chain[1].owner, 0) << "the environment went back at installation";
        EXPECT_EQ(chain[2].owner, psp_seg());
        hot_key();
        EXPECT_EQ(bios_read_key(), 0x0E7F) << "suspended: the key passes";
        TearDown();
    }
}

}  // namespace

// ---------------------------------------------------------------- when DOS or the machine is not free
namespace {

// The application reads a file on a drive that is not ready, and DOS shows
// its own "Abort, Retry, Fail?" while the hot key comes: DOS's critical-
// error flag is set, InDOS is 0.  The popup waits until the prompt is
// answered, on DOS 2 (flag after InDOS) as on DOS 3 and later (below it).
TEST_F(resident_pc, popup_waits_while_dos_shows_its_critical_error_prompt) {
    for (uint8_t version : {5, 3, 2}) {
        SCOPED_TRACE(version);
        SetUp();
        sim_dos_major = version;
        install();
        run_app();
        int during = -1;
        uint8_t flag = 0;
        sim_dos_prompt_hook = [&] {
            flag = (uint8_t)peek_byte(dos_indos().seg, (uint16_t)(dos_indos().off + (version >= 3 ? -1 : 1)));
            hot_key();
            for (int i = 0; i < 3; i++) sim_tick();
            sim_console_wait();              // DOS waits for the answer
            during = popups();
        };
        sim_crit(sim_op::open, 1, 0x0000, 2, 0x0000);   // drive A: not ready
        EXPECT_EQ(dos_open("A:\\FILE.TXT", OPEN_READ), -1);
        EXPECT_EQ(flag, 1);
        EXPECT_EQ(sim_dos_crit_prompts, 1) << "DOS's own prompt took the answer";
        EXPECT_EQ(during, 0);
        sim_tick();
        EXPECT_EQ(popups(), 1) << "the first tick after the answer";
        TearDown();
    }
}

// The idle interrupt starts a popup only in DOS's own console wait: InDOS
// exactly 1 and no critical error in progress.
TEST_F(resident_pc, idle_interrupt_starts_the_popup_only_in_dos_console_wait) {
    install();
    run_app();
    sim_hold_bios(0x13, true);              // keeps the tick out of it
    struct { uint8_t indos, crit; int popups; } cases[] = {{0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {1, 0, 1}};
    int expected = 0;
    hot_key();
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "InDOS " << (int)c.indos << " crit " << (int)c.crit);
        sim_set_indos(c.indos);
        sim_set_crit_error(c.crit);
        dos_idle();
        expected += c.popups;
        EXPECT_EQ(popups(), expected);
    }
    sim_set_indos(0);
    sim_set_crit_error(0);
    sim_hold_bios(0x13, false);
}

// DOS busy for long (reading the console through 3Fh issues no idle
// interrupt; a long copy): a request that has not started within about two
// seconds is dropped with one short tone, and no viewer comes up later to
// take the keys typed for the program.  One that can start in time does.
TEST_F(resident_pc, a_request_that_cannot_start_soon_is_dropped_with_a_tone) {
    install();
    run_app();
    for (int free_at : {30, 0}) {
        SCOPED_TRACE(free_at);
        size_t mark = sim_ports.size();
        sim_set_indos(1);
        hot_key();
        for (int t = 1; t <= 36; t++) {
            if (t == free_at) sim_set_indos(0);
            sim_tick();
        }
        EXPECT_EQ(speaker_since(mark).starts, 0) << "nothing yet";
        sim_tick();
        sim_set_indos(0);
        for (int t = 0; t < 40; t++) sim_tick();
        if (free_at) {
            EXPECT_EQ(popups(), 1);
        } else {
            EXPECT_EQ(popups(), 1) << "no late popup";
            EXPECT_EQ(popup_request, 0);
            speaker_log s = speaker_since(mark);
            EXPECT_EQ(s.starts, 1);
            EXPECT_FALSE(s.on) << "ended by the timer";
        }
    }
    EXPECT_EQ(sim_key_count(), 0);
}

// Inside DOS there are moments when InDOS and the critical-error flag both
// read 0 (after its critical-error handler, on the way out of a function)
// while DOS still runs on a stack of its own data: the tick waits.
TEST_F(resident_pc, popup_waits_while_dos_runs_on_its_own_stack) {
    install();
    run_app();
    hot_key();
    sim_dos_stack(true);
    for (int i = 0; i < 3; i++) sim_tick();
    EXPECT_EQ(popups(), 0);
    sim_dos_stack(false);
    sim_tick();
    EXPECT_EQ(popups(), 1);
}

// A keyboard handler of another program, loaded before us, that enables
// interrupts and takes a while before it chains: ticks come while IRQ 1 is
// in service.  A popup there would keep the keyboard's interrupt from ever
// ending, and no key would reach the viewer.
TEST_F(resident_pc, popup_waits_while_another_interrupt_is_in_service) {
    bool slow = false;
    int during = -1;
    uint8_t in_service = 0;
    sim_take_vector(0x09, [&] {
        if (!slow) return;
        slow = false;
        for (int i = 0; i < 3; i++) sim_tick();
        in_service = sim_pic_isr();
        during = popups();
    });
    install();
    run_app();
    hot_key();                              // ours: acknowledged, request raised
    slow = true;
    bool ended_by_key = false;
    steps.push_back([&] {
        sim_press(0x01, 0x1B);              // Esc, through the keyboard's interrupt
        ended_by_key = true;
    });
    sim_press(BACKSPACE | 0x80, 0);         // the release goes on to the slow handler
    EXPECT_EQ(in_service, 0x02) << "the keyboard's interrupt was in service at those ticks";
    EXPECT_EQ(during, 0);
    EXPECT_FALSE(steps.empty()) << "no popup yet";
    sim_tick();
    EXPECT_TRUE(ended_by_key);
    EXPECT_EQ(extra_escs, 0) << "the Esc typed on the keyboard ended the popup";
    EXPECT_EQ(sim_pic_isr(), 0);
    EXPECT_EQ(sim_pic_pending(), 0);
    EXPECT_EQ(sim_key_count(), 0) << "the application gets no key of the popup's";
}

// The hot key from a program's own INT 09h call inside the timer interrupt
// (its INT 1Ch handler): our end of interrupt would end the timer's.
TEST_F(resident_pc, hot_key_called_inside_another_interrupt_sends_no_end_of_interrupt) {
    install();
    bool armed = true;
    uint8_t after = 0;
    sim_take_vector(0x1C, [&] {
        if (!armed) return;
        armed = false;
        sim_port60 = BACKSPACE;
        sim_set_shift(CTRL);
        sim_raise(0x09);
        sim_set_shift(0);
        after = sim_pic_isr();
    });
    run_app();
    sim_tick();
    EXPECT_EQ(after, 0x01) << "the timer's interrupt still in service";
    EXPECT_EQ(popups(), 1) << "the hot key was taken";
    EXPECT_EQ(sim_pic_isr(), 0);
}

// The viewer waits across midnight: the BIOS's midnight flag is still there
// afterwards for DOS, which advances its date by it.
TEST_F(resident_pc, midnight_inside_the_viewer_leaves_dos_its_midnight_flag) {
    install();
    run_app();
    sim_tick_count = 0x1800B0 - 5;
    steps.push_back([] { for (int i = 0; i < 20; i++) sim_tick(); });
    steps.push_back(press(PGDN));
    steps.push_back(press(ESC));
    hot_key();
    sim_tick();
    EXPECT_TRUE(steps.empty());
    EXPECT_LT(sim_tick_count, 100u) << "midnight passed inside the popup";
    EXPECT_EQ(sim_midnight_flag(), 1);
}

}  // namespace
