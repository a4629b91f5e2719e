// Fuzz target: helpcheck on a help set made from the input.  Input: files
// separated by the bytes 00h FFh, each its name (up to the first LF: letters,
// digits and ". _-~", at most one "/" for a subdirectory) and then its bytes.
// The checker only reads the help set and closes what it opens; every report
// names a file of the set (or START.TXT, HELP.TXT missing) as "FILE: " or
// "FILE:LINE: ", once; the warnings are the reports that say "warning:";
// and a second check of the same set reports the same.
#include "tests/fuzz/fuzz.h"
#include "tools/helpcheck/helpcheck.h"
#include "platform/sim/sim.h"
#include "display/text.h"
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>

using fuzz::check;

namespace {

// A host name that stays below the root: one or two parts, none "." or "..".
std::string clean_name(const std::string &raw) {
    std::string name, part;
    int slashes = 0;
    for (char c : raw) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                  c == '.' || c == '_' || c == '-' || c == '~' || c == ' ';
        if (c == '/' && slashes == 0 && !part.empty()) {
            if (part == "." || part == "..") return "";
            name += part + "/";
            part.clear();
            slashes++;
        } else if (ok && part.size() < 16) {
            part += c;
        }
    }
    if (part.empty() || part == "." || part == "..") return "";
    return name + part;
}

std::string slurp(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

}  // namespace

int fuzz_helpcheck(const uint8_t *data, size_t size) {
    fuzz::claim_root("helpcheck");
    fuzz::clear_root();
    std::map<std::string, std::string> files;    // as written; a later one of a name wins
    const std::string all((const char *)data, size), sep("\x00\xFF", 2);
    for (size_t at = 0; at <= all.size() && files.size() < 12;) {
        size_t end = all.find(sep, at);
        if (end == std::string::npos) end = all.size();
        std::string part = all.substr(at, end - at);
        at = end + sep.size();
        size_t lf = part.find('\n');
        std::string name = clean_name(part.substr(0, lf));
        if (name.empty()) continue;
        size_t slash = name.find('/');
        if (slash != std::string::npos) {
            std::string sub = name.substr(0, slash);
            if (files.count(sub)) continue;           // a file of that name is there
            mkdir((fuzz::root() + "/" + sub).c_str(), 0755);
        }
        bool is_dir = false;
        for (auto &f : files) is_dir |= f.first.compare(0, name.size() + 1, name + "/") == 0;
        if (is_dir) continue;
        std::string bytes = lf == std::string::npos ? "" : part.substr(lf + 1);
        fuzz::write_file(name, bytes);
        files[name] = bytes;
    }

    helpcheck_result r = check_help_set(fuzz::root());
    check(sim_open_handles() == 0, "the checker leaves a file open");
    for (auto &f : files) check(slurp(fuzz::root() + "/" + f.first) == f.second, "the checker changed a file");
    std::set<std::string> seen;
    int warnings = 0;
    for (const std::string &rep : r.reports) {
        check(seen.insert(rep).second, "a report given twice");
        size_t colon = rep.find(": ");
        check(colon != std::string::npos, "a report without \"FILE: \"");
        std::string file = rep.substr(0, colon);
        size_t line = file.rfind(':');
        if (line != std::string::npos && line + 1 < file.size() &&
            file.find_first_not_of("0123456789", line + 1) == std::string::npos) {
            check(file[line + 1] != '0', "a report on line 0");
            file = file.substr(0, line);
        }
        bool missing_start = (file == "START.TXT" || file == "HELP.TXT") && rep.find(": not found") != std::string::npos;
        check(files.count(file) || missing_start, "a report names no file of the help set");
        warnings += rep.compare(colon, 11, ": warning: ") == 0;
    }
    check(warnings == r.warnings, "the warnings counted are not those reported");
    helpcheck_result again = check_help_set(fuzz::root());
    check(again.reports == r.reports && again.documents == r.documents && again.links == r.links,
          "a second check of the same help set differs");
    return 0;
}

#ifdef POPHELP_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) { return fuzz_helpcheck(data, size); }
#endif
