// Key codes, the control keys that stand for cursor keys, type-ahead, idle
// calls while waiting, the clock and the speaker's port sequence.
#include "tests/support.h"
#include "viewer/viewer.h"
#include <gtest/gtest.h>
#include <vector>

namespace {

// The label names the failing row, ax is put in the simulated BIOS buffer and code is what get_key
// must return. As code is wider than a byte, character FFh is expected as 255, not as -1.
struct KeyCase {
    const char *what;
    uint16_t ax;             // scan << 8 | character, as the BIOS delivers it
    int16_t code;
};

// Control keys go by their character, whatever the scan code: 240Ah and 1C0Ah both give Enter.
// With character 0 the scan code decides, and Home (4700h) shares its code with character C7h,
// which is 47h + 80h; likewise Alt+T, 14h + 80h = 94h.
const KeyCase key_cases[] = {
    {"Ctrl+C is PgDn", 0x2E03, key::PGDN},
    {"Ctrl+D is Right", 0x2004, key::RIGHT},
    {"Ctrl+E is Up", 0x1205, key::UP},
    {"Ctrl+J is Enter", 0x240A, key::ENTER},
    {"Ctrl+Enter is Enter", 0x1C0A, key::ENTER},
    {"Ctrl+R is PgUp", 0x1312, key::PGUP},
    {"Ctrl+S is Left", 0x1F13, key::LEFT},
    {"Ctrl+X is Down", 0x2D18, key::DOWN},
    {"Ctrl+B stays", 0x3002, 0x02},
    {"letter", 0x1E61, 'a'},
    {"Enter", 0x1C0D, key::ENTER},
    {"Esc", 0x011B, key::ESC},
    {"Ctrl+[ is Esc", 0x1A1B, key::ESC},
    {"Home", 0x4700, key::HOME},
    {"F1", 0x3B00, key::F1},
    {"Alt+T", 0x1400, key::ALT_T},
    {"Ctrl+Home", 0x7700, key::CTRL_HOME},
    {"character C7h is Home", 0x00C7, key::HOME},
    {"character 94h is Alt+T", 0x0094, key::ALT_T},
    {"character FFh", 0x00FF, 0xFF},
};

// The beep test reads the port log without clearing it, so it relies on this reset.
struct KeyboardTest : ::testing::Test {
    void SetUp() override { sim_reset(); }
};

}  // namespace

TEST_F(KeyboardTest, GetKeyCodesAndControlKeys) {
    for (const KeyCase &c : key_cases) {
        SCOPED_TRACE(c.what);
        sim_key(c.ax);
        EXPECT_EQ(get_key(), c.code);
    }
}

// 2004h gives 04h here but Right from get_key. The three keys are queued together and come out one
// by one, because read_key leaves the rest in the buffer where get_key drops it.
TEST_F(KeyboardTest, ReadKeyDoesNotMapControlKeys) {
    sim_keys({0x2004, 0x4800, 0x00C7});
    EXPECT_EQ(read_key(), 0x04);
    EXPECT_EQ(read_key(), key::UP);
    EXPECT_EQ(read_key(), key::HOME);
}

TEST_F(KeyboardTest, GetKeyDropsTypeAheadAndRestartsIdleClock) {
    sim_tick_count = 0x0012FFF0;
    sim_keys({sim_ch('a'), sim_ext(0x50), sim_ch('b')});
    EXPECT_EQ(get_key(), 'a');
    EXPECT_EQ(sim_key_count(), 0);
    EXPECT_GE(sim_tick_count, 0x0012FFF0u);
    EXPECT_EQ(last_key_time, sim_tick_count);
    sim_key(sim_ch('c'));
    EXPECT_EQ(get_key(), 'c');                       // the next key is the next one typed
}

TEST_F(KeyboardTest, WaitingGivesIdleTimeOnEveryEmptyPoll) {
    sim_tick_count = 100;
    // The key comes 105 - 100 = 5 ticks after the start, hence the lower bound of 5 idle calls.
    sim_key_at(105, sim_ch('z'));
    int idle = sim_int28_count;
    EXPECT_EQ(get_key(), 'z');
    EXPECT_GE(sim_int28_count - idle, 5);
    EXPECT_EQ(last_key_time, sim_tick_count);
}

