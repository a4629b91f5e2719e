// DOS operations that only our small DOS programs (the demo, the test
// application, POPCFG) use: the viewer itself never creates or changes a file.
#pragma once
#include <stdint.h>

constexpr uint8_t OPEN_READ_WRITE = 2;  // AL for function 3Dh: read and write

int16_t dos_create(const char *path);   // 3Ch, normal attribute: handle, or -1 (carry)
int16_t dos_seek(int16_t handle, uint32_t offset);   // 4200h, from the start: 1 done, 0 carry
