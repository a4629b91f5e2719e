// The message box as the user sees it while it waits for a key, the screen
// left behind, critical-error messages and the "Please Wait" notice.
#include "tests/support.h"
#include "display/display.h"
#include "docs/docs.h"
#include "viewer/viewer.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>

namespace {

// Runs the message box and the wait notice on a simulated PC and compares the screen before,
// during and after. error_box() returns only once a key has come, so a test cannot look at the box
// from outside: on_poll(), hooked into the idle poll by SetUp(), copies the screen into shown and
// shown_attrs and later types the closing key. A test that opens another box must first set polls
// back to 0, or the old picture stays and no key is typed.
constexpr uint8_t TEXT = 0x1B, STATUS = 0x20, BOX = 0x4A;
// 27 characters long; the widths and columns expected below count on it.
const std::string SUFFIX = " -- HIT ANY KEY TO CONTINUE";

// What the screen showed while the box waited, taken at the first empty
// keyboard poll after the box went up; the key that closes the box is
// typed at the third poll.
std::string shown;
// 80 attributes to a row, row after row, without the separator that screen_dump() puts after each
// row's text.
std::vector<uint8_t> shown_attrs;
// How far the port log had grown when the wait began, which tells the beep's writes from later
// ones.
size_t ports_at_wait;
int polls;

// The count goes up before the second test, so the picture is taken on the first call and the key
// typed on the third. Later calls do nothing, which leaves exactly one key for each reset of
// polls.
void on_poll() {
    if (polls++ == 0) {
        shown = screen_dump();
        shown_attrs.clear();
        for (int r = 0; r < 25; r++)
            for (int c = 0; c < 80; c++) shown_attrs.push_back(sim_attr(r, c));
        ports_at_wait = sim_ports.size();
    }
    if (polls == 3) sim_key(sim_ch('q'));
}

// A row takes 81 characters in the dump, its 80 columns and a separator, so row 12 starts at 972.
std::string shown_row(int r) { return shown.substr(r * 81, 80); }
uint8_t shown_attr(int r, int c) { return shown_attrs[r * 80 + c]; }

struct MsgBoxTest : ::testing::Test {
    // Attributes go into the high byte, as a screen cell holds its character in the low one.
    void SetUp() override {
        sim_reset();
        detect_adapter();
        text_attr = TEXT << 8;
        status_attr = STATUS << 8;
        box_attr = BOX << 8;
        quiet = 0;
        // A recognisable screen under the box.
        for (int i = 0; i < SCREEN_CELLS; i++) shadow_screen[i] = (uint16_t)(((i % 7 + 1) << 8) | ('a' + i % 26));
        // Shadow and video memory start out equal. Each row begins two letters further on than the
        // one above (80 is 3 * 26 + 2), so shifted text shows up, and the attributes run from 1 to
        // 7, so none can be taken for BOX.
        video_put(shadow_screen, 0, SCREEN_BYTES);
        polls = 0;
        shown.clear();
        sim_idle_hook = on_poll;
    }
    // Without this the hook would go on typing keys into tests outside the fixture.
    void TearDown() override { sim_idle_hook = nullptr; }
    // The message on row 12 between the frame's blanks.
    static std::string message(int left, int len) { return shown_row(12).substr(left + 2, len); }
};

}  // namespace

// 40 characters are centred at (80 - 40) / 2 = 20, the frame's left column. A blank follows, the
// text fills columns 22 to 61, then come another blank and the right edge at 63: 44 columns in
// all.
TEST_F(MsgBoxTest, FortyCharacterMessageGeometry) {
    std::string before = screen_dump();
    error_box("X", 6);                              // "X: seek error" + suffix = 40
    ASSERT_FALSE(shown.empty()) << "the box never waited for a key";
    EXPECT_EQ(message(20, 40), "X: seek error" + SUFFIX);
    EXPECT_EQ(shown_row(11).substr(20, 44), "\xC9" + std::string(42, '\xCD') + "\xBB");
    EXPECT_EQ(shown_row(12).substr(20, 2), "\xBA ");
    EXPECT_EQ(shown_row(12).substr(62, 2), " \xBA");
    EXPECT_EQ(shown_row(13).substr(20, 44), "\xC8" + std::string(42, '\xCD') + "\xBC");
    for (int r = 11; r <= 13; r++) {
        for (int c = 20; c <= 63; c++) EXPECT_EQ(shown_attr(r, c), BOX) << r << "," << c;
        // The cells just outside the frame, columns 19 and 64, must still show the pattern.
        EXPECT_EQ(shown_row(r)[19], before[r * 81 + 19]);
        EXPECT_EQ(shown_row(r)[64], before[r * 81 + 64]);
    }
    EXPECT_EQ(shown_row(10), before.substr(10 * 81, 80));
    EXPECT_EQ(shown_row(14), before.substr(14 * 81, 80));
}

