// POPCFG: the configuration record in the file, read and written in place.
#include "tools/popcfg/record.h"
#include "tools/popcfg/output.h"
#include "platform/platform.h"
#include "platform/dos/programs.h"

uint8_t record[CONFIG_SIZE];

namespace {

// The signature text with each byte's top bit flipped, so that this program's
// own file never holds it and can't be taken for a PopHelp program.
struct hidden_text {
    char c[SIG_LEN];
};
constexpr hidden_text hide(const char *s) {
    hidden_text h{};
    for (uint16_t i = 0; i < SIG_LEN; i++) h.c[i] = (char)(s[i] ^ 0x80);
    return h;
}
constexpr hidden_text signature = hide("resident start");

constexpr uint16_t CHUNK = 2048;
uint8_t buf[CHUNK + SIG_LEN];

bool is_signature(const uint8_t *p) {
    for (uint16_t i = 0; i < SIG_LEN; i++)
        if ((p[i] ^ 0x80) != (uint8_t)signature.c[i]) return false;
    return true;
}

}  // namespace

bool find_record(int16_t h, const char *file, int32_t *at) {
    int32_t base = 0, found = -1;      // file offset of buf[0]; the record
    uint16_t kept = 0, records = 0;
    for (;;) {
        int16_t n = dos_read(h, buf + kept, CHUNK);
        if (n < 0) return refuse(file, ": read error");
        uint16_t have = (uint16_t)(kept + n);
        for (uint16_t i = 0; i + SIG_LEN <= have; i++)
            if (is_signature(buf + i) && records++ == 0) found = base + i;
        if (n == 0) break;
        // The last SIG_LEN - 1 bytes may begin a text that the next read ends.
        kept = have < SIG_LEN - 1 ? have : SIG_LEN - 1;
        for (uint16_t i = 0; i < kept; i++) buf[i] = buf[have - kept + i];
        base += have - kept;
    }
    if (records == 0) return refuse(file, ": not a PopHelp program (no configuration record)");
    if (records > 1) return refuse(file, ": holds two configuration records");
    if (!dos_seek(h, (uint32_t)found) || dos_read(h, record, CONFIG_SIZE) != CONFIG_SIZE ||
        record[CONFIG_SIZE - 1] != 0)
        return refuse(file, ": its configuration record is damaged");
    *at = found;
    return true;
}

bool write_settings(int16_t h, int32_t at, const char *file) {
    if (!dos_seek(h, (uint32_t)(at + SIG_LEN)) || dos_write(h, record + SIG_LEN, SETTING_COUNT) != SETTING_COUNT)
        return refuse(file, ": write error");
    return true;
}
