/*
 * Checks the global key maps g_keyMaps, one per terminal family, from composed key code to
 * function number. A key code adds 0x200 for Shift, 0x400 for Ctrl and 0x800 for Alt to the
 * virtual key. The tests cover the default tables and LookupKeyFunction on raw keystrokes, then
 * per-key and per-family resets. The rest cover the comma text a map is saved as, read back by
 * KeyMapFromText, and the name listing.
 */
#include "keyboard_tables.h"
#include "virtual_keys.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class KeyMaps : public ::testing::Test {
  protected:
    void SetUp() override {
        // Every test starts from the default maps of all KEYMAP_COUNT families.
        ResetKeyboardTables();
        for (int index = 0; index < KEYMAP_COUNT; ++index)
            LoadDefaultKeyMap(index);
    }
};

TEST_F(KeyMaps, DefaultsOfEachFamily) {
    EXPECT_EQ(g_keyMaps[KEYMAP_T27].size(), 29u);
    EXPECT_EQ(g_keyMaps[KEYMAP_IBM3270].size(), 39u);
    EXPECT_EQ(g_keyMaps[KEYMAP_IBM5250].size(), 42u);
    // 0x270 + 11 is 0x27B, Shift (0x200) plus F12 (0x7B), which the 3270 defaults bind to PF24.
    EXPECT_EQ(g_keyMaps[KEYMAP_IBM3270].at(0x270 + 11), TF_PF24);
    EXPECT_EQ(g_keyMaps[KEYMAP_IBM5250].at(0x2D), TF_TOGGLE_INSERT);
}

TEST_F(KeyMaps, LookupOfKeystrokes) {
    // With KF_EXTENDED the keystroke is the dedicated key; without it the same virtual key came
    // from the keypad.
    const unsigned X = KF_EXTENDED | 0x4F; // extended flag beside a scan code
    const struct {
        const char* what;
        int map;
        UINT vk;
        UINT flags;
        bool shift, ctrl, alt;
        int func;
    } cases[] = {
        {"dedicated End", KEYMAP_T27, VK_END, X, false, false, false, TF_END_OF_LINE},
        {"keypad End, Num Lock off", KEYMAP_T27, VK_END, 0x4F, false, false, false, TF_NONE},
        {"keypad 1, Num Lock on", KEYMAP_T27, VK_NUMPAD1, 0x4F, false, false, false, TF_NONE},
        {"Shift+Enter", KEYMAP_T27, VK_RETURN, 0x1C, true, false, false, TF_XMIT},
        {"keypad Enter", KEYMAP_T27, VK_RETURN, KF_EXTENDED | 0x1C, false, false, false, TF_NONE},
        {"Ctrl+End", KEYMAP_T27, VK_END, X, false, true, false, TF_ERASE_END_LINE},
        {"Shift+Ctrl+End", KEYMAP_T27, VK_END, X, true, true, false, TF_ERASE_END_PAGE},
        {"dedicated Page Up", KEYMAP_T27, VK_PRIOR, X, false, false, false, TF_PREV_PAGE},
        {"keypad Page Up", KEYMAP_T27, VK_PRIOR, 0, false, false, false, TF_NONE},
        {"keypad Delete stays Delete", KEYMAP_T27, VK_DELETE, 0, false, false, false, TF_DELETE},
        {"Alt+F10", KEYMAP_T27, VK_F10, 0, false, false, true, TF_NONE},
        {"high bits of the key ignored", KEYMAP_T27, 0x100 | VK_END, X, false, false, false, TF_END_OF_LINE},
        {"Ctrl+NumPad 1, Num Lock on", KEYMAP_IBM3270, VK_NUMPAD1, 0, false, true, false, TF_PA01},
        {"Ctrl+NumPad 1, Num Lock off", KEYMAP_IBM3270, VK_END, 0, false, true, false, TF_PA01},
        {"Enter", KEYMAP_IBM3270, VK_RETURN, 0, false, false, false, TF_XMIT},
        {"keypad Enter on 3270", KEYMAP_IBM3270, VK_RETURN, KF_EXTENDED, false, false, false, TF_NONE},
        {"Shift+F1", KEYMAP_IBM3270, VK_F1, 0, true, false, false, TF_PF01 + 12},
        {"left Control released", KEYMAP_IBM5250, VK_CONTROL, 0x1D, false, false, false, TF_RESET},
        {"right Control released", KEYMAP_IBM5250, VK_CONTROL, KF_EXTENDED | 0x1D, false, false, false,
         TF_NONE},
        {"left Control held", KEYMAP_IBM5250, VK_CONTROL, 0x1D, false, true, false, TF_NONE},
        {"dedicated Page Down", KEYMAP_IBM5250, VK_NEXT, X, false, false, false, TF_ROLL_UP},
        {"NumPad +", KEYMAP_IBM5250, VK_ADD, 0, false, false, false, TF_FIELD_EXIT},
        {"Ctrl+F1", KEYMAP_IBM5250, VK_F1, 0, false, true, false, TF_HELP},
        {"no such map", 3, VK_RETURN, 0, false, false, false, TF_NONE},
        {"negative map", -1, VK_RETURN, 0, false, false, false, TF_NONE},
    };
    // Keypad End and Page Up find nothing on T27, yet on 3270 Ctrl+NumPad 1 finds PA1 whether the
    // keypad sent VK_NUMPAD1 or VK_END. A released left Control (no KF_EXTENDED, ctrl false) gives
    // Reset on 5250. The 0x100 bit above the key is ignored, and map indexes 3 and -1 give
    // TF_NONE.
    for (const auto& c : cases)
        EXPECT_EQ(LookupKeyFunction(c.vk, c.flags, c.map, c.shift, c.ctrl, c.alt), c.func) << c.what;
}

