// DOS operations that only our small DOS programs (the demo, the test
// application) use: the viewer itself never creates a file.
#pragma once
#include <stdint.h>

int16_t dos_create(const char *path);   // 3Ch, normal attribute: handle, or -1 (carry)
