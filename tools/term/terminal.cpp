// The terminal: raw mode, the PC screen drawn in colour, and raw input.
#include "tools/term/term.h"
#include "tools/common/cp437.h"
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The terminal settings found by term_enter; they are meaningful only while raw_on is true, so
// both ways of restoring them test that flag first.
termios saved_mode;
bool raw_on = false;
uint8_t drawn[4000];
bool drawn_valid = false;

const char leave_seq[] = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";

// Repeats because write may take only part of the data; on an error or a zero count the rest is
// dropped.
void write_all(const char *data, size_t n) {
    while (n > 0) {
        ssize_t done = write(STDOUT_FILENO, data, n);
        if (done <= 0) return;
        data += done;
        n -= (size_t)done;
    }
}

void on_signal(int sig) {
    if (raw_on) {
        write_all(leave_seq, sizeof leave_seq - 1);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_mode);
    }
    // _exit skips the atexit handlers, so the terminal has to be restored above. SIGTERM, 15,
    // gives exit status 143.
    _exit(128 + sig);
}

// The SGR sequence for a PC attribute: foreground in the low nibble (bit 3
// bright), background in bits 4-6, bit 7 blink.
void colour(std::string &out, uint8_t attr) {
    static const int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};   // PC colour order -> ANSI
    // Attribute 0x1F has foreground 7 and background 1, which the table turns into 7 and 4; with
    // bit 3 set the sequence is ESC[0;97;44m.
    int fg = ansi[attr & 7], bg = ansi[(attr >> 4) & 7];
    out += "\x1b[0;";
    if (attr & 0x80) out += "5;";
    out += std::to_string((attr & 8) ? 90 + fg : 30 + fg) + ";" + std::to_string(40 + bg) + "m";
}

}  // namespace

bool term_size(int &cols, int &rows) {
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0)
        return false;
    cols = ws.ws_col;
    rows = ws.ws_row;
    return true;
}

bool term_enter() {
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved_mode) != 0) return false;
    termios raw = saved_mode;
    cfmakeraw(&raw);
    // With both at 0 a read returns at once, so the waiting is left to poll in term_read.
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) != 0) return false;
    raw_on = true;
    atexit(term_leave);
    signal(SIGTERM, on_signal);
    signal(SIGHUP, on_signal);
    const char enter_seq[] = "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[0m\x1b[2J";
    write_all(enter_seq, sizeof enter_seq - 1);
    // The screen was just cleared, so the next term_draw must send every row.
    drawn_valid = false;
    return true;
}

void term_leave() {
    // Makes a second call harmless: the atexit handler runs even after an explicit call.
    if (!raw_on) return;
    write_all(leave_seq, sizeof leave_seq - 1);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_mode);
    raw_on = false;
}

void term_draw(const uint8_t *cells) {
    std::string out;
    for (int row = 0; row < 25; row++) {
        const uint8_t *line = cells + row * 160;
        if (drawn_valid && !memcmp(line, drawn + row * 160, 160)) continue;
        out += "\x1b[" + std::to_string(row + 1) + ";1H";
        // No attribute byte equals -1, so each redrawn row starts by setting its own colour.
        int attr = -1;
        for (int col = 0; col < 80; col++) {
            if (line[col * 2 + 1] != attr) colour(out, (uint8_t)(attr = line[col * 2 + 1]));
            append_utf8(out, cp437_to_unicode(line[col * 2]));
        }
    }
    if (out.empty()) return;
    out += "\x1b[0m";
    write_all(out.data(), out.size());
    memcpy(drawn, cells, sizeof drawn);
    drawn_valid = true;
}

void term_bell() { write_all("\a", 1); }

bool term_read(std::string &pending, int ms) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    int ready = poll(&p, 1, ms);
    if (ready <= 0) return ready == 0;
    if (p.revents & (POLLHUP | POLLERR)) return false;
    char buf[256];
    ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    // Readable yet 0 bytes means end of input; a failed read counts as nothing typed.
    if (n <= 0) return n == 0 ? false : true;
    pending.append(buf, (size_t)n);
    return true;
}
