// DOS operations that only our small DOS programs use (platform/dos/programs.h).
#include "platform/dos/programs.h"
#include "platform/dos/dos.h"

// Each function issues one INT 21h and judges success by the carry flag alone; creating a file
// that already exists empties it.
int16_t dos_create(const char *path) {
    int16_t ax;
    bool failed;
    asm volatile("int $0x21" : "=a"(ax), "=@ccc"(failed)
                 : "a"((uint16_t)0x3c00), "c"((uint16_t)0), "d"(near_off(path)) : "memory");
    // With carry set, AX holds an error code that could pass for a handle.
    return failed ? -1 : ax;
}

int16_t dos_seek(int16_t handle, uint32_t offset) {
    uint16_t ax;
    bool failed;
    // CX:DX carries the offset: 0x12345 gives CX = 1, DX = 0x2345.
    asm volatile("int $0x21" : "=a"(ax), "=@ccc"(failed)
                 : "a"((uint16_t)0x4200), "b"(handle), "c"((uint16_t)(offset >> 16)),
                   "d"((uint16_t)offset)
                 : "memory");
    return !failed;
}
