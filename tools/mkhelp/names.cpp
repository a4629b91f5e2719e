// Names: the 8.3 file of each document, and GitHub's anchors of headings.
#include "tools/mkhelp/mkhelp.h"
#include "tools/common/cp437.h"

namespace {

// DOS takes these as devices wherever they stand, whatever the extension.
bool device_name(const std::string &s) {
    // The match is exact, so callers pass an upper-case stem without extension. CLOCK stands
    // without its '$' because mkhelp_stem has already dropped that character.
    static const char *devices[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3",
                                    "COM4", "LPT1", "LPT2", "LPT3", "CLOCK"};
    for (const char *d : devices)
        if (s == d) return true;
    return false;
}

// The lower case of the letters an anchor keeps (Latin, Greek, Cyrillic).
char32_t lower(char32_t u) {
    if (u >= 'A' && u <= 'Z') return u + 32;
    // D7h, the multiplication sign, sits among the capitals and has no lower case.
    if (u >= 0xC0 && u <= 0xDE && u != 0xD7) return u + 32;
    // Here capitals are even and the small letter follows: U+0100 gives U+0101. U+0130 is left
    // out, since the next code is the dotless i, another letter.
    if ((u >= 0x100 && u <= 0x137 && u != 0x130) || (u >= 0x14A && u <= 0x177))
        return u % 2 ? u : u + 1;
    // In these two runs the parity is reversed: capitals are odd, so U+0139 gives U+013A.
    if ((u >= 0x139 && u <= 0x148) || (u >= 0x179 && u <= 0x17E)) return u % 2 ? u + 1 : u;
    if (u == 0x178) return 0xFF;
    if (u >= 0x391 && u <= 0x3AB && u != 0x3A2) return u + 32;
    if (u >= 0x410 && u <= 0x42F) return u + 32;
    if (u >= 0x400 && u <= 0x40F) return u + 80;
    return u;
}

// Punctuation and symbols, which an anchor drops.
bool dropped(char32_t u) {
    if (u < 0x80) return !(u == ' ' || u == '-' || u == '_' || (u >= '0' && u <= '9') ||
                           (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z'));
    return (u >= 0xA0 && u <= 0xBF) || u == 0xD7 || u == 0xF7 || (u >= 0x2000 && u <= 0x2BFF) ||
           (u >= 0x3000 && u <= 0x303F) || (u >= 0xE000 && u <= 0xF8FF) ||
           (u >= 0xFE00 && u <= 0xFE0F) || (u >= 0xFF00 && u <= 0xFF0F) || u >= 0x1F000;
}

}  // namespace

std::string mkhelp_stem(const std::string &path) {
    size_t slash = path.find_last_of("/\\");
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = base.rfind('.');
    // Only the last extension goes, and a leading dot does not count as one: "a.b.md" gives AB,
    // ".notes" gives NOTES.
    if (dot != std::string::npos && dot > 0) base = base.substr(0, dot);
    std::string stem;
    for (char c : base) {
        if (c >= 'a' && c <= 'z') c = (char)(c - 32);
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_') stem += c;
    }
    if (stem.size() > 8) stem.resize(8);
    if (stem.empty()) stem = "DOC";
    // COM1 as COM1_ and CLOCK$ as CLOCK_; a ninth letter would be cut again.
    if (device_name(stem)) stem = stem.size() < 8 ? stem + "_" : stem.substr(0, 7) + "_";
    return stem;
}

std::string mkhelp_name(const std::string &stem, std::set<std::string> &taken, int from) {
    std::string name = stem + ".TXT";
    // The insert both tests and claims the name. A `from` above 1 skips the plain name altogether.
    if (from <= 1 && taken.insert(name).second) return name;
    for (int n = from < 1 ? 1 : from;; n++) {
        std::string digits = std::to_string(n);
        std::string cut = stem.substr(0, 8 - digits.size());
        name = cut + digits + ".TXT";
        // The device test comes first, so a refused name never enters taken: with COM.TXT taken,
        // COM1 to COM4 are passed over and COM5.TXT is tried.
        if (!device_name(cut + digits) && taken.insert(name).second) return name;
    }
}

std::string mkhelp_part_name(const std::string &stem, std::set<std::string> &taken, int part) {
    for (int n = part;; n++) {
        std::string digits = std::to_string(n);
        // Seven, not eight, leaves room for the '#': CHANGELO, part 2, gives CHANGE#2.TXT. If
        // another stem cut alike holds that name, the number goes up, so it can exceed the part's
        // own.
        std::string name = stem.substr(0, 7 - digits.size()) + "#" + digits + ".TXT";
        if (taken.insert(name).second) return name;
    }
}

std::string mkhelp_lower(const std::string &utf8) {
    std::string out;
    for (size_t pos = 0; pos < utf8.size();) {
        long u = decode_utf8(utf8, pos);
        if (u < 0) {
            // A byte that does not decode is copied as it stands; stepping past it here keeps the
            // loop moving.
            out += utf8[pos++];
            continue;
        }
        append_utf8(out, lower((char32_t)u));
    }
    return out;
}

std::string mkhelp_slug(const std::string &heading) {
    std::string slug;
    for (size_t pos = 0; pos < heading.size();) {
        long u = decode_utf8(heading, pos);
        if (u < 0) {
            pos++;
            continue;
        }
        if (dropped((char32_t)u)) continue;
        // Each space gives its own hyphen, and runs are not merged: "A & B" loses the '&' and
        // becomes "a--b".
        if (u == ' ') u = '-';
        append_utf8(slug, lower((char32_t)u));
    }
    // Empty when the heading holds nothing but dropped characters.
    return slug;
}
