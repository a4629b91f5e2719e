// The PC character set (code page 437) to Unicode and back, and UTF-8.
#pragma once
#include <cstdint>
#include <string>

// The Unicode character drawn for a byte of video memory (0 shows as a blank).
char32_t cp437_to_unicode(uint8_t ch);
// The byte that shows a Unicode character, or -1 when the PC cannot show it.
int unicode_to_cp437(char32_t u);
// One character as UTF-8, appended to out.
void append_utf8(std::string &out, char32_t u);
// Decodes the UTF-8 character at text[pos], moving pos behind it; -1 when
// the bytes there are no valid UTF-8.
long decode_utf8(const std::string &text, size_t &pos);
