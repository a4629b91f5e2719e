// DOS console output, process end and handle-based file access (INT 21h).
// Every call that can raise a critical error says it touches memory: the
// INT 24h handler writes crit_flag behind the compiler's back.
#include "platform/platform.h"
#include "platform/dos/dos.h"

void dos_print(const char *text) {
    asm volatile("int $0x21" : : "a"((uint16_t)0x0900), "d"(near_off(text)) : "memory");
}

void dos_exit(uint8_t code) {
    asm volatile("int $0x21" : : "a"((uint16_t)(0x4c00 | code)));
    __builtin_unreachable();
}

int16_t dos_open(const char *path, uint8_t mode) {
    int16_t ax;
    bool failed;
    asm volatile("int $0x21" : "=a"(ax), "=@ccc"(failed)
                 : "a"((uint16_t)(0x3d00 | mode)), "d"(near_off(path)) : "memory");
    return failed ? -1 : ax;
}

int16_t dos_read(int16_t handle, void *buf, uint16_t count) {
    int16_t ax;
    bool failed;
    asm volatile("int $0x21" : "=a"(ax), "=@ccc"(failed)
                 : "a"((uint16_t)0x3f00), "b"(handle), "c"(count), "d"(near_off(buf))
                 : "memory");
    return failed ? -1 : ax;
}

int16_t dos_write(int16_t handle, const void *buf, uint16_t count) {
    int16_t ax;
    bool failed;
    asm volatile("int $0x21" : "=a"(ax), "=@ccc"(failed)
                 : "a"((uint16_t)0x4000), "b"(handle), "c"(count), "d"(near_off(buf))
                 : "memory");
    return failed ? -1 : ax;
}

int16_t dos_close(int16_t handle) {
    uint16_t ax;
    bool failed;
    asm volatile("int $0x21" : "=a"(ax), "=@ccc"(failed) : "a"((uint16_t)0x3e00), "b"(handle)
                 : "memory");
    return !failed;
}

uint16_t dos_device_info(int16_t handle) {
    uint16_t ax, dx;
    bool failed;
    asm volatile("int $0x21" : "=a"(ax), "=d"(dx), "=@ccc"(failed)
                 : "a"((uint16_t)0x4400), "b"(handle) : "memory");
    return failed ? 0 : dx;
}
