// The three fuzz entry points and what they share: a freshly powered-on
// machine per input, message boxes answered, and checks that abort on a
// broken invariant so the fuzzer (or a regression test) sees it.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <string>

// Each returns 0; a fault aborts.  Inputs are described in the .cpp files.
int fuzz_document(const uint8_t *data, size_t size);
int fuzz_screen(const uint8_t *data, size_t size);
int fuzz_keys(const uint8_t *data, size_t size);

namespace fuzz {

// The host directory mapped as drive C: (made once per process).
const std::string &root();
// Removes every file the previous input left in the root.
void clear_root();
// Power on, C:\ current, shipped settings, the document state empty, boxes
// shown (and answered by the idle hook), history empty.
void boot();
// Aborts with a message when cond is false.
void check(bool cond, const char *what);
// The invariants of the current document after any operation.
void check_document();

}  // namespace fuzz