TEST_F(MsgBoxTest, ScreenIsExactlyAsBeforeAfterTheKey) {
    std::vector<uint16_t> cells(shadow_screen, shadow_screen + SCREEN_CELLS);
    std::vector<uint8_t> attrs;
    for (int r = 0; r < 25; r++)
        for (int c = 0; c < 80; c++) attrs.push_back(sim_attr(r, c));
    std::string before = screen_dump();
    error_box("C:\\HELP\\MISSING.TXT", ERR_NOT_FOUND);
    ASSERT_FALSE(shown.empty());
    // Proves that the box was really drawn; otherwise the comparisons after it would pass with
    // nothing done.
    EXPECT_NE(shown, before);
    EXPECT_EQ(screen_dump(), before);
    for (int r = 0; r < 25; r++)
        for (int c = 0; c < 80; c++) ASSERT_EQ(sim_attr(r, c), attrs[r * 80 + c]) << r << "," << c;
    // The shadow must match as well as the video memory, since later drawing starts from it.
    EXPECT_EQ(std::vector<uint16_t>(shadow_screen, shadow_screen + SCREEN_CELLS), cells);
}

// The place in the list is the error number. Number 23 has an empty text and is left out of the
// loop; error_text() still returns it as it is.
TEST_F(MsgBoxTest, EveryErrorText) {
    const char *texts[] = {
        "write-protected diskette", "unknown unit", "drive not ready", "unknown command",
        "data error (CRC)", "bad request structure length", "seek error", "unknown media type",
        "sector not found", "printer out of paper", "write error", "read error",
        "general failure", "bad File Allocation Table", "file not found", "close error",
        "unknown error", "device name", "no such directory", "invalid drive",
        "not enough memory", "no such drive", "program terminated", "",
        "too many open files", "access denied", "cannot be removed: a later program hooked in",
    };
    for (int i = 0; i <= 26; i++) {
        if (i == 23) continue;
        SCOPED_TRACE(i);
        polls = 0;
        error_box("A", (int16_t)i);
        // (the subject goes only where the whole stays under 74 characters)
        std::string text = texts[i];
        // Only text 26 loses its subject: 3 + 44 + 27 is 74, not below it, so 71 characters are
        // shown from column 4. "A: seek error" comes to 40 and keeps it.
        std::string want = (3 + text.size() + SUFFIX.size() < 74 ? "A: " : "") + text + SUFFIX;
        int left = (80 - (int)want.size()) / 2;
        EXPECT_EQ(message(left, (int)want.size()), want);
    }
    EXPECT_STREQ(error_text(23), "");
}

TEST_F(MsgBoxTest, OutOfRangeIndexShowsUnknownError) {
    // Number 23 lies within the list, but its text is empty, so the box treats it like the numbers
    // outside: below 0, above 26 and the lowest an int16_t can hold.
    for (int16_t index : {(int16_t)23, (int16_t)27, (int16_t)-1, (int16_t)1000, (int16_t)-32768}) {
        SCOPED_TRACE(index);
        polls = 0;
        error_box("FILE.TXT", index);
        std::string want = "FILE.TXT: unknown error" + SUFFIX;
        EXPECT_EQ(message((80 - (int)want.size()) / 2, (int)want.size()), want);
    }
}

// The limit comes from the frame, whose right edge stands at left + length + 3. With 73 characters
// that is 3 + 73 + 3 = 79, the last column; with 74 it would be 80, off the row. A subject of 34
// gives 34 + 2 + 37 = 73 and stays, one of 35 gives 74 and is dropped whole, not shortened.
TEST_F(MsgBoxTest, SubjectKeptBelow74CharactersOnly) {
    // "seek error" + suffix is 37; the subject and ": " add 2 + its length.
    struct { int subject; std::string want_start; int len; } cases[] = {
        {34, std::string(34, 'S') + ": seek error", 73},
        {35, "seek error", 37},
        {200, "seek error", 37},
        {5000, "seek error", 37},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.subject);
        polls = 0;
        std::string subject(c.subject, 'S');
        error_box(subject.c_str(), 6);
        int left = (80 - c.len) / 2;
        EXPECT_EQ(message(left, c.len), c.want_start + SUFFIX);
        EXPECT_EQ(shown_row(11)[left], '\xC9');
        EXPECT_EQ(shown_row(11)[left + c.len + 3], '\xBB');
        // msg_text must hold the shown message alone, even after a subject of 5000 characters.
        EXPECT_EQ(strlen(msg_text), (size_t)c.len);
    }
}

TEST_F(MsgBoxTest, LongestSubjectBoxSpansColumns3To79) {
    error_box(std::string(34, 'S').c_str(), 6);
    EXPECT_EQ(shown_row(12).substr(3, 77), "\xBA " + std::string(34, 'S') + ": seek error" + SUFFIX + " \xBA");
    EXPECT_NE(shown_attr(12, 2), BOX);
}

