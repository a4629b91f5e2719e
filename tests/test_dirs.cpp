// Working directories: entering help directories, drive changes, one
// current directory per drive, and every failure with its message.
#include "tests/nav_fixture.h"
#include "display/text.h"

using namespace nav;

// Drives enter_dir, set_dir and get_dir against a simulated DOS that starts in C:\HELP. enter_dir
// moves DOS to a directory and records it in help_dir; when the move fails it goes back to the
// directory help_dir still names. The tests compare help_dir, DOS's current drive and directories,
// and the messages in boxes, because a failure can leave one of them changed and another not. DOS
// failures are armed with sim_fail before the call under test.
struct dirs : viewer {
    void SetUp() override {
        file("HELP/START.TXT", "start\r\n");
        file("HELP/SUB/START.TXT", "sub\r\n");
        file("WORK/README", "x");
        start("HELP", false);
    }
};

// result is 1 for entered and 0 for refused. cwd has DOS's form, without drive or leading
// backslash, so a root directory is an empty string.
struct enter_case {
    const char *arg;
    int16_t result;
    const char *help_after;                 // help_dir afterwards
    char drive;                             // DOS's current drive afterwards
    const char *cwd;                        // that drive's directory afterwards
    std::vector<std::string> boxes;
};

TEST_F(dirs, enter_dir_cases) {
    sim_map_drive('D', root + "/WORK");
    const enter_case cases[] = {
        {"c:\\help", 1, "C:\\HELP", 'C', "HELP", {}},
        {"SUB", 1, "C:\\HELP\\SUB", 'C', "HELP\\SUB", {}},
        {"..", 1, "C:\\", 'C', "", {}},
        {"c:\\help\\sub", 1, "C:\\HELP\\SUB", 'C', "HELP\\SUB", {}},
        {"Q:\\X", 0, "C:\\HELP", 'C', "HELP", {"Q: no such drive"}},
        {"q:", 0, "C:\\HELP", 'C', "HELP", {"Q: no such drive"}},
        {"D:\\NONE", 0, "C:\\HELP", 'C', "HELP", {"D:\\NONE: no such directory"}},
        {"NOWHERE", 0, "C:\\HELP", 'C', "HELP", {"NOWHERE: no such directory"}},
        {"D:\\", 1, "D:\\", 'D', "", {}},
    };
    for (const enter_case &c : cases) {
        SCOPED_TRACE(c.arg);
        // The rows share one machine, so DOS and help_dir both go back to C:\HELP first. Without
        // this the third row's ".." would start in C:\HELP\SUB, where the second row ended, and
        // lead to C:\HELP instead of C:\.
        ASSERT_EQ(set_dir("C:\\HELP"), 1);
        copy_text(help_dir, "C:\\HELP", DIR_SIZE);
        boxes.clear();
        EXPECT_EQ(enter_dir(c.arg), c.result);
        EXPECT_STREQ(help_dir, c.help_after);
        EXPECT_EQ(sim_current_drive(), c.drive);
        EXPECT_EQ(sim_drive_dir(c.drive), c.cwd);
        EXPECT_EQ(boxes, c.boxes);
    }
}

TEST_F(dirs, equal_directory_is_not_even_looked_at) {
    // Both faults would show as a box if DOS were asked at all, so a result of 1 without a box
    // proves that the names were compared without regard to case and nothing else was done.
    sim_fail(sim_op::chdir, 1);
    sim_fail(sim_op::get_cwd, 1);
    EXPECT_EQ(enter_dir("c:\\HeLp"), 1);
    EXPECT_TRUE(boxes.empty());
    sim_clear_faults();
    EXPECT_EQ(sim_drive_dir('C'), "HELP");
}

TEST_F(dirs, failed_directory_on_other_drive_leaves_that_drive_selected_until_the_way_back) {
    sim_map_drive('D', root + "/WORK");
    // Selecting the drive and changing the directory are separate DOS calls: D: is already
    // selected when the second one fails. The caller has to go back itself, as the set_dir below
    // does.
    EXPECT_EQ(set_dir("D:\\NONE"), 0);
    EXPECT_EQ(sim_current_drive(), 'D');
    EXPECT_EQ(boxes, std::vector<std::string>{"D:\\NONE: no such directory"});
    EXPECT_EQ(set_dir(help_dir), 1);
    EXPECT_EQ(sim_current_drive(), 'C');
}

TEST_F(dirs, get_dir_reports_root_and_subdirectory_in_full) {
    char buf[DIR_SIZE];
    ASSERT_EQ(get_dir(buf), 1);
    EXPECT_STREQ(buf, "C:\\HELP");
    ASSERT_EQ(set_dir("\\"), 1);
    ASSERT_EQ(get_dir(buf), 1);
    EXPECT_STREQ(buf, "C:\\");
}

