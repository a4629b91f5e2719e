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

// The shift mask adds up RightShift 01, LeftShift 02, Ctrl 04, Alt 08, ScrollLock 10, NumLock 20
// and CapsLock 40 (hex), so Ctrl+Alt gives 0C and Alt with the three locks 78. The names are
// printed in that order with the other key last, however they were typed: H+Alt comes back as
// Alt+H. Marks such as [] are printed as they are, but <, > and | as hex.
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
    {{"KEY=Ctrl+Alt+Delete"}, settings("<>\x1B\x4A\x20\x53\x0C", 7), "KEY=Ctrl+Alt+Del " + ship_line},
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
    {{"COLORS=9F,4A,20", "POPHELP.COM", "KEY=Ctrl+Alt+Del", "MARKS={}"},
     settings("{}\x9F\x4A\x20\x53\x0C", 7), "KEY=Ctrl+Alt+Del COLORS=9F,4A,20 MARKS={}"},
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
    std::string after = slurp(dir + "/POPHELP.COM");
    // Compares the whole file, not just the record, so a changed byte in the filler or a changed
    // length fails too.
    EXPECT_EQ(after, program(record(c.written)));

    // The second run starts from the shipped settings again, not from the file just written, so
    // the printed line alone has to carry each change.
    std::string again = temp_dir();
    write_file(again, "POPHELP.COM", before);
    std::vector<std::string> words;
    std::istringstream line(c.line);
    // Splits the line at blanks, one argument per setting. This works because no setting in the
    // table is printed with a blank inside.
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

const std::string no_black = "00 is not allowed: black on black shows nothing; use 01 to FF";

