// Installation and the interrupt handlers: what is hooked and kept, when a
// requested popup starts, and what the hot key does in each state.
#include "tests/resident_fixture.h"

using namespace res;

namespace {

// Each popup that is left to itself ends with one Esc from the poll hook.
int popups() { return extra_escs; }

TEST_F(resident_pc, installation_hooks_five_vectors_and_keeps_the_popup_stack) {
    sim_take_vector(0x09);                  // a keyboard program loaded before us
    install();
    for (int i = 0; i < 5; i++) EXPECT_TRUE(same_far(sim_vector(HOOKED[i]), isr_address(HOOK_ISR[i]))) << i;
    const far_ptr *olds[5] = {&old_int1c, &old_int28, &old_int09, &old_int13, &old_int10};
    for (int i = 0; i < 5; i++) EXPECT_TRUE(same_far(*olds[i], before[i])) << i;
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
    std::vector<std::string> io;
    for (size_t i = mark; i < sim_ports.size(); i++) {
        char b[16];
        snprintf(b, sizeof b, "%s%02X=%02X", sim_ports[i].out ? "out" : "in", sim_ports[i].port, sim_ports[i].value);
        io.push_back(b);
    }
    EXPECT_EQ(io, (std::vector<std::string>{"in60=0E", "in61=30", "out61=B0", "out61=30", "out20=20"}));
    // The popup runs inside the timer interrupt: its end of interrupt first.
    mark = sim_ports.size();
    sim_tick();
    EXPECT_EQ(popups(), 1);
    ASSERT_GT(sim_ports.size(), mark);
    EXPECT_TRUE(sim_ports[mark].out && sim_ports[mark].port == 0x20 && sim_ports[mark].value == 0x20);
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
    for (int i = 0; i < 5; i++) EXPECT_TRUE(same_far(sim_vector(HOOKED[i]), before[i])) << i;
    EXPECT_TRUE(observe() == app) << "the application's state is back first";
    auto chain = sim_mcb_chain();
    ASSERT_EQ(chain.size(), blocks_before.size());
    ASSERT_EQ(blocks_before[1].owner, psp_seg());
    ASSERT_EQ(blocks_before[2].owner, psp_seg());
    EXPECT_EQ(chain[1].owner, 0) << "environment freed";
    EXPECT_EQ(chain[2].owner, 0) << "program freed";
    EXPECT_EQ(chain[1].seg + 1, peek_word(psp_seg(), 0x2C));
    // The hot key is an ordinary key again; a new start installs a new copy.
    hot_key();
    EXPECT_EQ(bios_read_key(), 0x0E7F);
    fresh_load();
    sim_set_current('C', "");
    install();
    EXPECT_TRUE(vectors_are_ours());
}

TEST_F(resident_pc, alt_t_after_a_vector_was_taken_over_suspends) {
    for (int i = 0; i < 5; i++) {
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
        EXPECT_EQ(suspended, 1);
        EXPECT_EQ(quit_request, 0);
        EXPECT_TRUE(same_far(sim_vector(HOOKED[i]), taken));
        for (int j = 0; j < 5; j++) {
            if (j != i) { EXPECT_TRUE(same_far(sim_vector(HOOKED[j]), isr_address(HOOK_ISR[j]))) << j; }
        }
        auto chain = sim_mcb_chain();
        EXPECT_EQ(chain[1].owner, psp_seg());
        EXPECT_EQ(chain[2].owner, psp_seg());
        hot_key();
        EXPECT_EQ(bios_read_key(), 0x0E7F) << "suspended: the key passes";
        TearDown();
    }
}

}  // namespace
