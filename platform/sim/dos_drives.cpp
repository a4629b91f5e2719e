// Simulated DOS: drives mapped onto host directories, one current directory
// per drive, path resolution, and functions 19h, 0Eh, 47h, 3Bh, 4Eh and 4Fh.
#include "platform/sim/internal.h"
#include <dirent.h>
#include <sys/stat.h>
#include <unordered_map>
#include <algorithm>

struct drive_state {
    bool mapped;
    bool no_medium;
    std::string root;                // host directory
    std::vector<std::string> cwd;    // upper-case components, as 47h gives them
};
static drive_state drives[26];
static int cur_drive;                // 0 = A:
int sim_no_medium_accesses;

bool sim_cache_lookups;
struct found_entry {
    bool found, is_dir;
    std::string host;
};
static std::unordered_map<std::string, found_entry> found_before;

static void reset_find();

void sim_reset_drives() {
    reset_find();
    for (auto &d : drives) d = drive_state{};
    sim_cache_lookups = false;
    found_before.clear();
    cur_drive = 2;                   // C:, mapped or not
    sim_no_medium_accesses = 0;
}

static int drive_index(char letter) {
    if (letter >= 'a' && letter <= 'z') letter = (char)(letter - 32);
    if (letter < 'A' || letter > 'Z') sim_fatal("no such drive letter");
    return letter - 'A';
}

static std::string upper(std::string s) {
    for (char &c : s) if (c >= 'a' && c <= 'z') c = (char)(c - 32);
    return s;
}

static std::string join(const std::vector<std::string> &dirs) {
    std::string s;
    for (size_t i = 0; i < dirs.size(); i++) s += (i ? "\\" : "") + dirs[i];
    return s;
}

// One part of a path as DOS reads it: trailing blanks dropped, upper case,
// the name cut to 8 characters and the extension to 3 (DOSBox and FreeDOS
// both do so).  A host entry matches only when its own name is this, so a
// host name longer than 8.3 cannot be reached under that name.
std::string sim_dos_name(const std::string &part) {
    std::string s = upper(part);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    if (s == "." || s == "..") return s;
    size_t dot = s.find('.');
    std::string name = s.substr(0, dot), ext = dot == std::string::npos ? "" : s.substr(dot + 1);
    if (name.size() > 8) name.resize(8);
    if (ext.size() > 3) ext.resize(3);
    return ext.empty() ? name : name + "." + ext;
}

// A DOS path: optional "X:", then '\' (or '/') for the root or else relative
// to that drive's current directory; "." and ".." as DOS knows them.
bool sim_parse_path(const char *path, sim_path &out) {
    const char *p = path;
    out.drive = cur_drive;
    if (p[0] && p[1] == ':') {
        char c = p[0];
        if (c >= 'a' && c <= 'z') c = (char)(c - 32);
        if (c < 'A' || c > 'Z') return false;
        out.drive = c - 'A';
        p += 2;
    }
    if (!drives[out.drive].mapped) return false;
    out.dirs.clear();
    if (*p == '\\' || *p == '/') p++;
    else out.dirs = drives[out.drive].cwd;
    std::string part;
    for (;; p++) {
        if (*p && *p != '\\' && *p != '/') { part += *p; continue; }
        part = sim_dos_name(part);
        if (part == "..") {
            if (out.dirs.empty()) return false;
            out.dirs.pop_back();
        } else if (!part.empty() && part != ".") {
            out.dirs.push_back(part);
        }
        part.clear();
        if (!*p) break;
    }
    return true;
}

// A host name that DOS sees under that name: 8.3, no blank, one dot at
// most.  DOS sees any other under a made-up short name (DOSBox "AB~1.TXT"),
// so the name itself never opens it.
static bool short_name(const std::string &host) {
    size_t dots = 0;
    for (char c : host) dots += c == '.';
    return host.find(' ') == std::string::npos && dots <= 1 && host[0] != '.' &&
           sim_dos_name(host) == upper(host);
}

// Finds the host entry for each component, ignoring case.  An entry
// named exactly as DOS spells the component is taken without reading the
// directory: the usual case, and the fuzz targets open files all the time.
static bool look_up_host(const sim_path &p, std::string &host, bool &is_dir);