TEST_F(dirs, get_dir_failure_names_the_drive) {
    char buf[DIR_SIZE];
    sim_fail(sim_op::get_cwd, 1);
    EXPECT_EQ(get_dir(buf), 0);
    // The drive is put into the buffer before DOS is asked for the path, so a failure leaves just
    // "C:". The box adds its own colon after that subject.
    EXPECT_STREQ(buf, "C:");
    EXPECT_EQ(boxes, std::vector<std::string>{"C:: invalid drive"});
}

TEST_F(dirs, way_back_failing_too_is_internal_error_5) {
    // The first failure hits the change to SUB, the second the return to C:\HELP.
    sim_fail(sim_op::chdir, 1);
    sim_fail(sim_op::chdir, 2);
    EXPECT_EQ(enter_dir("SUB"), 0);
    EXPECT_STREQ(help_dir, "C:\\HELP");
    EXPECT_EQ(boxes, (std::vector<std::string>{"SUB: no such directory", "C:\\HELP: no such directory",
                                               "Internal Eerror 5: program terminated"}));
}

TEST_F(dirs, reading_back_failing_is_internal_error_3_but_entered) {
    // The change to SUB has succeeded by the time the query fails, so DOS is in HELP\SUB while
    // help_dir keeps the old directory.
    sim_fail(sim_op::get_cwd, 1);
    EXPECT_EQ(enter_dir("SUB"), 1);
    EXPECT_EQ(sim_drive_dir('C'), "HELP\\SUB");
    EXPECT_EQ(boxes, (std::vector<std::string>{"C:: invalid drive", "Internal Eerror 3: program terminated"}));
    EXPECT_STREQ(help_dir, "C:\\HELP") << "a full directory, not the cut text";
}

TEST_F(dirs, drive_read_failing_after_select_is_no_such_drive) {
    sim_fail(sim_op::select_drive, 1);
    // D: exists here, so the message can only come from the armed fault.
    sim_map_drive('D', root + "/WORK");
    EXPECT_EQ(enter_dir("D:\\"), 0);
    EXPECT_EQ(boxes, std::vector<std::string>{"D: no such drive"});
    EXPECT_EQ(sim_current_drive(), 'C');
}

TEST_F(dirs, path_too_long_for_dos_is_refused_without_overrun) {
    std::string arg(250, 'A');
    EXPECT_EQ(enter_dir(arg.c_str()), 0);
    // The subject does not fit the box, so only the error text shows.
    EXPECT_EQ(boxes, std::vector<std::string>{"no such directory"});
    EXPECT_STREQ(help_dir, "C:\\HELP");
    EXPECT_EQ(sim_drive_dir('C'), "HELP");
}

TEST_F(dirs, boxes_stay_silent_while_quiet) {
    quiet = 1;
    EXPECT_EQ(enter_dir("Q:\\X"), 0);
    quiet = 0;
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(beeps(), 0);
}

// A popup with the help on another drive than the user's: on the way out the
// user's drive and directory come back, and the help drive keeps its own
// current directory.
TEST_F(dirs, one_current_directory_per_drive) {
    sim_map_drive('D', root + "/HELP");
    sim_set_current('D', "SUB");
    copy_text(help_dir, "D:\\SUB", DIR_SIZE);
    sim_set_current('C', "WORK");
    char user_dir[DIR_SIZE];
    ASSERT_EQ(get_dir(user_dir), 1);
    ASSERT_EQ(set_dir(help_dir), 1);
    EXPECT_EQ(sim_current_drive(), 'D');
    EXPECT_EQ(enter_dir(".."), 1);
    EXPECT_STREQ(help_dir, "D:\\");
    // Going back to C: leaves D: at its root, where ".." took it from SUB.
    ASSERT_EQ(set_dir(user_dir), 1);
    EXPECT_EQ(sim_current_drive(), 'C');
    EXPECT_EQ(sim_drive_dir('C'), "WORK");
    EXPECT_EQ(sim_drive_dir('D'), "");
    EXPECT_TRUE(boxes.empty());
}

// Critical errors go through the program's own INT 24h handler, as in a popup.
TEST_F(dirs, critical_error_during_change_is_reported_once) {
    dos_set_vector(0x24, isr_address(isr::crit));
    sim_crit(sim_op::chdir, 1, 0x0002, 2, 0x0000);      // disk error on C:, drive not ready
    EXPECT_EQ(set_dir("SUB"), 0);
    // The handler's box is the only one: set_dir adds no "no such directory" for an error already
    // reported.
    EXPECT_EQ(boxes, std::vector<std::string>{"C: drive not ready"});
    EXPECT_EQ(sim_dos_crit_prompts, 0);
    EXPECT_EQ(sim_drive_dir('C'), "HELP");
}
