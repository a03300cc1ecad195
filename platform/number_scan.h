// Number scanning as the 32-bit Windows C runtime's sscanf does it for "%d", "%u", "%x" and "%lx", where int
// and long are both 32 bits: leading blanks are skipped, a sign may come first ("0x" may follow it for hex),
// and the value wraps at 32 bits instead of overflowing. Stored texts (colours, key maps, window positions)
// were written that way, and outside text of any length scans without undefined behaviour.
#pragma once

#include <cstdint>

// The position after the number, or null when no digit stands there (the value is then left alone).
const char* ScanDecimal32(const char* text, uint32_t* value);
const char* ScanHex32(const char* text, uint32_t* value);

// sscanf(text, "%d,%d,...") with count numbers parted by commas: the numbers converted, in order, into
// values, and their count. A value not reached keeps what it held.
int ScanDecimalList(const char* text, int32_t* values, int count);
