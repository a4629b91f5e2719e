// The link marks of a POPHELP.COM (POPCFG MARKS=) as the tools take them.
#pragma once
#include <cstdint>
#include <string>

// Two characters (UTF-8, each in the PC character set) or two hex bytes
// (3C,3E); false unless they are two different bytes.
bool parse_mark_pair(const std::string &arg, uint8_t &open, uint8_t &close);
