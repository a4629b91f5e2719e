// Host file names behind the DOS names of a help set.
#include "tools/helpcheck/hostpath.h"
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

// One path component looked up in dir without regard to case.
static bool find_entry(const fs::path &dir, const std::string &want, fs::path &found) {
    std::error_code err;
    for (const fs::directory_entry &e : fs::directory_iterator(dir, err))
        if (upper(e.path().filename().string()) == upper(want)) {
            found = e.path();
            return true;
        }
    return false;
}

// A DOS path ("C:\SUB\DOC.TXT", "SUB\DOC.TXT", "..\DOC.TXT") from dos_dir,
// resolved on the host below root; "" when it is not there.
static std::string lookup(const std::string &root, const std::string &dos_dir, std::string path) {
    std::vector<std::string> parts;
    auto split = [&parts](const std::string &s) {
        size_t from = 0;
        for (size_t i = 0; i <= s.size(); i++)
            if (i == s.size() || s[i] == '\\') {
                std::string part = s.substr(from, i - from);
                if (part == "..") {
                    if (parts.empty()) return false;
                    parts.pop_back();
                } else if (!part.empty() && part != ".") {
                    parts.push_back(part);
                }
                from = i + 1;
            }
        return true;
    };
    if (path.size() >= 2 && path[1] == ':') {
        if (upper(path.substr(0, 1)) != "C") return "";
        path = path.substr(2);
        if (path.empty() || path[0] != '\\') split(dos_dir.substr(3));
    } else if (path.empty() || path[0] != '\\') {
        split(dos_dir.substr(3));
    }
    if (!split(path)) return "";
    fs::path at = root, rel;
    for (const std::string &part : parts) {
        fs::path next;
        if (!find_entry(at, part, next)) return "";
        at = next;
        rel /= next.filename();
    }
    std::error_code err;
    return fs::is_regular_file(at, err) ? rel.string() : "";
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