TEST_F(KeyMaps, ResetsLeaveOtherFamiliesAndKeepTheOldGaps) {
    // Reloading the cleared 3270 map must leave the T27 map exactly as copied.
    CKeyMap t27 = g_keyMaps[KEYMAP_T27];
    g_keyMaps[KEYMAP_IBM3270].clear();
    LoadDefaultKeyMap(KEYMAP_IBM3270);
    EXPECT_EQ(g_keyMaps[KEYMAP_T27], t27);
    EXPECT_EQ(g_keyMaps[KEYMAP_IBM3270].size(), 39u);

    const struct {
        int map;
        int keyCode;
        int func;
    } cases[] = {
        {KEYMAP_IBM3270, VK_PAUSE, TF_NONE},      {KEYMAP_IBM5250, VK_PAUSE, TF_NONE},
        {KEYMAP_IBM5250, VK_INSERT, TF_NONE},     {KEYMAP_T27, VK_INSERT, TF_TOGGLE_INSERT},
        {KEYMAP_IBM5250, VK_PRIOR, TF_ROLL_DOWN}, {KEYMAP_T27, 0x41, TF_NONE},
    };
    for (const auto& c : cases) {
        // Each key is erased first, so ResetKeyToDefault must add it back. A key with a family
        // default gets it, and any other key, such as 'A' (0x41) on T27, gets an entry with
        // TF_NONE.
        g_keyMaps[c.map].erase(c.keyCode);
        ResetKeyToDefault(c.map, c.keyCode);
        ASSERT_EQ(g_keyMaps[c.map].count(c.keyCode), 1u);
        EXPECT_EQ(g_keyMaps[c.map].at(c.keyCode), c.func) << c.map << " " << std::hex << c.keyCode;
    }
    // The reset Pause/Break stays present: listed without a function name and saved as 13,0.
    std::string listing, text;
    BuildKeyMapListing(KEYMAP_IBM3270, &listing);
    EXPECT_NE(listing.find("\r\nPause/Break\t\r\n"), std::string::npos);
    KeyMapToText(KEYMAP_IBM3270, &text);
    EXPECT_NE(text.find(",13,0,"), std::string::npos);
    // The kept entry with TF_NONE looks up the same as a key with no entry.
    EXPECT_EQ(LookupKeyFunction(VK_PAUSE, 0, KEYMAP_IBM3270, false, false, false), TF_NONE);
}

