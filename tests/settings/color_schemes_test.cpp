/*
 * Tests the colour-scheme code: the default colour tables, packing them into a scheme, the
 * scheme's text form, and the bounded list of stored schemes. The text form is a name, a '|', then
 * a comma-terminated hex foreground and background for each row. Parsing writes only the rows and
 * name it can read. The helpers therefore fill every row of a zeroed scheme with one marker
 * colour, so any row a parse leaves alone still shows that marker. Formatting a parsed built-in
 * must give back the exact built-in text. The list matches names case-insensitively on ASCII
 * letters and refuses new names once it holds MAX_STORED_COLOR_SCHEMES entries.
 */
#include "color_schemes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Holds one output for each of SetDefaultColors' parameters, filled on construction.
struct Tables {
    COLORREF fore[ATTR_COLORS], back[ATTR_COLORS];
    COLORREF statusFore, statusBack, secure, selectFore, selectBack, activeFore, activeBack, uninit;
    Tables() {
        SetDefaultColors(fore, back, &statusFore, &statusBack, &secure, &selectFore, &selectBack, &activeFore,
                         &activeBack, &uninit);
    }
};

// The memset leaves the name as an empty, terminated string and zeroes any bytes the row loop does
// not touch.
struct_color_scheme Filled(COLORREF value) {
    struct_color_scheme s;
    std::memset(&s, 0, sizeof s);
    for (int row = 0; row < SCHEME_ROWS; ++row)
        s.fg[row] = s.bg[row] = value;
    return s;
}

struct_color_scheme Named(const char* name, COLORREF value) {
    struct_color_scheme s = Filled(value);
    // Copying at most SCHEME_NAME_SIZE - 1 bytes leaves the last byte zero from Filled, so a cut
    // name is still terminated.
    std::strncpy(s.name, name, SCHEME_NAME_SIZE - 1);
    return s;
}

// Names are deliberately not compared, only the two colour arrays.
bool SameColors(const struct_color_scheme& a, const struct_color_scheme& b) {
    return std::memcmp(a.fg, b.fg, sizeof a.fg) == 0 && std::memcmp(a.bg, b.bg, sizeof a.bg) == 0;
}

