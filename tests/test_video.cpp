// Adapter detection, snow avoidance on the plain colour adapter, and the
// user's screen and cursor saved and put back.
#include "tests/support.h"
#include "display/display.h"
#include "docs/docs.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// equipment and ega_bx are what the simulated BIOS answers; seg and snow are what detect_adapter
// must make of them.
struct Adapter {
    const char *what;
    uint16_t equipment, ega_bx;
    uint16_t seg;
    bool snow;
};

// Bits 4 and 5 of the equipment word both set mean monochrome, which decides the segment even when
// an EGA answers. The EGA answer counts with BH 0 or 1 and BL up to 3; the last two rows are one
// past each limit. Tests below pick rows by index (0, 1, 2 and 4), so add new ones at the end.
const Adapter adapters[] = {
    {"monochrome, even with an EGA", 0x0030, 0x0003, 0xB000, false},
    {"monochrome, no EGA", 0x0030, 0x0010, 0xB000, false},
    {"colour with EGA", 0x0020, 0x0003, 0xB800, false},
    {"colour with EGA in mono mode", 0x0020, 0x0100, 0xB800, false},
    {"colour, no EGA", 0x0020, 0x0010, 0xB800, true},
    {"40-column colour, no EGA", 0x0010, 0x0010, 0xB800, true},
    {"EGA call answers BH 2", 0x0020, 0x0203, 0xB800, true},
    {"EGA call answers BL 4", 0x0020, 0x0004, 0xB800, true},
};

// The simulated answers have to be in place before detect_adapter reads them, and the reset has to
// come before both.
void boot(const Adapter &a) {
    sim_reset();
    sim_equipment = a.equipment;
    sim_ega_bx = a.ega_bx;
    detect_adapter();
}

// The port accesses since the log was last cleared, as text for messages.
std::string port_log() {
    std::string s;
    char buf[32];
    for (const sim_port_io &p : sim_ports) {
        snprintf(buf, sizeof buf, "%s %03X %02X\n", p.out ? "out" : "in ", p.port, p.value);
        s += buf;
    }
    return s;
}

// A wait for retrace (3DAh until bit 3), blank (the mode the BIOS recorded
// at 40:65 with video off), show (that mode).
void expect_snow_sequence(uint8_t mode = 0x29) {
    SCOPED_TRACE(port_log());
    // Guards the indexes below: n is unsigned, so n - 2 would wrap round on a shorter log. The
    // shortest valid one is a single read and the two writes.
    ASSERT_GE(sim_ports.size(), 3u);
    size_t n = sim_ports.size();
    // Covers the reads, which are all but the last two accesses. With n = 5 these are 0 to 2, and
    // i + 3 == n picks out number 2, the only one that may have bit 3 set.
    for (size_t i = 0; i + 2 < n; i++) {
        EXPECT_EQ(sim_ports[i].port, 0x3DA);
        EXPECT_FALSE(sim_ports[i].out);
        EXPECT_EQ((sim_ports[i].value & 8) != 0, i + 3 == n) << "retrace ends the wait, at once";
    }
    // Clearing bit 3 turns the picture off: 29h becomes 21h.
    EXPECT_TRUE(sim_ports[n - 2].out && sim_ports[n - 2].port == 0x3D8 && sim_ports[n - 2].value == (mode & ~8));
    EXPECT_TRUE(sim_ports[n - 1].out && sim_ports[n - 1].port == 0x3D8 && sim_ports[n - 1].value == mode);
}

}  // namespace

TEST(Video, AdapterDetection) {
    for (const Adapter &a : adapters) {
        SCOPED_TRACE(a.what);
        boot(a);
        EXPECT_EQ(video_seg, a.seg);
        EXPECT_EQ(cga_snow, a.snow ? 1 : 0);
        EXPECT_EQ(ega_present(), a.ega_bx == 0x0003 || a.ega_bx == 0x0100 ? 1 : 0);
    }
}

TEST(Video, SnowHandlingOnlyOnPlainColour) {
    const uint8_t cells[4] = {'H', 0x1E, 'i', 0x1E};
    for (const Adapter &a : adapters) {
        SCOPED_TRACE(a.what);
        boot(a);
        // Reads first and writes second, so the cells checked after the loop come from the second
        // pass. The log is cleared for each pass, so that it holds one copy only.
        for (int put = 0; put < 2; put++) {
            sim_ports.clear();
            uint8_t back[4] = {};
            // Row 3, column 1: 'H' lands there and 'i' in column 2, whose attribute is checked
            // below.
            if (put) video_put(cells, 160 * 3 + 2, 4);
            else video_get(160 * 3 + 2, back, 4);
            if (a.snow) expect_snow_sequence();
            else EXPECT_TRUE(sim_ports.empty()) << port_log();
        }
        EXPECT_EQ(sim_char(3, 1, a.seg), 'H');
        EXPECT_EQ(sim_attr(3, 2, a.seg), 0x1E);
        uint8_t back[4] = {};
        video_get(160 * 3 + 2, back, 4);
        EXPECT_EQ(std::vector<uint8_t>(back, back + 4), std::vector<uint8_t>(cells, cells + 4));
    }
}

