// DOS drives and directories (INT 21h).  Every call that can raise a
// critical error says it touches memory: the INT 24h handler writes
// crit_flag behind the compiler's back.
#include "platform/platform.h"
#include "platform/dos/dos.h"

uint8_t dos_get_drive() {
    uint16_t ax;
    asm volatile("int $0x21" : "=a"(ax) : "a"((uint16_t)0x1900) : "memory");
    return (uint8_t)ax;
}

void dos_select_drive(uint8_t drive) {
    uint16_t ax;
    asm volatile("int $0x21" : "=a"(ax) : "a"((uint16_t)0x0e00), "d"((uint16_t)drive) : "memory");
}

// DOS fills 64 bytes: the path without drive and leading backslash.
int16_t dos_get_cwd(char *buf64, uint8_t drive) {
    uint16_t ax;
    bool failed;
    asm volatile("int $0x21" : "=a"(ax), "=@ccc"(failed)
                 : "a"((uint16_t)0x4700), "d"((uint16_t)drive), "S"(near_off(buf64))
                 : "memory");
    return !failed;
}

int16_t dos_chdir(const char *path) {
    uint16_t ax;
    bool failed;
    asm volatile("int $0x21" : "=a"(ax), "=@ccc"(failed)
                 : "a"((uint16_t)0x3b00), "d"(near_off(path)) : "memory");
    return !failed;
}

int16_t dos_find_first(const char *pattern, uint16_t attr) {
    uint16_t ax;
    bool failed;
    asm volatile("int $0x21" : "=a"(ax), "=@ccc"(failed)
                 : "a"((uint16_t)0x4e00), "c"(attr), "d"(near_off(pattern)) : "memory");
    return !failed;
}

int16_t dos_find_next() {
    uint16_t ax;
    bool failed;
    asm volatile("int $0x21" : "=a"(ax), "=@ccc"(failed) : "a"((uint16_t)0x4f00) : "memory");
    return !failed;
}
