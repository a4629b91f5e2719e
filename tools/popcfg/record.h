// POPCFG: the configuration record in a PopHelp program's file, found by
// its signature text, and its seven settings written back.
#pragma once
#include <stdint.h>
#include "docs/docs.h"

constexpr uint16_t SIG_LEN = 14;
constexpr uint16_t SETTING_COUNT = 7;
static_assert(SIG_LEN + SETTING_COUNT + 1 == CONFIG_SIZE, "text, settings, terminator");
enum : uint8_t { S_OPEN, S_CLOSE, S_TEXT, S_BOX, S_STATUS, S_SCAN, S_SHIFT };

extern uint8_t record[CONFIG_SIZE];     // as read by find_record

// Finds the one signature text in the file: its offset in *at, its record
// read into `record`.  False after a refusal.
bool find_record(int16_t h, const char *file, int32_t *at);

// Writes the settings of `record` into the file's record at `at`.  False
// after a refusal.
bool write_settings(int16_t h, int32_t at, const char *file);