// A message quotes the word as the user typed it, and for a repeated setting the second spelling:
// key= then Key= reports "Key= given twice". Marks are compared by value, so 3c and 3C count as
// the same. On length, a single word of 4 + 122 = 126 characters still gets its own message, while
// KEY=Alt+H with 120 more characters is too long.
const bad_case bad_cases[] = {
    {{"FOO=1"}, "FOO=1: unknown setting"},
    {{"COLOURS=1B,4A,20"}, "COLOURS=1B,4A,20: unknown setting"},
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
    {{"KEY=H"}, "KEY=H: you could no longer type H: add Ctrl or Alt, as KEY=Alt+H"},
    {{"KEY=h", "MONO"}, "KEY=h: you could no longer type h: add Ctrl or Alt, as KEY=Alt+h"},
    {{"KEY=LeftShift+H"}, "KEY=LeftShift+H: you could no longer type H: add Ctrl or Alt, as KEY=Alt+H"},
    {{"KEY=H+RightShift"}, "KEY=H+RightShift: you could no longer type H: add Ctrl or Alt, as KEY=Alt+H"},
    {{"KEY=CapsLock+NumLock+ScrollLock+Del"},
     "KEY=CapsLock+NumLock+ScrollLock+Del: you could no longer type Del: add Ctrl or Alt, as KEY=Alt+Del"},
    {{"KEY=Enter"}, "KEY=Enter: you could no longer type Enter: add Ctrl or Alt, as KEY=Alt+Enter"},
    {{"KEY=Esc"}, "KEY=Esc: you could no longer type Esc: add Ctrl or Alt, as KEY=Alt+Esc"},
    {{"KEY=Tab"}, "KEY=Tab: you could no longer type Tab: add Ctrl or Alt, as KEY=Alt+Tab"},
    {{"KEY=Backspace"}, "KEY=Backspace: you could no longer type Backspace: add Ctrl or Alt, as KEY=Alt+Backspace"},
    {{"KEY=LeftShift+BS"}, "KEY=LeftShift+BS: you could no longer type BS: add Ctrl or Alt, as KEY=Alt+BS"},
    {{"KEY=5"}, "KEY=5: you could no longer type 5: add Ctrl or Alt, as KEY=Alt+5"},
    {{"KEY=/"}, "KEY=/: you could no longer type /: add Ctrl or Alt, as KEY=Alt+/"},
    {{"KEY=Up"}, "KEY=Up: you could no longer type Up: add Ctrl or Alt, as KEY=Alt+Up"},
    {{"KEY=NumLock+Home"}, "KEY=NumLock+Home: you could no longer type Home: add Ctrl or Alt, as KEY=Alt+Home"},
    {{"KEY=Plus"}, "KEY=Plus: you could no longer type Plus: add Ctrl or Alt, as KEY=Alt+Plus"},
    {{"KEY=PrtSc"}, "KEY=PrtSc: you could no longer type PrtSc: add Ctrl or Alt, as KEY=Alt+PrtSc"},
    {{"KEY=Alt+alt"}, "KEY=Alt+alt: alt is named twice"},
    {{"KEY="}, "KEY=: names no key"},
    {{"KEY=+H"}, "KEY=+H: a key name is missing"},
    {{"KEY=Ctrl++"}, "KEY=Ctrl++: a key name is missing"},
    {{"COLORS=1B,4A"}, "COLORS=1B,4A: three colours of two hex digits, as COLORS=1B,4A,20"},
    {{"COLORS=1B,4A,2G"}, "COLORS=1B,4A,2G: three colours of two hex digits, as COLORS=1B,4A,20"},
    {{"COLORS=1B,4A,200"}, "COLORS=1B,4A,200: three colours of two hex digits, as COLORS=1B,4A,20"},
    {{"COLORS=1B;4A;20"}, "COLORS=1B;4A;20: three colours of two hex digits, as COLORS=1B,4A,20"},
    {{"COLORS="}, "COLORS=: three colours of two hex digits, as COLORS=1B,4A,20"},
    {{"COLORS=00,4A,20"}, "COLORS=00,4A,20: " + no_black},
    {{"COLORS=1B,00,20"}, "COLORS=1B,00,20: " + no_black},
    {{"COLORS=1B,4A,00"}, "COLORS=1B,4A,00: " + no_black},
    {{"MARKS=00,3E"}, "MARKS=00,3E: a mark may not be a blank or a control character"},
    {{"MARKS=3C,00"}, "MARKS=3C,00: a mark may not be a blank or a control character"},
    {{"MARKS=<<"}, "MARKS=<<: the two marks are the same"},
    {{"MARKS=3c,3C"}, "MARKS=3c,3C: the two marks are the same"},
    {{"MARKS=20,3E"}, "MARKS=20,3E: a mark may not be a blank or a control character"},
    {{"MARKS=<\x1F"}, "MARKS=<\x1F: a mark may not be a blank or a control character"},
    {{"MARKS=01,3E"}, "MARKS=01,3E: a mark may not be a blank or a control character"},
    {{"MARKS=3C,7F"}, "MARKS=3C,7F: a mark may not be a blank or a control character"},
    {{"MARKS=<"}, "MARKS=<: two characters, or two hex bytes as MARKS=3C,3E"},
    {{"MARKS=<>>"}, "MARKS=<>>: two characters, or two hex bytes as MARKS=3C,3E"},
    {{"MARKS=3C3E"}, "MARKS=3C3E: two characters, or two hex bytes as MARKS=3C,3E"},
    {{"MARKS=3C,3E,"}, "MARKS=3C,3E,: two characters, or two hex bytes as MARKS=3C,3E"},
    {{"MARKS="}, "MARKS=: two characters, or two hex bytes as MARKS=3C,3E"},
    // A good setting before a bad one is not written either.
    {{"KEY=Alt+H", "COLORS=1B,4A,00"}, "COLORS=1B,4A,00: " + no_black},
    {{"MONO", "KEY=H"}, "KEY=H: you could no longer type H: add Ctrl or Alt, as KEY=Alt+H"},
    {{"NOFILE.COM"}, "NOFILE.COM: cannot open"},
    {{"NOFILE.COM", "KEY=Alt+H"}, "NOFILE.COM: cannot open"},
    {{"/dev/null", "KEY=Alt+H"}, "/dev/null: a device, not a file"},
    {{"KEY=Alt+H", std::string(120, 'X')}, "command line too long"},
    // The longest refusal, a word that fills the command line quoted twice,
    // is one whole line.
    {{"KEY=" + std::string(122, 'Q')},
     "KEY=" + std::string(122, 'Q') + ": no key is named " + std::string(122, 'Q') + "; POPCFG /? lists the names"},
};

void PrintTo(const bad_case &c, std::ostream *os) { *os << joined(c.args); }

struct popcfg_bad : ::testing::TestWithParam<bad_case> {};

