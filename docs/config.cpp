// The configuration record and the run-time settings taken from it.
#include "docs/docs.h"

// The seven settings: open and close marks, text, box and status colours,
// hot-key scan code (Backspace) and shift mask (Ctrl).  A build may give
// others with -DCONFIG_SETTINGS=...; POPCFG changes them in a built program.
#ifndef CONFIG_SETTINGS
#define CONFIG_SETTINGS '<', '>', 0x1B, 0x4A, 0x20, 0x0E, 0x04
#endif
constexpr uint8_t settings_given[] = {CONFIG_SETTINGS};
static_assert(sizeof settings_given == 7, "CONFIG_SETTINGS holds seven bytes");

// Signature text, the settings, terminator.
char config_record[CONFIG_SIZE] = {
    'r', 'e', 's', 'i', 'd', 'e', 'n', 't', ' ', 's', 't', 'a', 'r', 't',
    CONFIG_SETTINGS, 0x00,
};

namespace {
// Offsets of the settings behind the 14-character signature text.
enum : uint8_t { CFG_OPEN = 14, CFG_CLOSE, CFG_TEXT, CFG_BOX, CFG_STATUS, CFG_SCAN, CFG_SHIFT };
}

uint8_t link_open, link_close;
uint16_t text_attr, box_attr, status_attr;
uint8_t plain_attr, select_attr;
uint16_t hot_scan, hot_shift;
int16_t quiet = 1;

TRANSIENT void apply_config() {
    const uint8_t *rec = (const uint8_t *)config_record;
    link_open = rec[CFG_OPEN];
    link_close = rec[CFG_CLOSE];
    plain_attr = rec[CFG_TEXT];
    select_attr = rec[CFG_BOX];
    text_attr = (uint16_t)(plain_attr << 8);
    box_attr = (uint16_t)(select_attr << 8);
    status_attr = (uint16_t)(rec[CFG_STATUS] << 8);
    hot_scan = rec[CFG_SCAN];
    hot_shift = rec[CFG_SHIFT] & 0x7F;    // bit 7 is the BIOS's Insert state
}
