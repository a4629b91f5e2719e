// The shadow screen, and the small cell and text routines used to fill it.
#include "display/display.h"
#include "display/text.h"

uint16_t shadow_screen[SCREEN_CELLS];

// The compiler's memcpy: string moves in the DOS build (platform/dos/builtins.cpp).
void copy_bytes(const void *src, void *dst, int16_t count) {
    if (count > 0) __builtin_memcpy(dst, src, (size_t)count);
}

// Exactly count characters of text, each with the attribute of colour.
void copy_cells(const char *text, uint16_t *dst, int16_t count, uint16_t colour) {
    uint16_t attr = colour & 0xFF00;
    for (int16_t i = 0; i < count; i++) dst[i] = attr | (uint8_t)text[i];
}

void fill_cells(uint16_t value, uint16_t *dst, int16_t count) {
    for (int16_t i = 0; i < count; i++) dst[i] = value;
}

// No clipping: callers keep their texts inside the row.
int16_t put_text(const char *text, int16_t row, int16_t col, uint16_t colour) {
    int16_t n = text_len(text);
    copy_cells(text, cell_at(row, col), n, colour);
    return n;
}

static char *append(char *dst, const char *src) {
    while (*src) *dst++ = *src++;
    return dst;
}

// Unbounded: the caller sizes dst for the four texts and the NUL.
void join_texts(char *dst, const char *a, const char *b, const char *c, const char *d) {
    const char *parts[] = {a, b, c, d};
    for (const char *s : parts) dst = append(dst, s);
    *dst = 0;
}
