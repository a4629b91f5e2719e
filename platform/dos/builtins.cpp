// The four memory routines g++ emits calls to by itself.  Written as string
// instructions, so the compiler cannot turn them back into calls to themselves.
#include <stddef.h>

extern "C" {

// Four bytes a step, then the last one to three: a line of text or a
// screen goes by in a quarter of the steps.
void *memcpy(void *dst, const void *src, size_t n) {
    void *d = dst;
    size_t rest = n & 3;
    n >>= 2;
    asm volatile("rep movsl; mov %w3, %%cx; rep movsb" : "+D"(d), "+S"(src), "+c"(n) : "r"(rest) : "memory");
    return dst;
}

void *memset(void *dst, int value, size_t n) {
    void *d = dst;
    asm volatile("rep stosb" : "+D"(d), "+c"(n) : "a"(value) : "memory");
    return dst;
}

// Copies backwards when the target lies above an overlapping source.
void *memmove(void *dst, const void *src, size_t n) {
    if (dst <= src || (const char *)src + n <= (char *)dst)
        return memcpy(dst, src, n);
    void *d = (char *)dst + n - 1;
    src = (const char *)src + n - 1;
    asm volatile("std; rep movsb; cld" : "+D"(d), "+S"(src), "+c"(n) : : "memory");
    return dst;
}

int memcmp(const void *a, const void *b, size_t n) {
    const unsigned char *p = (const unsigned char *)a, *q = (const unsigned char *)b;
    for (; n; n--, p++, q++)
        if (*p != *q) return *p - *q;
    return 0;
}

}
