// What the interrupted program finds again after a popup that the popup
// itself would change: its unread keys, the BIOS's Ctrl+Break record, DOS's
// record of its last error, every drive's directory; the handles the start
// inherited; and the moments inside DOS that the timer must recognise.
#include "tests/resident_fixture.h"

using namespace res;

namespace {

struct keep : resident_pc {
    void SetUp() override {
        resident_pc::SetUp();
        write_file(root, "START.TXT", "Resident start page\r\nSee <OTHER.TXT> and <MISSING.TXT>.\r\n");
        install();
        run_app();
    }
    void open_popup() {
        hot_key();
        sim_tick();
    }
    std::vector<uint16_t> waiting_keys() {
        std::vector<uint16_t> keys;
        uint16_t ax;
        while (bios_key_waiting(&ax)) keys.push_back(bios_read_key());
        return keys;
    }
};

constexpr uint8_t BREAK_SEEN = 0x80;

// The BIOS's Ctrl+Break: bit 7 of 40:71, INT 1Bh, and a 0000h key.
void ctrl_break() {
    poke_byte(BDA_SEG, BDA(break_flag), (uint8_t)(peek_byte(BDA_SEG, BDA(break_flag)) | BREAK_SEEN));
    sim_raise(0x1B);
    sim_key(0x0000);
}

TEST_F(keep, ctrl_break_in_the_viewer_is_gone_afterwards_and_one_before_stays) {
    for (uint8_t before : {0x00, 0x80}) {
        SCOPED_TRACE(before);
        poke_byte(BDA_SEG, BDA(break_flag), before);
        std::string top;
        steps.push_back(ctrl_break);
        steps.push_back([&] {
            top = trimmed(sim_row_text(0));
            sim_key(ESC);
        });
        open_popup();
        EXPECT_TRUE(steps.empty()) << "the viewer went on after the break";
        EXPECT_EQ(top, "Resident start page");
        EXPECT_EQ(peek_byte(BDA_SEG, BDA(break_flag)), before);
        EXPECT_EQ(sim_key_count(), 0) << "the break's key was the viewer's";
    }
}

// Keys the program had not yet read when the hot key came are its own: the
// viewer never sees them (an Esc among them does not close it), and they
// wait for the program afterwards, in order.  Keys typed in the viewer are
// the viewer's.
TEST_F(keep, type_ahead_waits_for_the_program) {
    const std::vector<std::vector<uint16_t>> cases = {
        {sim_ch('a'), sim_ch('b'), sim_ch('c')},
        {ESC, sim_ch('a'), sim_ch('b'), sim_ch('c')},
        {},
    };
    for (const auto &typed : cases) {
        SCOPED_TRACE(typed.size());
        for (uint16_t k : typed) sim_key(k);
        std::string top, after_pgdn;
        steps.push_back([&] {
            top = trimmed(sim_row_text(0));
            sim_key(PGDN);                  // the viewer's own key: it beeps (one page)
            sim_key(sim_ch('z'));           // behind it, dropped by the beep
        });
        steps.push_back(press(ESC));
        open_popup();
        EXPECT_TRUE(steps.empty()) << "the viewer closed before its own Esc";
        EXPECT_EQ(top, "Resident start page");
        EXPECT_EQ(waiting_keys(), typed);
    }
}

TEST_F(keep, type_ahead_survives_a_popup_that_shows_nothing) {
    sim_video_mode = 0x13;
    sim_keys({sim_ch('a'), ESC});
    open_popup();
    EXPECT_EQ(waiting_keys(), (std::vector<uint16_t>{sim_ch('a'), ESC}));
}

// A program whose call has just failed asks DOS why after the popup, whose
// own failure (a missing document) must not have taken its place.
TEST_F(keep, dos_keeps_the_programs_last_error) {
    const dos_error invalid_handle{6, 0x0701, 0x0100, 0x1234, 0, 0x0042, 0, 0x5000, 0, 0, 0};
    sim_last_error = invalid_handle;
    std::string box;
    steps.push_back(press(sim_ext(0x50)));  // Down: the second link
    steps.push_back(press(ENTER));          // MISSING.TXT
    steps.push_back(press(ESC));
    open_popup();
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(boxes, std::vector<std::string>{"MISSING.TXT: file not found"});
    dos_error now;
    dos_get_error(&now);
    EXPECT_EQ(now.ax, 6);
    EXPECT_EQ(now.bx, 0x0701);
    EXPECT_EQ(now.cx, 0x0100);
    EXPECT_EQ(now.di, 0x0042);
    EXPECT_EQ(now.es, 0x5000);
}

// An open that fails for another reason than a missing file says why: the
// user is not sent looking for a file that is there.
TEST_F(keep, a_failed_open_says_why) {
    write_file(root, "SUB/README", "");
    std::vector<int16_t> taken;             // the program's files fill DOS's table
    for (int16_t h; (h = dos_open("C:\\START.TXT", OPEN_READ)) >= 0;) taken.push_back(h);
    ASSERT_FALSE(taken.empty());
    steps.push_back(press(ENTER));          // OTHER.TXT
    open_popup();
    EXPECT_EQ(boxes, std::vector<std::string>{"OTHER.TXT: too many open files"});
    for (int16_t h : taken) dos_close(h);
    boxes.clear();
    write_file(root, "START.TXT", "<SUB> <NONE.TXT>\r\n");
    steps.push_back(press(sim_ext(0x77)));  // Ctrl+Home: START.TXT anew
    steps.push_back(press(ENTER));          // a directory
    steps.push_back(press(sim_ext(0x50)));  // Down
    steps.push_back(press(ENTER));          // a missing file
    open_popup();
    EXPECT_EQ(boxes, (std::vector<std::string>{"SUB: access denied", "NONE.TXT: file not found"}));
}

// DOS before 3.1 has no call to put the record back (the simulated DOS stops
// the test on either call where that DOS lacks it).
TEST_F(resident_pc, popups_on_dos_before_3_1_leave_the_error_record_alone) {
    for (auto v : {std::pair<uint8_t, uint8_t>{2, 11}, {3, 0}}) {
        SCOPED_TRACE(v.first);
        SetUp();
        sim_dos_major = v.first;
        sim_dos_minor = v.second;
        install();
        run_app();
        EXPECT_EQ(has_error_calls, 0);
        steps.push_back(press(ESC));
        hot_key();
        sim_tick();
        EXPECT_TRUE(steps.empty());
    }
}

// DOS keeps a current directory per drive, for everyone: the popup changes
// the help drive's, and gives it back, with Esc, Alt+S and Alt+T alike.
TEST_F(resident_pc, every_drive_keeps_its_directory) {
    for (uint16_t end : {ESC, ALT_S, ALT_T}) {
        SCOPED_TRACE(end);
        SetUp();
        write_file(root, "HELP/START.TXT", "Help start\r\n");
        sim_set_current('C', "HELP");
        install();
        sim_set_current('C', "");           // CD \ at the prompt,
        run_app();                          // then D:
        app_state app = observe();
        std::string inside;
        steps.push_back([&] {
            inside = sim_drive_dir('C');
            sim_key(end);
        });
        hot_key();
        sim_tick();
        EXPECT_TRUE(steps.empty());
        EXPECT_EQ(inside, "HELP");
        EXPECT_EQ(sim_drive_dir('C'), "") << "CD C: shows C:\\";
        EXPECT_TRUE(observe() == app);
    }
}

// A CD link to another drive changes that drive's directory too; leaving it
// for a third drive gives it back at once, and Esc gives back the rest.
TEST_F(resident_pc, cd_links_to_other_drives_give_their_directories_back) {
    std::string e = temp_dir();
    write_file(e, "DOCS/START.TXT", "E start <CD C:\\SUB>\r\n");
    write_file(e, "OLD/README", "");
    write_file(root, "START.TXT", "Resident start page <CD E:\\DOCS>\r\n");
    write_file(root, "SUB/START.TXT", "Sub start\r\n");
    sim_map_drive('E', e);
    sim_set_current('E', "OLD");
    sim_set_current('C', "");               // the prompt on C:\ again
    install();
    run_app();
    app_state app = observe();
    std::string e_inside, c_later, e_later, top;
    steps.push_back(press(ENTER));          // <CD E:\DOCS>
    steps.push_back([&] {
        e_inside = sim_drive_dir('E');
        sim_key(ENTER);                     // <CD C:\SUB>
    });
    steps.push_back([&] {
        top = trimmed(sim_row_text(0));
        c_later = sim_drive_dir('C');
        e_later = sim_drive_dir('E');
        sim_key(ESC);
    });
    hot_key();
    sim_tick();
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(e_inside, "DOCS");
    EXPECT_EQ(top, "Sub start");
    EXPECT_EQ(c_later, "SUB");
    EXPECT_EQ(e_later, "OLD") << "E: given back once the help directory left it";
    EXPECT_EQ(sim_drive_dir('E'), "OLD");
    EXPECT_EQ(sim_drive_dir('C'), "");
    EXPECT_TRUE(observe() == app);
    // The next popup works in C:\SUB again, and gives C: back again.
    steps.push_back([&] {
        top = trimmed(sim_row_text(0));
        c_later = sim_drive_dir('C');
        sim_key(ESC);
    });
    hot_key();
    sim_tick();
    EXPECT_EQ(top, "Sub start");
    EXPECT_EQ(c_later, "SUB");
    EXPECT_EQ(sim_drive_dir('C'), "");
}

// The handles the start inherited (a redirected banner among them) are
// closed before the program stays: nothing left unwritten, no entry of
// DOS's file table taken for ever.  Popups open their files from handle 0.
TEST_F(keep, inherited_handles_are_closed_and_documents_still_open) {
    for (int h = 0; h < 5; h++) EXPECT_FALSE(sim_handle_open(h)) << h;
    std::string top;
    steps.push_back(press(ENTER));          // OTHER.TXT
    steps.push_back([&] {
        top = trimmed(sim_row_text(0));
        sim_key(ESC);
    });
    open_popup();
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(top, "The other page");
    EXPECT_EQ(boxes, std::vector<std::string>{});
    EXPECT_EQ(sim_open_handles(), 0);
}

// Under DOS's stack switcher for hardware interrupts INT 1Ch runs on the
// switcher's stack; what the timer interrupted (DOS's stack, DOS's code)
// keeps the popup waiting all the same.
TEST_F(keep, the_timer_sees_dos_behind_its_stack_switcher) {
    sim_irq_stacks(true);
    hot_key();
    for (int inside : {0, 1}) {
        SCOPED_TRACE(inside);
        (inside ? sim_dos_code : sim_dos_stack)(true);
        for (int i = 0; i < 3; i++) sim_tick();
        EXPECT_EQ(extra_escs, 0);
        (inside ? sim_dos_code : sim_dos_stack)(false);
    }
    sim_tick();
    EXPECT_EQ(extra_escs, 1) << "the first tick outside DOS";
    sim_irq_stacks(false);
}

}  // namespace
