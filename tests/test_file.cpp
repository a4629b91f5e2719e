// The buffered file layer: line rules, the subdirectory fallback, devices,
// buffering, and every failure with its message box.
#include "tests/docs_fixture.h"
#include <sys/stat.h>

using namespace docs_test;

namespace {

// Runs the buffered file layer on files in a scratch directory and on the simulated printer.
// file_open gives a block or null, the read and write calls work through that block's 4096-byte
// buffer, and file_close writes out what is left and gives the DOS handle back. Tests arm a DOS
// failure by operation and call number, then check the result, the messages collected in boxes and
// the count of open handles. Where a test boots again between cases, it does so to start from a
// fresh machine.
struct FileTest : machine {
    // Every line of name as file_read_line returns it, read into a buffer of
    // exactly size bytes (so the sanitizer sees any overrun).
    std::vector<std::string> lines_of(const char *name, int16_t size = 256) {
        std::vector<std::string> out;
        file_block *f = file_open(name, OPEN_READ);
        if (!f) {
            ADD_FAILURE() << "cannot open " << name;
            return out;
        }
        std::vector<char> buf(size);
        // The bound turns a reader that never reports the end into a failed comparison instead of
        // a hang. The longest text in these tests has 2049 lines.
        for (int guard = 0; guard < 20000; guard++) {
            int16_t n = file_read_line(buf.data(), size, f);
            // The count includes the terminating NUL, so an empty line gives 1 and 0 is left to
            // mean the end of the text.
            if (n == 0) break;
            EXPECT_EQ(buf[n - 1], 0) << "line not terminated";
            // The length is passed along because a line may contain NUL bytes, at which a plain C
            // string would be cut.
            out.emplace_back(buf.data(), n - 1);
        }
        file_close(f);
        return out;
    }
};

struct line_case {
    const char *what;
    std::string bytes;
    std::vector<std::string> lines;
};

TEST_F(FileTest, LineRules) {
    const std::string x255 = repeat('x', 255);
    // After 2047 two-byte lines, "b" is byte 4095 and the CR is byte 4096, the last in the buffer.
    // Whether an LF belongs to that CR is known only after the next fill; taking it for a line end
    // of its own would add an empty line.
    const std::string a_lines = [] {
        std::string s;
        for (int i = 0; i < 2047; i++) s += "a\n";
        return s;
    }();          // 4094 bytes: the next line's end straddles the buffer boundary
    const std::vector<std::string> a2047(2047, "a");
    auto with = [](std::vector<std::string> v, std::initializer_list<std::string> more) {
        v.insert(v.end(), more);
        return v;
    };
    // Tabs fill with blanks to the next multiple of 8: "ab" gets six, and eight characters get a
    // full eight more. A line holds at most 255 characters, and what follows is read and dropped
    // up to the line end, not returned as another line. So a tab at column 253 wants three blanks,
    // gets two, and "yyy" is lost.
    const line_case cases[] = {
        {"empty file", "", {}},
        {"only a line end", "\r\n", {""}},
        {"CR LF, lone CR, lone LF", "one\r\ntwo\rthree\nfour", {"one", "two", "three", "four"}},
        {"CR CR LF makes an empty line", "a\r\r\nb", {"a", "", "b"}},
        {"last line without line end", "abc", {"abc"}},
        {"tab at the start", "\tx\n", {"        x"}},
        {"tab mid-stop", "ab\tc", {"ab      c"}},
        {"tab one before a stop", "1234567\t8", {"1234567 8"}},
        {"tab on a stop", "12345678\t9", {"12345678        9"}},
        {"Ctrl-Z at a line start ends the text", "a\n\x1A" "b\n", {"a"}},
        {"Ctrl-Z within a line ends the line", "ab\x1A" "cd\n", {"ab", "cd"}},
        {"300 characters are cut at 255", repeat('x', 300) + "\nnext", {x255, "next"}},
        {"255 characters and CR LF", x255 + "\r\nz", {x255, "z"}},
        {"256 characters", repeat('x', 256) + "\nz", {x255, "z"}},
        {"long last line without end", repeat('x', 300), {x255}},
        {"10,000 characters", repeat('y', 10000) + "\r\nz", {repeat('y', 255), "z"}},
        {"tab at column 253 gives two blanks", repeat('x', 253) + "\tyyy\nz", {repeat('x', 253) + "  ", "z"}},
        {"NUL and high bytes kept", std::string("a\0b\xFF\x80\xDB\n", 7), {std::string("a\0b\xFF\x80\xDB", 6)}},
        {"CR LF across the buffer boundary", a_lines + "b\r\nc", with(a2047, {"b", "c"})},
        {"lone CR at the buffer's end", a_lines + "b\rc", with(a2047, {"b", "c"})},
    };
    for (const line_case &c : cases) {
        file("T.TXT", c.bytes);
        EXPECT_EQ(lines_of("T.TXT"), c.lines) << c.what;
        EXPECT_EQ(sim_open_handles(), 0) << c.what;
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(FileTest, SmallBufferKeepsItsBound) {
    // Six bytes hold five characters and the NUL, so "fgh", the tab and "ij" are skipped and the
    // next line is "k". In the second text the tab wants six blanks and only three fit.
    file("T.TXT", "abcdefgh\tij\nk");
    EXPECT_EQ(lines_of("T.TXT", 6), (std::vector<std::string>{"abcde", "k"}));
    file("T.TXT", "ab\tcdef\n");
    EXPECT_EQ(lines_of("T.TXT", 6), (std::vector<std::string>{"ab   "}));
}

TEST_F(FileTest, ReadsOnBehindCtrlZ) {
    file("T.TXT", "a\n\x1A" "b\n");
    file_block *f = file_open("T.TXT", OPEN_READ);
    ASSERT_NE(f, nullptr);
    char buf[256];
    EXPECT_EQ(file_read_line(buf, 256, f), 2);
    // The Ctrl-Z is consumed although the call returns 0, so the end it marks does not last. A
    // caller that wants the text to stop there must stop at the first 0.
    EXPECT_EQ(file_read_line(buf, 256, f), 0);
    EXPECT_EQ(file_read_line(buf, 256, f), 2);
    EXPECT_STREQ(buf, "b");
    EXPECT_EQ(file_read_line(buf, 256, f), 0);
    file_close(f);
}

TEST_F(FileTest, OneDosReadPer4096Bytes) {
    std::string data;
    // Stepping by 7 runs through all 256 byte values, so the data includes 1Ah and FFh. file_getc
    // must pass both on: Ctrl-Z has a meaning only when reading lines.
    for (int i = 0; i < 9000; i++) data += (char)(i * 7);
    file("BIG.DAT", data);
    file_block *f = file_open("BIG.DAT", OPEN_READ);
    ASSERT_NE(f, nullptr);
    int reads = sim_dos_reads;
    std::string got;
    std::vector<int> reads_at;          // DOS reads done after bytes 1, 4096, 4097, 8193
    // The 16-bit result keeps a byte FFh, returned as 255, apart from the -1 for the end.
    for (int16_t c; (c = file_getc(f)) != -1;) {
        got += (char)c;
        size_t n = got.size();
        if (n == 1 || n == 4096 || n == 4097 || n == 8193) reads_at.push_back(sim_dos_reads - reads);
    }
    EXPECT_EQ(got, data);
    // The 9000 bytes arrive in reads of 4096, 4096 and 808, and a new read happens only when a
    // byte beyond the buffer is asked for.
    EXPECT_EQ(reads_at, (std::vector<int>{1, 1, 2, 3}));
    EXPECT_EQ(sim_dos_reads - reads, 4) << "one more read finds the end";
    EXPECT_EQ(file_getc(f), -1);
    EXPECT_EQ(sim_dos_reads - reads, 5) << "at the end every call tries again";
    EXPECT_EQ(file_close(f), 1);
    EXPECT_EQ(sim_open_handles(), 0);
}

TEST_F(FileTest, EmptyFileGivesEndAtOnce) {
    file("E.TXT", "");
    file_block *f = file_open("E.TXT", OPEN_READ);
    ASSERT_NE(f, nullptr);
    // Reaching the end is a successful fill with a count of 0; a result of 0 is kept for a read
    // that failed.
    EXPECT_EQ(file_fill(f), 1);
    EXPECT_EQ(f->count, 0);
    EXPECT_EQ(file_getc(f), -1);
    file_close(f);
}

TEST_F(FileTest, UngetcGivesBackOneByte) {
    file("U.TXT", "xy");
    file_block *f = file_open("U.TXT", OPEN_READ);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(file_getc(f), 'x');
    file_ungetc('x', f);
    EXPECT_EQ(file_getc(f), 'x');
    EXPECT_EQ(file_getc(f), 'y');
    EXPECT_EQ(file_getc(f), -1);
    // A caller can thus hand back whatever file_getc returned, without checking for the end first.
    file_ungetc(-1, f);                  // nothing to give back
    EXPECT_EQ(file_getc(f), -1);
    file_close(f);
}

// ---------------------------------------------------------------- the fallback
struct fallback_case {
    const char *name;
    const char *on_disk;    // where the file lies (host path), or null
    bool found;
    const char *box;        // message when not found
};

// The subdirectory tried is the first three characters of the name, so START.TXT is looked for as
// STA\START.TXT. "AB" is too short, "A.TXT" has a dot among its first three, and a name with a
// drive or directory is taken as it stands. A miss shows one box even when two places were tried.
TEST_F(FileTest, SubdirectoryFallback) {
    const std::string long_name = repeat('L', 96) + ".TXT";
    const std::string long_box = "file not found";   // too long a subject is left out
    const fallback_case cases[] = {
        {"START.TXT", "STA/START.TXT", true, nullptr},
        {"HELP.TXT", "HEL/HELP.TXT", true, nullptr},
        {"ABC", "ABC/ABC", true, nullptr},
        {"abc.txt", "ABC/ABC.TXT", true, nullptr},
        {"AB", "AB/AB", false, "AB: file not found"},
        {"A.TXT", "A.T/A.TXT", false, "A.TXT: file not found"},
        {"DOCS\\START.TXT", "DOC/DOCS/START.TXT", false, "DOCS\\START.TXT: file not found"},
        {"C:START.TXT", nullptr, false, "C:START.TXT: file not found"},
        {"XYZ.TXT", nullptr, false, "XYZ.TXT: file not found"},
        {long_name.c_str(), nullptr, false, long_box.c_str()},
    };
    for (const fallback_case &c : cases) {
        // A new root for each row keeps files of earlier rows from being found; ABC and ABC.TXT,
        // for instance, share the subdirectory ABC.
        std::string dir = temp_dir();
        root = dir;
        boot();
        if (c.on_disk) file(c.on_disk, "from the subdirectory\n");
        file_block *f = file_open(c.name, OPEN_READ);
        EXPECT_EQ(f != nullptr, c.found) << c.name;
        if (f) {
            char buf[256];
            // The text has 21 characters, and the NUL makes 22.
            EXPECT_EQ(file_read_line(buf, 256, f), 22) << c.name;
            EXPECT_STREQ(doc_file.name, c.name) << "the name passed in, not the path";
            file_close(f);
            EXPECT_TRUE(boxes.empty()) << c.name;
        } else {
            EXPECT_EQ(boxes, std::vector<std::string>{c.box}) << c.name;
        }
        EXPECT_EQ(sim_open_handles(), 0) << c.name;
    }
}

TEST_F(FileTest, CurrentDirectoryComesFirst) {
    file("START.TXT", "here\n");
    file("STA/START.TXT", "below\n");
    char buf[256];
    file_block *f = file_open("START.TXT", OPEN_READ);
    ASSERT_NE(f, nullptr);
    file_read_line(buf, 256, f);
    // Both files exist, so this line shows that the subdirectory is tried only after the plain
    // name fails.
    EXPECT_STREQ(buf, "here");
    file_close(f);
}

// Whether file_open made a second open call: a critical error armed for it
// reaches DOS's own handler only if it does.
TEST_F(FileTest, FallbackTriedOnlyWhereItApplies) {
    const std::string long_name = repeat('L', 90);
    const struct { const char *name; bool tried; } cases[] = {
        {"XYZ.TXT", true},  {"ABC", true},          {"AB", false},  {"A.TXT", false},
        {".TXT", false},    {"C:START.TXT", false}, {"DOCS\\START.TXT", false},
        {"\\START.TXT", false}, {long_name.c_str(), false},
    };
    for (const auto &c : cases) {
        boot();
        // Our own INT 24h handler is not installed here, so the error on the second open is
        // counted as a prompt of DOS's.
        sim_crit(sim_op::open, 2, 0x0002, 2, 0x0000);
        EXPECT_EQ(file_open(c.name, OPEN_READ), nullptr) << c.name;
        EXPECT_EQ(sim_dos_crit_prompts, c.tried ? 1 : 0) << c.name;
        // For the names without a second try the fault is still armed and could hit a later open.
        sim_clear_faults();
    }
}

// ---------------------------------------------------------------- devices
TEST_F(FileTest, DevicesRefusedForReading) {
    for (const char *dev : {"CON", "NUL", "LPT1", "PRN"}) {
        boot();
        // DOS opens a device name like a file, so the refusal comes after the open, from asking
        // what the handle refers to. That is why there is a handle to close.
        EXPECT_EQ(file_open(dev, OPEN_READ), nullptr) << dev;
        EXPECT_EQ(boxes, std::vector<std::string>{std::string(dev) + ": device name"});
        EXPECT_EQ(sim_open_handles(), 0) << dev << ": the refused handle is closed";
    }
}

TEST_F(FileTest, DirectoryRefused) {
    // The directory is made on the host directly, under a name that looks like a file's.
    mkdir((root + "/DOCS.TXT").c_str(), 0755);
    EXPECT_EQ(file_open("DOCS.TXT", OPEN_READ), nullptr);
    EXPECT_EQ(boxes, std::vector<std::string>{"DOCS.TXT: file not found"});
    EXPECT_EQ(sim_open_handles(), 0);
}

TEST_F(FileTest, PrinterAcceptsWriting) {
    file_block *f = file_open("LPT1", OPEN_WRITE);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(file_put_line("Hello, printer", f), 1);
    // file_put_line adds CR LF to the text, so an empty line still sends two bytes.
    EXPECT_EQ(file_put_line("", f), 1);
    EXPECT_TRUE(sim_printer.empty()) << "nothing written before the buffer is full";
    EXPECT_EQ(file_close(f), 1);
    EXPECT_EQ(std::string(sim_printer.begin(), sim_printer.end()), "Hello, printer\r\n\r\n");
    EXPECT_EQ(sim_open_handles(), 0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(FileTest, WritesOutEach4096Bytes) {
    file_block *f = file_open("LPT1", OPEN_WRITE);
    ASSERT_NE(f, nullptr);
    std::string data;
    for (int i = 0; i < 10000; i++) data += (char)('A' + i % 26);
    int writes = sim_dos_writes;
    std::vector<size_t> printed_at;      // printer bytes after putc 4096, 4097, 8193
    for (size_t i = 0; i < data.size(); i++) {
        ASSERT_EQ(file_putc((uint8_t)data[i], f), 1);
        if (i + 1 == 4096 || i + 1 == 4097 || i + 1 == 8193) printed_at.push_back(sim_printer.size());
    }
    // The byte that fills the buffer does not write it out; the next one does. So nothing is
    // printed after 4096 bytes, and 4096 are after byte 4097. The last 1808 of the 10000 go out in
    // the third write, at the close.
    EXPECT_EQ(printed_at, (std::vector<size_t>{0, 4096, 8192}));
    EXPECT_EQ(file_close(f), 1);
    EXPECT_EQ(sim_dos_writes - writes, 3);
    EXPECT_EQ(std::string(sim_printer.begin(), sim_printer.end()), data);
}

// ---------------------------------------------------------------- failures
TEST_F(FileTest, OpenFailure) {
    file("ABC.TXT", "x");
    // Only the first open is made to fail. The second, for ABC\ABC.TXT, is free to succeed but
    // finds no such file.
    sim_fail(sim_op::open, 1);
    EXPECT_EQ(file_open("ABC.TXT", OPEN_READ), nullptr);
    EXPECT_EQ(boxes, std::vector<std::string>{"ABC.TXT: file not found"});
    EXPECT_EQ(sim_open_handles(), 0);
}

TEST_F(FileTest, ReadFailure) {
    file("R.TXT", "some text\n");
    file_block *f = file_open("R.TXT", OPEN_READ);
    ASSERT_NE(f, nullptr);
    sim_fail(sim_op::read, 1);
    // file_getc returns -1 for a failed read as well as for the end; the box is what tells them
    // apart here.
    EXPECT_EQ(file_getc(f), -1);
    EXPECT_EQ(boxes, std::vector<std::string>{"R.TXT: read error"});
    EXPECT_EQ(file_getc(f), 's') << "the next call tries again";
    EXPECT_EQ(file_close(f), 1);
    EXPECT_EQ(sim_open_handles(), 0);
}

TEST_F(FileTest, WriteFailures) {
    // A failed and a short write at close: reported, and the handle still closed.
    for (bool short_write : {false, true}) {
        boot();
        file_block *f = file_open("LPT1", OPEN_WRITE);
        ASSERT_NE(f, nullptr);
        file_put_line("hello", f);
        // DOS reports a short write as a success with a smaller count, so the count has to be
        // compared. Here 2 of the 7 bytes of "hello" and CR LF are taken.
        if (short_write) sim_short_write(1, 2);
        else sim_fail(sim_op::write, 1);
        // The result speaks for the close alone: lost data shows in the box, not in the return
        // value.
        EXPECT_EQ(file_close(f), 1);
        EXPECT_EQ(boxes, std::vector<std::string>{"LPT1: write error"});
        EXPECT_EQ(sim_printer.size(), short_write ? 2u : 0u);
        EXPECT_EQ(sim_open_handles(), 0);
    }
}

TEST_F(FileTest, FullBufferThatCannotBeWritten) {
    file_block *f = file_open("LPT1", OPEN_WRITE);
    ASSERT_NE(f, nullptr);
    for (int i = 0; i < 4096; i++) ASSERT_EQ(file_putc('x', f), 1);
    sim_fail(sim_op::write, 1);
    // The 4097th byte forces the write. When that fails, 'y' is not stored either, as the
    // printer's final contents show.
    EXPECT_EQ(file_putc('y', f), 0);
    EXPECT_EQ(boxes, std::vector<std::string>{"LPT1: write error"});
    EXPECT_EQ(file_put_line("z", f), 1) << "the buffer is free again";
    EXPECT_EQ(file_close(f), 1);
    // The bytes that could not be written are dropped, never sent again.
    EXPECT_EQ(std::string(sim_printer.begin(), sim_printer.end()), "z\r\n");
}

TEST_F(FileTest, CloseFailure) {
    file("C.TXT", "x");
    file_block *f = file_open("C.TXT", OPEN_READ);
    ASSERT_NE(f, nullptr);
    sim_fail(sim_op::close, 1);
    // Unlike a failed write during the close, a failed close itself gives 0.
    EXPECT_EQ(file_close(f), 0);
    EXPECT_EQ(boxes, std::vector<std::string>{"C.TXT: close error"});
}

TEST_F(FileTest, DeviceQueryFailureCountsAsFile) {
    file("D.TXT", "x\n");
    // This is a plain error return, without a critical error, and the handle is then read as an
    // ordinary file. A critical error in the same query makes file_open fail instead.
    sim_fail(sim_op::ioctl, 1);
    file_block *f = file_open("D.TXT", OPEN_READ);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(file_getc(f), 'x');
    file_close(f);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(FileTest, QuietShowsNothing) {
    quiet = 1;
    // Comparing the count of video copies also catches a box that was drawn and taken away again.
    int copies = sim_video_copies;
    file("R.TXT", "x");
    EXPECT_EQ(file_open("MISSING.TXT", OPEN_READ), nullptr);
    EXPECT_EQ(file_open("CON", OPEN_READ), nullptr);
    file_block *f = file_open("R.TXT", OPEN_READ);
    ASSERT_NE(f, nullptr);
    sim_fail(sim_op::read, 1);
    EXPECT_EQ(file_fill(f), 0);
    EXPECT_EQ(file_close(f), 1);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(sim_video_copies, copies);
    EXPECT_EQ(sim_open_handles(), 0);
}

TEST_F(FileTest, MessagesNameTheFileAsItWasOpened) {
    // A path of 100 characters that exists, and a short name found in its
    // subdirectory: a failure names what the caller asked for, never the
    // path tried, and a name too long for the box is left out of it.
    std::string dir = repeat('D', 8), path;
    // Ten pieces of nine characters and LAST.TXT make 98 characters.
    for (int i = 0; i < 10; i++) path += dir + "\\";
    path += "LAST.TXT";
    std::string host = path;
    for (char &c : host) if (c == '\\') c = '/';
    file(host, "deep\n");
    // This file exists only below TOP, so opening plain TOPICS.TXT has to go through the fallback.
    file("TOP/TOPICS.TXT", "topics\n");
    ASSERT_GT(path.size(), 79u);
    const struct { std::string name; const char *read_box, *close_box; } cases[] = {
        {path, "read error", "close error"},
        {"TOPICS.TXT", "TOPICS.TXT: read error", "TOPICS.TXT: close error"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        file_block *f = file_open(c.name.c_str(), OPEN_READ);
        ASSERT_NE(f, nullptr);
        sim_fail(sim_op::read, 1);
        EXPECT_EQ(file_fill(f), 0);
        // Armed after the failed fill, this gives the same block a second message, which must use
        // the same name.
        sim_fail(sim_op::close, 1);
        EXPECT_EQ(file_close(f), 0);
        EXPECT_EQ(boxes, (std::vector<std::string>{c.read_box, c.close_box}));
    }
}

// ---------------------------------------------------------------- critical errors
struct crit_case {
    const char *what;
    sim_op op;
    uint16_t ax, di, dev_attr;
    const char *box;
};

TEST_F(FileTest, CriticalErrorsReportedAndFail) {
    const crit_case cases[] = {
        {"open, drive B not ready", sim_op::open, 0x0001, 2, 0x0000, "B: drive not ready"},
        {"read, data error on C", sim_op::read, 0x0002, 4, 0x0000, "C: data error (CRC)"},
        {"close, general failure on A", sim_op::close, 0x0000, 12, 0x0000, "A: general failure"},
        {"device query, block device", sim_op::ioctl, 0x8000, 7, 0x0000, ": bad File Allocation Table"},
    };
    for (const crit_case &c : cases) {
        boot();
        own_crit_handler();
        file("C.TXT", "text\n");
        sim_crit(c.op, 1, c.ax, c.di, c.dev_attr);
        file_block *f = file_open("C.TXT", OPEN_READ);
        // A critical error ends the open at once. Trying the subdirectory, or reading on after the
        // failed query, could bring the same error up again.
        if (c.op == sim_op::open || c.op == sim_op::ioctl) {
            EXPECT_EQ(f, nullptr) << c.what << ": no fallback, not read";
            EXPECT_EQ(sim_open_handles(), 0) << c.what;
        } else {
            ASSERT_NE(f, nullptr) << c.what;
            if (c.op == sim_op::read) {
                EXPECT_EQ(file_fill(f), 0) << c.what;
            }
            // As with plain errors, only a failure of the close itself gives 0; the row with the
            // read error still closes with 1.
            EXPECT_EQ(file_close(f), c.op == sim_op::close ? 0 : 1) << c.what;
        }
        // One box stands for the whole failure: the handler has named the cause, and the file
        // layer adds no "read error" or "file not found" of its own.
        EXPECT_EQ(boxes, std::vector<std::string>{c.box}) << c.what;
        EXPECT_EQ(sim_dos_crit_prompts, 0) << c.what;
        sim_clear_faults();
    }
}

TEST_F(FileTest, CriticalPrinterErrorOnWrite) {
    own_crit_handler();
    file_block *f = file_open("LPT1", OPEN_WRITE);
    ASSERT_NE(f, nullptr);
    file_put_line("page", f);
    // The top bits of ax and of the device attributes mark a character device, so code 9 is
    // reported without a drive.
    sim_crit(sim_op::write, 1, 0x8000, 9, 0x8000);
    // The flush empties the buffer although it failed, which leaves the close below with nothing
    // to write and no second error to show.
    EXPECT_EQ(file_flush(f), 0);
    EXPECT_EQ(boxes, std::vector<std::string>{": printer out of paper"});
    int writes = sim_dos_writes;
    EXPECT_EQ(file_close(f), 1);
    EXPECT_EQ(sim_dos_writes, writes) << "the close does not try the lost bytes again";
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(sim_printer.empty());
    EXPECT_EQ(sim_open_handles(), 0);
}

}  // namespace
