// The names the banner gives the hot key's shift keys and keys; POPCFG takes
// a hot key by the same names.  Texts only: each program keeps its own copy
// where it needs it (the banner's lies in the start-up-only part).
#pragma once
#include <stdint.h>

// Names of the shift keys; entry i stands for bit i of the BIOS shift flags.
#define SHIFT_NAMES "(RightShift)\0(LeftShift)\0(Ctrl)\0(Alt)\0(ScrollLock)\0(NumLock)\0(CapsLock)"
constexpr uint16_t SHIFT_NAME_COUNT = 7;

// Key names by scan code 00h-53h, one after the other.  The empty ones are
// the shift keys, the space bar and 00h: they name no hot key.
#define KEY_NAMES \
    "\0"        " ESC\0"    " 1\0"      " 2\0"      " 3\0"      " 4\0"      " 5\0"      " 6\0"   \
    " 7\0"      " 8\0"      " 9\0"      " 0\0"      " -\0"      " =\0"      " BS\0"     " Tab\0" \
    " Q\0"      " W\0"      " E\0"      " R\0"      " T\0"      " Y\0"      " U\0"      " I\0"   \
    " O\0"      " P\0"      " [\0"      " ]\0"      " Enter\0"  "\0"        " A\0"      " S\0"   \
    " D\0"      " F\0"      " G\0"      " H\0"      " J\0"      " K\0"      " L\0"      " ;\0"   \
    " '\0"      " `\0"      "\0"        " \\\0"     " Z\0"      " X\0"      " C\0"      " V\0"   \
    " B\0"      " N\0"      " M\0"      " ,\0"      " .\0"      " /\0"      "\0"        " PrtSc\0" \
    "\0"        "\0"        "\0"        " F1\0"     " F2\0"     " F3\0"     " F4\0"     " F5\0"  \
    " F6\0"     " F7\0"     " F8\0"     " F9\0"     " F10\0"    "\0"        "\0"        " Home\0" \
    " Up\0"     " PgUp\0"   " Minus\0"  " Left\0"   " 5\0"      " Right\0"  " Plus\0"   " End\0" \
    " Down\0"   " PgDn\0"   " Ins\0"    " Del"
constexpr uint16_t KEY_NAME_COUNT = 0x54;

constexpr int count_texts(const char *s, int size) {
    int n = 0;
    for (int i = 0; i < size; i++) n += s[i] == 0;
    return n;
}
static_assert(count_texts(KEY_NAMES, sizeof KEY_NAMES) == KEY_NAME_COUNT, "one name per scan code");
static_assert(count_texts(SHIFT_NAMES, sizeof SHIFT_NAMES) == SHIFT_NAME_COUNT, "one name per shift bit");