TEST_F(KeyboardTest, KeyReady) {
    int idle = sim_int28_count;
    EXPECT_EQ(key_ready(), 0);
    EXPECT_EQ(sim_int28_count, idle + 1);

    // The result is 100h plus the character, so a waiting Up (character 0) gives 100h and differs
    // from the 0 of an empty buffer.
    struct { uint16_t ax; int16_t ready; } cases[] = {{0x1E61, 0x161}, {0x4800, 0x100}, {0x00C7, 0x1C7}};
    for (auto c : cases) {
        SCOPED_TRACE(c.ax);
        sim_key(c.ax);
        idle = sim_int28_count;
        EXPECT_EQ(key_ready(), c.ready);
        EXPECT_EQ(key_ready(), c.ready);             // still there
        EXPECT_EQ(sim_key_count(), 1);
        EXPECT_EQ(sim_int28_count, idle);
        // key_ready leaves the key in place; unless it is taken out here, the next round would
        // count two.
        read_key();
    }
}

TEST_F(KeyboardTest, ClockTicksIsTheBiosCount) {
    // The larger values need more than 16 bits, so a count cut to its low word (ABCDh) would fail.
    for (uint32_t t : {0u, 0x0012ABCDu, 0x001800AFu}) {
        sim_tick_count = t;
        EXPECT_EQ(clock_ticks(), t);
    }
}

TEST_F(KeyboardTest, SpeakerToneSequence) {
    sim_irq_enabled = false;                         // shows that the tone switches them back on
    sim_ports.clear();
    sim_delay_steps = 0;
    speaker_tone(0xFF3F, 50, 16, 1872);
    // FF3Fh: sounding in steps 1-5, silent in 6-8, sounding in 9-16, then off.
    const uint8_t speaker[] = {0x33, 0x33, 0x33, 0x33, 0x33, 0x31, 0x30, 0x32, 0x33,
                               0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x30};
    // The 30h read from port 61h stays in every speaker write; only the two low bits change. The
    // divisor 1872 = 0750h goes out low byte first.
    std::vector<sim_port_io> want = {{0x61, 0x30, false}, {0x43, 0xB6, true}, {0x42, 0x50, true},
                                     {0x42, 0x07, true}};
    // The low two bits follow neighbouring bits of FF3Fh from its low end: 33h over ones, then
    // 31h, 30h, 32h across the two zeros.
    for (uint8_t v : speaker) want.push_back({0x61, v, true});
    // Stops the test on a length mismatch, as the loop indexes both lists.
    ASSERT_EQ(sim_ports.size(), want.size());
    for (size_t i = 0; i < want.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sim_ports[i].port, want[i].port);
        EXPECT_EQ(sim_ports[i].value, want[i].value);
        EXPECT_EQ(sim_ports[i].out, want[i].out);
    }
    EXPECT_TRUE(sim_irq_enabled);
    EXPECT_EQ(sim_delay_steps, 16u * 50) << "each of the 16 steps lasts the step delay";
}

TEST_F(KeyboardTest, BeepSoundsThreeTonesAndEmptiesTheBuffer) {
    sim_keys({sim_ch('a'), sim_ch('b'), sim_ext(0x3B)});
    beep();
    EXPECT_EQ(sim_key_count(), 0);
    std::vector<uint8_t> timer;
    int speaker_writes = 0;
    for (const sim_port_io &p : sim_ports) {
        if (p.out && (p.port == 0x43 || p.port == 0x42)) timer.push_back(p.value);
        if (p.out && p.port == 0x61) speaker_writes++;
    }
    // 2384 = 0950h (about 500 Hz), 1872 = 0750h (about 637 Hz), 2384 again.
    EXPECT_EQ(timer, (std::vector<uint8_t>{0xB6, 0x50, 0x09, 0xB6, 0x50, 0x07, 0xB6, 0x50, 0x09}));
    // Each tone makes the 18 speaker writes listed in the test above.
    EXPECT_EQ(speaker_writes, 3 * 18);
    EXPECT_EQ(sim_delay_steps, 16u * (1024 + 1152 + 1024)) << "the beep's length";
    EXPECT_TRUE(sim_irq_enabled);
    EXPECT_TRUE(sim_ports.back().out && sim_ports.back().port == 0x61 && sim_ports.back().value == 0x30)
        << "the beep ends with the speaker off";
}