TEST_F(KeyMaps, TextForm) {
    // The old text is replaced, not appended to. Pairs of lowercase hex key and function each end
    // in a comma, in ascending key order, so 0x08 comes before 0x20D.
    g_keyMaps[KEYMAP_T27] = {{0x20D, TF_XMIT}, {0x08, TF_LEFT}};
    std::string text = "old";
    KeyMapToText(KEYMAP_T27, &text);
    EXPECT_EQ(text, "8,3,20d,17,");
    g_keyMaps[KEYMAP_T27].clear();
    KeyMapToText(KEYMAP_T27, &text);
    EXPECT_EQ(text, "");

    const struct {
        std::vector<std::string> tokens;
        CKeyMap map;
    } cases[] = {
        {{"8", "3", "20d", "17"}, {{0x08, TF_LEFT}, {0x20D, TF_XMIT}}},
        {{"8", "3", "9"}, {{0x08, TF_LEFT}}},
        {{"8"}, {}},
        {{}, {}},
        {{"zz", "3", "9", "6"}, {{0x09, TF_TAB}}},
        {{"8", "", "9", "6"}, {{0x09, TF_TAB}}},
        {{"8", "3", "8", "4"}, {{0x08, TF_RIGHT}}},
        {{" 1b ", "0x17"}, {{0x1B, TF_XMIT}}},
        {{"20D", "1A"}, {{0x20D, TF_CLEAR_SCREEN}}},
    };
    // Tokens are read in pairs, and a trailing odd token is dropped. A pair with a bad key or an
    // empty function is skipped without stopping later pairs, and a repeated key keeps its last
    // function. Surrounding spaces, a 0x prefix and uppercase hex are accepted.
    for (const auto& c : cases) {
        g_keyMaps[KEYMAP_T27].clear();
        KeyMapFromText(c.tokens, KEYMAP_T27);
        EXPECT_EQ(g_keyMaps[KEYMAP_T27], c.map) << ::testing::PrintToString(c.tokens);
    }
}

TEST_F(KeyMaps, DefaultMapsRoundTripThroughTheirText) {
    for (int index = 0; index < KEYMAP_COUNT; ++index) {
        CKeyMap before = g_keyMaps[index];
        std::string text;
        KeyMapToText(index, &text);
        std::vector<std::string> tokens;
        // SplitCommaList drops the empty piece after the trailing comma, so the tokens come in
        // whole pairs.
        SplitCommaList(text, &tokens);
        g_keyMaps[index].clear();
        KeyMapFromText(tokens, index);
        EXPECT_EQ(g_keyMaps[index], before) << index;
    }
}

TEST_F(KeyMaps, Listing) {
    std::string listing;
    // Each entry is a line of key name, tab and function name ending in CR LF.
    BuildKeyMapListing(KEYMAP_T27, &listing);
    const std::string start =
        "F8\tToggle Forms Mode\r\nF9\tSpecify\r\nF10\tLocal Mode\r\nF11\tReceive Mode\r\n"
        "F12\tTransmit Screen\r\nShift+F12\tTransmit Line\r\nBackspace\tCursor Left\r\n";
    EXPECT_EQ(listing.substr(0, start.size()), start);
    EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 29); // every default key has a name
    // Alt combinations and keys without a name are never listed.
    g_keyMaps[KEYMAP_T27][0x877] = TF_XMIT;
    g_keyMaps[KEYMAP_T27][0x41] = TF_XMIT;
    std::string again;
    BuildKeyMapListing(KEYMAP_T27, &again);
    EXPECT_EQ(again, listing);
    // Map index 5 is outside the table, so nothing is appended. For T27 the 0x41 entry, which has
    // no key name, appends an empty name before the tab.
    EXPECT_FALSE(AppendKeyMapping(0x41, 5, &again));
    EXPECT_TRUE(AppendKeyMapping(0x41, KEYMAP_T27, &again));
    EXPECT_EQ(again.substr(listing.size()), "\tTransmit Screen\r\n");
}

} // namespace