// Every text a box can show, under every subject length up to beyond the
// longest name: the whole frame stands on rows 11-13 within the 80 columns,
// and nothing else on the screen changes (a box too wide wraps its right
// edge into the next rows).
TEST_F(MsgBoxTest, EveryMessageFitsTheScreen) {
    // Taken once for all the boxes: each must put the screen back completely, or the next
    // comparison fails.
    std::string before = screen_dump();
    for (int i = 0; i < ERR_COUNT; i++) {
        if (i == ERR_EMPTY_SUBJECT) continue;
        for (int n = 0; n <= NAME_SIZE + 10; n++) {
            SCOPED_TRACE(testing::Message() << "text " << i << ", subject of " << n);
            polls = 0;
            std::string subject(n, 'S');
            error_box(subject.c_str(), (int16_t)i);
            ASSERT_FALSE(shown.empty());
            // The length is read back from msg_text, because it depends on whether the subject was
            // kept.
            int len = (int)strlen(msg_text), left = (80 - len) / 2, right = left + len + 3;
            ASSERT_LE(right, 79) << msg_text;
            EXPECT_EQ(shown_row(11).substr(left, len + 4), "\xC9" + std::string(len + 2, '\xCD') + "\xBB");
            EXPECT_EQ(shown_row(12).substr(left, len + 4), "\xBA " + std::string(msg_text) + " \xBA");
            EXPECT_EQ(shown_row(13).substr(left, len + 4), "\xC8" + std::string(len + 2, '\xCD') + "\xBC");
            for (int r = 0; r < 25; r++) {
                std::string row = shown_row(r), was = before.substr(r * 81, 80);
                if (r < 11 || r > 13) {
                    ASSERT_EQ(row, was) << "row " << r;
                } else {
                    // On the frame's own rows only the columns left of it and right of it are
                    // compared.
                    ASSERT_EQ(row.substr(0, left), was.substr(0, left)) << "row " << r;
                    ASSERT_EQ(row.substr(right + 1), was.substr(right + 1)) << "row " << r;
                }
            }
            ASSERT_EQ(screen_dump(), before);
        }
    }
}

TEST_F(MsgBoxTest, BeepsDropsTypeAheadThenWaitsForAKey) {
    // Had the box taken one of these keys, no empty poll would have come and shown would be empty.
    sim_keys({sim_ch('a'), sim_ext(0x48), sim_ch('b')});  // typed before the box
    error_box("X", 6);
    ASSERT_FALSE(shown.empty()) << "the box took a typed-ahead key instead of waiting";
    EXPECT_GE(polls, 3);
    EXPECT_EQ(sim_key_count(), 0);                         // the closing key was taken
    // The three tones (54 writes to port 61h) were all sounded before the wait.
    int speaker_writes = 0;
    // Stops at the mark set by the first poll, so a tone sounded during the wait would be missing
    // from the count.
    for (size_t i = 0; i < ports_at_wait; i++)
        if (sim_ports[i].port == 0x61 && sim_ports[i].out) speaker_writes++;
    EXPECT_EQ(speaker_writes, 54);
}

// The key that closes the box counts as the user's last key for the idle
// return to the start document.
TEST_F(MsgBoxTest, ClosingKeyRestartsTheIdleClock) {
    sim_tick_count = 1000;
    last_key_time = 0;
    error_box("X", 6);
    EXPECT_GE(polls, 3);
    // Above 1000 and equal to the clock after the box: the time is that of the closing key, not of
    // the moment the box was called.
    EXPECT_GT(last_key_time, 1000u);
    EXPECT_EQ(last_key_time, sim_tick_count);
}

// The key typed beforehand must still be waiting afterwards: a quiet box neither drops type-ahead
// nor takes a key. No port is touched, so there is no beep, and the count of INT 28h, DOS's idle
// call, stands still.
TEST_F(MsgBoxTest, QuietShowsNothingAndWaitsForNothing) {
    quiet = 1;
    sim_key(sim_ch('k'));
    int copies = sim_video_copies;
    int idle = sim_int28_count;
    std::string before = screen_dump();
    error_box("X", 6);
    EXPECT_EQ(sim_video_copies, copies);
    EXPECT_EQ(screen_dump(), before);
    EXPECT_TRUE(sim_ports.empty());
    EXPECT_EQ(sim_key_count(), 1);
    EXPECT_EQ(sim_int28_count, idle);
    EXPECT_EQ(polls, 0);
}

// The registers as DOS passes them to its critical-error handler. Bit 15 of ax is clear for a disk
// error, and the low byte is then the drive, 0 for A. The low byte of di is the error code. Bit 15
// of dev_attr marks a character device.
struct CritCase {
    const char *what;
    uint16_t ax, di, dev_attr;
    std::string want;
};