bool sim_host_lookup(const sim_path &p, std::string &host, bool &is_dir) {
    if (!sim_cache_lookups) return look_up_host(p, host, is_dir);
    std::string key = drives[p.drive].root;
    for (const std::string &name : p.dirs) key += "\\" + name;
    auto it = found_before.find(key);
    if (it == found_before.end()) {
        found_entry e;
        e.is_dir = false;
        e.found = look_up_host(p, e.host, e.is_dir);
        it = found_before.emplace(key, e).first;
    }
    host = it->second.host;
    is_dir = it->second.is_dir;
    return it->second.found;
}

static bool look_up_host(const sim_path &p, std::string &host, bool &is_dir) {
    host = drives[p.drive].root;
    struct stat st;
    bool stated = false;                 // st is the last component's
    for (const std::string &name : p.dirs) {
        std::string exact = host + "/" + name;
        stated = short_name(name) && stat(exact.c_str(), &st) == 0;
        if (stated) {
            host = exact;
            continue;
        }
        DIR *d = opendir(host.c_str());
        if (!d) return false;
        std::string found;
        while (dirent *e = readdir(d))
            if (upper(e->d_name) == name && short_name(e->d_name)) { found = e->d_name; break; }
        closedir(d);
        if (found.empty()) return false;
        host += "/" + found;
    }
    if (!stated && stat(host.c_str(), &st) != 0) return false;
    is_dir = S_ISDIR(st.st_mode);
    return true;
}

std::string sim_host_path(const std::string &dos_path) {
    sim_path p;
    std::string host;
    bool is_dir = false;
    if (!sim_parse_path(dos_path.c_str(), p) || !sim_host_lookup(p, host, is_dir)) return "";
    return host;
}

// ---------------------------------------------------------------- test controls
void sim_map_drive(char letter, const std::string &host_root) {
    drive_state &d = drives[drive_index(letter)];
    d.mapped = true;
    d.root = host_root;
    d.cwd.clear();
    found_before.clear();
}

void sim_set_current(char letter, const std::string &dir) {
    int i = drive_index(letter);
    if (!drives[i].mapped) sim_fatal("sim_set_current: drive not mapped");
    cur_drive = i;
    sim_path p;
    std::string host;
    bool is_dir = false;
    if (!sim_parse_path(("\\" + dir).c_str(), p) || !sim_host_lookup(p, host, is_dir) || !is_dir)
        sim_fatal("sim_set_current: no such directory");
    drives[i].cwd = p.dirs;
}

void sim_remove_medium(char letter) {
    drive_state &d = drives[drive_index(letter)];
    if (!d.mapped) sim_fatal("sim_remove_medium: drive not mapped");
    d.no_medium = true;
}

constexpr uint16_t GENERAL_FAILURE = 0x0C, BLOCK_DEVICE = 0x0000;

bool sim_medium_missing(int drive) {
    if (drive < 0 || drive >= 26 || !drives[drive].no_medium) return false;
    sim_no_medium_accesses++;
    sim_raise_crit((uint16_t)drive, GENERAL_FAILURE, BLOCK_DEVICE);
    return true;
}

char sim_current_drive() { return (char)('A' + cur_drive); }
std::string sim_drive_dir(char letter) { return join(drives[drive_index(letter)].cwd); }

// ---------------------------------------------------------------- DOS functions
uint8_t dos_get_drive() {
    if (sim_fault_check(sim_op::get_drive).fail) return 0xFF;
    return (uint8_t)cur_drive;
}

void dos_select_drive(uint8_t drive) {
    if (sim_fault_check(sim_op::select_drive).fail) return;
    if (drive < 26 && drives[drive].mapped) cur_drive = drive;   // else nothing changes
}

int16_t dos_get_cwd(char *buf64, uint8_t drive) {
    if (sim_fault_check(sim_op::get_cwd).fail) return 0;
    int d = drive ? drive - 1 : cur_drive;
    if (d >= 26 || !drives[d].mapped || sim_medium_missing(d)) return 0;
    std::string s = join(drives[d].cwd);
    if (s.size() > 63) sim_fatal("current directory longer than DOS allows");
    for (size_t i = 0; i <= s.size(); i++) buf64[i] = s.c_str()[i];
    return 1;
}

