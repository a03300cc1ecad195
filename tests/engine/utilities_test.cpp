/*
 * Pins down small helpers. ParseNumber reads decimal or 0x/0X hex into an unsigned 32-bit value or
 * an error code. SplitCommaList cuts text at commas, JoinStrings appends entries each followed by
 * a separator, MoveToFront reorders a list and ShellSortDwords sorts unsigned values.
 */
#include "engine.h"

#include <gtest/gtest.h>

namespace {

struct ParseCase {
    const char* text;
    DWORD value;
};

TEST(ParseNumber, DecimalHexAndErrors) {
    // A bad first hex digit gives PARSE_NUMBER_BAD, a bad later one PARSE_NUMBER_BAD_DIGIT.
    // 4294967296 is 2^32, so it comes back as 0.
    const ParseCase cases[] = {
        {"255", 255},
        {"0xff", 255},
        {"0XFF", 255},
        {"0x", PARSE_NUMBER_BAD},
        {"0xG1", PARSE_NUMBER_BAD},
        {"0x1G", PARSE_NUMBER_BAD_DIGIT},
        {"12a", PARSE_NUMBER_BAD},
        {"", PARSE_NUMBER_BAD},
        {"-1", PARSE_NUMBER_BAD},
        {"0", 0},
        // Wraps in unsigned 32-bit arithmetic instead of overflowing.
        {"4294967296", 0},
        {"0x100000001", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseNumber(c.text), c.value) << c.text;
}

TEST(SplitCommaList, PiecesEmptyEntriesAndTrailingComma) {
    // A trailing comma adds no empty piece, an inner empty piece is kept, and blank text gives no
    // pieces.
    struct Case {
        const char* text;
        std::vector<std::string> entries;
    } cases[] = {
        {"a,b,", {"a", "b"}}, {"a,,b", {"a", "", "b"}}, {" a , b ", {" a ", "b"}}, {"", {}}, {"  ", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> out;
        SplitCommaList(c.text, &out);
        EXPECT_EQ(out, c.entries) << c.text;
    }
}

TEST(JoinStrings, AppendsEachEntryWithSeparator) {
    std::vector<std::string> entries = {"a", "b"};
    std::string out = "x";
    // The count 12 exceeds the two entries, so both are joined, while a count of 1 takes only the
    // first.
    JoinStrings(&entries, 12, ",", &out);
    EXPECT_EQ(out, "xa,b,");
    out.clear();
    JoinStrings(&entries, 1, ";", &out);
    EXPECT_EQ(out, "a;");
}

TEST(MoveToFront, ExistingAndNewEntries) {
    std::vector<std::string> list = {"h1", "h2", "h3"};
    MoveToFront("h2", &list);
    EXPECT_EQ(list, (std::vector<std::string>{"h2", "h1", "h3"}));
    MoveToFront("h4", &list);
    EXPECT_EQ(list, (std::vector<std::string>{"h4", "h2", "h1", "h3"}));
}

TEST(ShellSortDwords, SortsUnsigned) {
    // As a signed 32-bit value 0x80000000 would be negative, so sorting it last proves the order
    // is unsigned.
    std::vector<DWORD> values = {0x80000000u, 5, 13, 1, 0, 7, 40, 2, 2, 99, 3, 1000, 11, 4};
    std::vector<DWORD> expected = values;
    std::sort(expected.begin(), expected.end());
    ShellSortDwords(&values);
    EXPECT_EQ(values, expected);
    EXPECT_EQ(values.back(), 0x80000000u);
    std::vector<DWORD> empty;
    ShellSortDwords(&empty);
    EXPECT_TRUE(empty.empty());
}

} // namespace
