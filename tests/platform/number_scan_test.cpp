#include "number_scan.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ScanCase {
    const char* text;
    bool scanned;
    uint32_t value;
    const char* rest; // what follows the number
};

TEST(NumberScan, HexAsTheThirtyTwoBitRuntime) {
    const ScanCase cases[] = {
        {"ff0000,", true, 0xff0000, ","}, {"  3CFFFF", true, 0x3cffff, ""},
        {"0x1f,", true, 0x1f, ","},       {"0xg", true, 0, "xg"},
        {"-1", true, 0xffffffff, ""},     {"1ffffffff", true, 0xffffffff, ""},
        {"zz", false, 7, "zz"},           {"", false, 7, ""},
        {",5", false, 7, ",5"},           {"\xff", false, 7, "\xff"},
    };
    for (const auto& c : cases) {
        uint32_t value = 7;
        const char* end = ScanHex32(c.text, &value);
        EXPECT_EQ(end != nullptr, c.scanned) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        if (end) {
            EXPECT_STREQ(end, c.rest) << c.text;
        }
    }
}

TEST(NumberScan, DecimalAsTheThirtyTwoBitRuntime) {
    const ScanCase cases[] = {
        {"24", true, 24, ""},        {" -5,", true, 0xfffffffb, ","}, {"+3x", true, 3, "x"},
        {"4294967296", true, 0, ""}, {"a1", false, 7, "a1"},          {"-", false, 7, "-"},
    };
    for (const auto& c : cases) {
        uint32_t value = 7;
        const char* end = ScanDecimal32(c.text, &value);
        EXPECT_EQ(end != nullptr, c.scanned) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        if (end) {
            EXPECT_STREQ(end, c.rest) << c.text;
        }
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
        int32_t values[3] = {9, 9, 9};
        EXPECT_EQ(ScanDecimalList(c.text, values, 3), c.count) << c.text;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(values[i], c.values[i]) << c.text << " #" << i;
    }
}

} // namespace
