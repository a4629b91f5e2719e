// The fuzz entry points and what they share: a freshly powered-on machine
// per input, message boxes answered, and checks that abort on a broken
// invariant so the fuzzer (or a regression test) sees it.  POPCFG's entry
// (fuzz_popcfg.cpp) runs on the host's files, not on the simulated PC.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <string>

// Each returns 0; a fault aborts.  Inputs are described in the .cpp files.
int fuzz_document(const uint8_t *data, size_t size);
int fuzz_screen(const uint8_t *data, size_t size);
int fuzz_keys(const uint8_t *data, size_t size);
int fuzz_resident(const uint8_t *data, size_t size);
int fuzz_capture(const uint8_t *data, size_t size);
int fuzz_helpcheck(const uint8_t *data, size_t size);
int fuzz_mkscreen(const uint8_t *data, size_t size);
int fuzz_termkeys(const uint8_t *data, size_t size);
int fuzz_popcfg(const uint8_t *data, size_t size);
int fuzz_mkhelp(const uint8_t *data, size_t size);

namespace fuzz {

// The host directory mapped as drive C: (made once per process).
const std::string &root();
// Removes every file the previous input left in the root.
void clear_root();
// The root for one target's files: true when it holds them already (from an
// earlier input of that target), else emptied of another target's.  The
// replay runs every target in one process.
bool claim_root(const char *target);
// Writes a file below the root (its directory must exist).
void write_file(const std::string &name, const std::string &bytes);
// Power on, C:\ current, shipped settings, the document state empty, boxes
// shown (and answered by the idle hook), history empty.
void boot();
// What a fresh program image holds: no document yet.
void no_document();
// Aborts with a message when cond is false.
void check(bool cond, const char *what);
// The invariants of the current document after any operation.
void check_document();
// A key script for the viewer's loop: each byte picks one entry of a table
// of the viewer's keys (one entry lets the idle timeout strike instead).
// From now on the keys are typed one at a time whenever the viewer waits,
// and Esc follows the last one; at_first_wait runs once, before the first.
void keys_begin(const uint8_t *keys, size_t count, void (*at_first_wait)() = nullptr);
// Every key of the script typed (and at_first_wait run).
bool keys_all_typed();

}  // namespace fuzz
