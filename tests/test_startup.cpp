// Start-up: the console output byte for byte, the exit codes, what the first
// load leaves behind, and the banner's hot-key line.
#include "tests/docs_fixture.h"
#include "viewer/viewer.h"
#include "resident/resident.h"

using namespace docs_test;

namespace {

// Each test writes START.TXT or leaves it out, boots a simulated DOS machine, sets quiet and runs
// startup_sequence in it. It then compares how the program ended, the exact console text and the
// globals left behind. The configuration record is a global that tests write before starting, and
// the fixture puts it back after each one. Tests that must change the machine between boot and
// run, to make a call fail or add a resident copy, repeat the steps of start() by hand.
const std::string TITLE = "PopHelp -- memory-resident help viewer\r\n";
// The hot-key text goes in unchanged, so a key name brings its own leading space: " F1" follows
// "Start --" after three spaces, "(Alt)" after two. The banner ends without a line break, which is
// why WOKEN begins with one.
std::string banner(const std::string &hotkey) { return TITLE + "  Start --  " + hotkey + "\r\n  Exit -- ESC"; }
const std::string WOKEN = "\r\n  The resident copy was asleep: it takes the hot key again";
const std::string NOT_FOUND = "START.TXT: FILE NOT FOUND\r\n";
const std::string NO_DIR = "START.TXT: CAN'T GET CURRENT DIRECTORY\r\n";

enum : int { SCAN = 19, SHIFT = 20 };      // places in the configuration record

// Tests overwrite bytes of the global config_record, so the fixture keeps a copy; without it one
// test's hot key or link marks would carry over into the next.
struct StartupTest : machine {
    char shipped[CONFIG_SIZE];
    void SetUp() override {
        // The source comes first and the destination second, the reverse of memcpy.
        copy_bytes(config_record, shipped, CONFIG_SIZE);
        boot();
    }
    void TearDown() override {
        copy_bytes(shipped, config_record, CONFIG_SIZE);
        machine::TearDown();
    }
    // A fresh start of the program from the DOS prompt in C:\dir.
    sim_end start(const std::string &dir = "") {
        boot(dir);
        // A successful start is expected to clear this again, as FirstStartLoadsAndStaysResident
        // checks.
        quiet = 1;
        return sim_run(startup_sequence);
    }
};

TEST_F(StartupTest, FirstStartLoadsAndStaysResident) {
    file("START.TXT", "Welcome\r\nSee <HELP.TXT> for keys\r\n");
    EXPECT_EQ(start(), sim_end::kept);
    EXPECT_EQ(sim_console, banner("(Ctrl) BS"));
    EXPECT_EQ(quiet, 0);
    EXPECT_EQ(sim_video_copies, 0) << "start-up shows nothing on the screen";
    // The root keeps its trailing backslash; a subdirectory such as C:\HELP\DOCS is stored without
    // one.
    EXPECT_STREQ(home_dir, "C:\\");
    EXPECT_STREQ(help_dir, "C:\\");
    EXPECT_STREQ(doc_name, "START.TXT");
    EXPECT_EQ(page_kind, PAGE_TEXT);
    EXPECT_EQ(line_count, 2);
    EXPECT_EQ(cur_line, 1);
    // "See " fills columns 0 to 3, so the ten characters of <HELP.TXT> run from 4 to 13. The link
    // is already selected although nothing has been displayed.
    EXPECT_EQ(link_start, 4);
    EXPECT_EQ(link_end, 13);
    EXPECT_EQ(hist_newest, nullptr);
    // Each cell is a character byte followed by its attribute, here 0x1B, so 14 bytes cover the
    // seven letters of "Welcome".
    EXPECT_EQ(std::string((const char *)shadow_screen, 14), "W\x1B" "e\x1B" "l\x1B" "c\x1B" "o\x1B" "m\x1B" "e\x1B");
    EXPECT_EQ(sim_open_handles(), 0);
}

TEST_F(StartupTest, HomeIsTheDirectoryStartedFrom) {
    file("HELP/DOCS/START.TXT", "x\n");
    EXPECT_EQ(start("HELP\\DOCS"), sim_end::kept);
    EXPECT_STREQ(home_dir, "C:\\HELP\\DOCS");
    EXPECT_STREQ(help_dir, "C:\\HELP\\DOCS");
}

TEST_F(StartupTest, StartDocumentInItsSubdirectory) {
    file("STA/START.TXT", "from STA\r\n");
    EXPECT_EQ(start(), sim_end::kept);
    EXPECT_EQ(sim_console, banner("(Ctrl) BS"));
    // Asserted rather than expected, because line_text(0) below needs a loaded line.
    ASSERT_EQ(line_count, 1);
    EXPECT_STREQ(line_text(0), "from STA");
    EXPECT_STREQ(doc_name, "START.TXT");
}

TEST_F(StartupTest, StartDocumentAsScreenImage) {
    std::string image;
    // 2000 cells of two bytes, a letter and the attribute 0x70, give 4000 bytes: one full screen
    // of 80 by 25.
    for (int i = 0; i < 2000; i++) image += std::string(1, (char)('A' + i % 26)) + "\x70";
    file("START.TXT", image);
    EXPECT_EQ(start(), sim_end::kept);
    EXPECT_EQ(page_kind, PAGE_SCREEN);
    EXPECT_EQ(scr_first, shadow_screen);
    EXPECT_EQ(std::string((const char *)shadow_screen, 4000), image);
    EXPECT_STREQ(doc_name, "START.TXT");
    EXPECT_EQ(sim_console, banner("(Ctrl) BS"));
}

// Why the start document failed is said where DOS can tell it (3.1 on):
// a missing file, a refused open, a full system file table.
TEST_F(StartupTest, StartDocumentThatCannotBeLoaded) {
    const std::string DENIED = "START.TXT: ACCESS DENIED\r\n", TOO_MANY = "START.TXT: TOO MANY OPEN FILES\r\n";
    const struct {
        const char *what;
        void (*prepare)(StartupTest &);
        const std::string &want;
    } cases[] = {
        {"absent", [](StartupTest &) {}, NOT_FOUND},
        {"a directory", [](StartupTest &t) { t.file("START.TXT/X", "x"); }, DENIED},
        {"a directory, DOS 3.0", [](StartupTest &t) {
             // Creating a file below START.TXT turns START.TXT itself into a directory.
             t.file("START.TXT/X", "x");
             sim_dos_major = 3;
             sim_dos_minor = 0;
         }, NOT_FOUND},
        {"unreadable", [](StartupTest &t) {
             t.file("START.TXT", "text\n");
             // The first read fails, so the file opens but gives no text; the handle must still be
             // closed, which the loop checks.
             sim_fail(sim_op::read, 1);
         }, NOT_FOUND},
        {"absent, STA\\ empty", [](StartupTest &t) { t.file("STA/OTHER.TXT", "x"); }, NOT_FOUND},
        {"the system file table full", [](StartupTest &t) {
             t.file("START.TXT", "text\n");
             // Both places hold a file, so the message must come from the full table and not from
             // a failed search.
             t.file("STA/START.TXT", "not this one\n");
             sim_files_free = 0;
         }, TOO_MANY},
        {"the system file table full, DOS 3.0", [](StartupTest &t) {
             t.file("START.TXT", "text\n");
             sim_files_free = 0;
             sim_dos_major = 3;
             sim_dos_minor = 0;
         }, NOT_FOUND},
    };
    for (const auto &c : cases) {
        root = temp_dir();
        // The boot has to undo the previous case's settings: the TOO_MANY case follows one that
        // set DOS 3.0, where the same failure reads FILE NOT FOUND. For the same reason prepare
        // runs after it.
        boot();
        c.prepare(*this);
        quiet = 1;
        EXPECT_EQ(sim_run(startup_sequence), sim_end::exited) << c.what;
        EXPECT_EQ(sim_exit_code, 1) << c.what;
        EXPECT_EQ(sim_console, c.want) << c.what;
        EXPECT_EQ(sim_open_handles(), 0) << c.what;
        EXPECT_EQ(sim_video_copies, 0) << c.what;
        // The keyboard interrupt still points into the BIOS segment, so a failed start leaves no
        // handler behind in memory that DOS takes back.
        EXPECT_EQ(sim_vector(0x09).seg, 0xF000) << c.what << ": nothing hooked";
    }
}

// Started by a parent whose every handle is open (and inherited): the
// handles PopHelp does not need go before it opens START.TXT, and it
// installs; none of them stays open in the resident copy.
TEST_F(StartupTest, InstallsWithEveryInheritedHandleTaken) {
    file("START.TXT", "Welcome\r\n");
    boot();
    // With the five standard handles these 15 fill the table of 20, which the next line confirms
    // before the run.
    sim_inherit_handles(15);
    for (int h = 0; h < 20; h++) ASSERT_TRUE(sim_handle_open(h)) << "the table is full: " << h;
    quiet = 1;
    EXPECT_EQ(sim_run(startup_sequence), sim_end::kept);
    EXPECT_EQ(sim_console, banner("(Ctrl) BS"));
    EXPECT_EQ(line_count, 1);
    for (int h = 0; h < 20; h++) EXPECT_FALSE(sim_handle_open(h)) << h;
}

TEST_F(StartupTest, CurrentDirectoryUnreadable) {
    file("START.TXT", "text\n");
    boot();
    sim_fail(sim_op::get_cwd, 2);        // the first read is the home directory's
    quiet = 1;
    EXPECT_EQ(sim_run(startup_sequence), sim_end::exited);
    EXPECT_EQ(sim_exit_code, 1);
    EXPECT_EQ(sim_console, NO_DIR);
    EXPECT_EQ(sim_open_handles(), 0) << "START.TXT is closed before the exit";
}

TEST_F(StartupTest, SettingsComeFromTheRecord) {
    const char marks[] = "[]";
    config_record[14] = marks[0];
    config_record[15] = marks[1];
    config_record[16] = 0x07;
    config_record[17] = 0x70;
    config_record[18] = 0x0F;
    file("START.TXT", "a <not> link, [THIS.TXT] is\r\n");
    EXPECT_EQ(start(), sim_end::kept);
    EXPECT_EQ(link_open, '[');
    EXPECT_EQ(link_close, ']');
    // The record's byte is moved to the high half so that it can be combined with a character into
    // one screen cell; plain_attr and select_attr hold the same bytes unshifted.
    EXPECT_EQ(text_attr, 0x0700);
    EXPECT_EQ(box_attr, 0x7000);
    EXPECT_EQ(status_attr, 0x0F00);
    EXPECT_EQ(plain_attr, 0x07);
    EXPECT_EQ(select_attr, 0x70);
    // "a <not> link, " is 14 characters long, so the bracket stands at column 14 and <not> counts
    // as plain text.
    EXPECT_EQ(link_start, 14) << "the first load already uses the record's marks";
    EXPECT_EQ(link_end, 23);
    EXPECT_EQ(shadow_screen[0], 0x0700 | 'a');
    EXPECT_EQ(shadow_screen[14], 0x7000 | '[');
}

// The first two values go into the record; the next two are what hot_scan and hot_shift must hold
// after the start.
struct hotkey_case {
    uint8_t scan, shift;
    uint16_t hot_scan, hot_shift;
    const char *line;
};

TEST_F(StartupTest, HotKeyLine) {
    // Shift names appear from bit 0 upward, then the key name: 0x03 with scan 0x4A gives
    // "(RightShift)(LeftShift) Minus". A scan code without a name is still stored unchanged, while
    // the shift mask loses bit 7, so 0xFF becomes 0x7F.
    const hotkey_case cases[] = {
        {0x0E, 0x04, 0x0E, 0x04, "(Ctrl) BS"},
        {0x00, 0x0C, 0x00, 0x0C, "(Ctrl)(Alt)"},                  // shift keys alone
        {0x54, 0x04, 0x54, 0x04, "(Ctrl)"},                       // past the table
        {0xFF, 0x08, 0xFF, 0x08, "(Alt)"},
        {0x39, 0x08, 0x39, 0x08, "(Alt)"},                        // space bar: no name
        {0x1D, 0x04, 0x1D, 0x04, "(Ctrl)"},                       // a shift key's scan code
        {0x3B, 0x00, 0x3B, 0x00, " F1"},                          // no shift keys
        {0x0E, 0x84, 0x0E, 0x04, "(Ctrl) BS"},                    // bit 7 dropped
        {0x53, 0x80, 0x53, 0x00, " Del"},
        {0x00, 0x00, 0x00, 0x00, ""},
        {0x29, 0x01, 0x29, 0x01, "(RightShift) `"},
        {0x2B, 0x02, 0x2B, 0x02, "(LeftShift) \\"},
        {0x4A, 0x03, 0x4A, 0x03, "(RightShift)(LeftShift) Minus"},
        {0x01, 0x40, 0x01, 0x40, "(CapsLock) ESC"},
        {0x1C, 0x10, 0x1C, 0x10, "(ScrollLock) Enter"},
        {0x37, 0x20, 0x37, 0x20, "(NumLock) PrtSc"},
        {0x4C, 0x08, 0x4C, 0x08, "(Alt) 5"},
        {0x44, 0xFF, 0x44, 0x7F,
         "(RightShift)(LeftShift)(Ctrl)(Alt)(ScrollLock)(NumLock)(CapsLock) F10"},
        {0x37, 0x7F, 0x37, 0x7F,                                  // the longest: 71 characters
         "(RightShift)(LeftShift)(Ctrl)(Alt)(ScrollLock)(NumLock)(CapsLock) PrtSc"},
    };
    file("START.TXT", "x\n");
    for (const hotkey_case &c : cases) {
        config_record[SCAN] = (char)c.scan;
        config_record[SHIFT] = (char)c.shift;
        std::string what = "scan " + std::to_string(c.scan) + " shift " + std::to_string(c.shift);
        EXPECT_EQ(start(), sim_end::kept) << what;
        EXPECT_EQ(sim_console, banner(c.line)) << what;
        EXPECT_EQ(hot_scan, c.hot_scan) << what;
        EXPECT_EQ(hot_shift, c.hot_shift) << what;
    }
}

// A second start while a copy is resident: only the banner, and the copy's
// suspension lifted when it carries the same record.
TEST_F(StartupTest, SecondStart) {
    const struct {
        const char *what;
        int place;              // byte of the resident copy's record that differs, or -1
        uint8_t scan;           // our hot-key scan code
        bool recognised;
    } cases[] = {
        {"same record", -1, 0x0E, true},
        {"other box colour", 17, 0x0E, false},
        {"other open mark", 14, 0x0E, false},
        {"other shift mask", SHIFT, 0x0E, false},
        {"shift keys alone, other mask", SHIFT, 0x00, true},   // the signature ends at the 0
    };
    for (const auto &c : cases) {
        for (uint16_t was_suspended : {0, 1}) {
            std::string what = std::string(c.what) + (was_suspended ? ", suspended" : "");
            root = temp_dir();
            file("START.TXT", "x\n");
            // Set before the record is copied below, so that the two records differ only in the
            // byte at place.
            config_record[SCAN] = (char)c.scan;
            boot();
            char other[CONFIG_SIZE];
            copy_bytes(config_record, other, CONFIG_SIZE);
            // Flipping one bit guarantees a different value whatever the byte holds. With scan
            // code 0 in byte 19, a change in byte 20 lies past the end of the signature and the
            // copy is still recognised.
            if (c.place >= 0) other[c.place] ^= 0x01;
            uint16_t copy = sim_add_copy(other, was_suspended);
            quiet = 1;
            int reads = sim_dos_reads;
            sim_end end = sim_run(startup_sequence);
            if (c.recognised) {
                EXPECT_EQ(end, sim_end::exited) << what;
                EXPECT_EQ(sim_exit_code, 0) << what;
                // Scan code 0 has no key name, which leaves only the shift part of the line.
                EXPECT_EQ(sim_console, banner(c.scan ? "(Ctrl) BS" : "(Ctrl)") +
                                           (was_suspended ? WOKEN : "")) << what;
                EXPECT_EQ(sim_copy_suspended(copy), 0) << what;
                EXPECT_EQ(sim_dos_reads, reads) << what << ": nothing loaded";
            } else {
                EXPECT_EQ(end, sim_end::kept) << what;
                // A copy with another record is left as it was, and this start becomes resident
                // itself.
                EXPECT_EQ(sim_copy_suspended(copy), was_suspended) << what;
            }
        }
    }
}

}  // namespace
