// POPCFG, the host tool, run as a user would: the settings line it prints,
// the record bytes it writes, and every refusal leaving the file as it was.
#include "tests/support.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

namespace {

std::string build_dir() {
    const char *b = getenv("POPHELP_BUILD");
    return b ? b : ".";
}

// Binary mode keeps CR LF and all other bytes as they are. A file that cannot be opened gives an
// empty string and no error, so callers that depend on a file check for that themselves.
std::string slurp(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Makes one shell word of any argument, since the tests pass characters such as <, |, ; and
// backslash. Inside single quotes only the quote itself is special: it closes the string, adds an
// escaped quote and opens the string again, so a'b becomes 'a'\''b'.
std::string quoted(const std::string &a) {
    std::string q = "'";
    for (char c : a) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

struct run_result {
    int code;
    std::string out;
};

// Runs popcfg in dir with the arguments.
run_result popcfg(const std::string &dir, const std::vector<std::string> &args) {
    std::string cmd = "cd " + quoted(dir) + " && " + build_dir() + "/tools/popcfg/popcfg";
    for (const std::string &a : args) cmd += " " + quoted(a);
    // Standard output is redirected first and standard error then joins it, so both end up in the
    // file. In the reverse order error messages would go to the terminal and the exact comparisons
    // of the output would miss them.
    cmd += " >" + quoted(dir + "/out") + " 2>&1";
    int status = system(cmd.c_str());
    // If the shell did not end normally the code is -1, which matches neither the 0 nor the 1 the
    // tests expect.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(dir + "/out")};
}

// The seven settings bytes: marks, colours, scan code, shift mask.
using settings = std::string;
// Bytes 0 and 1 are the marks, 2 to 4 the colours, 5 the scan code and 6 the shift mask. The
// length is given explicitly because a setting can be zero, as the scan code is for a hot key of
// shift keys alone, and a plain C string would end there.
const settings shipped("<>\x1B\x4A\x20\x0E\x04", 7);

// 14 characters of signature, 7 settings and a closing zero, 22 bytes in all. The zero belongs to
// the record: a file with another value there is refused as damaged.
std::string record(const settings &s) { return "resident start" + s + std::string(1, '\0'); }

// A small stand-in for a PopHelp program: varied bytes around the record.
std::string program(const std::string &rec, size_t at = 300, size_t size = 900) {
    std::string bytes(size, '\0');
    // The i >> 8 term changes the filler from one 256-byte block to the next. Without it the bytes
    // would repeat every 256, and data moved by a whole block could go unnoticed.
    for (size_t i = 0; i < size; i++) bytes[i] = (char)(i * 37 + (i >> 8));
    // Overwrites rather than inserts, so the size stays as asked while the record fits before the
    // end. Two programs built with the same position and size differ only in their records.
    return bytes.replace(at, rec.size(), rec);
}

std::string settings_line(const std::string &words) { return words + "\r\n"; }

// DOS wraps a line of 80 columns and adds an empty one: every line of
// POPCFG's output fits in 79, and ends in CR LF.
void expect_lines_fit(const std::string &out) {
    size_t at = 0;
    while (at < out.size()) {
        size_t end = out.find("\r\n", at);
        ASSERT_NE(end, std::string::npos) << "a line without CR LF: " << out.substr(at);
        EXPECT_LE(end - at, 79u) << out.substr(at, end - at);
        at = end + 2;
    }
}

// Names a case in test reports, cut to 60 characters because some arguments are over 100 long.
std::string joined(const std::vector<std::string> &args) {
    std::string s;
    for (const std::string &a : args) s += " " + a;
    return s.empty() ? "(no arguments)" : s.substr(0, 60);
}

// ---------------------------------------------------------------- good arguments
struct good_case {
    std::vector<std::string> args;
    // The seven bytes expected in the record afterwards, including those the arguments did not
    // touch.
    settings written;
    std::string line;    // what it prints: the settings afterwards
};

const std::string ship_line = "COLORS=1B,4A,20 MARKS=3C,3E";

const good_case good_cases[] = {
    {{}, shipped, "KEY=Ctrl+BS " + ship_line},
    {{"POPHELP.COM"}, shipped, "KEY=Ctrl+BS " + ship_line},
    {{"KEY=Alt+H"}, settings("<>\x1B\x4A\x20\x23\x08", 7), "KEY=Alt+H " + ship_line},
    {{"key=ctrl+alt+f10"}, settings("<>\x1B\x4A\x20\x44\x0C", 7), "KEY=Ctrl+Alt+F10 " + ship_line},
    {{"KEY=LeftShift+RightShift"}, settings("<>\x1B\x4A\x20\x00\x03", 7),
     "KEY=RightShift+LeftShift " + ship_line},
    {{"KEY=CapsLock+NumLock+ScrollLock+Alt+Del"}, settings("<>\x1B\x4A\x20\x53\x78", 7),
     "KEY=Alt+ScrollLock+NumLock+CapsLock+Del " + ship_line},
    // F1-F10 type nothing: alone or with Shift they make a hot key.
    {{"KEY=F10"}, settings("<>\x1B\x4A\x20\x44\x00", 7), "KEY=F10 " + ship_line},
    {{"KEY=F1"}, settings("<>\x1B\x4A\x20\x3B\x00", 7), "KEY=F1 " + ship_line},
    {{"KEY=LeftShift+F9"}, settings("<>\x1B\x4A\x20\x43\x02", 7), "KEY=LeftShift+F9 " + ship_line},
    {{"KEY=H+Alt"}, settings("<>\x1B\x4A\x20\x23\x08", 7), "KEY=Alt+H " + ship_line},
    {{"KEY=LeftShift+Ctrl+H"}, settings("<>\x1B\x4A\x20\x23\x06", 7), "KEY=LeftShift+Ctrl+H " + ship_line},
    // The longer names the help texts use, taken for the banner's.
    {{"KEY=Ctrl+Backspace"}, shipped, "KEY=Ctrl+BS " + ship_line},
    {{"key=CTRL+backspace"}, shipped, "KEY=Ctrl+BS " + ship_line},
    {{"KEY=Alt+Escape"}, settings("<>\x1B\x4A\x20\x01\x08", 7), "KEY=Alt+ESC " + ship_line},
    {{"KEY=Alt+Esc"}, settings("<>\x1B\x4A\x20\x01\x08", 7), "KEY=Alt+ESC " + ship_line},
    {{"KEY=Ctrl+Return"}, settings("<>\x1B\x4A\x20\x1C\x04", 7), "KEY=Ctrl+Enter " + ship_line},
    {{"KEY=Alt+Insert"}, settings("<>\x1B\x4A\x20\x52\x08", 7), "KEY=Alt+Ins " + ship_line},
    {{"KEY=Ctrl+Delete"}, settings("<>\x1B\x4A\x20\x53\x04", 7), "KEY=Ctrl+Del " + ship_line},
    // Near the keys the BIOS acts on, but not them.
    {{"KEY=Alt+Del"}, settings("<>\x1B\x4A\x20\x53\x08", 7), "KEY=Alt+Del " + ship_line},
    {{"KEY=Ctrl+PrtSc"}, settings("<>\x1B\x4A\x20\x37\x04", 7), "KEY=Ctrl+PrtSc " + ship_line},
    {{"KEY=Alt+ScrollLock"}, settings("<>\x1B\x4A\x20\x00\x18", 7), "KEY=Alt+ScrollLock " + ship_line},
    {{"KEY=Alt+NumLock+F5"}, settings("<>\x1B\x4A\x20\x3F\x28", 7), "KEY=Alt+NumLock+F5 " + ship_line},
    {{"KEY=Ctrl+5"}, settings("<>\x1B\x4A\x20\x06\x04", 7), "KEY=Ctrl+5 " + ship_line},
    {{"KEY=Alt+Minus"}, settings("<>\x1B\x4A\x20\x4A\x08", 7), "KEY=Alt+Minus " + ship_line},
    {{"KEY=Ctrl+-"}, settings("<>\x1B\x4A\x20\x0C\x04", 7), "KEY=Ctrl+- " + ship_line},
    {{"KEY=Alt+\\"}, settings("<>\x1B\x4A\x20\x2B\x08", 7), "KEY=Alt+\\ " + ship_line},
    {{"KEY=Alt+`"}, settings("<>\x1B\x4A\x20\x29\x08", 7), "KEY=Alt+` " + ship_line},
    {{"KEY=Ctrl+BS"}, shipped, "KEY=Ctrl+BS " + ship_line},
    {{"COLORS=70,0f,1E"}, settings("<>\x70\x0F\x1E\x0E\x04", 7),
     "KEY=Ctrl+BS COLORS=70,0F,1E MARKS=3C,3E"},
    {{"mono"}, settings("<>\x07\x70\x0F\x0E\x04", 7), "KEY=Ctrl+BS COLORS=07,70,0F MARKS=3C,3E"},
    {{"MARKS=[]"}, settings("[]\x1B\x4A\x20\x0E\x04", 7), "KEY=Ctrl+BS COLORS=1B,4A,20 MARKS=[]"},
    {{"MARKS=ae,AF"}, settings("\xAE\xAF\x1B\x4A\x20\x0E\x04", 7),
     "KEY=Ctrl+BS COLORS=1B,4A,20 MARKS=AE,AF"},
    {{"MARKS=<|"}, settings("<|\x1B\x4A\x20\x0E\x04", 7), "KEY=Ctrl+BS COLORS=1B,4A,20 MARKS=3C,7C"},
    {{"MARKS=3C,3E"}, shipped, "KEY=Ctrl+BS " + ship_line},
    {{"COLORS=9F,4A,20", "POPHELP.COM", "KEY=Ctrl+Alt+Ins", "MARKS={}"},
     settings("{}\x9F\x4A\x20\x52\x0C", 7), "KEY=Ctrl+Alt+Ins COLORS=9F,4A,20 MARKS={}"},
    // The British spelling is taken as well.
    {{"COLOURS=70,0F,1E"}, settings("<>\x70\x0F\x1E\x0E\x04", 7),
     "KEY=Ctrl+BS COLORS=70,0F,1E MARKS=3C,3E"},
    // Bright text on its own colour's background, and blinking text: seen.
    {{"COLORS=99,F0,8F"}, settings("<>\x99\xF0\x8F\x0E\x04", 7),
     "KEY=Ctrl+BS COLORS=99,F0,8F MARKS=3C,3E"},
    // Signs of the upper half of the PC character set make marks too.
    {{"MARKS=AE,AF"}, settings("\xAE\xAF\x1B\x4A\x20\x0E\x04", 7),
     "KEY=Ctrl+BS COLORS=1B,4A,20 MARKS=AE,AF"},
    // A settings line too wide for the screen goes on, indented, on the
    // next; given back, its words set the same.
    {{"KEY=RightShift+LeftShift+Alt+ScrollLock+NumLock+CapsLock+PgDn"}, settings("<>\x1B\x4A\x20\x51\x7B", 7),
     "KEY=RightShift+LeftShift+Alt+ScrollLock+NumLock+CapsLock+PgDn COLORS=1B,4A,20\r\n  MARKS=3C,3E"},
};

// GoogleTest finds this overload through the namespace of good_case, so it has to stay in the same
// one. A failure then names the arguments instead of dumping the bytes of the struct.
void PrintTo(const good_case &c, std::ostream *os) { *os << joined(c.args); }

struct popcfg_good : ::testing::TestWithParam<good_case> {};

// Only the record's seven settings change, and the line it prints, given
// back to it on a fresh copy, writes the same bytes again.
TEST_P(popcfg_good, writes_the_record_and_prints_the_settings) {
    const good_case &c = GetParam();
    std::string dir = temp_dir(), before = program(record(shipped));
    write_file(dir, "POPHELP.COM", before);
    run_result r = popcfg(dir, c.args);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out, settings_line(c.line));
    expect_lines_fit(r.out);
    std::string after = slurp(dir + "/POPHELP.COM");
    EXPECT_EQ(after, program(record(c.written)));

    std::string again = temp_dir();
    write_file(again, "POPHELP.COM", before);
    std::vector<std::string> words;
    std::istringstream line(c.line);
    for (std::string w; line >> w;) words.push_back(w);
    run_result back = popcfg(again, words);
    EXPECT_EQ(back.code, 0) << back.out;
    EXPECT_EQ(slurp(again + "/POPHELP.COM"), after) << "given back: " << c.line;
}

INSTANTIATE_TEST_SUITE_P(table, popcfg_good, ::testing::ValuesIn(good_cases));

// ---------------------------------------------------------------- refusals
struct bad_case {
    std::vector<std::string> args;
    // The text without the "POPCFG: " in front and the CR LF behind, which the test adds.
    std::string message;
};

std::string unreadable(const std::string &colour) {
    return colour + " is unreadable: text and background in one colour";
}
const std::string not_a_mark = "no letter, digit, blank or control character can be a mark";

const bad_case bad_cases[] = {
    {{"FOO=1"}, "FOO=1: unknown setting"},
    {{"COLOURS=1B,4A,20", "COLORS=1B,4A,20"}, "COLORS= given twice"},
    {{"KEY=Alt+H", "KEY=Ctrl+BS"}, "KEY= given twice"},
    {{"key=Alt+H", "Key=Alt+H"}, "Key= given twice"},
    {{"COLORS=1B,4A,20", "COLORS=1B,4A,20"}, "COLORS= given twice"},
    {{"MARKS=[]", "marks=[]"}, "marks= given twice"},
    {{"MONO", "mono"}, "mono given twice"},
    {{"MONO", "COLORS=1B,4A,20"}, "MONO and COLORS= both set the colours"},
    {{"COLORS=1B,4A,20", "MONO"}, "MONO and COLORS= both set the colours"},
    {{"POPHELP.COM", "OTHER.COM"}, "OTHER.COM: unknown setting, or a second file name"},
    {{"KEY=Ctrl+A+B"}, "KEY=Ctrl+A+B: more than one key besides the shift keys"},
    {{"KEY=F1+F2"}, "KEY=F1+F2: more than one key besides the shift keys"},
    {{"KEY=Ctrl+Space"}, "KEY=Ctrl+Space: no key is named Space; POPCFG /? lists the names"},
    {{"KEY=(Ctrl)+BS"}, "KEY=(Ctrl)+BS: no key is named (Ctrl); POPCFG /? lists the names"},
    {{"KEY=Ctrl+Shift"}, "KEY=Ctrl+Shift: no key is named Shift; POPCFG /? lists the names"},
    {{"KEY=Alt+Back"}, "KEY=Alt+Back: no key is named Back; POPCFG /? lists the names"},
    {{"KEY=Ctrl+F11"}, "KEY=Ctrl+F11: no key is named F11; POPCFG /? lists the names"},
    // A key that types (or moves the cursor) needs Ctrl or Alt: without, it
    // could no longer be typed anywhere once PopHelp is resident.
    {{"KEY=H"}, "KEY=H: you could no longer type H without Ctrl or Alt"},
    {{"KEY=h", "MONO"}, "KEY=h: you could no longer type h without Ctrl or Alt"},
    {{"KEY=LeftShift+H"}, "KEY=LeftShift+H: you could no longer type H without Ctrl or Alt"},
    {{"KEY=H+RightShift"}, "KEY=H+RightShift: you could no longer type H without Ctrl or Alt"},
    {{"KEY=Enter"}, "KEY=Enter: you could no longer type Enter without Ctrl or Alt"},
    {{"KEY=Esc"}, "KEY=Esc: you could no longer type Esc without Ctrl or Alt"},
    {{"KEY=Tab"}, "KEY=Tab: you could no longer type Tab without Ctrl or Alt"},
    {{"KEY=Backspace"}, "KEY=Backspace: you could no longer type Backspace without Ctrl or Alt"},
    {{"KEY=LeftShift+BS"}, "KEY=LeftShift+BS: you could no longer type BS without Ctrl or Alt"},
    {{"KEY=5"}, "KEY=5: you could no longer type 5 without Ctrl or Alt"},
    {{"KEY=/"}, "KEY=/: you could no longer type / without Ctrl or Alt"},
    {{"KEY=Up"}, "KEY=Up: you could no longer type Up without Ctrl or Alt"},
    {{"KEY=NumLock+Home"}, "KEY=NumLock+Home: you could no longer type Home without Ctrl or Alt"},
    {{"KEY=Plus"}, "KEY=Plus: you could no longer type Plus without Ctrl or Alt"},
    // Keys the BIOS acts on itself, before PopHelp could take them: no hot key.
    {{"KEY=Ctrl+Alt+Del"}, "KEY=Ctrl+Alt+Del: the BIOS restarts the PC on it"},
    {{"KEY=Alt+Ctrl+Delete"}, "KEY=Alt+Ctrl+Delete: the BIOS restarts the PC on it"},
    {{"KEY=LeftShift+Ctrl+Alt+Del"}, "KEY=LeftShift+Ctrl+Alt+Del: the BIOS restarts the PC on it"},
    {{"KEY=Ctrl+ScrollLock"}, "KEY=Ctrl+ScrollLock: the BIOS takes it for Ctrl+Break"},
    {{"KEY=ScrollLock+Ctrl+F3"}, "KEY=ScrollLock+Ctrl+F3: the BIOS takes it for Ctrl+Break"},
    {{"KEY=Ctrl+NumLock"}, "KEY=Ctrl+NumLock: the BIOS takes it for Pause"},
    {{"KEY=NumLock+Ctrl+H"}, "KEY=NumLock+Ctrl+H: the BIOS takes it for Pause"},
    {{"KEY=PrtSc"}, "KEY=PrtSc: the BIOS prints the screen on it"},
    {{"KEY=LeftShift+PrtSc"}, "KEY=LeftShift+PrtSc: the BIOS prints the screen on it"},
    {{"KEY=RightShift+PrtSc"}, "KEY=RightShift+PrtSc: the BIOS prints the screen on it"},
    {{"KEY=Alt+PrtSc"}, "KEY=Alt+PrtSc: the BIOS takes it for SysRq"},
    {{"KEY=Ctrl+Alt+PrtSc"}, "KEY=Ctrl+Alt+PrtSc: the BIOS takes it for SysRq"},
    {{"KEY=Alt+alt"}, "KEY=Alt+alt: alt is named twice"},
    {{"KEY="}, "KEY=: names no key"},
    {{"KEY=+H"}, "KEY=+H: a key name is missing"},
    {{"KEY=Ctrl++"}, "KEY=Ctrl++: a key name is missing"},
    {{"COLORS=1B,4A"}, "COLORS=1B,4A: three colours of two hex digits, as COLORS=1B,4A,20"},
    {{"COLORS=1B,4A,2G"}, "COLORS=1B,4A,2G: three colours of two hex digits, as COLORS=1B,4A,20"},
    {{"COLORS=1B,4A,200"}, "COLORS=1B,4A,200: three colours of two hex digits, as COLORS=1B,4A,20"},
    {{"COLORS=1B;4A;20"}, "COLORS=1B;4A;20: three colours of two hex digits, as COLORS=1B,4A,20"},
    {{"COLORS="}, "COLORS=: three colours of two hex digits, as COLORS=1B,4A,20"},
    {{"COLORS=00,4A,20"}, "COLORS=00,4A,20: " + unreadable("00")},
    {{"COLORS=1B,00,20"}, "COLORS=1B,00,20: " + unreadable("00")},
    {{"COLORS=1B,4A,00"}, "COLORS=1B,4A,00: " + unreadable("00")},
    // Text of its background's colour shows nothing either, in each place.
    {{"COLORS=11,4A,20"}, "COLORS=11,4A,20: " + unreadable("11")},
    {{"COLORS=1B,44,20"}, "COLORS=1B,44,20: " + unreadable("44")},
    {{"COLORS=1B,4A,77"}, "COLORS=1B,4A,77: " + unreadable("77")},
    {{"colors=1b,4a,f7"}, "colors=1b,4a,f7: " + unreadable("f7")},
    {{"COLORS=80,4A,20"}, "COLORS=80,4A,20: " + unreadable("80")},
    {{"MARKS=00,3E"}, "MARKS=00,3E: " + not_a_mark},
    {{"MARKS=3C,00"}, "MARKS=3C,00: " + not_a_mark},
    // Letters and digits would make links of plain words.
    {{"MARKS=ab"}, "MARKS=ab: " + not_a_mark},
    {{"MARKS=[Z"}, "MARKS=[Z: " + not_a_mark},
    {{"MARKS=0]"}, "MARKS=0]: " + not_a_mark},
    {{"MARKS=39,3E"}, "MARKS=39,3E: " + not_a_mark},
    {{"MARKS=3C,61"}, "MARKS=3C,61: " + not_a_mark},
    {{"MARKS=<<"}, "MARKS=<<: the two marks are the same"},
    {{"MARKS=3c,3C"}, "MARKS=3c,3C: the two marks are the same"},
    {{"MARKS=20,3E"}, "MARKS=20,3E: " + not_a_mark},
    {{"MARKS=<\x1F"}, "MARKS=<\x1F: " + not_a_mark},
    {{"MARKS=01,3E"}, "MARKS=01,3E: " + not_a_mark},
    {{"MARKS=3C,7F"}, "MARKS=3C,7F: " + not_a_mark},
    {{"MARKS=<"}, "MARKS=<: two characters, or two hex bytes as MARKS=3C,3E"},
    {{"MARKS=<>>"}, "MARKS=<>>: two characters, or two hex bytes as MARKS=3C,3E"},
    {{"MARKS=3C3E"}, "MARKS=3C3E: two characters, or two hex bytes as MARKS=3C,3E"},
    {{"MARKS=3C,3E,"}, "MARKS=3C,3E,: two characters, or two hex bytes as MARKS=3C,3E"},
    {{"MARKS="}, "MARKS=: two characters, or two hex bytes as MARKS=3C,3E"},
    // A good setting before a bad one is not written either.
    {{"KEY=Alt+H", "COLORS=1B,4A,00"}, "COLORS=1B,4A,00: " + unreadable("00")},
    {{"MONO", "KEY=H"}, "KEY=H: you could no longer type H without Ctrl or Alt"},
    {{"NOFILE.COM"}, "NOFILE.COM: cannot open"},
    {{"NOFILE.COM", "KEY=Alt+H"}, "NOFILE.COM: cannot open"},
    {{"/dev/null", "KEY=Alt+H"}, "/dev/null: a device, not a file"},
    {{"KEY=Alt+H", std::string(120, 'X')}, "command line too long"},
    // The longest refusal, a word that fills the command line quoted twice,
    // is all there, over lines that fit the screen.
    {{"KEY=" + std::string(122, 'Q')},
     "KEY=" + std::string(67, 'Q') + "\r\n  " + std::string(55, 'Q') + ": no key is named " +
         std::string(4, 'Q') + "\r\n  " + std::string(77, 'Q') + "\r\n  " + std::string(41, 'Q') +
         "; POPCFG /? lists the names"},
    // A refusal too wide for the screen is broken at a blank.
    {{"KEY=CapsLock+NumLock+ScrollLock+Del"},
     "KEY=CapsLock+NumLock+ScrollLock+Del: you could no longer type Del\r\n"
     "  without Ctrl or Alt"},
};

void PrintTo(const bad_case &c, std::ostream *os) { *os << joined(c.args); }

struct popcfg_bad : ::testing::TestWithParam<bad_case> {};

TEST_P(popcfg_bad, refuses_with_one_line_and_leaves_the_file) {
    const bad_case &c = GetParam();
    std::string dir = temp_dir(), before = program(record(shipped));
    write_file(dir, "POPHELP.COM", before);
    run_result r = popcfg(dir, c.args);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "POPCFG: " + c.message + "\r\n");
    expect_lines_fit(r.out);
    EXPECT_EQ(slurp(dir + "/POPHELP.COM"), before);
}

INSTANTIATE_TEST_SUITE_P(table, popcfg_bad, ::testing::ValuesIn(bad_cases));

// ---------------------------------------------------------------- the file
struct file_case {
    // The file's whole content, and the message that follows its name.
    std::string bytes, message;
};

const std::string rec = record(shipped);
// One case puts the second record at 4000, far from the first at 300, so the search may not stop
// at the first one found. The cut file ends 17 bytes into the record, after the 14 of the
// signature and 3 settings. In the last damaged one the closing zero is a 01.
const file_case file_cases[] = {
    {program("resident stop"), "not a PopHelp program (no configuration record)"},
    {program(rec + "..." + rec), "holds two configuration records"},
    {program(rec, 300, 5000).replace(4000, rec.size(), rec), "holds two configuration records"},
    {program(rec).substr(0, 300 + 17), "its configuration record is damaged"},
    {program("resident start<>\x1B\x4A\x20\x0E\x04\x01"), "its configuration record is damaged"},
    {"", "not a PopHelp program (no configuration record)"},
};

void PrintTo(const file_case &c, std::ostream *os) { *os << c.message << " (" << c.bytes.size() << " bytes)"; }

struct popcfg_file : ::testing::TestWithParam<file_case> {};

TEST_P(popcfg_file, refuses_a_file_without_one_whole_record) {
    const file_case &c = GetParam();
    // Without arguments the tool would just show the settings, with MONO it would write them; the
    // refusal has to be the same for both.
    for (const std::vector<std::string> &args : {std::vector<std::string>{}, {"MONO"}}) {
        std::string dir = temp_dir();
        write_file(dir, "POPHELP.COM", c.bytes);
        run_result r = popcfg(dir, args);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out, "POPCFG: POPHELP.COM: " + c.message + "\r\n");
        EXPECT_EQ(slurp(dir + "/POPHELP.COM"), c.bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(table, popcfg_file, ::testing::ValuesIn(file_cases));

// The file is read in pieces: a record across the boundary of two, or far
// beyond 64 KiB, is found all the same.
TEST(popcfg, finds_the_record_anywhere_in_a_large_file) {
    // The offsets lie around multiples of 2048. At 2048 - 7 the signature is split in half, at -
    // 13 only its last character falls behind the boundary, at - 14 it ends exactly there and the
    // settings follow, and at - 15 the settings themselves are split. At 4096 - 1 a single byte
    // lies in front. 70000 is past 65536, so the position does not fit in 16 bits.
    for (size_t at : {2048 - 7, 2048 - 13, 2048 - 14, 2048 - 15, 2048 + 2048 - 13, 2048 + 2048 - 1, 70000}) {
        std::string dir = temp_dir(), before = program(rec, at, 80000);
        write_file(dir, "PROG.COM", before);
        run_result r = popcfg(dir, {"PROG.COM", "KEY=Alt+H"});
        EXPECT_EQ(r.code, 0) << "at " << at << ": " << r.out;
        // The expected program is built with the same position and size, so settings written at a
        // wrong offset show up wherever they land.
        EXPECT_EQ(slurp(dir + "/PROG.COM"), program(record(settings("<>\x1B\x4A\x20\x23\x08", 7)), at, 80000))
            << "at " << at;
    }
}

// /? explains every setting on one screen: with the command typed above it
// and the prompt after it, 25 lines.
TEST(popcfg, usage_on_slash_question_mark) {
    std::string dir = temp_dir();
    run_result r = popcfg(dir, {"/?"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out.substr(0, r.out.find("\r\n")), "POPCFG [file] [KEY=keys] [COLORS=tt,bb,ss] [MARKS=oc] [MONO]");
    expect_lines_fit(r.out);
    size_t lines = 0;
    for (size_t at = r.out.find("\r\n"); at != std::string::npos; at = r.out.find("\r\n", at + 2)) lines++;
    EXPECT_LE(lines, 23u) << r.out;
    // Each setting where a line begins, with what it takes.
    for (const char *said : {"\r\nKEY= ", "\r\nCOLORS= page text, message box (and selected link), status line: two hex\r\n"
                             "digits each, background then text: 0 black 1 blue 2 green 3 cyan 4 red\r\n"
                             "5 magenta 6 brown 7 white; +8 makes the text bright, the background blink.\r\n",
                             "\r\nMARKS= the characters that open and close a link: two characters, as\r\n"
                             "MARKS=[], or two hex bytes, as MARKS=3C,3E; no letter, digit or blank.\r\n",
                             "\r\nMONO sets the colours for a monochrome screen: COLORS=07,70,0F.\r\n",
                             "(file:\r\nPOPHELP.COM in this directory unless named)",
                             "The BIOS acts first on Ctrl+Alt+Del, Ctrl+ScrollLock (Break), Ctrl+NumLock\r\n"
                             "(Pause), PrtSc, Shift+PrtSc and Alt+PrtSc (SysRq): these are not taken.\r\n"})
        EXPECT_NE(r.out.find(said), std::string::npos) << said << "\nin:\n" << r.out;
    // What MONO says it sets is what it sets.
    write_file(dir, "POPHELP.COM", program(record(shipped)));
    EXPECT_EQ(popcfg(dir, {"MONO"}).out, "KEY=Ctrl+BS COLORS=07,70,0F MARKS=3C,3E\r\n");
}

// ---------------------------------------------------------------- START.TXT beside it
struct links_case {
    const char *what;
    std::string start;          // START.TXT beside POPHELP.COM; "" for none
    std::vector<std::string> args;
    std::string said;           // after the settings line
};

std::string screen_image(const std::vector<std::pair<int, std::string>> &rows) {
    std::string s;
    for (int i = 0; i < 2000; i++) s += std::string(" \x07", 2);
    for (const auto &r : rows)
        for (size_t i = 0; i < r.second.size(); i++) s[(r.first * 80 + i) * 2] = r.second[i];
    return s;
}

const links_case links_cases[] = {
    {"an index of <> links, marks []", "Index\r\n<ONE.TXT> and <TWO.TXT>\r\n<THREE.TXT 2 5>\r\n", {"MARKS=[]"},
     "START.TXT: the new marks no longer see 3 of its 3 links\r\n"},
    {"one link", "<ONE.TXT>\r\n", {"MARKS={}"}, "START.TXT: the new marks no longer see 1 of its 1 link\r\n"},
    {"as hex bytes", "<ONE.TXT>\n<TWO.TXT>\n", {"MARKS=AE,AF"},
     "START.TXT: the new marks no longer see 2 of its 2 links\r\n"},
    // Links the new marks also make are not lost.
    {"written for both", "See [OTHER.TXT], not <OTHER.TXT>.\r\n<LOST.TXT>\r\n", {"MARKS=[]"},
     "START.TXT: the new marks no longer see 1 of its 2 links\r\n"},
    {"rewritten before", "[ONE.TXT] [TWO.TXT]\r\n", {"MARKS=[]"}, ""},
    // An open mark without a close mark on its line is no link.
    {"no close mark on the line", "a < b\r\nc > d\r\n", {"MARKS=[]"}, ""},
    {"no START.TXT", "", {"MARKS=[]"}, ""},
    {"the same marks", "<ONE.TXT>\r\n", {"MARKS=3C,3E"}, ""},
    {"marks not changed", "<ONE.TXT>\r\n", {"KEY=Alt+H"}, ""},
    // A screen image's links are on its rows, in the character bytes.
    {"a screen image", screen_image({{0, "<ONE.TXT>"}, {3, "x <TWO.TXT> <THREE.TXT>"}, {24, "<FOUR.TXT>"}}),
     {"MARKS=[]"}, "START.TXT: the new marks no longer see 4 of its 4 links\r\n"},
};

void PrintTo(const links_case &c, std::ostream *os) { *os << c.what; }

struct popcfg_links : ::testing::TestWithParam<links_case> {};

// The change is made all the same (exit code 0): the warning says what to mend.
TEST_P(popcfg_links, says_how_many_links_of_start_txt_the_new_marks_lose) {
    const links_case &c = GetParam();
    std::string dir = temp_dir();
    write_file(dir, "POPHELP.COM", program(record(shipped)));
    if (!c.start.empty()) write_file(dir, "START.TXT", c.start);
    run_result r = popcfg(dir, c.args);
    EXPECT_EQ(r.code, 0) << r.out;
    ASSERT_NE(r.out.find("\r\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.substr(r.out.find("\r\n") + 2), c.said);
    if (!c.start.empty()) {
        EXPECT_EQ(slurp(dir + "/START.TXT"), c.start);
    }
}

INSTANTIATE_TEST_SUITE_P(table, popcfg_links, ::testing::ValuesIn(links_cases));

// The START.TXT beside the file named, in another directory.
TEST(popcfg, looks_at_start_txt_beside_the_file_it_changes) {
    std::string dir = temp_dir(), sub = dir + "/HELP";
    ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
    write_file(sub, "POPHELP.COM", program(record(shipped)));
    write_file(sub, "START.TXT", "<A.TXT> <B.TXT>\r\n");
    write_file(dir, "START.TXT", "no links here\r\n");
    run_result r = popcfg(dir, {"HELP/POPHELP.COM", "MARKS=[]"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "KEY=Ctrl+BS COLORS=1B,4A,20 MARKS=[]\r\n"
                     "HELP/START.TXT: the new marks no longer see 2 of its 2 links\r\n");
}

std::string lower(std::string s) {
    // tolower is undefined for negative values other than EOF, and a char above 7F can be
    // negative, hence the cast.
    for (char &c : s) c = (char)tolower((unsigned char)c);
    return s;
}

// The names /? lists under "KEY=", as the user reads them.
std::vector<std::string> listed_key_names() {
    std::string out = popcfg(temp_dir(), {"/?"}).out;
    std::vector<std::string> names;
    // The leading CR LF finds KEY= at the start of a line only, so the "[KEY=keys]" in the usage
    // line does not match.
    size_t at = out.find("\r\nKEY=");
    // An empty list is no success: the size check in takes_every_key_name_it_lists fails on it.
    if (at == std::string::npos) return names;
    // Skips the CR LF in front of KEY= and then the rest of that line, which leaves the position
    // at the first line of names.
    at = out.find("\r\n", at + 2) + 2;
    // The names are on lines indented by two blanks, and the first line without them ends the
    // list. The loop relies on each such line ending in CR LF.
    while (out.compare(at, 2, "  ") == 0) {
        size_t end = out.find("\r\n", at);
        std::istringstream line(out.substr(at, end - at));
        for (std::string w; line >> w;) names.push_back(w);
        at = end + 2;
    }
    return names;
}

// Every name /? lists makes a hot key with Ctrl (Alt for Ctrl itself).
TEST(popcfg, takes_every_key_name_it_lists) {
    std::vector<std::string> names = listed_key_names();
    ASSERT_GT(names.size(), 80u);
    for (const char *n : {"Ctrl", "Alt", "LeftShift", "CapsLock", "ESC", "BS", "Backspace", "Q", "F10",
                              "PgDn", "Minus", "Del", "\\", "`"})
        EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n << " is not listed";
    for (const std::string &n : names) {
        std::string dir = temp_dir();
        write_file(dir, "POPHELP.COM", program(record(shipped)));
        // Ctrl with Scroll Lock or Num Lock is the BIOS's Break and Pause.
        bool alt = n == "Ctrl" || n == "ScrollLock" || n == "NumLock";
        run_result r = popcfg(dir, {(alt ? "KEY=Alt+" : "KEY=Ctrl+") + n});
        EXPECT_EQ(r.code, 0) << n << ": " << r.out;
    }
}

// Every key the user's texts name (README, the help set's key list and set-up
// page, the package's README.TXT) is listed by /? and taken by KEY=.
TEST(popcfg, takes_every_key_name_the_help_texts_use) {
    const char *src = getenv("POPHELP_SOURCE");
    ASSERT_TRUE(src);
    std::set<std::string> used;
    std::regex chord("\\b(?:(?:Ctrl|Alt)\\+)+([A-Za-z0-9]+)\\b");
    for (const char *file : {"README.md", "helpset/HELP.TXT", "helpset/SETUP.TXT", "dist/README.TXT"}) {
        std::string text = slurp(std::string(src) + "/" + file);
        ASSERT_FALSE(text.empty()) << file;
        for (std::sregex_iterator m(text.begin(), text.end(), chord), end; m != end; ++m) used.insert((*m)[1]);
    }
    // The keys HELP.TXT names alone, in its key column.
    std::string help = slurp(std::string(src) + "/helpset/HELP.TXT");
    for (const char *k : {"PgDn", "PgUp", "Home", "End", "Down", "Up", "Enter", "Right", "Left", "F1", "Esc"}) {
        EXPECT_TRUE(std::regex_search(help, std::regex(std::string("\\b") + k + "\\b"))) << k;
        used.insert(k);
    }
    EXPECT_TRUE(used.count("Backspace"));
    // What the BIOS does on keys, named where the texts say POPCFG refuses them.
    for (const char *bios : {"Break", "Pause", "SysRq"}) used.erase(bios);
    std::set<std::string> listed;
    for (const std::string &n : listed_key_names()) listed.insert(lower(n));
    for (const std::string &k : used) {
        EXPECT_TRUE(listed.count(lower(k))) << k << " is not listed by /?";
        std::string dir = temp_dir();
        write_file(dir, "POPHELP.COM", program(record(shipped)));
        bool alt = k == "ScrollLock" || k == "NumLock";
        run_result r = popcfg(dir, {(alt ? "KEY=Alt+" : "KEY=Ctrl+") + k});
        EXPECT_EQ(r.code, 0) << k << ": " << r.out;
    }
}

// ---------------------------------------------------------------- the programs of the build
std::string dos_file(const std::string &name) { return build_dir() + "/dos/" + name; }

TEST(popcfg_build, shows_the_shipped_settings_of_pophelp_com) {
    std::string dir = temp_dir();
    // Works on a copy, so the program in the build directory stays untouched for the other tests.
    write_file(dir, "POPHELP.COM", slurp(dos_file("POPHELP.COM")));
    run_result r = popcfg(dir, {});
    EXPECT_EQ(r.code, 0);
    // The same settings as the shipped constant, so this also ties the made-up records of the
    // tests above to the real program.
    EXPECT_EQ(r.out, "KEY=Ctrl+BS COLORS=1B,4A,20 MARKS=3C,3E\r\n");
}

// CFGVAR.COM is POPHELP.COM rebuilt with these settings (cmake/popcfg.cmake):
// POPCFG turns the one into the other, and back.
TEST(popcfg_build, writes_what_a_rebuild_with_the_settings_has) {
    std::string dir = temp_dir(), shipped_com = slurp(dos_file("POPHELP.COM"));
    std::string rebuilt = slurp(dos_file("CFGVAR.COM"));
    ASSERT_FALSE(rebuilt.empty());
    // If the two programs were equal, the comparisons below would pass even when POPCFG wrote
    // nothing.
    ASSERT_NE(rebuilt, shipped_com);
    write_file(dir, "POPHELP.COM", shipped_com);
    run_result r = popcfg(dir, {"KEY=Ctrl+Alt+F10", "COLORS=70,0F,1E", "MARKS=[]"});
    EXPECT_EQ(r.code, 0) << r.out;
    // Compared inside EXPECT_TRUE, so a mismatch prints one line; EXPECT_EQ would print the
    // contents of both programs.
    EXPECT_TRUE(slurp(dir + "/POPHELP.COM") == rebuilt) << "differs from CFGVAR.COM";
    // Runs on the file just changed, so all seven settings have to be set back. The marks are
    // given as hex this time, and the result must still match byte for byte.
    r = popcfg(dir, {"KEY=Ctrl+BS", "COLORS=1B,4A,20", "MARKS=3C,3E"});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(slurp(dir + "/POPHELP.COM") == shipped_com) << "differs from POPHELP.COM";
}

// POPCFG's own files hold no signature text, so it never takes itself for
// a PopHelp program.
TEST(popcfg_build, refuses_its_own_programs) {
    // Covers both forms of the tool, the DOS program and the host one. A signature stored in one
    // piece in either would be found by the search.
    for (std::string path : {dos_file("POPCFG.COM"), build_dir() + "/tools/popcfg/popcfg"}) {
        std::string dir = temp_dir(), bytes = slurp(path);
        // An empty file gets the same refusal, so a missing program would otherwise pass
        // unnoticed.
        ASSERT_FALSE(bytes.empty()) << path;
        write_file(dir, "SELF.COM", bytes);
        run_result r = popcfg(dir, {"SELF.COM", "MONO"});
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out, "POPCFG: SELF.COM: not a PopHelp program (no configuration record)\r\n");
        EXPECT_TRUE(slurp(dir + "/SELF.COM") == bytes);
    }
}

}  // namespace
