// Simulated DOS: console output (09h) and file handles (3Dh, 3Fh, 40h, 3Eh,
// 4400h) over host files, with the character devices CON, NUL, PRN, LPT1.
#include "platform/sim/internal.h"
#include <fcntl.h>
#include <unistd.h>

std::vector<uint8_t> sim_printer;
uint32_t sim_printer_ticks;
int sim_dos_reads, sim_dos_writes;
uint16_t sim_last_open_psp;
int sim_files_free;

enum class dev : uint8_t { none, con, nul, prn };
struct handle {
    bool open;
    bool from_open;      // opened through 3Dh (0-4 are DOS's own)
    dev device;
    int fd;              // host file, device == none
    uint8_t mode;        // 0 read, 1 write, 2 both
    uint8_t drive;
};
constexpr int MAX_HANDLES = 20;      // a PSP's job file table
static handle handles[MAX_HANDLES];

void sim_reset_files() {
    for (auto &h : handles) {
        if (h.open && h.device == dev::none) close(h.fd);
        h = handle{};
    }
    const dev std_dev[5] = {dev::con, dev::con, dev::con, dev::nul, dev::prn};
    for (int i = 0; i < 5; i++) handles[i] = handle{true, false, std_dev[i], -1, 2, 0};
    sim_printer.clear();
    sim_printer_ticks = 0;
    sim_dos_reads = sim_dos_writes = 0;
    sim_last_open_psp = 0;
    sim_files_free = -1;
}

void sim_inherit_handles(int count) {
    for (int i = 0; i < MAX_HANDLES && count > 0; i++)
        if (!handles[i].open) {
            handles[i] = handle{true, false, dev::nul, -1, 2, 0};
            count--;
        }
    if (count) sim_fatal("sim_inherit_handles: the handle table is full");
}

bool sim_handle_open(int h) { return h >= 0 && h < MAX_HANDLES && handles[h].open; }

int sim_open_handles() {
    int n = 0;
    for (auto &h : handles) n += h.open && h.from_open;
    return n;
}

void dos_print(const char *text) {
    for (const char *p = text; *p != '$'; p++) sim_console += *p;
}

// DOS finds devices by the last name of a path, whatever its extension,
// in any directory that exists.
static dev device_named(const sim_path &p) {
    if (p.dirs.empty()) return dev::none;
    std::string base = p.dirs.back().substr(0, p.dirs.back().find('.'));
    if (base == "CON") return dev::con;
    if (base == "NUL") return dev::nul;
    if (base == "PRN" || base == "LPT1") return dev::prn;
    return dev::none;
}

// The lowest free handle, as DOS gives them.
static int16_t new_handle(const handle &h) {
    if (sim_files_free == 0) return -1;
    for (int i = 0; i < MAX_HANDLES; i++)
        if (!handles[i].open) {
            if (sim_files_free > 0) sim_files_free--;
            handles[i] = h;
            sim_last_open_psp = sim_get_current_psp();
            return (int16_t)i;
        }
    return -1;                           // too many open files
}

static int16_t open_named(const char *path, uint8_t mode);
static uint16_t open_error;                  // why open_named failed

// A failed open leaves DOS's record of the last error: file not found
// (class 8, action 3), too many open files (class 1, action 4) or access
// denied, a directory (class 3, action 3); locus 2, a block device.
int16_t dos_open(const char *path, uint8_t mode) {
    open_error = 2;
    int16_t h = open_named(path, mode);
    if (h < 0) {
        uint16_t bx = open_error == 4 ? 0x0104 : open_error == 5 ? 0x0303 : 0x0803;
        sim_last_error = dos_error{open_error, bx, 0x0200, 0, 0, 0, 0, 0, 0, 0, 0};
    }
    return h;
}

static int16_t open_named(const char *path, uint8_t mode) {
    if (sim_fault_check(sim_op::open).fail) return -1;
    sim_path p;
    if (mode > 2 || !sim_parse_path(path, p) || sim_medium_missing(p.drive)) return -1;
    size_t n = 0;
    while (path[n]) n++;
    if (n == 0 || path[n - 1] == '\\' || path[n - 1] == '/') return -1;
    dev d = device_named(p);
    std::string host;
    bool is_dir = false;
    if (d != dev::none) {
        // The directory must exist ("IF EXIST DIR\NUL" tests directories so).
        sim_path parent = p;
        parent.dirs.pop_back();
        if (!sim_host_lookup(parent, host, is_dir) || !is_dir) return -1;
        open_error = 4;
        return new_handle(handle{true, true, d, -1, mode, (uint8_t)p.drive});
    }
    if (!sim_host_lookup(p, host, is_dir)) return -1;
    open_error = 5;
    if (is_dir) return -1;
    const int flags[3] = {O_RDONLY, O_WRONLY, O_RDWR};
    int fd = ::open(host.c_str(), flags[mode]);    // never O_CREAT
    if (fd < 0) return -1;
    open_error = 4;
    int16_t h = new_handle(handle{true, true, dev::none, fd, mode, (uint8_t)p.drive});
    if (h < 0) close(fd);
    return h;
}

static handle *find(int16_t h) {
    return h >= 0 && h < MAX_HANDLES && handles[h].open ? &handles[h] : nullptr;
}

int16_t dos_read(int16_t h, void *buf, uint16_t count) {
    sim_dos_reads++;
    if (sim_fault_check(sim_op::read).fail) return -1;
    handle *f = find(h);
    if (!f || f->mode == 1) return -1;           // access denied on write-only
    if (f->device != dev::none) return 0;        // devices have nothing to read here
    ssize_t got = ::read(f->fd, buf, count);
    return got < 0 ? -1 : (int16_t)got;
}

int16_t dos_write(int16_t h, const void *buf, uint16_t count) {
    sim_dos_writes++;
    handle *f = find(h);
    if (f && f->device == dev::prn) sim_advance_ticks(sim_printer_ticks);   // a slow printer
    sim_fault_hit hit = sim_fault_check(sim_op::write);
    if (hit.fail) return -1;
    if (!f || f->mode == 0) return -1;
    if (hit.short_write && hit.written < count) count = hit.written;
    const uint8_t *b = (const uint8_t *)buf;
    switch (f->device) {
    case dev::prn: sim_printer.insert(sim_printer.end(), b, b + count); return (int16_t)count;
    case dev::con: sim_console.append((const char *)b, count); return (int16_t)count;
    case dev::nul: return (int16_t)count;
    case dev::none: break;
    }
    ssize_t put = ::write(f->fd, buf, count);
    return put < 0 ? -1 : (int16_t)put;
}

int16_t dos_close(int16_t h) {
    if (sim_fault_check(sim_op::close).fail) return 0;
    handle *f = find(h);
    if (!f) return 0;
    if (f->device == dev::none) close(f->fd);
    if (f->from_open && sim_files_free >= 0) sim_files_free++;
    *f = handle{};
    return 1;
}

// DX of 4400h: bit 7 for a device (with bit 0/1 console in/out, bit 2 NUL),
// else the drive number with bit 6 (not yet written).
uint16_t dos_device_info(int16_t h) {
    if (sim_fault_check(sim_op::ioctl).fail) return 0;
    handle *f = find(h);
    if (!f) return 0;
    switch (f->device) {
    case dev::con: return 0x80D3;
    case dev::nul: return 0x80C4;
    case dev::prn: return 0x80C0;
    case dev::none: break;
    }
    return (uint16_t)(0x40 | f->drive);
}
