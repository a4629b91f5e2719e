// Helpers shared by the real-mode implementations of platform.h.
#pragma once
#include <stdint.h>

// Offset of one of our objects in DS: every pointer of the DOS build is near.
inline uint16_t near_off(const void *p) { return (uint16_t)(uintptr_t)p; }
