// What the Map Keyboard dialog's choices and buttons do to the key maps.
#include "key_map_editing.h"
#include "keyboard_tables.h"
#include "virtual_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

class KeyMapEditing : public ::testing::Test {
  protected:
    // Each test starts from the default maps of every family. tell records messages, and confirm
    // records questions and answers with m_answer.
    void SetUp() override {
        ResetKeyboardTables();
        for (int index = 0; index < KEYMAP_COUNT; ++index)
            LoadDefaultKeyMap(index);
        m_prompts.tell = [this](const std::string& text, const std::string& caption) {
            m_told.emplace_back(text, caption);
        };
        m_prompts.confirm = [this](const std::string& text, const std::string& caption) {
            m_asked.emplace_back(text, caption);
            return m_answer;
        };
    }

    // Builds a choice for one map with no key or function chosen yet.
    CKeyMapChoice Choice(int keyMapIndex, int termType) {
        CKeyMapChoice choice;
        choice.m_keyMapIndex = keyMapIndex;
        choice.m_termType = termType;
        return choice;
    }
    // ShowKeyMapping fills m_currentFunction, m_mappable and m_keyCode from the key name and
    // modifiers. Changing those fields later needs another ShowKeyMapping call, as
    // UnmappableCombinationChangesNothing shows.
    void ChooseKey(CKeyMapChoice& choice, const char* name, int shift = 0, int ctrl = 0) {
        choice.m_keyName = name;
        choice.m_shift = shift;
        choice.m_ctrl = ctrl;
        ShowKeyMapping(choice);
    }
    // ShowFunctionKeys sets m_function and m_otherKeys, the names of keys bound to that function.
    void ChooseFunction(CKeyMapChoice& choice, const char* name) {
        choice.m_functionName = name;
        ShowFunctionKeys(choice);
    }
    // The map's saved text serves as a snapshot of the whole map for before-and-after comparisons.
    std::string Saved(int keyMapIndex) {
        std::string text;
        KeyMapToText(keyMapIndex, &text);
        return text;
    }

