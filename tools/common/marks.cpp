// The link marks on the tools' command lines.
#include "tools/common/marks.h"
#include "tools/common/cp437.h"

namespace {

int hex(char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

}  // namespace

bool parse_mark_pair(const std::string &arg, uint8_t &open, uint8_t &close) {
    int v[2];
    // Two UTF-8 characters filling five bytes never have a comma at index 2, so the forms cannot
    // clash.
    if (arg.size() == 5 && arg[2] == ',') {
        for (int i = 0; i < 2; i++) {
            // Pairs start at 0 and 3, stepping over the comma: "3C,3E" gives 0x3C and 0x3E.
            int hi = hex(arg[i * 3]), lo = hex(arg[i * 3 + 1]);
            if (hi < 0 || lo < 0) return false;
            v[i] = hi * 16 + lo;
        }
    } else {
        size_t pos = 0;
        for (int i = 0; i < 2; i++) {
            if (pos >= arg.size()) return false;
            long u = decode_utf8(arg, pos);
            v[i] = u < 0 ? -1 : unicode_to_cp437((char32_t)u);
            if (v[i] < 0) return false;
        }
        // Bytes left after two characters fail the whole argument.
        if (pos != arg.size()) return false;
    }
    if (v[0] == v[1]) return false;
    // Written only after every check, so a false return leaves the caller's marks unchanged.
    open = (uint8_t)v[0];
    close = (uint8_t)v[1];
    return true;
}
