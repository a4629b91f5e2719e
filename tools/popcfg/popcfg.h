// POPCFG: shows and changes the settings kept in a PopHelp program's
// configuration record (hot key, colours, link marks).
#pragma once
#include <stdint.h>

// The command tail holds at most 127 characters, as DOS passes it.
constexpr uint16_t TAIL_SIZE = 128;

// Runs POPCFG on a zero-terminated command tail, which it cuts into words in
// place; prints its result or a one-line refusal and returns the exit code.
uint8_t popcfg_run(char *tail);

// Whether another program in memory, loaded from a file like the one POPCFG
// works on, holds the n bytes of text at `at` bytes into that file (the
// configuration record's signature, whatever its settings): a PopHelp that is
// resident.  DOS walks its memory blocks; the host has no DOS memory.
bool resident_copy(uint32_t at, const uint8_t *text, uint16_t n);

// After a change of link marks: says how many links of START.TXT beside
// `file` the new marks no longer see (nothing when none, or no START.TXT).
void report_lost_links(const char *file, uint8_t old_open, uint8_t old_close, uint8_t new_open,
                       uint8_t new_close);