TEST_P(popcfg_bad, refuses_with_one_line_and_leaves_the_file) {
    const bad_case &c = GetParam();
    std::string dir = temp_dir(), before = program(record(shipped));
    write_file(dir, "POPHELP.COM", before);
    run_result r = popcfg(dir, c.args);
    EXPECT_EQ(r.code, 1);
    // The output holds standard error as well, so equality also proves that nothing else was
    // printed, neither a second message nor a settings line.
    EXPECT_EQ(r.out, "POPCFG: " + c.message + "\r\n");
    // Several cases put a good setting before the bad one, so this also shows that nothing is
    // written until all the arguments have been accepted.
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

TEST(popcfg, usage_on_slash_question_mark) {
    std::string dir = temp_dir();
    // The directory holds no program, so the usage text has to come without a file being opened.
    run_result r = popcfg(dir, {"/?"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out.substr(0, r.out.find("\r\n")), "POPCFG [file] [KEY=keys] [COLORS=tt,bb,ss] [MARKS=oc] [MONO]");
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
    // The loop below would pass on an empty or broken list without testing anything, so a minimum
    // size and a sample of names are required first.
    ASSERT_GT(names.size(), 80u);
    for (const char *n : {"Ctrl", "Alt", "LeftShift", "CapsLock", "ESC", "BS", "Backspace", "Q", "F10",
                              "PgDn", "Minus", "Del", "\\", "`"})
        EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n << " is not listed";
    for (const std::string &n : names) {
        std::string dir = temp_dir();
        write_file(dir, "POPHELP.COM", program(record(shipped)));
        // Ctrl+Ctrl would be refused as a key named twice, so Ctrl alone is paired with Alt. The
        // other shift keys go with Ctrl and make a hot key without a further key.
        run_result r = popcfg(dir, {(n == "Ctrl" ? "KEY=Alt+" : "KEY=Ctrl+") + n});
        EXPECT_EQ(r.code, 0) << n << ": " << r.out;
    }
}

// Every key the user's texts name (README, the help set's key list and set-up
// page, the package's README.TXT) is listed by /? and taken by KEY=.
TEST(popcfg, takes_every_key_name_the_help_texts_use) {
    const char *src = getenv("POPHELP_SOURCE");
    // Stops the test here when the variable is not set, since building a std::string from a null
    // pointer below is undefined.
    ASSERT_TRUE(src);
    std::set<std::string> used;
    // Takes the word after one or more Ctrl+ or Alt+ prefixes; the inner groups do not capture, so
    // group 1 is that word. Ctrl+Alt+F10 yields F10. Keys written as a sign, such as Ctrl+-, are
    // not matched.
    std::regex chord("\\b(?:(?:Ctrl|Alt)\\+)+([A-Za-z0-9]+)\\b");
    for (const char *file : {"README.md", "helpset/HELP.TXT", "helpset/SETUP.TXT", "dist/README.TXT"}) {
        // The text needs a variable of its own: the regex iterators point into it and would dangle
        // if they were given a temporary.
        std::string text = slurp(std::string(src) + "/" + file);
        ASSERT_FALSE(text.empty()) << file;
        for (std::sregex_iterator m(text.begin(), text.end(), chord), end; m != end; ++m) used.insert((*m)[1]);
    }
    // The keys HELP.TXT names alone, in its key column.
    std::string help = slurp(std::string(src) + "/helpset/HELP.TXT");
    for (const char *k : {"PgDn", "PgUp", "Home", "End", "Down", "Up", "Enter", "Right", "Left", "F1", "Esc"}) {
        // Keeps the list above tied to HELP.TXT: a name that is no longer there as a whole word
        // fails here.
        EXPECT_TRUE(std::regex_search(help, std::regex(std::string("\\b") + k + "\\b"))) << k;
        used.insert(k);
    }
    // Backspace is not in the list above, so it can only have come from the regex. This shows that
    // the search through the texts found something.
    EXPECT_TRUE(used.count("Backspace"));
    std::set<std::string> listed;
    // Case is dropped on both sides because KEY= ignores it: the help says Esc where the list has
    // ESC.
    for (const std::string &n : listed_key_names()) listed.insert(lower(n));
    for (const std::string &k : used) {
        EXPECT_TRUE(listed.count(lower(k))) << k << " is not listed by /?";
        std::string dir = temp_dir();
        write_file(dir, "POPHELP.COM", program(record(shipped)));
        run_result r = popcfg(dir, {"KEY=Ctrl+" + k});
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
