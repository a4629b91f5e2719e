// The popup among what other programs set up: a key buffer that a keyboard
// utility moved, a note the program holds on the speaker, and a video mode
// the program chose after PopHelp started.
#include "tests/resident_fixture.h"

using namespace res;

namespace {

const uint16_t DOWN = sim_ext(0x50);

struct others : resident_pc {
    void SetUp() override {
        resident_pc::SetUp();
        install();
        run_app();
    }
    void open_popup() {
        hot_key();
        sim_tick();
    }
    // What the program reads with INT 16h, every key waiting (counted first:
    // an empty poll would let the script type).
    std::vector<uint16_t> program_reads() {
        std::vector<uint16_t> keys;
        for (int n = sim_key_count(); n > 0; n--) keys.push_back(bios_read_key());
        return keys;
    }
    std::vector<uint8_t> bda_bytes(uint16_t from, uint16_t to) {
        return std::vector<uint8_t>(sim_mem + 0x400 + from, sim_mem + 0x400 + to);
    }
};

const std::vector<uint16_t> ABC = {sim_ch('a'), sim_ch('b'), sim_ch('c')};

// ---------------------------------------------------------------- a moved key buffer
struct buffer_case {
    const char *what;
    uint16_t start, end;
    int read_before;                        // keys typed and read first: where the head stands
    int waiting;                            // keys waiting at the hot key
};

// Keys waiting in the program's buffer wherever 40:80 and 40:82 put it;
// twenty keys in the viewer run its slots round more than once.  Afterwards
// the program reads its own keys, in order, and the bounds are as it set them.
TEST_F(others, type_ahead_in_a_moved_key_buffer_reaches_the_program) {
    const buffer_case cases[] = {
        {"the BIOS's own place", 0x1E, 0x3E, 0, 3},
        {"moved within the data area", 0xA0, 0xE0, 0, 3},
        {"128 keys above the data area", 0x100, 0x200, 0, 3},
        {"waiting keys run across the buffer's end", 0xA0, 0xE0, 30, 3},
        {"twenty keys waiting, across the end", 0x100, 0x200, 120, 20},
        {"as many as can be kept", 0x100, 0x200, 0, 32},
    };
    for (const buffer_case &c : cases) {
        SCOPED_TRACE(c.what);
        sim_move_key_buffer(c.start, c.end);
        for (int i = 0; i < c.read_before; i++) sim_key(sim_ch('x'));
        program_reads();
        std::vector<uint16_t> typed;
        for (int i = 0; i < c.waiting; i++) typed.push_back(i < 3 ? ABC[i] : sim_ch((char)('d' + i % 20)));
        for (uint16_t k : typed) sim_key(k);
        std::string top;
        steps.push_back([&] {
            top = trimmed(sim_row_text(0));
            sim_key(DOWN);
        });
        for (int i = 1; i < 20; i++) steps.push_back(press(DOWN));
        steps.push_back(press(ESC));
        open_popup();
        EXPECT_TRUE(steps.empty()) << "the viewer took every key of its own";
        EXPECT_EQ(top, "Resident start page");
        EXPECT_EQ(program_reads(), typed);
        EXPECT_EQ(peek_word(BDA_SEG, BDA(kbd_start)), c.start);
        EXPECT_EQ(peek_word(BDA_SEG, BDA(kbd_end)), c.end);
    }
}

// A BIOS that keeps no bounds at 40:80 leaves anything there: the keys are
// kept from the BIOS's first buffer.
TEST_F(others, nonsense_bounds_fall_back_to_the_first_buffer) {
    for (auto bounds : {std::pair<uint16_t, uint16_t>{0, 0}, {0x3E, 0x1E}, {0xFFFF, 0x0010}}) {
        SCOPED_TRACE(bounds.first);
        sim_move_key_buffer(0x1E, 0x3E);
        for (int i = 0; i < 14; i++) sim_key(sim_ch('x'));   // the head near the end
        program_reads();
        sim_keys({ABC[0], ABC[1], ABC[2]});
        poke_word(BDA_SEG, BDA(kbd_start), bounds.first);
        poke_word(BDA_SEG, BDA(kbd_end), bounds.second);
        for (int i = 0; i < 20; i++) steps.push_back(press(DOWN));
        steps.push_back(press(ESC));
        // The simulated BIOS follows the bounds too: give it the first buffer
        // while the viewer runs, as such a BIOS would use.
        steps.push_front([&] {
            poke_word(BDA_SEG, BDA(kbd_start), 0x1E);
            poke_word(BDA_SEG, BDA(kbd_end), 0x3E);
            sim_key(DOWN);
        });
        open_popup();
        ASSERT_TRUE(steps.empty());
        EXPECT_EQ(program_reads(), ABC);
    }
}

// Where the viewer could not give the keys back (more waiting than PopHelp
// keeps, or a head outside the buffer), no viewer comes: the short tone, and
// every key and byte of the data area stays as it was.
TEST_F(others, keys_that_cannot_be_kept_keep_the_viewer_away) {
    struct refused { const char *what; uint16_t start, end; int waiting; uint16_t head; };
    const refused cases[] = {
        {"33 keys waiting", 0x100, 0x200, 33, 0},
        {"a full buffer of 127", 0x100, 0x200, 127, 0},
        {"head beyond the end", 0x1E, 0x3E, 2, 0x3E},
        {"head below the start", 0xA0, 0xE0, 2, 0x40},
        {"head off the slots", 0xA0, 0xE0, 2, 0xA1},
    };
    for (const refused &c : cases) {
        SCOPED_TRACE(c.what);
        sim_move_key_buffer(c.start, c.end);
        for (int i = 0; i < c.waiting; i++) sim_key(sim_ch((char)('a' + i % 26)));
        if (c.head) poke_word(BDA_SEG, BDA(kbd_head), c.head);
        std::vector<uint8_t> bda = bda_bytes(0, 0x200);
        int copies = sim_video_copies;
        size_t mark = sim_ports.size();
        open_popup();
        EXPECT_EQ(sim_video_copies, copies) << "no viewer";
        EXPECT_EQ(speaker_since(mark).starts, 1) << "the tone says the hot key was heard";
        for (int t = 0; t < 3; t++) sim_tick();
        EXPECT_FALSE(speaker_since(mark).on);
        // The ticks counted on; every other byte is as it was.
        std::vector<uint8_t> now = bda_bytes(0, 0x200);
        for (uint16_t off = BDA(ticks); off < BDA(ticks) + 4; off++) now[off] = bda[off];
        EXPECT_EQ(now, bda);
        poke_word(BDA_SEG, BDA(kbd_head), c.start);
        poke_word(BDA_SEG, BDA(kbd_tail), c.start);
    }
    sim_move_key_buffer(0x1E, 0x3E);
    steps.push_back(press(ESC));
    open_popup();
    EXPECT_TRUE(steps.empty()) << "the next hot key opens the viewer";
}

// ---------------------------------------------------------------- the program's speaker
// The writes to channel 2 (43h and 42h) since mark, and those to port 61h
// that change its speaker bits from speaker's (the keyboard's acknowledge
// pulses bit 7 of the same port, keeping the rest).
struct speaker_writes { int timer = 0, port61 = 0; };
speaker_writes writes_since(size_t mark, uint8_t speaker = 0) {
    speaker_writes w;
    for (size_t i = mark; i < sim_ports.size(); i++) {
        if (!sim_ports[i].out) continue;
        if (sim_ports[i].port == 0x42 || sim_ports[i].port == 0x43) w.timer++;
        if (sim_ports[i].port == 0x61 && (sim_ports[i].value & 3) != (speaker & 3)) w.port61++;
    }
    return w;
}

// A program holding a note (gate and speaker on), counting with channel 2
// (gate alone) or driving the speaker by hand (bit 1 alone): no tone of
// PopHelp's touches channel 2 or port 61h, whether the hot key comes in a
// graphics mode, is dropped while DOS stays busy, or the viewer beeps.
TEST_F(others, no_tone_over_the_programs_speaker) {
    for (uint8_t speaker : {0x33, 0x31, 0x32}) {
        SCOPED_TRACE(speaker);
        port_out(0x61, speaker);
        size_t mark = sim_ports.size();
        sim_video_mode = 0x13;
        open_popup();
        sim_video_mode = 3;
        sim_set_indos(1);
        hot_key();
        for (int t = 0; t < 40; t++) sim_tick();
        sim_set_indos(0);
        steps.push_back(press(PGDN));       // one page: the viewer beeps
        steps.push_back(press(ESC));
        open_popup();
        EXPECT_TRUE(steps.empty());
        for (int t = 0; t < 4; t++) sim_tick();
        speaker_writes w = writes_since(mark, speaker);
        EXPECT_EQ(w.timer, 0) << "the note's divisor retuned";
        EXPECT_EQ(w.port61, 0);
        EXPECT_EQ(port_in(0x61), speaker);
    }
}

// With the speaker free, the tones sound and port 61h is as found after
// each: the short tone once the timer ends it (also when a second comes
// while the first sounds), the viewer's beep at once.
TEST_F(others, tones_leave_port_61h_as_found) {
    for (uint8_t found : {0x30, 0x00, 0x3C}) {
        SCOPED_TRACE(found);
        port_out(0x61, found);
        sim_video_mode = 0x13;
        for (int hot_keys : {1, 2}) {
            SCOPED_TRACE(hot_keys);
            size_t mark = sim_ports.size();
            for (int i = 0; i < hot_keys; i++) open_popup();
            EXPECT_TRUE(speaker_since(mark).on) << "the tone sounds";
            for (int t = 0; t < 4; t++) sim_tick();
            EXPECT_FALSE(speaker_since(mark).on) << "ended by the timer";
            EXPECT_EQ(port_in(0x61), found);
        }
        sim_video_mode = 3;
        size_t mark = sim_ports.size();
        steps.push_back(press(PGDN));
        steps.push_back([&] {
            EXPECT_EQ(port_in(0x61), found) << "after the beep";
            sim_key(ESC);
        });
        open_popup();
        EXPECT_TRUE(steps.empty());
        EXPECT_GT(writes_since(mark).timer, 0) << "the beep sounded";
    }
}

// ---------------------------------------------------------------- the mode of the moment
// The program's own screen where its mode puts it, with a line to tell it.
void program_screen(uint16_t seg) {
    for (int i = 0; i < 2000; i++) {
        sim_mem[seg * 16 + 2 * i] = (uint8_t)('A' + i % 26);
        sim_mem[seg * 16 + 2 * i + 1] = 0x07;
    }
}

// Mode 7 set on a colour VGA after PopHelp started, or mode 3 on one that
// started in mode 7: the viewer shows where that mode's screen is, and Esc
// gives that screen back; the other segment stays untouched.
TEST_F(resident_pc, the_viewer_is_drawn_where_the_mode_shows_it) {
    struct mode_case { const char *what; uint16_t equipment; uint8_t mode; uint16_t seg, other; };
    const mode_case cases[] = {
        {"mode 7 on a colour VGA", 0x0020, 7, 0xB000, 0xB800},
        {"mode 3 on a VGA that started in mode 7", 0x0030, 3, 0xB800, 0xB000},
        {"back to mode 3 on the colour VGA", 0x0020, 3, 0xB800, 0xB000},
    };
    for (const mode_case &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        sim_equipment = c.equipment;
        install();
        run_app();
        sim_video_mode = c.mode;
        program_screen(c.seg);
        std::vector<uint8_t> shown(sim_mem + c.seg * 16, sim_mem + c.seg * 16 + 4000);
        std::vector<uint8_t> other(sim_mem + c.other * 16, sim_mem + c.other * 16 + 0x8000);
        std::string top;
        steps.push_back([&] {
            top = trimmed(sim_row_text(0, c.seg));
            sim_key(ESC);
        });
        hot_key();
        sim_tick();
        EXPECT_TRUE(steps.empty());
        EXPECT_EQ(top, "Resident start page");
        EXPECT_EQ(std::vector<uint8_t>(sim_mem + c.seg * 16, sim_mem + c.seg * 16 + 4000), shown);
        EXPECT_EQ(std::vector<uint8_t>(sim_mem + c.other * 16, sim_mem + c.other * 16 + 0x8000), other);
    }
}

// A plain colour adapter beside a monochrome one: the viewer in mode 7
// lies on the monochrome adapter, which shows no snow, so its copies never
// wait for the colour adapter's retrace nor blank it; in mode 3 they do.
TEST_F(resident_pc, snow_handling_only_on_the_colour_adapter) {
    sim_equipment = 0x0020;
    sim_ega_bx = 0x0010;                    // no EGA: a plain colour adapter
    install();
    run_app();
    for (uint8_t mode : {7, 3}) {
        SCOPED_TRACE(mode);
        sim_video_mode = mode;
        size_t mark = sim_ports.size();
        std::string top;
        steps.push_back([&] {
            top = trimmed(sim_row_text(0, mode == 7 ? 0xB000 : 0xB800));
            sim_key(ESC);
        });
        hot_key();
        sim_tick();
        EXPECT_EQ(top, "Resident start page");
        int snow = 0;
        for (size_t i = mark; i < sim_ports.size(); i++)
            if (sim_ports[i].port == 0x3DA || sim_ports[i].port == 0x3D8) snow++;
        if (mode == 7) EXPECT_EQ(snow, 0);
        else EXPECT_GT(snow, 0);
    }
}

}  // namespace
