#pragma once

#include <cstdint>

// Name lists: alternatives separated by a separator (normally '\n'), longest first.
// Every routine writes at most maxLength characters plus a terminator (maxLength + 1 bytes).

// Copies the first alternative of at most maxLength characters, else the last one cut to maxLength.
// With separator 0 the whole text is copied, cut. Returns the uncut length of the chosen alternative.
int32_t TQAbbreviate(char* buffer, const char* list, char separator, int32_t maxLength);

// Appends to a terminated text whose total length may not exceed maxLength, by the same rule.
int32_t TQAppendAbbreviated(char* buffer, const char* list, char separator, int32_t maxLength);

// Sign, up to seven integer digits ("oo" beyond), exactly `decimals` fraction digits (at most 7),
// rounding half away from zero on the magnitude; no sign for a value that rounds to zero.
void TQFormatNumber(char* buffer, int32_t maxLength, bool showPlus, int32_t decimals, double value);
