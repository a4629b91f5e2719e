// POPCFG's console output: lines built piece by piece, each ending in
// CR LF and broken so that none is wider than a DOS screen's 79 columns.
#pragma once
#include <stdint.h>

void put(const char *s);
void put_n(const char *s, uint16_t n);
void put_hex(uint8_t v);
void put_number(uint16_t v);
uint16_t line_length();           // characters put since the last end_line
void end_line();

// Prints "POPCFG: " and the texts as one line; returns false, for the
// callers' refusals.
bool refuse(const char *a, const char *b = "", const char *c = "", const char *d = "");