// A program that turned blinking off (bright backgrounds) wrote its mode
// to 3D8h and 40:65, as the BIOS does: every copy leaves that mode in force.
TEST(Video, SnowHandlingKeepsTheModeTheProgramSet) {
    for (uint8_t mode : {0x09, 0x29, 0x2D}) {
        SCOPED_TRACE(mode);
        // Row 4 is plain colour without an EGA, where snow handling is on. The mode is stored
        // after boot, as a program would do it, and the copy has to take it from there.
        boot(adapters[4]);
        poke_byte(BDA_SEG, BDA(cga_mode), mode);
        const uint8_t cell[2] = {'B', 0xCF};
        sim_ports.clear();
        video_put(cell, 0, 2);
        expect_snow_sequence(mode);
    }
}

TEST(Video, PutIgnoresQuiet) {
    boot(adapters[2]);
    quiet = 1;
    const uint8_t cell[2] = {'Q', 0x07};
    video_put(cell, 0, 2);
    EXPECT_EQ(sim_char(0, 0), 'Q');
    // quiet is a global that outlives the test, so it is put back for those that follow.
    quiet = 0;
}

TEST(Video, SaveAndRestoreTheUserScreenAndCursor) {
    for (int i : {0, 1, 4}) {                        // mono, colour with EGA, plain colour
        const Adapter &a = adapters[i];
        SCOPED_TRACE(a.what);
        boot(a);
        std::vector<uint8_t> screen(4000);
        // Neighbouring bytes differ and the pattern repeats only after 256, so a copy shifted by a
        // few bytes would not match.
        for (int b = 0; b < 4000; b++) screen[b] = (uint8_t)(b * 7 + 3);
        video_put(screen.data(), 0, 4000);
        cursor_set(17, 42, 0x0D0E);
        save_user_screen();
        EXPECT_EQ(std::vector<uint8_t>(saved_screen, saved_screen + 4000), screen);

        // The popup's own screen and hidden cursor.
        fill_cells(0x1F00 | '#', shadow_screen, SCREEN_CELLS);
        video_put(shadow_screen, 0, SCREEN_BYTES);
        cursor_move(0, 0);
        cursor_shape(0x0F00);
        EXPECT_EQ(sim_cursor_shape, 0x0F00);

        restore_user_screen();
        std::vector<uint8_t> now(4000);
        video_get(0, now.data(), 4000);
        EXPECT_EQ(now, screen);
        EXPECT_EQ(sim_cursor_row, 17);
        EXPECT_EQ(sim_cursor_col, 42);
        EXPECT_EQ(sim_cursor_shape, 0x0D0E);
        uint16_t row, col, shape;
        cursor_read(&row, &col, &shape);
        // Row and column packed into one number, so that a single check covers both.
        EXPECT_EQ(row * 0x10000 + col, 17 * 0x10000 + 42);
        EXPECT_EQ(shape, 0x0D0E);
    }
}

// A program that shows another page than 0: the popup saves, draws and
// restores there, with that page's cursor; page 0 and its cursor stay.
TEST(Video, TheUserScreenIsThePageShown) {
    boot(adapters[2]);
    // Fills two pages of 1000h bytes each, page 0 and page 1, so that the check after the restore
    // sees a stray write to either.
    for (int b = 0; b < 0x2000; b++) sim_mem[0xB8000 + b] = (uint8_t)(b * 5 + 1);
    std::vector<uint8_t> before(sim_mem + 0xB8000, sim_mem + 0xB8000 + 0x2000);
    // The active page and its start offset describe the same page and must be set together, before
    // save_user_screen reads them.
    poke_byte(BDA_SEG, BDA(active_page), 1);
    poke_word(BDA_SEG, BDA(page_start), 0x1000);
    sim_cursor_row = 2, sim_cursor_col = 3, sim_cursor_shape = 0x0607;   // page 0's
    bios_cursor_move(20, 61, 1);
    save_user_screen();
    EXPECT_EQ(std::vector<uint8_t>(saved_screen, saved_screen + 4000),
              std::vector<uint8_t>(before.begin() + 0x1000, before.begin() + 0x1000 + 4000));
    EXPECT_EQ(save_row * 0x100 + save_col, 20 * 0x100 + 61);

    fill_cells(0x1F00 | '#', shadow_screen, SCREEN_CELLS);
    video_put(shadow_screen, 0, SCREEN_BYTES);
    EXPECT_EQ(sim_mem[0xB9000], '#') << "the viewer where the display shows it";
    EXPECT_EQ(sim_mem[0xB8000], before[0]) << "page 0 untouched";
    cursor_move(24, 0);
    cursor_shape(0x0F00);
    EXPECT_EQ(sim_cursor_row * 0x100 + sim_cursor_col, 2 * 0x100 + 3) << "page 0's cursor stays";

    restore_user_screen();
    // Compares both pages whole, including the 96 bytes of each that lie beyond its 4000 visible
    // ones.
    EXPECT_EQ(std::vector<uint8_t>(sim_mem + 0xB8000, sim_mem + 0xB8000 + 0x2000), before);
    uint16_t row, col, shape;
    bios_cursor_read(&row, &col, &shape, 1);
    EXPECT_EQ(row * 0x100 + col, 20 * 0x100 + 61);
    EXPECT_EQ(shape, 0x0607);
    EXPECT_EQ(sim_cursor_row * 0x100 + sim_cursor_col, 2 * 0x100 + 3);
}

TEST(Video, ModeComesFromTheBios) {
    // No boot here: the mode is changed between calls without another detection, so video_mode has
    // to ask anew each time.
    sim_reset();
    for (uint8_t mode : {3, 7, 0x13, 2}) {
        sim_video_mode = mode;
        EXPECT_EQ(video_mode(), mode);
    }
}
