/*
 * Scans 32-bit numbers by hand in base 10 or 16, skipping leading blanks and taking a sign, and
 * builds a comma-separated decimal list reader on the decimal scan.
 */
#include "number_scan.h"

namespace {

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

const char* scan(const char* text, uint32_t* value, uint32_t base) {
    if (!text) return nullptr;
    const char* p = text;
    while (is_space(*p))
        ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    // 0x is skipped only when a hex digit follows, so "0x" scans as 0 and stops at the x.
    if (base == 16 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && hex_digit(p[2]) >= 0) p += 2;
    uint32_t v = 0;
    const char* digits = p;
    for (int d; (d = hex_digit(*p)) >= 0 && static_cast<uint32_t>(d) < base; ++p)
        v = v * base + static_cast<uint32_t>(d);
    if (p == digits) return nullptr;
    *value = negative ? 0u - v : v;
    return p;
}

} // namespace

const char* ScanDecimal32(const char* text, uint32_t* value) {
    return scan(text, value, 10);
}

const char* ScanHex32(const char* text, uint32_t* value) {
    return scan(text, value, 16);
}

int ScanDecimalList(const char* text, int32_t* values, int count) {
    const char* p = text;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            // No blank may precede a comma, though the number after it may start with blanks.
            if (*p != ',') return i;
            ++p;
        }
        uint32_t v;
        const char* end = ScanDecimal32(p, &v);
        if (!end) return i;
        values[i] = static_cast<int32_t>(v);
        p = end;
    }
    return count;
}
