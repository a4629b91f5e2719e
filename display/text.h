// Tiny text helpers used across subsystems; the DOS build has no C library.
#pragma once
#include <stdint.h>

inline int16_t text_len(const char *s) {
    int16_t n = 0;
    while (s[n]) n++;
    return n;
}

inline char to_upper(char c) { return (c >= 'a' && c <= 'z') ? (char)(c - 32) : c; }

// Equal texts, ignoring the case of ASCII letters.
inline bool same_text_nocase(const char *a, const char *b) {
    while (*a && to_upper(*a) == to_upper(*b)) a++, b++;
    return to_upper(*a) == to_upper(*b);
}

// Copies at most size - 1 characters and always terminates; returns the
// length stored.  Longer texts are cut.
inline int16_t copy_text(char *dst, const char *src, int16_t size) {
    int16_t n = 0;
    while (n < size - 1 && src[n]) { dst[n] = src[n]; n++; }
    dst[n] = 0;
    return n;
}
