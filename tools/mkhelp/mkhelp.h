// mkhelp: Markdown documents to a PopHelp help set, in memory.  main.cpp
// reads the files and writes the result; the tests and the fuzzer call
// mkhelp_convert directly.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

struct mkhelp_input {
    std::string path;   // as named on the command line: reports and relative links use it
    std::string text;   // the file's bytes (UTF-8)
};

struct mkhelp_options {
    bool index = false;          // START.TXT is an index of every document and heading
    uint8_t open = '<';          // the link marks of the configuration record
    uint8_t close = '>';
};

// What ends every file mkhelp writes: after Ctrl-Z, which ends the text for
// the viewer (and for TYPE), so no reader sees it; it tells mkhelp its own
// files from an author's.
constexpr char MKHELP_MARK[] = "\x1A" "Made by mkhelp: change the Markdown and run it again.\r\n";
bool mkhelp_made(const std::string &bytes);

struct mkhelp_file {
    std::string name;            // 8.3, upper case
    std::string bytes;           // code page 437, CR LF line ends
};

struct mkhelp_result {
    std::vector<mkhelp_file> files;     // START.TXT first, then in input order
    std::vector<std::string> reports;   // "FILE:LINE: what", in input order
};

mkhelp_result mkhelp_convert(const std::vector<mkhelp_input> &inputs, const mkhelp_options &options);

// ---- the pieces, for their own tests

// Width of the text a page shows, and the left margin before it.
constexpr int MKHELP_MARGIN = 2;
constexpr int MKHELP_WIDTH = 78;        // margin included: two columns stay free
constexpr int MKHELP_MAX_LINE = 255;    // what the viewer keeps of a line

// The 8-character stem DOS accepts for a file's base name: upper case,
// letters, digits, '-' and '_' only, device names (CON, AUX ...) given a
// '_', "DOC" when nothing is left.
std::string mkhelp_stem(const std::string &path);
// A free 8.3 name for stem: STEM.TXT, else the stem cut to make room for a
// number, from `from` up (README1.TXT ... README10.TXT, cut to README1).
// The name is added to taken.
std::string mkhelp_name(const std::string &stem, std::set<std::string> &taken, int from = 1);

// UTF-8 text in lower case as GitHub's anchors have it (Latin, Greek, Cyrillic).
std::string mkhelp_lower(const std::string &utf8);
// The name of part 2, 3 ... of a document: STEM#2.TXT, the stem cut to
// make room.  No input's name has a '#', so no part looks like another input.
std::string mkhelp_part_name(const std::string &stem, std::set<std::string> &taken, int part);
// GitHub's anchor of a heading text (UTF-8), before duplicates are counted.
std::string mkhelp_slug(const std::string &heading);

// UTF-8 text in the PC character set.  Each character with no equivalent
// becomes '?' and is appended to missing.  Nothing below 20h is written (the
// printer takes those as commands, and Ctrl-Z would end the document), but
// a non-breaking space comes out as 03h for the wrapper: to_printable makes
// it a blank.
std::string mkhelp_pc_text(const std::string &utf8, std::vector<char32_t> &missing);

// Word wrapping of PC text to width columns: blanks break, '\n' breaks
// always, 03h is a blank that does not break; a word longer than width
// stands alone, and one longer than limit is cut.  Blanks at a break go.
// A link stands in the text as 01h (05h where it is to be padded to that
// width, in a table), its number, 02h, and takes the width link_widths
// gives it (the widest it can become); it is never cut.
std::vector<std::string> mkhelp_wrap(const std::string &text, int width, int limit,
                                     const std::vector<int> &link_widths = {});
// The width of such text on the screen, links counted as in mkhelp_wrap.
int mkhelp_width(const std::string &text, const std::vector<int> &link_widths = {});

// One output line with the marks that would pair into a link in text made
// harmless: every open mark becomes a look-alike, and a close mark after it
// the matching look-alike.  Returns the line unchanged otherwise.  With
// carried, an open mark still waiting for its close mark at the end of one
// line is carried to the next (a block's lines, so that a code span such as
// <file name> wrapped over two lines shows both its look-alikes).
std::string mkhelp_guard_marks(const std::string &line, uint8_t open, uint8_t close, bool *carried = nullptr);
