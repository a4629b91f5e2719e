// The host tool popcfg: the arguments joined into a DOS command tail, and the
// DOS file calls popcfg.cpp makes carried out on the host's files.
#include "tools/popcfg/popcfg.h"
#include "platform/platform.h"
#include "platform/dos/programs.h"
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

int16_t dos_open(const char *path, uint8_t mode) {
    int flags = mode == OPEN_READ_WRITE ? O_RDWR : mode == OPEN_WRITE ? O_WRONLY : O_RDONLY;
    int fd = open(path, flags);
    return fd < 0 || fd > 0x7FFF ? -1 : (int16_t)fd;
}

int16_t dos_read(int16_t handle, void *buf, uint16_t count) {
    ssize_t n = read(handle, buf, count);
    return n < 0 ? -1 : (int16_t)n;
}

int16_t dos_write(int16_t handle, const void *buf, uint16_t count) {
    ssize_t n = write(handle, buf, count);
    return n < 0 ? -1 : (int16_t)n;
}

int16_t dos_close(int16_t handle) { return close(handle) == 0; }

int16_t dos_seek(int16_t handle, uint32_t offset) {
    return lseek(handle, (off_t)offset, SEEK_SET) == (off_t)offset;
}

// Bit 7 of DOS's device information: anything but a plain file.
uint16_t dos_device_info(int16_t handle) {
    struct stat st;
    if (fstat(handle, &st) != 0) return 0;
    return S_ISREG(st.st_mode) ? 0 : 0x80;
}

// A program changed here is on its way to a DOS disk: none runs resident.
bool resident_copy(uint32_t, const uint8_t *, uint16_t) { return false; }

int main(int argc, char **argv) {
    char tail[TAIL_SIZE];
    size_t used = 0;
    for (int i = 1; i < argc; i++) {
        size_t n = strlen(argv[i]);
        if (used + 1 + n > TAIL_SIZE - 1) {
            const char msg[] = "POPCFG: command line too long\r\n";
            dos_write(1, msg, sizeof msg - 1);
            return 1;
        }
        tail[used++] = ' ';
        memcpy(tail + used, argv[i], n);
        used += n;
    }
    tail[used] = 0;
    return popcfg_run(tail);
}