TEST(Colors, Defaults) {
    Tables t;
    const struct {
        int index;
        COLORREF fore, back;
    } cases[] = {
        {0, 0x000000, 0xFFFFFF},  {24, 0x3CFFFF, 0x000000}, {26, 0x3CFFFF, 0x000000},
        {2, 0xFFFFFF, 0x000000},  {9, 0x0000FF, 0xFFFFFF},  {5, 0x000000, 0xFFFFFF},
        {16, 0xFFFFFF, 0x000000}, {31, 0x3CFFFF, 0x000000}, {10, 0xFFFFFF, 0x000000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(t.fore[c.index], c.fore) << c.index;
        EXPECT_EQ(t.back[c.index], c.back) << c.index;
    }
    EXPECT_EQ(t.statusFore, 0x7A7205u);
    EXPECT_EQ(t.statusBack, 0xFFFFFFu);
    EXPECT_EQ(t.secure, 0x0000FFu);
    EXPECT_EQ(t.selectFore, 0xFFFFFFu);
    EXPECT_EQ(t.selectBack, 0x8000FFu);
    EXPECT_EQ(t.activeFore, 0x3CFFFFu);
    EXPECT_EQ(t.activeBack, 0xFF0000u);
    EXPECT_EQ(t.uninit, 0xFFFFFFu);
}

// BuildColorScheme replaces the marker colours but keeps the name set beforehand. The 51
// characters are "Standard|" (9) plus six colours of seven characters each (42).
TEST(Colors, StandardSchemeHoldsTheDefaults) {
    Tables t;
    struct_color_scheme built = Named("Standard", 0x123456);
    BuildColorScheme(t.fore, t.back, t.statusFore, t.statusBack, t.secure, t.selectFore, t.selectBack,
                     t.activeFore, t.activeBack, &built);
    EXPECT_STREQ(built.name, "Standard");
    std::string text;
    FormatColorScheme(built, &text);
    EXPECT_EQ(text, g_builtinColorSchemes[0]);
    EXPECT_EQ(text.substr(0, 51), "Standard|000000,ffffff,000000,ffffff,ffffff,000000,");
}

// Each colour is six hex digits and a comma. So the length 505 is 1 for the bar plus 72 × 7, that
// is two colours for each of 36 rows. Starting from the marker 0xABCDEF means a row the text
// failed to set would break the round trip.
TEST(Colors, BuiltInSchemesRoundTrip) {
    const char* names[] = {"Standard", "70's Show", "KJ", "Jadeite", "Army", "City Night"};
    for (int i = 0; i < BUILTIN_SCHEME_COUNT; ++i) {
        struct_color_scheme s = Filled(0xABCDEF);
        ParseColorScheme(g_builtinColorSchemes[i], &s);
        EXPECT_STREQ(s.name, names[i]);
        EXPECT_EQ(std::strlen(g_builtinColorSchemes[i]), std::strlen(names[i]) + 505);
        std::string text;
        FormatColorScheme(s, &text);
        EXPECT_EQ(text, g_builtinColorSchemes[i]);
        for (int row = 0; row < SCHEME_ROWS; ++row)
            EXPECT_LE(s.fg[row] | s.bg[row], 0xFFFFFFu) << names[i] << " row " << row;
    }
    struct_color_scheme army = Filled(0);
    ParseColorScheme(g_builtinColorSchemes[4], &army);
    EXPECT_EQ(army.fg[34], 0x0080FFu);
    EXPECT_EQ(army.bg[34], 0xAAD5D5u);
}

// Only what the text names changes: here row 0 gets both colours and every other row keeps the
// marker.
TEST(Colors, ParsingPartialAndOddTexts) {
    struct_color_scheme s = Filled(0x111111);
    ParseColorScheme("Plain|ff0000,00ff00,", &s);
    EXPECT_STREQ(s.name, "Plain");
    EXPECT_EQ(s.fg[0], 0xFF0000u);
    EXPECT_EQ(s.bg[0], 0x00FF00u);
    EXPECT_TRUE(SameColors(s, [] {
        struct_color_scheme e = Filled(0x111111);
        e.fg[0] = 0xFF0000;
        e.bg[0] = 0x00FF00;
        return e;
    }()));

    s = Filled(0x111111);
    ParseColorScheme("One|ff,", &s); // a row with one number keeps its background
    EXPECT_EQ(s.fg[0], 0xFFu);
    EXPECT_EQ(s.bg[0], 0x111111u);
    EXPECT_EQ(s.fg[1], 0x111111u);

    s = Filled(0x111111);
    ParseColorScheme("Gap|1,zz,3,4,", &s); // a background that does not scan is kept, the next row goes on
    EXPECT_EQ(s.fg[0], 1u);
    EXPECT_EQ(s.bg[0], 0x111111u);
    EXPECT_EQ(s.fg[1], 3u);
    EXPECT_EQ(s.bg[1], 4u);

    s = Filled(0x111111);
    // "-1" and the nine-digit value both end up as 0xFFFFFFFF, and formatting then writes eight
    // digits. The 23 characters are "Wide|" (5) plus two colours of nine characters each.
    ParseColorScheme("Wide|1ffffffff,-1,", &s); // colours are 32 bits, whatever the width of long
    EXPECT_EQ(s.fg[0], 0xFFFFFFFFu);
    EXPECT_EQ(s.bg[0], 0xFFFFFFFFu);
    std::string text;
    FormatColorScheme(s, &text);
    EXPECT_EQ(text.substr(0, 23), "Wide|ffffffff,ffffffff,");

    // Without a bar nothing is parsed: the name and every row stay as they were.
    struct_color_scheme unchanged = Named("Keep", 0x222222);
    ParseColorScheme("no bar at all", &unchanged);
    EXPECT_STREQ(unchanged.name, "Keep");
    EXPECT_TRUE(SameColors(unchanged, Named("Keep", 0x222222)));

    s = Filled(0);
    // The 60-character name is cut to 47 characters.
    ParseColorScheme(std::string(60, 'n') + "|", &s);
    EXPECT_EQ(std::string(s.name), std::string(47, 'n'));
}

// Formatting writes the name only up to its first bar. The text then has exactly one bar, and it
// parses back as "Dusk" with the same colours.
TEST(Colors, NameWithABarIsWrittenSoItReadsBack) {
    struct_color_scheme s = Named("Dusk|Dawn", 0x010203);
    std::string text;
    FormatColorScheme(s, &text);
    EXPECT_EQ(text.substr(0, 12), "Dusk|010203,");
    struct_color_scheme back = Filled(0);
    ParseColorScheme(text, &back);
    EXPECT_STREQ(back.name, "Dusk");
    EXPECT_TRUE(SameColors(back, s));
}

// "STANDARD" matches "Standard" and replaces it at index 0, taking the new spelling. Byte 0xC4 is
// not folded to 'A', so that name is added as a third entry.
TEST(Colors, AddOrReplaceKeepsPlaceAndTakesTheNewName) {
    CColorSchemeArray list;
    list.AddOrReplaceColorScheme(Named("Standard", 1));
    list.AddOrReplaceColorScheme(Named("Army", 2));
    list.AddOrReplaceColorScheme(Named("STANDARD", 3));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_STREQ(list[0].name, "STANDARD");
    EXPECT_EQ(list[0].fg[0], 3u);
    list.AddOrReplaceColorScheme(Named("\xc4rmy", 4)); // letters above 127 are not folded
    EXPECT_EQ(list.size(), 3u);
}

// When the list is full, a new name returns false and leaves the list untouched. "s7" still
// matches "S7" at index 7 and replaces it.
TEST(Colors, AFullListTakesNoNewNameButStillReplaces) {
    CColorSchemeArray list;
    for (int i = 0; i < MAX_STORED_COLOR_SCHEMES; ++i)
        EXPECT_TRUE(list.AddOrReplaceColorScheme(Named(("S" + std::to_string(i)).c_str(), 1)));
    EXPECT_FALSE(list.AddOrReplaceColorScheme(Named("New", 2)));
    ASSERT_EQ(list.size(), static_cast<size_t>(MAX_STORED_COLOR_SCHEMES));
    EXPECT_STREQ(list.back().name, ("S" + std::to_string(MAX_STORED_COLOR_SCHEMES - 1)).c_str());
    EXPECT_TRUE(list.AddOrReplaceColorScheme(Named("s7", 3)));
    EXPECT_STREQ(list[7].name, "s7");
    EXPECT_EQ(list[7].fg[0], 3u);
    EXPECT_EQ(list.size(), static_cast<size_t>(MAX_STORED_COLOR_SCHEMES));
}

} // namespace