int16_t dos_chdir(const char *path) {
    if (sim_fault_check(sim_op::chdir).fail) return 0;
    sim_path p;
    std::string host;
    bool is_dir = false;
    if (!*path || !sim_parse_path(path, p) || sim_medium_missing(p.drive)) return 0;
    if (!sim_host_lookup(p, host, is_dir) || !is_dir) return 0;
    if (join(p.dirs).size() > 63) return 0;       // 47h could not report it
    drives[p.drive].cwd = p.dirs;                 // that drive's, current or not
    return 1;
}

// ---------------------------------------------------------------- 4Eh and 4Fh
// Only "*.*" (after an optional directory) is understood: that is all the
// program asks for.  DOS lists a directory in the order of its entries; the
// simulation lists host names sorted, or sorted backwards with
// sim_find_reversed, so a test can tell that order from a sorted one.
bool sim_find_reversed;
struct find_listing {
    std::vector<std::string> names;
    std::vector<uint8_t> attrs;
    std::vector<uint32_t> sizes;
};
static std::vector<find_listing> listings;   // the DTA names one by its index

static void reset_find() {
    listings.clear();
    sim_find_reversed = false;
}

static void put_entry(far_ptr dta, uint16_t search, uint16_t next) {
    const find_listing &l = listings[search];
    uint8_t rec[FIND_SIZE] = {};
    rec[0] = (uint8_t)search, rec[1] = (uint8_t)(search >> 8);
    rec[2] = (uint8_t)next, rec[3] = (uint8_t)(next >> 8);
    const size_t i = next - 1;
    rec[FIND_ATTR] = l.attrs[i];
    for (int b = 0; b < 4; b++) rec[0x1A + b] = (uint8_t)(l.sizes[i] >> (8 * b));
    for (size_t c = 0; c < l.names[i].size(); c++) rec[FIND_NAME + c] = (uint8_t)l.names[i][c];
    far_write(dta.seg, dta.off, rec, FIND_SIZE);
}

int16_t dos_find_first(const char *pattern, uint16_t attr) {
    std::string pat = pattern;
    size_t cut = pat.find_last_of("\\:");
    std::string dir = cut == std::string::npos ? "" : pat.substr(0, cut + 1);
    if (pat.substr(dir.size()) != "*.*") sim_fatal("dos_find_first: only *.* is simulated");
    if (dir.empty() || dir.back() == ':') dir += ".";
    sim_path p;
    std::string host;
    bool is_dir = false;
    if (!sim_parse_path(dir.c_str(), p) || !sim_host_lookup(p, host, is_dir) || !is_dir) return 0;
    std::vector<std::string> names;
    if (DIR *d = opendir(host.c_str())) {
        while (dirent *e = readdir(d))
            if (short_name(e->d_name)) names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end(), [](const std::string &a, const std::string &b) {
        return sim_find_reversed ? upper(a) > upper(b) : upper(a) < upper(b);
    });
    find_listing l;
    if (!p.dirs.empty() && (attr & ATTR_DIR))
        for (const char *dot : {".", ".."}) l.names.push_back(dot), l.attrs.push_back(ATTR_DIR), l.sizes.push_back(0);
    for (const std::string &n : names) {
        struct stat st;
        if (stat((host + "/" + n).c_str(), &st) != 0) continue;
        bool sub = S_ISDIR(st.st_mode);
        if (sub && !(attr & ATTR_DIR)) continue;
        l.names.push_back(upper(n));
        l.attrs.push_back(sub ? ATTR_DIR : 0x20);
        l.sizes.push_back(sub ? 0 : (uint32_t)st.st_size);
    }
    if (l.names.empty()) return 0;
    listings.push_back(l);
    put_entry(get_dta(), (uint16_t)(listings.size() - 1), 1);
    return 1;
}

int16_t dos_find_next() {
    far_ptr dta = get_dta();
    uint8_t rec[4];
    far_read(dta.seg, dta.off, rec, 4);
    uint16_t search = (uint16_t)(rec[0] | rec[1] << 8), next = (uint16_t)(rec[2] | rec[3] << 8);
    if (search >= listings.size() || next >= listings[search].names.size()) return 0;
    put_entry(dta, search, (uint16_t)(next + 1));
    return 1;
}
