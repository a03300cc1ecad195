/*
 * Drives two 32-bit scanners and a comma-list scanner through tables of cases. A scan returns
 * where the number ended, or null when none was found, and stores its value through the pointer.
 * The sentinels 7 and 9 show which outputs a failed or short scan left untouched.
 */
#include "number_scan.h"

#include <gtest/gtest.h>

#include <string>

namespace {

typedef const char* (*Scanner)(const char*, uint32_t*);

TEST(NumberScan, AsTheThirtyTwoBitRuntime) {
    const Scanner hex = ScanHex32, dec = ScanDecimal32;
    // Overflow differs by base here: hex 1ffffffff stops at 0xffffffff, decimal 4294967296 wraps
    // to 0, and 0xg scans only the leading 0.
    const struct {
        Scanner scan;
        const char* text;
        bool scanned;
        uint32_t value;
        const char* rest; // what follows the number
    } cases[] = {
        {hex, "ff0000,", true, 0xff0000, ","},
        {hex, "  3CFFFF", true, 0x3cffff, ""},
        {hex, "0x1f,", true, 0x1f, ","},
        {hex, "0xg", true, 0, "xg"},
        {hex, "-1", true, 0xffffffff, ""},
        {hex, "1ffffffff", true, 0xffffffff, ""},
        {hex, "zz", false, 7, ""},
        {hex, "", false, 7, ""},
        {hex, ",5", false, 7, ""},
        {hex, "\xff", false, 7, ""},
        {dec, "24", true, 24, ""},
        {dec, " -5,", true, 0xfffffffb, ","},
        {dec, "+3x", true, 3, "x"},
        {dec, "4294967296", true, 0, ""},
        {dec, "ff", false, 7, ""},
        {dec, "-", false, 7, ""},
    };
    for (const auto& c : cases) {
        uint32_t value = 7;
        const char* end = c.scan(c.text, &value);
        EXPECT_EQ(end != nullptr, c.scanned) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        // A null end is compared as an empty rest.
        EXPECT_STREQ(end ? end : "", c.rest) << c.text;
    }
}

TEST(NumberScan, CommaListsStopWhereTheTextDoes) {
    struct Case {
        const char* text;
        int count;
        int32_t values[3];
    } cases[] = {
        {"1,2,3,", 3, {1, 2, 3}}, {"1,-2", 2, {1, -2, 9}}, {"1;2,3", 1, {1, 9, 9}},
        {"1, 2", 2, {1, 2, 9}},   {"", 0, {9, 9, 9}},      {"x,1", 0, {9, 9, 9}},
    };
    for (const auto& c : cases) {
        // Entries past the returned count keep 9. The text 1;2,3 yields one value because the
        // semicolon ends the list.
        int32_t values[3] = {9, 9, 9};
        EXPECT_EQ(ScanDecimalList(c.text, values, 3), c.count) << c.text;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(values[i], c.values[i]) << c.text << " #" << i;
    }
}

} // namespace
