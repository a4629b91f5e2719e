// Host file names behind the DOS names of a help set.
#include "tools/helpcheck/hostpath.h"
#include "platform/sim/sim.h"
#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

bool host_root(const std::string &dir, std::string &absolute) {
    std::error_code err;
    fs::path p = fs::absolute(dir, err);
    if (err || !fs::is_directory(p, err)) return false;
    absolute = p.lexically_normal().string();
    while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
    return true;
}

static std::string upper(std::string s) {
    for (char &c : s) c = (c >= 'a' && c <= 'z') ? (char)(c - 32) : c;
    return s;
}

// A DOS path ("C:\SUB\DOC.TXT", "SUB\DOC.TXT", "..\DOC.TXT") from dos_dir,
// found as the simulated DOS finds it (each part cut to 8.3, so a long host
// name is out of reach), relative to root; "" when it is no file there.
static std::string lookup(const std::string &root, const std::string &dos_dir, const std::string &path) {
    std::string full = path;
    if (path.size() >= 2 && path[1] == ':') {
        if (upper(path.substr(0, 1)) != "C") return "";
        if (path.size() == 2 || (path[2] != '\\' && path[2] != '/'))
            full = dos_dir + "\\" + path.substr(2);
    } else if (path.empty() || (path[0] != '\\' && path[0] != '/')) {
        full = dos_dir + "\\" + path;
    } else {
        full = "C:" + path;
    }
    std::string host = sim_host_path(full);
    std::error_code err;
    if (host.size() <= root.size() || host.compare(0, root.size(), root) != 0 || host[root.size()] != '/' ||
        !fs::is_regular_file(host, err))
        return "";
    return host.substr(root.size() + 1);
}

std::string host_file(const std::string &root, const std::string &dos_dir, const std::string &name) {
    std::string direct = lookup(root, dos_dir, name);
    if (!direct.empty() || name.find_first_of(":\\") != std::string::npos) return direct;
    size_t dot = std::min(name.find('.'), name.size());
    if (dot < 3) return "";
    return lookup(root, dos_dir, name.substr(0, 3) + "\\" + name);
}

std::vector<std::string> all_files(const std::string &root) {
    std::vector<std::string> files;
    std::error_code err;
    for (fs::recursive_directory_iterator it(root, err), end; !err && it != end; it.increment(err))
        if (it->is_regular_file(err)) files.push_back(fs::relative(it->path(), root).string());
    std::sort(files.begin(), files.end());
    return files;
}

std::string dos_dir_of(const std::string &relative_dir) {
    std::string dir = "C:\\";
    for (char c : relative_dir) dir += c == '/' ? '\\' : c;
    return upper(dir);
}
