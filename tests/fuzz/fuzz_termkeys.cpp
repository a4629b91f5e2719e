// Fuzz target: the terminal edition's key decoding.  Input: bytes as the
// terminal sends them.  However the reads cut them (here: one byte at a
// time), the keys are the same as from one read; a flush leaves nothing
// pending; no byte makes more than one key, and no key is 0.
#include "tests/fuzz/fuzz.h"
#include "tools/term/term.h"
#include <deque>
#include <string>

using fuzz::check;

int fuzz_termkeys(const uint8_t *data, size_t size) {
    std::string whole((const char *)data, size), pending;
    std::deque<uint16_t> at_once, byte_by_byte;
    decode_keys(whole, at_once, false);
    decode_keys(whole, at_once, true);
    check(whole.empty(), "a flush left bytes pending");
    for (size_t i = 0; i < size; i++) {
        pending += (char)data[i];
        decode_keys(pending, byte_by_byte, false);
        check(pending.size() <= i + 1, "decoding added bytes");
    }
    decode_keys(pending, byte_by_byte, true);
    check(pending.empty(), "a flush left bytes pending");
    check(at_once == byte_by_byte, "the keys depend on how the reads cut the bytes");
    check(at_once.size() <= size, "more keys than bytes");
    for (uint16_t k : at_once) check(k != 0, "a key word of 0");
    return 0;
}

#ifdef POPHELP_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) { return fuzz_termkeys(data, size); }
#endif
