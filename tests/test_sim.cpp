// The simulated PC itself: the behaviour of DOS, BIOS and hardware that the
// product tests rely on.
#include "tests/support.h"
#include "docs/docs.h"
#include "resident/resident.h"
#include "display/display.h"
#include <gtest/gtest.h>
#include <functional>
#include <cstring>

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

// Names as DOS reads them, the cases of PLATCHK's table (tests/dosbox/
// platchk.cpp) on the same files: DOSBox and FreeDOS both cut each part to
// 8.3, drop trailing blanks and take any case.  A host name longer than 8.3
// is not found under it.
TEST(sim_names, parts_cut_to_8_3_without_trailing_blanks) {
    std::string c = temp_dir();
    write_file(c, "CHECK.DAT", "0123456789");
    write_file(c, "LONGNAME.DAT", "8.3 name");
    write_file(c, "LONGSUBD/X.TXT", "x");
    write_file(c, "SUB/X.TXT", "x");
    write_file(c, "LONGFILENAME.TXT", "long host name");
    write_file(c, "A B.TXT", "blank");
    write_file(c, "A.B.TXT", "dots");
    boot_with(c, "");
    struct { const char *path, *first; } opens[] = {
        {"check.dat", "0123"},
        {"LONGNAMEISLONG.DAT", "8.3 "},
        {"CHECK.DATA", "0123"},
        {"longnamexyz.datum", "8.3 "},
        {"CHECK.DAT ", "0123"},
        {"LONGSUBD \\X.TXT", "x"},
        {"LONGSUBDIRECTORY\\X.TXT", "x"},
        {"LONGFILENAME.TXT", "-"},          // DOS looks for LONGFILE.TXT
        {"A B.TXT", "-"},                   // host names DOS sees under made-up short names
        {"A.B.TXT", "-"},
    };
    for (auto &k : opens) {
        int16_t h = dos_open(k.path, OPEN_READ);
        char buf[5] = "-";
        if (h > 4) {
            int16_t n = dos_read(h, buf, 4);
            buf[n > 0 ? n : 0] = 0;
            dos_close(h);
        }
        EXPECT_STREQ(buf, k.first) << k.path;
    }
    char cwd[64];
    EXPECT_EQ(dos_chdir("longsubdirectory"), 1);
    ASSERT_EQ(dos_get_cwd(cwd), 1);
    EXPECT_STREQ(cwd, "LONGSUBD");
    EXPECT_EQ(dos_chdir("\\"), 1);
    // DOSBox reports "SUB" here, FreeDOS "SUB " (it keeps the blank it was given).
    EXPECT_EQ(dos_chdir("SUB "), 1);
    ASSERT_EQ(dos_get_cwd(cwd), 1);
    EXPECT_STREQ(cwd, "SUB");
    EXPECT_EQ(sim_dos_name("longname.text "), "LONGNAME.TEX");
    EXPECT_EQ(sim_dos_name("README."), "README");
    EXPECT_EQ(sim_host_path("C:\\LONGSUBDIRECTORY\\x.txt"), c + "/LONGSUBD/X.TXT");
    EXPECT_EQ(sim_host_path("C:\\LONGFILENAME.TXT"), "");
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
    EXPECT_EQ(dos_open("NOSUCH\\NUL", OPEN_WRITE), -1);   // only in a directory that exists
    EXPECT_EQ(dos_open("LPT\\LPT1", OPEN_WRITE), -1);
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

// The count lives at 40:6C; at 1800B0h it goes back to 0 and the midnight
// flag at 40:70 is set, until 1Ah/00h hands it over.
TEST(sim_keyboard, midnight_sets_the_flag_that_time_of_day_hands_over) {
    sim_reset();
    sim_tick_count = 0x1800AF;
    EXPECT_EQ(peek_word(0x40, 0x6C), 0x00AF);
    EXPECT_EQ(peek_word(0x40, 0x6E), 0x0018);
    sim_tick();
    EXPECT_EQ(sim_tick_count, 0u);
    EXPECT_EQ(sim_midnight_flag(), 1);
    EXPECT_EQ(bios_ticks(), 0u);
    EXPECT_EQ(sim_midnight_flag(), 1) << "the count is read without taking the flag";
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

// ---------------------------------------------------------------- fault injection
TEST_F(sim_fs, faults_count_down_per_operation) {
    char buf[64];
    int16_t h = -1;
    struct {
        sim_op op;
        std::function<bool()> call;         // true: the call succeeded
    } ops[] = {
        {sim_op::open, [&] { int16_t r = dos_open("TOPIC.TXT", OPEN_READ); if (r >= 0) dos_close(r); return r >= 0; }},
        {sim_op::read, [&] { return dos_read(h, buf, 1) >= 0; }},
        {sim_op::write, [&] { int16_t p = dos_open("NUL", OPEN_WRITE); bool ok = dos_write(p, "x", 1) == 1; dos_close(p); return ok; }},
        {sim_op::ioctl, [&] { return dos_device_info(h) != 0; }},
        {sim_op::get_drive, [&] { return dos_get_drive() == 2; }},
        {sim_op::select_drive, [&] { dos_select_drive(3); bool ok = dos_get_drive() == 3; sim_set_current('C', "HELP"); return ok; }},
        {sim_op::get_cwd, [&] { return dos_get_cwd(buf) == 1; }},
        {sim_op::chdir, [&] { return dos_chdir(".") == 1; }},
    };
    for (auto &k : ops) {
        h = dos_open("TOPIC.TXT", OPEN_READ);
        sim_fail(k.op, 2);
        EXPECT_TRUE(k.call()) << (int)k.op;
        EXPECT_FALSE(k.call()) << (int)k.op;
        EXPECT_TRUE(k.call()) << (int)k.op;
        dos_close(h);
    }
    h = dos_open("TOPIC.TXT", OPEN_READ);
    sim_fail(sim_op::close, 1);
    EXPECT_EQ(dos_close(h), 0);
    EXPECT_EQ(dos_close(h), 1);
    sim_fail(sim_op::open, 1);
    sim_clear_faults();
    EXPECT_NE(read_all("TOPIC.TXT"), "<fail>");
    EXPECT_EQ(sim_dos_crit_prompts, 0);
}

TEST_F(sim_fs, short_write_to_the_printer) {
    int16_t h = dos_open("LPT1", OPEN_WRITE);
    sim_short_write(2, 3);
    EXPECT_EQ(dos_write(h, "abcdef", 6), 6);
    EXPECT_EQ(dos_write(h, "ghijkl", 6), 3);
    EXPECT_EQ(std::string(sim_printer.begin(), sim_printer.end()), "abcdefghi");
    EXPECT_EQ(sim_dos_writes, 2);
}

TEST_F(sim_fs, critical_error_reaches_dos_or_another_handler) {
    sim_crit(sim_op::open, 1, 0x0002, 0x0002, 0x0000);   // drive C: not ready
    EXPECT_EQ(read_all("TOPIC.TXT"), "<fail>");
    EXPECT_EQ(sim_dos_crit_prompts, 1);
    sim_take_vector(0x24);                  // the application's own handler, chaining on
    sim_crit(sim_op::chdir, 1, 0x8000, 0x000C, 0x8000);
    EXPECT_EQ(dos_chdir("SUB"), 0);
    EXPECT_EQ(sim_taken_calls(0x24), 1);
    EXPECT_EQ(sim_dos_crit_prompts, 2);
    EXPECT_EQ(cwd(), "HELP");               // the failed call changed nothing
}

// ---------------------------------------------------------------- the machine's hardware path
TEST(sim_interrupts, bios_keyboard_interrupt_fills_the_buffer) {
    sim_reset();
    sim_press(0x1E, 'a');
    sim_press(0x9E, 0);                     // release: no key
    EXPECT_EQ(sim_key_count(), 1);
    EXPECT_EQ(bios_read_key(), 0x1E61);
    sim_take_vector(0x09);
    sim_press(0x0E, 0x7F);
    EXPECT_EQ(sim_taken_calls(0x09), 1);
    EXPECT_EQ(bios_read_key(), 0x0E7F);
}

TEST(sim_interrupts, program_bios_calls_go_through_the_vectors) {
    sim_reset();
    for (uint8_t num : {0x10, 0x11, 0x16, 0x1A}) sim_take_vector(num);
    uint16_t k;
    bios_video_mode();
    bios_cursor_move(1, 2);
    bios_equipment();
    bios_key_waiting(&k);
    bios_ticks();
    EXPECT_EQ(sim_taken_calls(0x10), 2);
    EXPECT_EQ(sim_taken_calls(0x11), 1);
    EXPECT_EQ(sim_taken_calls(0x16), 1);
    EXPECT_EQ(sim_taken_calls(0x1A), 0) << "the tick count comes from the BIOS data area";
    EXPECT_EQ(sim_cursor_row, 1);           // still served by the BIOS behind them
    EXPECT_EQ(sim_cursor_col, 2);
}

TEST(sim_interrupts, vectors_and_their_defaults) {
    sim_reset();
    far_ptr bios09 = sim_vector(0x09);
    EXPECT_EQ(bios09.seg, 0xF000);
    EXPECT_TRUE(same_far(dos_get_vector(0x09), bios09));
    far_ptr mine = isr_address(isr::key);
    EXPECT_FALSE(same_far(mine, isr_address(isr::tick)));
    dos_set_vector(0x09, mine);
    EXPECT_TRUE(same_far(sim_vector(0x09), mine));
    EXPECT_EQ(peek_word(0, 0x09 * 4), mine.off);       // a real table at 0000:0000
    EXPECT_EQ(peek_word(0, 0x09 * 4 + 2), mine.seg);
    sim_take_vector(0x09);
    EXPECT_FALSE(same_far(sim_vector(0x09), mine));
}

// ---------------------------------------------------------------- DOS process state
// Every block but the last is an 'M' that ends where the next one begins.
void expect_contiguous(const std::vector<sim_mcb> &chain) {
    for (size_t i = 0; i + 1 < chain.size(); i++) {
        EXPECT_EQ(chain[i].kind, 'M');
        EXPECT_EQ(chain[i].seg + chain[i].paras + 1, chain[i + 1].seg);
    }
}

TEST(sim_process, fresh_machine_memory_and_dos_data) {
    sim_reset();
    far_ptr lol = dos_list_of_lists();
    uint16_t first = peek_word(lol.seg, (uint16_t)(lol.off - 2));
    auto chain = sim_mcb_chain();
    ASSERT_EQ(chain.size(), 4u);
    EXPECT_EQ(chain[0].seg, first);
    EXPECT_NE(chain[0].owner, psp_seg());
    uint16_t env = peek_word(psp_seg(), 0x2C);
    EXPECT_EQ(peek_word(psp_seg(), 0), 0x20CD);
    EXPECT_EQ(chain[1].seg + 1, env);
    EXPECT_EQ(chain[1].owner, psp_seg());
    EXPECT_EQ(chain[2].seg + 1, psp_seg());
    EXPECT_EQ(chain[2].owner, psp_seg());
    EXPECT_EQ(chain[3].kind, 'Z');
    EXPECT_EQ(chain[3].owner, 0);
    EXPECT_EQ(chain[3].seg + chain[3].paras + 1, 0xA000);
    expect_contiguous(chain);
    far_ptr indos = dos_indos();
    EXPECT_EQ(peek_byte(indos.seg, indos.off), 0);
    sim_set_indos(1);
    EXPECT_EQ(peek_byte(indos.seg, indos.off), 1);
    far_ptr dta = get_dta();
    EXPECT_EQ(dta.seg, psp_seg());
    EXPECT_EQ(dta.off, 0x80);
    EXPECT_EQ(sim_current_psp(), psp_seg());
    EXPECT_EQ(dos_get_break(), 0);
    dos_set_break(1);
    EXPECT_EQ(sim_break(), 1);
}

// The places in DOS's data below the first MCB that hold value.
std::vector<uint16_t> scan_dos_data(uint16_t value) {
    std::vector<uint16_t> found;
    far_ptr indos = dos_indos();
    far_ptr lol = dos_list_of_lists();
    uint16_t first = peek_word(lol.seg, (uint16_t)(lol.off - 2));
    for (uint16_t i = 0; (uint16_t)(i + 16 * indos.seg) < (uint16_t)(16 * first); i++)
        if (peek_word(indos.seg, i) == value) found.push_back(i);
    return found;
}

TEST(sim_process, current_psp_lives_in_dos_data) {
    sim_reset();
    dos_set_psp(0x4321);
    EXPECT_EQ(scan_dos_data(0x4321).size(), 1u);
    EXPECT_EQ(sim_current_psp(), 0x4321);
    uint16_t slot = scan_dos_data(0x4321)[0];
    poke_word(dos_indos().seg, slot, 0x1111);   // written directly, as a popup does
    EXPECT_EQ(sim_current_psp(), 0x1111);
    sim_set_psp_slots({0x0010, 0x0033});       // a second place, at an odd offset
    dos_set_psp(0x4321);
    EXPECT_EQ(scan_dos_data(0x4321), (std::vector<uint16_t>{0x0010, 0x0033}));
    sim_set_psp_slots({});
    dos_set_psp(0x4322);
    EXPECT_TRUE(scan_dos_data(0x4322).empty());
    EXPECT_EQ(sim_current_psp(), 0x4322);
}

TEST(sim_process, free_marks_the_block_free) {
    sim_reset();
    uint16_t env = peek_word(psp_seg(), 0x2C);
    dos_free(env);
    dos_free(psp_seg());
    auto chain = sim_mcb_chain();
    EXPECT_EQ(chain[1].owner, 0);
    EXPECT_EQ(chain[2].owner, 0);
}

TEST(sim_process, another_copy_before_ours) {
    sim_reset();
    char record[CONFIG_SIZE] = "resident start";
    record[14] = '<';
    uint16_t other = sim_add_copy(record, 1);
    auto chain = sim_mcb_chain();
    ASSERT_EQ(chain.size(), 6u);
    EXPECT_EQ(chain[1].owner, other);       // its environment, then its program
    EXPECT_EQ(chain[2].owner, other);
    EXPECT_EQ(chain[2].seg + 1, other);
    EXPECT_EQ(chain[3].owner, psp_seg());
    EXPECT_EQ(peek_word(other, 0), 0x20CD);
    uint16_t ds = (uint16_t)(other + data_seg() - psp_seg());
    char seen[CONFIG_SIZE];
    far_read(ds, data_offset(config_record), seen, CONFIG_SIZE);
    EXPECT_EQ(memcmp(seen, record, CONFIG_SIZE), 0);
    EXPECT_EQ(sim_copy_suspended(other), 1);
    poke_word(ds, data_offset(&suspended), 0);
    EXPECT_EQ(sim_copy_suspended(other), 0);
    uint16_t later = sim_add_copy_after(record, 0);
    chain = sim_mcb_chain();
    ASSERT_EQ(chain.size(), 8u);
    EXPECT_EQ(chain[5].owner, later);
    EXPECT_EQ(chain[6].seg + 1, later);
    EXPECT_EQ(chain[7].kind, 'Z');
    EXPECT_EQ(chain[7].seg + chain[7].paras + 1, 0xA000);
    expect_contiguous(chain);
}

uint16_t seen_ss, seen_sp;
bool seen_irq;
void on_other_stack() {
    seen_ss = current_ss();
    seen_sp = current_sp();
    seen_irq = sim_irq_enabled;
}

TEST(sim_process, call_on_stack_switches_and_restores) {
    sim_reset();
    uint16_t ss = current_ss(), sp = current_sp();
    EXPECT_EQ(ss, data_seg());
    EXPECT_GE(sp, 0xF800);                  // inside the 2048-byte stack at the top
    uint16_t old_ss = 0, old_sp = 0;
    irq_off();                              // as inside an interrupt
    call_on_stack(0x2000, 0x1000, &old_ss, &old_sp, on_other_stack);
    EXPECT_EQ(seen_ss, 0x2000);
    EXPECT_LT(seen_sp, 0x1000);
    EXPECT_GT(seen_sp, 0x0F00);
    EXPECT_TRUE(seen_irq);
    EXPECT_EQ(old_ss, ss);
    EXPECT_EQ(current_ss(), ss);
    EXPECT_EQ(current_sp(), sp);
}

}  // namespace

// ---------------------------------------------------------------- our entry points
// The resident shell's bodies are linked into every test; what matters here is
// the entry-point work around them: counting BIOS calls and handing critical
// errors to our handler instead of DOS's prompt.
namespace {

struct sim_own_handlers : ::testing::Test {
    void SetUp() override {
        sim_reset();
        video_busy = disk_busy = 0;
    }
    // Hooks num with our entry point, keeping the previous vector in *old.
    void hook(uint8_t num, isr which, far_ptr *old) {
        if (old) *old = dos_get_vector(num);
        dos_set_vector(num, isr_address(which));
    }
};

TEST_F(sim_own_handlers, busy_counters_follow_bios_calls) {
    hook(0x10, isr::video, &old_int10);
    hook(0x13, isr::disk, &old_int13);
    sim_take_vector(0x10);                  // someone else on top of our hook
    EXPECT_EQ(bios_video_mode(), 3);        // served through our hook
    EXPECT_EQ(video_busy, 0);
    sim_hold_bios(0x10, true);
    sim_hold_bios(0x13, true);
    EXPECT_EQ(video_busy, 1);
    EXPECT_EQ(disk_busy, 1);
    sim_hold_bios(0x10, false);
    sim_hold_bios(0x13, false);
    EXPECT_EQ(video_busy, 0);
    EXPECT_EQ(disk_busy, 0);
}

TEST_F(sim_own_handlers, critical_error_calls_our_handler) {
    std::string c = temp_dir();
    boot_with(c);
    hook(0x24, isr::crit, nullptr);
    crit_flag = 0;
    sim_crit(sim_op::open, 1, 0x1A00, 0x0002, 0x8004);
    EXPECT_EQ(dos_open("X", OPEN_READ), -1);
    EXPECT_EQ(crit_flag, 1);
    EXPECT_EQ(crit_ax, 0x1A00);
    EXPECT_EQ(crit_di, 0x0002);
    EXPECT_EQ(peek_word(crit_dev.seg, crit_dev.off), 0x8004);
    EXPECT_EQ(sim_dos_crit_prompts, 0);
}
}  // namespace

// ---------------------------------------------------------------- interrupt controller
TEST(sim_pic, an_interrupt_waits_while_it_or_a_higher_one_is_in_service) {
    sim_reset();
    uint8_t seen_isr = 0, seen_pending = 0;
    int ticks_inside = -1;
    bool first = true;
    sim_take_vector(0x09, [&] {            // enables interrupts inside IRQ 1
        if (!first) return;
        first = false;
        uint32_t t = sim_tick_count;
        sim_tick();                         // the timer's priority is higher: served
        ticks_inside = (int)(sim_tick_count - t);
        sim_press(0x1E, 0x61);              // the keyboard's own: waits
        seen_isr = sim_pic_isr();
        seen_pending = sim_pic_pending();
    });
    sim_press(0x10, 0x71);
    EXPECT_EQ(ticks_inside, 1);
    EXPECT_EQ(seen_isr, 0x02);
    EXPECT_EQ(seen_pending, 0x02);
    EXPECT_EQ(sim_pic_isr(), 0) << "the BIOS ended both";
    EXPECT_EQ(sim_key_count(), 2) << "the waiting key was served after the first one's end";
    // Port 20h reads the request register unless OCW3 selects the in-service one.
    sim_irq_enabled = false;
    sim_tick();
    EXPECT_EQ(sim_pic_pending(), 0x01);
    EXPECT_EQ(port_in(0x20), 0x01);
    irq_on();
    EXPECT_EQ(sim_pic_pending(), 0);
    EXPECT_EQ(pic_in_service(), 0);
    EXPECT_EQ(sim_pic_idle_eois(), 0);
    port_out(0x20, 0x20);
    EXPECT_EQ(sim_pic_idle_eois(), 1);
}

TEST(sim_process, critical_error_flag_beside_indos) {
    for (uint8_t version : {2, 3, 6}) {
        sim_reset();
        sim_dos_major = version;
        EXPECT_EQ(dos_version(), version);
        sim_set_crit_error(1);
        far_ptr indos = dos_indos();
        EXPECT_EQ(peek_byte(indos.seg, (uint16_t)(indos.off + (version >= 3 ? -1 : 1))), 1) << (int)version;
        EXPECT_EQ(peek_byte(indos.seg, indos.off), 0);
    }
}

// ---------------------------------------------------------------- memory
// A far copy wraps within its segment, and power-on leaves memory as the
// first one did whatever the last run wrote where (it clears only the pages
// written since).
TEST(sim_memory, far_copies_wrap_and_power_on_clears_every_write) {
    sim_reset();
    std::vector<uint8_t> fresh(sim_mem, sim_mem + SIM_MEM_SIZE);
    const uint8_t bytes[] = {1, 2, 3, 4, 5, 6};
    far_write(0x1000, 0xFFFC, bytes, 6);            // 4 at the segment's end, 2 at its start
    EXPECT_EQ(sim_mem[0x1FFFC], 1);
    EXPECT_EQ(sim_mem[0x1FFFF], 4);
    EXPECT_EQ(sim_mem[0x10000], 5);
    EXPECT_EQ(sim_mem[0x10001], 6);
    uint8_t back[6] = {};
    far_read(0x1000, 0xFFFC, back, 6);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 6), std::vector<uint8_t>(bytes, bytes + 6));
    far_write(0xB000, 0xFFFE, bytes, 4);            // wraps back to B000:0000, video both ways
    EXPECT_EQ(sim_video_copies, 1);
    EXPECT_EQ(sim_mem[0xB0001], 4);
    // Writes of every kind, across page edges and above 1 MiB.
    poke_word(0x2000, 0xFFFF, 0xABCD);
    poke_byte(0xFFFF, 0xFFFF, 7);
    far_write(0x40FF, 0x000E, bytes, 6);            // across the edge at 41000h
    far_write(0xFFFF, 0x0010, bytes, 6);            // at 1 MiB
    std::vector<uint8_t> big(0x3000, 0x55);
    far_write(0x7000, 0x0800, big.data(), (uint16_t)big.size());
    sim_tick_count = 12345;
    poke_byte(data_seg(), 0x100, 9);
    sim_reset();
    EXPECT_TRUE(std::equal(fresh.begin(), fresh.end(), sim_mem)) << "memory differs from the first power-on";
    EXPECT_EQ(sim_video_copies, 0);
}
