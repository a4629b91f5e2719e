// The simulated PC itself: the behaviour of DOS, BIOS and hardware that the
// product tests rely on.
#include "tests/support.h"
#include <gtest/gtest.h>

namespace {

// A help tree with mixed-case host names, a subdirectory and a second drive.
struct sim_fs : ::testing::Test {
    std::string c, d;
    void SetUp() override {
        c = temp_dir();
        d = temp_dir();
        write_file(c, "Start.txt", "start");
        write_file(c, "help/Sub/deep.TXT", "deep");
        write_file(c, "help/topic.txt", "topic");
        write_file(d, "docs/x.txt", "x");
        boot_with(c, "HELP");
        sim_map_drive('D', d);
    }
    std::string read_all(const char *path) {
        int16_t h = dos_open(path, OPEN_READ);
        if (h < 0) return "<fail>";
        char buf[64];
        int16_t n = dos_read(h, buf, sizeof buf);
        EXPECT_EQ(dos_close(h), 1);
        return n < 0 ? "<read fail>" : std::string(buf, n);
    }
    std::string cwd() {
        char buf[64];
        return dos_get_cwd(buf) ? std::string(buf) : "<fail>";
    }
};

TEST_F(sim_fs, paths_resolve_like_dos) {
    struct { const char *path; const char *text; } cases[] = {
        {"TOPIC.TXT", "topic"},             // relative to C:\HELP
        {"topic.txt", "topic"},             // any case
        {"sub\\DEEP.txt", "deep"},
        {".\\SUB\\..\\topic.txt", "topic"},
        {"..\\start.txt", "start"},
        {"\\START.TXT", "start"},
        {"C:\\HELP\\SUB\\DEEP.TXT", "deep"},
        {"c:topic.txt", "topic"},           // drive without '\': that drive's directory
        {"D:\\DOCS\\X.TXT", "x"},
        {"nosuch.txt", "<fail>"},
        {"SUB", "<fail>"},                  // a directory is not a file
        {"Q:\\X.TXT", "<fail>"},            // no such drive
        {"\\..\\START.TXT", "<fail>"},      // nothing above the root
    };
    for (auto &k : cases) EXPECT_EQ(read_all(k.path), k.text) << k.path;
    EXPECT_EQ(sim_open_handles(), 0);
}

TEST_F(sim_fs, open_never_creates_and_respects_mode) {
    EXPECT_EQ(dos_open("NEW.TXT", OPEN_WRITE), -1);
    int16_t h = dos_open("TOPIC.TXT", OPEN_READ);
    ASSERT_GE(h, 5);
    EXPECT_EQ(dos_write(h, "x", 1), -1);
    EXPECT_EQ(dos_device_info(h) & 0x80, 0);
    EXPECT_EQ(sim_last_open_psp, psp_seg());
    EXPECT_EQ(sim_open_handles(), 1);
    EXPECT_EQ(dos_close(h), 1);
    EXPECT_EQ(dos_close(h), 0);
    EXPECT_EQ(sim_open_handles(), 0);
}

TEST_F(sim_fs, devices_whatever_the_path_or_extension) {
    for (const char *name : {"LPT1", "lpt1.txt", "C:\\HELP\\PRN", "CON", "NUL.X"}) {
        int16_t h = dos_open(name, OPEN_WRITE);
        ASSERT_GE(h, 0) << name;
        EXPECT_NE(dos_device_info(h) & 0x80, 0) << name;
        dos_close(h);
    }
    int16_t h = dos_open("LPT1", OPEN_WRITE);
    EXPECT_EQ(dos_write(h, "AB\r\n", 4), 4);
    dos_close(h);
    h = dos_open("PRN", OPEN_WRITE);
    EXPECT_EQ(dos_write(h, "C", 1), 1);
    dos_close(h);
    EXPECT_EQ(std::string(sim_printer.begin(), sim_printer.end()), "AB\r\nC");
}

TEST_F(sim_fs, each_drive_keeps_its_directory) {
    EXPECT_EQ(cwd(), "HELP");
    EXPECT_EQ(dos_chdir("D:\\docs"), 1);     // another drive's directory: C: stays current
    EXPECT_EQ(sim_current_drive(), 'C');
    EXPECT_EQ(cwd(), "HELP");
    dos_select_drive(3);
    EXPECT_EQ(dos_get_drive(), 3);
    EXPECT_EQ(cwd(), "DOCS");
    dos_select_drive(16);                   // Q: does not exist: nothing changes
    EXPECT_EQ(dos_get_drive(), 3);
    dos_select_drive(2);
    EXPECT_EQ(dos_chdir("sub"), 1);
    EXPECT_EQ(cwd(), "HELP\\SUB");
    EXPECT_EQ(dos_chdir("\\"), 1);
    EXPECT_EQ(cwd(), "");
    EXPECT_EQ(dos_chdir("NONE"), 0);
    EXPECT_EQ(dos_chdir("START.TXT"), 0);
    EXPECT_EQ(dos_chdir(".."), 0);
    EXPECT_EQ(cwd(), "");
    EXPECT_EQ(sim_drive_dir('D'), "DOCS");
}

TEST(sim_console, prints_up_to_the_dollar) {
    sim_reset();
    dos_print("Hello$ignored");
    dos_print("!$");
    EXPECT_EQ(sim_console, "Hello!");
}

void exits_with_3() { dos_exit(3); }
void keeps_100() { dos_keep(0x100); }
void just_returns() {}

TEST(sim_run_control, returned_exited_kept) {
    sim_reset();
    EXPECT_EQ(sim_run(just_returns), sim_end::returned);
    EXPECT_EQ(sim_run(exits_with_3), sim_end::exited);
    EXPECT_EQ(sim_exit_code, 3);
    EXPECT_EQ(sim_run(keeps_100), sim_end::kept);
    EXPECT_EQ(sim_kept_paras, 0x100);
    // the program block shrank, and the rest of memory is free again
    auto chain = sim_mcb_chain();
    bool found = false;
    for (size_t i = 0; i + 1 < chain.size(); i++)
        if (chain[i].seg == psp_seg() - 1) {
            found = true;
            EXPECT_EQ(chain[i].paras, 0x100);
            EXPECT_EQ(chain[i + 1].owner, 0);
        }
    EXPECT_TRUE(found);
    EXPECT_EQ(chain.back().kind, 'Z');
}

// ---------------------------------------------------------------- keyboard and clock
TEST(sim_keyboard, polls_pass_time_and_scheduled_keys_arrive) {
    sim_reset();
    uint16_t key = 0;
    EXPECT_EQ(bios_key_waiting(&key), 0);
    EXPECT_EQ(bios_ticks(), 1u);            // an empty poll lets a tick pass
    sim_key_at(10, 0x1C0D);
    sim_key(0x011B);
    EXPECT_EQ(bios_key_waiting(&key), 1);
    EXPECT_EQ(key, 0x011B);
    EXPECT_EQ(sim_key_count(), 1);          // 01h leaves the key waiting
    EXPECT_EQ(bios_read_key(), 0x011B);
    EXPECT_EQ(bios_read_key(), 0x1C0D);     // waits until tick 10
    EXPECT_EQ(sim_tick_count, 10u);
    sim_ticks_per_poll = 5;
    EXPECT_EQ(bios_key_waiting(&key), 0);
    EXPECT_EQ(sim_tick_count, 15u);
}

TEST(sim_keyboard, waiting_for_a_key_that_never_comes_is_fatal) {
    sim_reset();
    EXPECT_DEATH(bios_read_key(), "never comes");
}

TEST(sim_ports, port_reads) {
    sim_reset();
    EXPECT_EQ(port_in(0x61), 0x30);
    port_out(0x61, 0x33);
    EXPECT_EQ(port_in(0x61), 0x33);
    int reads = 0;
    while (!(port_in(0x3DA) & 8)) ASSERT_LT(++reads, 3);
    sim_port60 = 0x0E;
    EXPECT_EQ(port_in(0x60), 0x0E);
    EXPECT_EQ(port_in(0x60), 0x0E);         // reading does not consume it
    ASSERT_GE(sim_ports.size(), 2u);
    EXPECT_TRUE(sim_ports[1].out);
    EXPECT_EQ(sim_ports[1].port, 0x61);
    EXPECT_EQ(sim_ports[1].value, 0x33);
}

TEST(sim_video, bios_state_and_video_memory) {
    sim_reset();
    EXPECT_EQ(bios_video_mode(), 3);
    EXPECT_EQ(bios_equipment(), 0x0020);
    EXPECT_EQ(bios_ega_info(), 0x0003);
    bios_cursor_move(5, 70);
    bios_cursor_shape(0x0F00);
    uint16_t row, col, shape;
    bios_cursor_read(&row, &col, &shape);
    EXPECT_EQ(row, 5);
    EXPECT_EQ(col, 70);
    EXPECT_EQ(shape, 0x0F00);
    EXPECT_EQ(sim_row_text(3), std::string(80, ' '));
    const uint8_t cells[] = {'H', 0x1E, 'i', 0x1E};
    far_write(0xB800, 160 * 2 + 2, cells, 4);
    far_write(data_seg(), 0, cells, 4);     // not video memory
    EXPECT_EQ(sim_row_text(2).substr(0, 4), " Hi ");
    EXPECT_EQ(sim_attr(2, 2), 0x1E);
    EXPECT_EQ(sim_video_copies, 1);
    EXPECT_EQ(sim_video_bytes, 4);
}

}  // namespace
