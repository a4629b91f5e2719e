// Other programs' handlers on the timer and keyboard chains: a timer handler
// that calls ours from a stack of its own, a game that keeps the timer to
// itself, a keyboard driver that never chains; when a popup may start there
// and when a waiting request is over.
#include "tests/resident_fixture.h"
#include "platform/sim/sim.h"

namespace {
using namespace res;

int popups() { return extra_escs; }

struct chains : resident_pc {
    void ticks(int n) {
        for (int i = 0; i < n; i++) sim_tick();
    }
    // The dropped request's tone: one start, and the speaker off again.
    void expect_one_tone_since(size_t mark) {
        speaker_log s = speaker_since(mark);
        EXPECT_EQ(s.starts, 1);
        EXPECT_FALSE(s.on) << "the speaker was left on";
    }
};

// A music player's timer handler, hooked after us, switches to a stack of
// its own and calls the vector it found with pushf / far call.  A popup from
// that tick would run inside the handler, whose next tick resets the stack
// under it.  The popup comes from DOS's idle call instead, or the request is
// dropped with the tone; the player counts every tick throughout.
TEST_F(chains, timer_handler_on_a_private_stack_never_has_the_popup_inside_it) {
    for (bool idle_call : {true, false}) {
        SCOPED_TRACE(idle_call ? "DOS's idle call comes" : "no idle call");
        SetUp();
        install();
        sim_take_vector(0x08, {}, sim_chain::call);
        run_app();
        app_state before = observe();
        size_t mark = sim_ports.size();
        hot_key();
        ticks(5);
        EXPECT_EQ(popups(), 0) << "no popup from a tick inside the player's handler";
        EXPECT_EQ(sim_taken_calls(0x08), 5);
        if (idle_call) {
            sim_console_wait();
            EXPECT_EQ(popups(), 1) << "the popup from the idle call";
            EXPECT_EQ(speaker_since(mark).starts, 0);
        } else {
            ticks(40);
            EXPECT_EQ(popups(), 0);
            EXPECT_EQ(popup_request, 0) << "dropped after about two seconds";
            expect_one_tone_since(mark);
        }
        EXPECT_EQ(sim_reentries(), 0) << "the player's handler was entered again before it returned";
        EXPECT_TRUE(observe() == before) << "the program's screen and state are back";
        int counted = sim_taken_calls(0x08);
        ticks(3);
        EXPECT_EQ(sim_taken_calls(0x08), counted + 3) << "the player goes on counting";
        TearDown();
    }
}

// A game that took the timer after us keeps the BIOS's clock itself and
// calls INT 1Ch, but never calls our INT 08h entry: what that entry noted
// last is from before the game, and says nothing of where the timer came
// in now (here inside DOS).  No popup from such a tick; the request ends
// with the tone.
TEST_F(chains, a_record_of_an_earlier_tick_does_not_count) {
    install();
    run_app();
    sim_tick();                             // noted in the program itself, a safe moment
    sim_take_vector(0x08, [] {
        sim_tick_count++;
        sim_raise(0x1C);
    }, sim_chain::none);
    size_t mark = sim_ports.size();
    sim_dos_code(true);
    hot_key();
    ticks(3);
    EXPECT_EQ(popups(), 0) << "a popup inside DOS's code";
    sim_dos_code(false);
    ticks(40);
    EXPECT_EQ(popups(), 0);
    EXPECT_EQ(popup_request, 0);
    expect_one_tone_since(mark);
}

// A game that takes INT 08h and never chains: the request raised during it
// cannot start.  Afterwards (the timer given back) no viewer may jump up
// over the shell: the request is over once a key reached the program, once
// the program has ended, or once the BIOS's clock says two seconds passed.
// Over at whichever call of ours comes first, the tick or DOS's idle call,
// and always with one tone that ends.
TEST_F(chains, a_request_from_inside_a_game_that_holds_the_timer_is_dropped_afterwards) {
    struct when { const char *what; bool key, ends, clock, idle_first; };
    const when cases[] = {
        {"a key reached the game", true, false, false, false},
        {"a key reached the game, then DOS's idle call", true, false, false, true},
        {"the game ended", false, true, false, true},
        {"the game kept the clock", false, false, true, false},
    };
    for (const when &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        install();
        run_app();
        poke_byte(APP_PSP - 1, 0, 'M');     // the game's memory block, its own
        poke_word(APP_PSP - 1, 1, APP_PSP);
        far_ptr ours = sim_vector(0x08);
        sim_take_vector(0x08, [&c] { if (c.clock) sim_tick_count++; }, sim_chain::none);
        size_t mark = sim_ports.size();
        hot_key();
        ticks(100);
        if (c.key) sim_press(0x1E, 'a');
        if (c.ends) {                       // DOS frees its memory, back in the shell
            poke_word(APP_PSP - 1, 1, 0);
            dos_set_psp((uint16_t)(APP_PSP - 0x100));
        }
        EXPECT_EQ(popups(), 0);
        EXPECT_EQ(speaker_since(mark).starts, 0);
        dos_set_vector(0x08, ours);         // the game gives the timer back
        if (c.idle_first) {
            sim_console_wait();
            EXPECT_EQ(popup_request, 0) << "over at the idle call";
        }
        ticks(5);
        sim_console_wait();
        EXPECT_EQ(popups(), 0) << "a viewer came up after the game";
        EXPECT_EQ(popup_request, 0);
        expect_one_tone_since(mark);
        EXPECT_EQ(sim_key_count(), c.key ? 1 : 0);
        if (c.key) {
            EXPECT_EQ(bios_read_key(), 0x1E61) << "the key stays the program's";
        }
        TearDown();
    }
}

// A keyboard driver loaded after us (KEYB) takes INT 09h, does the BIOS's
// work itself and never calls the vector it found; it asks INT 15h 4Fh about
// each scan code.  The hot key is seen there, swallowed and served; other
// keys pass, and a hot key inside the viewer is swallowed without a second
// popup.
TEST_F(chains, hot_key_through_a_keyboard_driver_that_never_chains) {
    install();
    sim_take_vector(0x09, {}, sim_chain::none);
    run_app();
    app_state before = observe();
    steps.push_back([this] { hot_key(); });
    steps.push_back(press(PGDN));
    hot_key();
    EXPECT_EQ(sim_key_count(), 0) << "the hot key reached the program";
    sim_tick();
    EXPECT_EQ(popups(), 1);
    EXPECT_TRUE(steps.empty());
    EXPECT_TRUE(observe() == before);
    ticks(40);
    sim_console_wait();
    EXPECT_EQ(popups(), 1) << "the hot key pressed in the viewer left a request";
    sim_press(0x1E, 'a');
    sim_set_shift(CTRL);
    sim_press(0x30, 0x02);                  // Ctrl+B: the shift key alone is not the hot key
    sim_set_shift(0);
    EXPECT_EQ(bios_read_key(), 0x1E61);
    EXPECT_EQ(bios_read_key(), 0x3002);
    // Asleep (Alt+S), the hot key passes to the program through the driver too.
    suspended = 1;
    hot_key();
    EXPECT_EQ(bios_read_key(), 0x0E7F);
    EXPECT_EQ(sim_taken_calls(0x09), 5) << "every key went through the driver";
}

}  // namespace
