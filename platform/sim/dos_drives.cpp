// Simulated DOS: drives mapped onto host directories, one current directory
// per drive, path resolution, and functions 19h, 0Eh, 47h and 3Bh.
#include "platform/sim/internal.h"
#include <dirent.h>
#include <sys/stat.h>
#include <unordered_map>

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

void sim_reset_drives() {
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
