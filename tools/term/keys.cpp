// Terminal input to BIOS key words: what a PC keyboard would have given.
#include "tools/term/term.h"
#include "tools/common/cp437.h"
#include <cstdlib>

namespace {

// Turns the bytes a terminal sends into key words with the scan code in the high byte and the
// character in the low byte. decode_keys takes input from the front of pending and chooses by the
// first byte: ESC goes to escape_key, which passes the sequence on to csi_key, ss3_key or alt_key;
// bytes from 80h up are decoded as UTF-8; the rest go to plain_key. A key of 0 means none, so its
// bytes are used up and nothing is queued. An unfinished sequence stays in pending until more
// bytes come or the caller flushes.
constexpr uint16_t ext(uint8_t scan) { return (uint16_t)(scan << 8); }
constexpr uint16_t ESC_KEY = 0x011B, ENTER_KEY = 0x1C0D;
constexpr uint16_t UP = ext(0x48), DOWN = ext(0x50), LEFT = ext(0x4B), RIGHT = ext(0x4D);
constexpr uint16_t HOME = ext(0x47), END = ext(0x4F), PGUP = ext(0x49), PGDN = ext(0x51);
constexpr uint16_t INS = ext(0x52), DEL = ext(0x53);
constexpr uint16_t CTRL_LEFT = ext(0x73), CTRL_RIGHT = ext(0x74), CTRL_HOME = ext(0x77);
constexpr uint16_t CTRL_END = ext(0x75), CTRL_PGUP = ext(0x84), CTRL_PGDN = ext(0x76);

// Scan codes of the letter keys, a to z.
const uint8_t letter_scan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                 0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// F1 to F10 run from 3Bh to 44h; F11 and F12 lie apart, at 85h and 86h.
uint16_t function_key(int n) { return n <= 10 ? ext((uint8_t)(0x3A + n)) : ext((uint8_t)(0x85 + n - 11)); }

// A character typed as itself.
uint16_t plain_key(uint8_t ch) {
    // These control codes must be tested before the range 1 to 26 below, which would otherwise
    // make Enter Ctrl+M and Tab Ctrl+I.
    if (ch == '\r') return ENTER_KEY;
    if (ch == '\n') return 0x240A;                 // Ctrl+J
    if (ch == 0x7F || ch == 0x08) return 0x0E08;   // Backspace
    if (ch == '\t') return 0x0F09;
    if (ch == '+') return 0x0D2B;
    if (ch == '-') return 0x0C2D;
    // Ctrl with a letter: 3 becomes 2E03h, the scan code of C with character 3.
    if (ch >= 1 && ch <= 26) return (uint16_t)(letter_scan[ch - 1] << 8 | ch);
    // Setting bit 20h folds the case for the table lookup only; the word keeps the character as
    // typed, so A gives 1E41h and a gives 1E61h.
    uint8_t low = (uint8_t)(ch | 0x20);
    if (low >= 'a' && low <= 'z') return (uint16_t)(letter_scan[low - 'a'] << 8 | ch);
    if (ch == ' ') return 0x3920;
    // Digits and other signs carry scan code 0, so they can be told only by their character. A
    // zero byte yields 0, no key.
    return ch;
}

// ESC and a letter: the Alt key with it.
uint16_t alt_key(uint8_t ch) {
    uint8_t low = (uint8_t)(ch | 0x20);
    // The character byte is 0, as the BIOS gives it for Alt: ESC h and ESC H both become 2300h.
    if (low >= 'a' && low <= 'z') return ext(letter_scan[low - 'a']);
    return 0;
}

// The final byte and parameters of a CSI sequence (ESC [ params final).
uint16_t csi_key(const std::string &params, char final) {
    int first = atoi(params.c_str());
    size_t semi = params.find(';');
    // The modifier parameter is 1 plus a sum of bits, with Ctrl as 4, so 5 to 8 are the values
    // that include Ctrl. "1;5" with final C is Ctrl+Right.
    int mods = semi == std::string::npos ? 1 : atoi(params.c_str() + semi + 1);
    bool ctrl = mods >= 5 && mods <= 8;
    switch (final) {
    case 'A': return UP;
    case 'B': return DOWN;
    case 'C': return ctrl ? CTRL_RIGHT : RIGHT;
    case 'D': return ctrl ? CTRL_LEFT : LEFT;
    case 'H': return ctrl ? CTRL_HOME : HOME;
    case 'F': return ctrl ? CTRL_END : END;
    case 'P': return function_key(1);
    case 'Q': return function_key(2);
    case 'R': return function_key(3);
    case 'S': return function_key(4);
    case '^':                                       // rxvt's Ctrl with the editing keys
        ctrl = true;
        [[fallthrough]];
    case '~':
        switch (first) {
        case 1: case 7: return ctrl ? CTRL_HOME : HOME;
        case 4: case 8: return ctrl ? CTRL_END : END;
        case 2: return INS;
        case 3: return DEL;
        case 5: return ctrl ? CTRL_PGUP : PGUP;
        case 6: return ctrl ? CTRL_PGDN : PGDN;
        // The numbers skip 16 and 22, hence three offsets: 15 is F5, 17 is F6, 21 is F10 and 23 is
        // F11.
        case 11: case 12: case 13: case 14: case 15: return function_key(first - 10);
        case 17: case 18: case 19: case 20: case 21: return function_key(first - 11);
        case 23: case 24: return function_key(first - 12);
        }
    }
    // An unknown sequence gives no key, but escape_key still takes all its bytes, so they don't
    // turn up as typed text.
    return 0;
}

// ESC O x (application keypad mode and rxvt's Ctrl+arrows).
uint16_t ss3_key(char c) {
    switch (c) {
    case 'A': return UP;
    case 'B': return DOWN;
    case 'C': return RIGHT;
    case 'D': return LEFT;
    case 'H': return HOME;
    case 'F': return END;
    case 'P': case 'Q': case 'R': case 'S': return function_key(c - 'P' + 1);
    case 'c': return CTRL_RIGHT;
    case 'd': return CTRL_LEFT;
    case 'k': return 0x4E2B;                       // keypad +
    case 'm': return 0x4A2D;                       // keypad -
    case 'M': return ENTER_KEY;
    }
    return 0;
}

// The escape sequence at the front of in: bytes it takes (0 when incomplete)
// and the key it means (0 for none).
size_t escape_key(const std::string &in, uint16_t &key) {
    key = 0;
    // A lone ESC may be the Escape key or the start of a sequence; decode_keys settles that when
    // it flushes.
    if (in.size() < 2) return 0;
    char kind = in[1];
    if (kind == '[' || kind == 'O') {
        size_t i = 2;
        if (kind == '[' && i < in.size() && in[i] == '[') {   // the Linux console's F1-F5
            if (i + 1 >= in.size()) return 0;
            key = in[i + 1] >= 'A' && in[i + 1] <= 'E' ? function_key(in[i + 1] - 'A' + 1) : 0;
            return i + 2;
        }
        while (i < in.size() && (uint8_t)in[i] >= 0x20 && (uint8_t)in[i] < 0x40) i++;
        // The loop stopped at the end of the input without meeting a final byte, so the sequence
        // is incomplete.
        if (i >= in.size()) return 0;
        key = kind == '[' ? csi_key(in.substr(2, i - 2), in[i]) : ss3_key(in[i]);
        return i + 1;
    }
    if (kind == 0x1B) {
        key = ESC_KEY;
        // Takes only the first ESC, as the second may begin a sequence of its own: ESC ESC [ A
        // gives Escape, then Up.
        return 1;
    }
    key = alt_key((uint8_t)kind);
    return 2;
}

}  // namespace

void decode_keys(std::string &pending, std::deque<uint16_t> &keys, bool flush) {
    while (!pending.empty()) {
        uint8_t b = (uint8_t)pending[0];
        size_t used = 1;
        uint16_t key = 0;
        if (b == 0x1B) {
            used = escape_key(pending, key);
            if (!used) {
                if (!flush) return;
                // On a flush a single ESC is the Escape key; a longer unfinished sequence is
                // dropped whole.
                key = pending.size() == 1 ? ESC_KEY : 0;
                used = pending.size();
            }
        } else if (b >= 0x80) {
            size_t pos = 0;
            long u = decode_utf8(pending, pos);
            // A UTF-8 character has at most 4 bytes, so with 4 or more pending a failure can't be
            // due to missing ones.
            if (u < 0 && !flush && pending.size() < 4) return;   // the rest may follow
            // Only one byte is dropped on an error, so decoding picks up again at the next one.
            used = u < 0 ? 1 : pos;
            int ch = u < 0 ? -1 : unicode_to_cp437((char32_t)u);
            key = ch > 0 ? (uint16_t)ch : 0;
        } else {
            key = plain_key(b);
        }
        pending.erase(0, used);
        if (key) keys.push_back(key);
    }
}