    KeyMapPrompts m_prompts;
    std::vector<std::pair<std::string, std::string>> m_told, m_asked;
    bool m_answer = true;
};

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST_F(KeyMapEditing, EachFamilyListsWhatItOffersSorted) {
    // The term type picks the family's list. The cases check names only one family offers: PF and
    // PA keys for 3270, Help, Field Exit and Reset for 5250, page functions for T27.
    const std::vector<std::string> t27 = OfferedFunctionNames(TT_TD830);
    const std::vector<std::string> ibm3270 = OfferedFunctionNames(TT_IBM3270);
    const std::vector<std::string> ibm5250 = OfferedFunctionNames(TT_IBM5250);
    EXPECT_EQ(t27.size(), 42u);
    EXPECT_EQ(ibm3270.size(), 54u);
    EXPECT_EQ(ibm5250.size(), 60u);
    const struct {
        const std::vector<std::string>* list;
        const char* name;
        bool listed;
    } cases[] = {
        {&ibm3270, "PF1", true},
        {&ibm3270, "PF24", true},
        {&ibm3270, "PA3", true},
        {&ibm3270, "Next T27 Terminal Page", false},
        {&ibm3270, "Help", false},
        {&ibm3270, "Toggle Insert Mode", false},
        {&ibm3270, "Cursor Left", true},
        {&t27, "PF1", false},
        {&t27, "Attn", false},
        {&t27, "Next T27 Terminal Page", true},
        {&t27, "User Macro 12", true},
        {&ibm5250, "Help", true},
        {&ibm5250, "Field Exit", true},
        {&ibm5250, "Reset", true},
        {&ibm5250, "Transmit Line", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(contains(*c.list, c.name), c.listed) << c.name;
    // A sorted list, letter case aside: "Add Screen to Log" before "Attn" before "Back-Tab".
    EXPECT_EQ(ibm3270.front(), "Add Screen to Log");
    EXPECT_EQ(ibm3270[1], "Attn");
    EXPECT_EQ(ibm3270[2], "Back-Tab");
    auto pf1 = std::find(ibm3270.begin(), ibm3270.end(), "PF1");
    ASSERT_NE(pf1, ibm3270.end());
    EXPECT_EQ(*(pf1 + 1), "PF10") << "text order, not number order";
}

TEST_F(KeyMapEditing, ChosenKeyShowsItsFunction) {
    const struct {
        int map;
        const char* key;
        int shift, ctrl;
        const char* shown;
        bool mappable;
        int keyCode;
    } cases[] = {
        {KEYMAP_T27, "End", 1, 1, "Erase to End of Page", true, 0x623},
        {KEYMAP_T27, "End", 0, 1, "Erase to End of Line", true, 0x423},
        {KEYMAP_T27, "F1", 0, 0, "(not currently mapped)", true, 0x70},
        {KEYMAP_T27, "5", 0, 0, "(combination not mappable)", false, 0},
        {KEYMAP_T27, "5", 1, 0, "(combination not mappable)", false, 0},
        {KEYMAP_T27, "5", 0, 1, "(not currently mapped)", true, 0x435},
        {KEYMAP_IBM3270, "Backspace", 0, 0, "(not currently mapped)", true, 0x08},
        {KEYMAP_IBM3270, "NumPad 1", 0, 1, "PA1", true, 0x461},
        {KEYMAP_IBM5250, "Left Control", 0, 0, "Reset", true, 0x110},
        {KEYMAP_IBM5250, "F1", 0, 1, "Help", true, 0x470},
        {KEYMAP_IBM5250, "No Such Key", 0, 0, "", false, 0},
    };
    // Every choice uses TT_TD830, so the map index alone decides what is shown. Codes add 0x200
    // for Shift and 0x400 for Ctrl to the key: Ctrl+5 is 0x400 + 0x35 = 0x435, and Ctrl+F1 is
    // 0x400 + 0x70 = 0x470. An unmappable combination or an unknown key name leaves the code 0.
    for (const auto& c : cases) {
        CKeyMapChoice choice = Choice(c.map, TT_TD830);
        ChooseKey(choice, c.key, c.shift, c.ctrl);
        EXPECT_EQ(choice.m_currentFunction, c.shown) << c.key;
        EXPECT_EQ(choice.m_mappable, c.mappable) << c.key;
        EXPECT_EQ(choice.m_keyCode, c.keyCode) << c.key;
    }
}

TEST_F(KeyMapEditing, ChosenFunctionListsItsKeysInMapOrder) {
    CKeyMapChoice choice = Choice(KEYMAP_T27, TT_TD830);
    // Keys come in ascending key-code order, joined by CR LF with none after the last. That order
    // is NumPad + (0x6B), F12 (0x7B), then Shift+Enter (0x200 + 0x0D = 0x20D).
    ChooseFunction(choice, "Transmit Screen");
    EXPECT_EQ(choice.m_function, TF_XMIT);
    EXPECT_EQ(choice.m_otherKeys, "NumPad +\r\nF12\r\nShift+Enter");
    ChooseFunction(choice, "Blank Screen");
    EXPECT_EQ(choice.m_otherKeys, "");
    EXPECT_EQ(choice.m_function, TF_BLANK_SCREEN);
}

TEST_F(KeyMapEditing, NothingIsAssignedBeforeAKeyAndAFunctionAreChosen) {
    const std::string before = Saved(KEYMAP_T27);
    CKeyMapChoice fresh = Choice(KEYMAP_T27, TT_TD830);
    // A fresh choice has key code 0 and no function, so neither call may touch the map.
    EXPECT_FALSE(MapThisKey(fresh, m_prompts));
    EXPECT_FALSE(ResetThisKey(fresh));

    CKeyMapChoice keyOnly = Choice(KEYMAP_T27, TT_TD830);
    ChooseKey(keyOnly, "F1");
    EXPECT_FALSE(MapThisKey(keyOnly, m_prompts));

    CKeyMapChoice functionOnly = Choice(KEYMAP_T27, TT_TD830);
    ChooseFunction(functionOnly, "Specify");
    EXPECT_FALSE(MapThisKey(functionOnly, m_prompts));
    EXPECT_FALSE(ResetThisKey(functionOnly)) << "no key chosen: key code 0 must not be touched";

    // Only the three MapThisKey calls tell; ResetThisKey fails without any message.
    ASSERT_EQ(m_told.size(), 3u);
    for (const auto& [text, caption] : m_told) {
        EXPECT_EQ(text, "Please choose a key and function first.");
        EXPECT_EQ(caption, "Nothing to assign");
    }
    EXPECT_EQ(Saved(KEYMAP_T27), before);
}

TEST_F(KeyMapEditing, AFunctionNameNoLongerListedIsNotMapped) {
    CKeyMapChoice choice = Choice(KEYMAP_T27, TT_TD830);
    ChooseKey(choice, "F1");
    // The valid Specify choice is replaced by an unlisted name, so MapThisKey must fail with one
    // message rather than map Specify.
    ChooseFunction(choice, "Specify");
    ChooseFunction(choice, "Renamed Function");
    const std::string before = Saved(KEYMAP_T27);
    EXPECT_FALSE(MapThisKey(choice, m_prompts)) << "the earlier choice must not be mapped";
    EXPECT_EQ(m_told.size(), 1u);
    EXPECT_EQ(Saved(KEYMAP_T27), before);
}

TEST_F(KeyMapEditing, UnmappableCombinationChangesNothing) {
    CKeyMapChoice choice = Choice(KEYMAP_T27, TT_TD830);
    // Choosing 5 afterwards makes the choice unmappable. Mapping and resetting then fail without
    // any message, and F8 is not touched.
    ChooseKey(choice, "F8"); // composes a key that could be mapped
    ChooseFunction(choice, "Specify");
    ChooseKey(choice, "5");
    const std::string before = Saved(KEYMAP_T27);
    EXPECT_FALSE(MapThisKey(choice, m_prompts));
    EXPECT_FALSE(ResetThisKey(choice));
    EXPECT_EQ(Saved(KEYMAP_T27), before) << "F8 keeps Toggle Forms Mode";
    EXPECT_TRUE(m_told.empty());

    // ShowKeyMapping recomposes the key as Ctrl+5 (0x435). The function chosen earlier is then
    // mapped to it, while F8 keeps its default.
    choice.m_ctrl = 1;
    ShowKeyMapping(choice);
    EXPECT_TRUE(MapThisKey(choice, m_prompts));
    EXPECT_EQ(g_keyMaps[KEYMAP_T27].at(0x435), TF_SPECIFY);
    EXPECT_EQ(g_keyMaps[KEYMAP_T27].at(VK_F8), TF_TOGGLE_FORMS);
}

TEST_F(KeyMapEditing, BackspaceMappedInA3270SessionOnly) {
    const std::string t27 = Saved(KEYMAP_T27), ibm5250 = Saved(KEYMAP_IBM5250);
    CKeyMapChoice choice = Choice(KEYMAP_IBM3270, TT_IBM3270);
    ChooseKey(choice, "Backspace");
    ChooseFunction(choice, "Cursor Left");
    ASSERT_TRUE(MapThisKey(choice, m_prompts));
    EXPECT_EQ(choice.m_currentFunction, "Cursor Left");
    EXPECT_EQ(choice.m_otherKeys, "Backspace\r\nCursor Left");
    // LookupKeyFunction now finds Cursor Left for Backspace in the 3270 map, and the other
    // families' saved text is unchanged.
    EXPECT_EQ(LookupKeyFunction(VK_BACK, 0x0E, KEYMAP_IBM3270, false, false, false), TF_LEFT);
    EXPECT_EQ(Saved(KEYMAP_T27), t27);
    EXPECT_EQ(Saved(KEYMAP_IBM5250), ibm5250);
    // Saved text lists key,function pairs in lowercase hex by ascending key. The new Backspace
    // pair (8 with Cursor Left as 3) therefore comes ahead of Tab's 9,6.
    EXPECT_EQ(Saved(KEYMAP_IBM3270).rfind("8,3,9,6,", 0), 0u) << Saved(KEYMAP_IBM3270);

    // Mapped again to another function: the binding is replaced, not added.
    ChooseFunction(choice, "Home Cursor");
    ASSERT_TRUE(MapThisKey(choice, m_prompts));
    // The map holds its 39 defaults plus the one Backspace entry, which the second mapping
    // overwrote.
    EXPECT_EQ(g_keyMaps[KEYMAP_IBM3270].at(VK_BACK), TF_HOME);
    EXPECT_EQ(g_keyMaps[KEYMAP_IBM3270].size(), 40u);
}

TEST_F(KeyMapEditing, ResetThisKeyGoesBackToTheKeysOwnDefault) {
    const struct {
        int map;
        const char* key;
        int afterReset;
        const char* savedPair;
    } cases[] = {
        {KEYMAP_T27, "Backspace", TF_LEFT, "8,3,"},
        {KEYMAP_IBM3270, "Backspace", TF_NONE, "8,0,"}, // no IBM default: present with function 0
        {KEYMAP_IBM3270, "Pause/Break", TF_NONE, "13,0,"},
        {KEYMAP_IBM5250, "Insert", TF_NONE, "2d,0,"},
        {KEYMAP_IBM5250, "Page Up", TF_ROLL_DOWN, "21,3e,"},
    };
    // Each key is first mapped to Capture ASCII Screen so the reset has something to undo. A key
    // with no default in that family stays in the map with function 0 and is saved as, for
    // example, "8,0,". A key with a default gets it back, as 5250 Page Up (0x21) gets 0x3e.
    for (const auto& c : cases) {
        CKeyMapChoice choice = Choice(c.map, TT_TD830);
        ChooseKey(choice, c.key);
        ChooseFunction(choice, "Capture ASCII Screen");
        ASSERT_TRUE(MapThisKey(choice, m_prompts)) << c.key;
        // The function's key list is exactly this key, so no default in these maps binds Capture
        // ASCII Screen.
        EXPECT_EQ(choice.m_otherKeys, c.key);
        ASSERT_TRUE(ResetThisKey(choice)) << c.key;
        EXPECT_EQ(g_keyMaps[c.map].at(choice.m_keyCode), c.afterReset) << c.key;
        EXPECT_NE(Saved(c.map).find(c.savedPair), std::string::npos) << c.key << ": " << Saved(c.map);
        EXPECT_EQ(choice.m_otherKeys, "") << "nothing is bound to the function any more";
        EXPECT_EQ(choice.m_currentFunction, GetFunctionName(c.afterReset)) << c.key;
    }
}

TEST_F(KeyMapEditing, ResetAllKeysAsksAndRestoresOnlyThatFamily) {
    CKeyMapChoice choice = Choice(KEYMAP_IBM3270, TT_IBM3270);
    ChooseKey(choice, "Home");
    ChooseFunction(choice, "Home Cursor");
    ASSERT_TRUE(MapThisKey(choice, m_prompts));
    CKeyMapChoice t27 = Choice(KEYMAP_T27, TT_TD830);
    ChooseKey(t27, "F1");
    ChooseFunction(t27, "Specify");
    ASSERT_TRUE(MapThisKey(t27, m_prompts));
    const std::string customised = Saved(KEYMAP_IBM3270), t27Text = Saved(KEYMAP_T27);

    // A declined confirm returns false and leaves the customised 3270 map as it was.
    m_answer = false;
    EXPECT_FALSE(ResetAllKeys(choice, m_prompts));
    EXPECT_EQ(Saved(KEYMAP_IBM3270), customised);

    m_answer = true;
    // Both calls asked, so m_asked has two entries. The accepted reset restores the 39 defaults,
    // which have no Home entry, and the choice shows Home as unmapped.
    EXPECT_TRUE(ResetAllKeys(choice, m_prompts));
    ASSERT_EQ(m_asked.size(), 2u);
    EXPECT_EQ(m_asked[0].first, "You will lose your customized keyboard settings.  OK to revert?");
    EXPECT_EQ(m_asked[0].second, "Please confirm");
    EXPECT_EQ(g_keyMaps[KEYMAP_IBM3270].count(VK_HOME), 0u);
    EXPECT_EQ(g_keyMaps[KEYMAP_IBM3270].size(), 39u);
    EXPECT_EQ(choice.m_currentFunction, "(not currently mapped)");
    EXPECT_EQ(Saved(KEYMAP_T27), t27Text) << "the T27 map keeps its change";
}

TEST_F(KeyMapEditing, UserMacroRowsTakeTheirDescriptions) {
    // Builds the full row text from the bare row name, adding a description only for User Macro
    // 02.
    auto name = [](const std::string& row) { return row + " - " + (row == "User Macro 02" ? "Logon" : ""); };
    RefreshMacroFunctionNames(name);
    RefreshMacroFunctionNames(name); // a second opening starts again from the first 13 characters
    EXPECT_EQ(GetFunctionName(TF_USER_MACRO01 + 1), "User Macro 02 - Logon");
    EXPECT_EQ(GetFunctionName(TF_USER_MACRO01), "User Macro 01 - ");
    EXPECT_EQ(GetFunctionName(TF_LEFT), "Cursor Left");
    EXPECT_TRUE(contains(OfferedFunctionNames(TT_IBM5250), "User Macro 02 - Logon"));

    CKeyMapChoice choice = Choice(KEYMAP_IBM5250, TT_IBM5250);
    ChooseKey(choice, "F12", 0, 1);
    ChooseFunction(choice, "User Macro 02 - Logon");
    // Ctrl+F12 (0x400 + 0x7B = 0x47B) is mapped under the description name. The listing prints
    // that name after a tab and ends the line with CR LF.
    ASSERT_TRUE(MapThisKey(choice, m_prompts));
    std::string listing;
    BuildKeyMapListing(KEYMAP_IBM5250, &listing);
    EXPECT_NE(listing.find("Ctrl+F12\tUser Macro 02 - Logon\r\n"), std::string::npos) << listing;
}

} // namespace
