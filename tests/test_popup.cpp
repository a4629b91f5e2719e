// The popup: the application's screen and DOS state shielded and restored,
// only text modes shown, breaks and critical errors kept from DOS, and the
// directory failures.
#include "tests/resident_fixture.h"

using namespace res;

namespace {

struct popup : resident_pc {
    void SetUp() override {
        resident_pc::SetUp();
        install();
        run_app();
    }
    // The application's own break and critical-error handlers.
    void app_handlers() {
        sim_take_vector(0x1B);
        sim_take_vector(0x23);
        sim_take_vector(0x24);
    }
    void open_popup() {
        hot_key();
        sim_tick();
    }
};

TEST_F(popup, esc_puts_the_application_back_exactly) {
    app_handlers();
    app_state app = observe();
    app_state inside{};
    std::string top, status;
    steps.push_back([&] {
        inside = observe();
        top = trimmed(sim_row_text(0));
        status = sim_row_text(24);
        sim_key(ESC);
    });
    open_popup();
    ASSERT_TRUE(steps.empty());
    EXPECT_EQ(top, "Resident start page");
    EXPECT_NE(status.find("FILE: START.TXT"), std::string::npos) << status;
    // Inside: our PSP, our DTA, break checking off, our handlers, C:\ current.
    EXPECT_EQ(inside.psp, psp_seg());
    EXPECT_TRUE(same_far(inside.dta, own_dta));
    EXPECT_EQ(inside.brk, 0);
    EXPECT_TRUE(same_far(inside.v24, isr_address(isr::crit)));
    EXPECT_TRUE(same_far(inside.v1b, isr_address(isr::brk)));
    EXPECT_TRUE(same_far(inside.v23, isr_address(isr::brk)));
    EXPECT_EQ(inside.drive, 'C');
    EXPECT_EQ(inside.dir, "");
    EXPECT_EQ(inside.shape, 0x0F00) << "cursor hidden";
    EXPECT_TRUE(observe() == app) << screen_dump();
    EXPECT_EQ(sim_drive_dir('C'), "");
    EXPECT_EQ(suspended, 0);
    EXPECT_EQ(quit_request, 0);
    EXPECT_TRUE(vectors_are_ours());
}

TEST_F(popup, next_popup_continues_where_the_last_one_ended) {
    steps.push_back(press(ENTER));          // follow the link to OTHER.TXT
    steps.push_back(press(ESC));
    open_popup();
    ASSERT_TRUE(steps.empty());
    EXPECT_EQ(sim_last_open_psp, psp_seg()) << "the document belongs to our PSP";
    std::string top;
    steps.push_back([&] {
        top = trimmed(sim_row_text(0));
        sim_key(ESC);
    });
    open_popup();
    EXPECT_EQ(top, "The other page");
    EXPECT_EQ(sim_current_psp(), APP_PSP);
}

TEST_F(resident_pc, without_psp_slot_files_belong_to_the_application) {
    sim_set_psp_slots({});
    install();
    EXPECT_EQ(psp_slot_count, 0);
    run_app();
    uint16_t inside = 0;
    steps.push_back(press(ENTER));
    steps.push_back([&] {
        inside = sim_current_psp();
        sim_key(ESC);
    });
    hot_key();
    sim_tick();
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(inside, APP_PSP);
    EXPECT_EQ(sim_last_open_psp, APP_PSP);
    EXPECT_EQ(sim_current_psp(), APP_PSP);
}

TEST_F(popup, graphics_and_40_column_modes_show_nothing) {
    for (uint8_t mode : {0x13, 0x01, 0x04}) {
        SCOPED_TRACE(mode);
        sim_video_mode = mode;
        app_state app = observe();
        int copies = sim_video_copies;
        size_t mark = sim_ports.size();
        sim_key(ESC);                       // a key the viewer would take
        open_popup();
        EXPECT_TRUE(observe() == app);
        EXPECT_EQ(sim_video_copies, copies);
        EXPECT_EQ(sim_key_count(), 1) << "nothing read the keyboard";
        EXPECT_EQ(bios_read_key(), ESC);
        speaker_log s = speaker_since(mark);
        EXPECT_EQ(s.starts, 1) << "one short tone: the next key goes to the program";
        EXPECT_TRUE(s.on);
        for (int t = 0; t < 3; t++) sim_tick();
        EXPECT_FALSE(speaker_since(mark).on) << "the timer ends it";
        EXPECT_EQ(speaker_since(mark).starts, 1);
        EXPECT_EQ(suspended, 0);
        EXPECT_EQ(quit_request, 0);
    }
    sim_video_mode = 7;                     // monochrome text is shown
    steps.push_back(press(ESC));
    open_popup();
    EXPECT_TRUE(steps.empty());
}

// Every popup over an application screen that shows a link makes that
// screen the document NONAME again, in the same text pool: twenty in a row
// all show it with the link selected, and the last one follows the link.
TEST_F(popup, twenty_popups_in_a_row_over_a_screen_with_a_link) {
    const std::string link = "<OTHER.TXT>";
    for (size_t i = 0; i < link.size(); i++) sim_mem[0xB8000 + (7 * 80 + 10 + i) * 2] = (uint8_t)link[i];
    app_state app = observe();
    for (int n = 1; n <= 20; n++) {
        SCOPED_TRACE(n);
        std::string row7, status, after;
        std::vector<uint8_t> attrs;
        steps.push_back([&] {
            row7 = sim_row_text(7);
            status = sim_row_text(24);
            for (int c = 9; c <= 21; c++) attrs.push_back(sim_attr(7, c));
            sim_key(n == 20 ? ENTER : ESC);
        });
        if (n == 20)
            steps.push_back([&] {
                after = trimmed(sim_row_text(0));
                sim_key(ESC);
            });
        open_popup();
        ASSERT_TRUE(steps.empty());
        EXPECT_EQ(row7.substr(10, link.size()), link);
        EXPECT_NE(status.find("FILE: NONAME"), std::string::npos) << status;
        ASSERT_EQ(attrs.size(), 13u);
        EXPECT_NE(attrs[0], 0x4A);                       // the selection is the link alone
        for (int c = 1; c <= 11; c++) EXPECT_EQ(attrs[c], 0x4A) << "column " << 9 + c;
        EXPECT_NE(attrs[12], 0x4A);
        if (n == 20) {
            EXPECT_EQ(after, "The other page");
        }
        EXPECT_TRUE(boxes.empty());
        EXPECT_TRUE(observe() == app);
    }
}

// The program as it starts from the DOS prompt finds the adapter itself: a
// popup on a monochrome adapter shows in B000h, and on a colour adapter
// without an EGA every copy waits for retrace and blanks the display.
TEST_F(resident_pc, the_popup_shows_on_the_adapter_found_at_start_up) {
    const struct { const char *what; uint16_t equipment, ega_bx; uint8_t mode; uint16_t seg; bool snow; } cases[] = {
        {"monochrome", 0x0030, 0x0010, 7, 0xB000, false},
        {"monochrome beside an EGA", 0x0030, 0x0003, 7, 0xB000, false},
        {"colour without EGA", 0x0020, 0x0010, 3, 0xB800, true},
        {"colour with EGA", 0x0020, 0x0003, 3, 0xB800, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        sim_equipment = c.equipment;
        sim_ega_bx = c.ega_bx;
        sim_video_mode = c.mode;
        install();
        run_app();
        uint16_t other = c.seg == 0xB000 ? 0xB800 : 0xB000;
        uint32_t at = (uint32_t)c.seg << 4;
        for (int i = 0; i < 2000; i++) {           // the application's screen, where its adapter shows it
            sim_mem[at + 2 * i] = (uint8_t)('a' + i % 26);
            sim_mem[at + 2 * i + 1] = 0x07;
        }
        std::vector<uint8_t> app_screen(sim_mem + at, sim_mem + at + 4000);
        std::vector<uint8_t> other_screen(sim_mem + ((uint32_t)other << 4), sim_mem + ((uint32_t)other << 4) + 4000);
        size_t ports = sim_ports.size();
        std::string top, status;
        steps.push_back([&] {
            top = trimmed(sim_row_text(0, c.seg));
            status = sim_row_text(24, c.seg);
            sim_key(ESC);
        });
        hot_key();
        sim_tick();
        ASSERT_TRUE(steps.empty());
        EXPECT_EQ(top, "Resident start page");
        EXPECT_NE(status.find("FILE: START.TXT"), std::string::npos) << status;
        EXPECT_TRUE(std::equal(other_screen.begin(), other_screen.end(), sim_mem + ((uint32_t)other << 4)))
            << "nothing written where no adapter shows it";
        EXPECT_TRUE(std::equal(app_screen.begin(), app_screen.end(), sim_mem + at)) << "the application's screen back";
        int blanks = 0, shows = 0;
        for (size_t i = ports; i < sim_ports.size(); i++)
            if (sim_ports[i].out && sim_ports[i].port == 0x3D8) (sim_ports[i].value == 0x21 ? blanks : shows)++;
        EXPECT_EQ(blanks > 0, c.snow);
        EXPECT_EQ(shows, blanks);
    }
}

// Ctrl-Break (1Bh from the BIOS) and Ctrl-C (23h from DOS) during a popup.
TEST_F(popup, breaks_reach_neither_the_viewer_nor_the_application) {
    app_handlers();
    app_state app = observe();
    std::string top;
    steps.push_back([&] {
        for (uint8_t num : {0x1B, 0x23}) sim_raise(num);
    });
    steps.push_back([&] {
        top = trimmed(sim_row_text(0));
        sim_key(ESC);
    });
    open_popup();
    EXPECT_TRUE(steps.empty()) << "the viewer went on after the breaks";
    EXPECT_EQ(top, "Resident start page");
    EXPECT_EQ(sim_taken_calls(0x1B), 0);
    EXPECT_EQ(sim_taken_calls(0x23), 0);
    EXPECT_TRUE(observe() == app);
    EXPECT_EQ(sim_break(), 1) << "break checking on again";
}

TEST_F(popup, critical_error_shows_the_viewers_box_not_dos_prompt) {
    app_handlers();
    far_ptr app24 = sim_vector(0x24);
    // C: not ready (AH 0: disk error, AL 2: drive C) when OTHER.TXT is opened.
    sim_crit(sim_op::open, 1, 0x0002, 0x0002, 0x0000);
    std::string top;
    steps.push_back(press(ENTER));
    steps.push_back([&] {
        top = trimmed(sim_row_text(0));
        sim_key(ESC);
    });
    open_popup();
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(boxes, (std::vector<std::string>{"C: drive not ready"}));
    EXPECT_EQ(sim_dos_crit_prompts, 0);
    EXPECT_EQ(sim_taken_calls(0x24), 0) << "the application's handler was not asked either";
    EXPECT_EQ(top, "Resident start page") << "the view stays";
    EXPECT_TRUE(same_far(sim_vector(0x24), app24));
    EXPECT_EQ(crit_ax, 0x0002);
    EXPECT_EQ(crit_di, 0x0002);
    EXPECT_EQ(peek_word(crit_dev.seg, crit_dev.off), 0x0000) << "attribute word of the device";
    EXPECT_EQ(crit_handler(0x0002, 0x0002, 0x0070, 0x0100), 0) << "DOS is told to ignore";
    // After the popup a critical error is the application's business again.
    sim_crit(sim_op::open, 1, 0x0002, 0x0002, 0x0000);
    EXPECT_EQ(dos_open("OTHER.TXT", OPEN_READ), -1);
    EXPECT_EQ(sim_taken_calls(0x24), 1);
}

// The help directory cannot be entered after its drive was selected: the
// user gets his drive and directory back, not the help directory's drive.
TEST_F(popup, help_directory_failure_restores_the_users_drive) {
    app_state app = observe();
    sim_fail(sim_op::chdir, 1);
    open_popup();
    EXPECT_EQ(boxes, (std::vector<std::string>{"C:\\: no such directory"}));
    EXPECT_TRUE(observe() == app) << "drive " << sim_current_drive() << "\n" << screen_dump();
    EXPECT_EQ(sim_drive_dir('C'), "");
    EXPECT_EQ(extra_escs, 0) << "the viewer never ran";
}

// DOS cannot read the new directory back right after a CD link entered it:
// a plain failure, or a critical error after "C:\" was already written.
// The help directory keeps its full text, so every later popup opens in it.
TEST_F(resident_pc, failed_read_back_after_a_cd_link_spoils_no_later_popup) {
    const struct { bool crit; const char *box; } cases[] = {
        {false, "C:: invalid drive"},
        {true, "C: drive not ready"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.box);
        SetUp();
        write_file(root, "HELP/START.TXT", "Help start <CD SUB>\r\n");
        write_file(root, "HELP/SUB/START.TXT", "Start page of SUB\r\n");
        sim_set_current('C', "HELP");
        install();
        run_app();
        app_state app = observe();
        steps.push_back([&] {
            if (c.crit)
                sim_crit(sim_op::get_cwd, 1, 0x0002, 2, 0x0000);
            else
                sim_fail(sim_op::get_cwd, 1);
            sim_key(ENTER);                 // <CD SUB>
        });
        hot_key();
        sim_tick();
        ASSERT_TRUE(steps.empty());
        EXPECT_EQ(boxes, (std::vector<std::string>{c.box, "Internal Eerror 3: program terminated"}));
        EXPECT_TRUE(observe() == app);
        for (int n = 0; n < 2; n++) {
            SCOPED_TRACE(n);
            boxes.clear();
            std::string top;
            app_state inside{};
            steps.push_back([&] {
                top = trimmed(sim_row_text(0));
                inside = observe();
                sim_key(ESC);
            });
            hot_key();
            sim_tick();
            EXPECT_TRUE(steps.empty()) << "the viewer never ran";
            EXPECT_EQ(boxes, std::vector<std::string>{});
            EXPECT_EQ(top, "Start page of SUB");
            EXPECT_EQ(inside.drive, 'C');
            EXPECT_EQ(inside.dir, "HELP") << "a help directory of its own, not the drive's root";
            EXPECT_TRUE(observe() == app);
        }
    }
}

// A program run from a diskette that has since been taken out: its drive
// stays current, and the popup never touches it.  The viewer comes up with
// no message, and the drive is the program's again afterwards.
TEST_F(popup, current_drive_without_a_diskette_is_never_touched) {
    std::string floppy = temp_dir();
    sim_map_drive('B', floppy);
    sim_set_current('B', "");
    sim_remove_medium('B');
    for (const char *key : {"Esc", "Alt+S", "Alt+T"}) {
        SCOPED_TRACE(key);
        if (std::string(key) != "Esc") {
            SetUp();
            sim_map_drive('B', floppy);
            sim_set_current('B', "");
            sim_remove_medium('B');
        }
        uint16_t leave = std::string(key) == "Esc" ? ESC : std::string(key) == "Alt+S" ? ALT_S : ALT_T;
        app_state app = observe();
        std::string top;
        char inside = 0;
        steps.push_back([&] {
            top = trimmed(sim_row_text(0));
            inside = sim_current_drive();
            sim_key(leave);
        });
        open_popup();
        EXPECT_TRUE(steps.empty()) << "the viewer never ran";
        EXPECT_EQ(boxes, std::vector<std::string>{});
        EXPECT_EQ(top, "Resident start page");
        EXPECT_EQ(inside, 'C');
        EXPECT_EQ(sim_no_medium_accesses, 0);
        EXPECT_EQ(sim_current_drive(), 'B');
        EXPECT_EQ(sim_drive_dir('C'), "");
        if (leave == ESC) { EXPECT_TRUE(observe() == app); }
    }
}

// The program's drive is all the popup asks of its place, and a popup that
// cannot learn it changes nothing: one message, no viewer.
TEST_F(popup, unknown_current_drive_ends_the_popup) {
    app_state app = observe();
    sim_crit(sim_op::get_drive, 1, 0x0003, 12, 0);
    open_popup();
    EXPECT_EQ(boxes, std::vector<std::string>{"D: general failure"});
    EXPECT_TRUE(observe() == app);
    EXPECT_EQ(extra_escs, 0) << "the viewer never ran";
}

}  // namespace