TEST_F(MsgBoxTest, CriticalErrors) {
    // Disk errors name the drive and ignore dev_attr: ax 0x0001 with di 2 gives "B: drive not
    // ready". With bit 15 of ax set, a block device gives the File Allocation Table text whatever
    // di holds, and a character device the text for its code, 9 being the printer's. Here nothing
    // stands before the colon in either.
    const CritCase cases[] = {
        {"disk error on B", 0x0001, 2, 0x0000, "B: drive not ready"},
        {"disk error on A, write-protected", 0x0100, 0, 0x8000, "A: write-protected diskette"},
        {"disk error, code out of range", 0x0002, 0xFFFF, 0x0000, "C: unknown error"},
        {"block device, not a disk error", 0x8000, 2, 0x0000, ": bad File Allocation Table"},
        {"character device", 0x8000, 9, 0x8000, ": printer out of paper"},
        {"character device, code out of range", 0x8000, 40, 0xC000, ": unknown error"},
    };
    for (const CritCase &c : cases) {
        SCOPED_TRACE(c.what);
        polls = 0;
        // The attribute word is put at 9000:0004, the very address crit_dev is given, before the
        // box reads it.
        poke_word(0x9000, 0x0004, c.dev_attr);
        crit_dev = {0x0004, 0x9000};
        crit_ax = c.ax;
        crit_di = c.di;
        crit_error_box();
        std::string want = c.want + SUFFIX;
        EXPECT_EQ(message((80 - (int)want.size()) / 2, (int)want.size()), want);
    }
}

// Row 2, column 5, 4 rows by 6 columns: the frame covers rows 2 to 5 and columns 5 to 10, and its
// inside is cleared to blanks in the box's attribute. The dots at columns 4 and 11 and on row 6
// show that it goes no further.
TEST(DrawBox, SingleFrameForOtherStyles) {
    sim_reset();
    fill_cells(0x0700 | '.', shadow_screen, SCREEN_CELLS);
    draw_box(2, 5, 4, 6, 0x3100, 1);
    const char *rows[] = {"\xDA\xC4\xC4\xC4\xC4\xBF", "\xB3    \xB3", "\xB3    \xB3", "\xC0\xC4\xC4\xC4\xC4\xD9"};
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 6; c++)
            EXPECT_EQ(*cell_at((int16_t)(2 + r), (int16_t)(5 + c)), 0x3100 | (uint8_t)rows[r][c]) << r << "," << c;
    EXPECT_EQ(*cell_at(2, 4), 0x0700 | '.');
    EXPECT_EQ(*cell_at(2, 11), 0x0700 | '.');
    EXPECT_EQ(*cell_at(6, 5), 0x0700 | '.');
}

TEST_F(MsgBoxTest, PleaseWaitBlinksAndGoesAway) {
    // Each column shows its own last digit, so a notice put back one column off would be seen.
    for (int c = 0; c < 80; c++) *cell_at(STATUS_ROW, (int16_t)c) = (uint16_t)((STATUS << 8) | ('0' + c % 10));
    video_put(shadow_screen, 0, SCREEN_BYTES);
    std::vector<uint16_t> cells(shadow_screen, shadow_screen + SCREEN_CELLS);
    std::string before = screen_dump();
    for (int16_t q : {0, 1}) {                      // the notice does not look at quiet
        SCOPED_TRACE(q);
        quiet = q;
        // The notice may copy only its own 11 cells of 2 bytes, 22 in all, not the whole row.
        long bytes = sim_video_bytes;
        wait_notice(1);
        std::string row = sim_row_text(STATUS_ROW);
        // 11 characters centred on the status row: (80 - 11) / 2 is 34, so they end at column 44.
        EXPECT_EQ(row.substr(34, 11), "Please Wait");
        EXPECT_EQ(row.substr(0, 34), before.substr(24 * 81, 34));
        EXPECT_EQ(row.substr(45), before.substr(24 * 81 + 45, 35));
        // Bit 7 of an attribute makes the text blink: 0x20 becomes 0xA0.
        for (int c = 34; c <= 44; c++) EXPECT_EQ(sim_attr(STATUS_ROW, c), STATUS | 0x80);
        EXPECT_EQ(sim_attr(STATUS_ROW, 33), STATUS);
        EXPECT_EQ(sim_video_bytes, bytes + 22);
        // The notice goes to video memory only. The shadow keeps the status row underneath, the
        // picture that must be back after wait_notice(0).
        EXPECT_EQ(std::vector<uint16_t>(shadow_screen, shadow_screen + SCREEN_CELLS), cells);
        wait_notice(0);
        EXPECT_EQ(screen_dump(), before);
        for (int c = 34; c <= 44; c++) EXPECT_EQ(sim_attr(STATUS_ROW, c), STATUS);
    }
}
