/*
 * Checks the keyboard vocabulary: the display order and names of the terminal functions in
 * g_funcNames, how key codes are packed and turned into text, the case-insensitive mnemonic words
 * of CMacroMnemonics and their escaped text form, and which functions g_funcAvailability offers to
 * each terminal type. Tests on the Vocabulary fixture read the global tables and rebuild them
 * first, so entries left by an earlier test cannot double them. The Mnemonics tests need no shared
 * tables and each construct their own CMacroMnemonics.
 */
#include "keyboard_tables.h"
#include "macro_mnemonics.h"

#include <gtest/gtest.h>

namespace {

class Vocabulary : public ::testing::Test {
  protected:
    // Rebuilds the function and key-name tables and empties every key map before each test, so
    // counts such as the 54 key names hold however many tests ran before.
    void SetUp() override { ResetKeyboardTables(); }
};

TEST_F(Vocabulary, FunctionsInDisplayOrder) {
    // The display order is not numeric: 27 sits between 6 and 7, 28 after 11, 76 after 29, and
    // 58–59 before 31–57. Codes 0, 30 and 63 never appear, which leaves 76 rows in all.
    std::vector<int> expected;
    auto range = [&expected](int first, int last) {
        // Both ends are inclusive, so range(27, 27) appends the single code 27.
        for (int code = first; code <= last; ++code)
            expected.push_back(code);
    };
    range(1, 6);
    range(27, 27);
    range(7, 11);
    range(28, 28);
    range(12, 26);
    range(29, 29);
    range(76, 76);
    range(58, 59);
    range(31, 57);
    range(60, 62);
    range(77, 78);
    range(64, 75);
    std::vector<int> codes;
    // Codes are gathered in table order, so the comparison checks order as well as which codes are
    // present.
    for (const Cfunc_to_name& row : g_funcNames)
        codes.push_back(row.m_func);
    EXPECT_EQ(codes, expected);
}

TEST_F(Vocabulary, FunctionNames) {
    const struct {
        int code;
        const char* name;
    } cases[] = {
        {1, "Cursor Up"},
        {7, "Carriage Return (local)"},
        {9, "Previous T27 Terminal Page"},
        {27, "Back-Tab"},
        {29, "Blank Screen"},
        {31, "PF1"},
        {40, "PF10"},
        {54, "PF24"},
        {57, "PA3"},
        {58, "Attn"},
        {59, "SysReq"},
        {61, "Roll Up/Page Down"},
        {62, "Roll Down/Page Up"},
        {64, "User Macro 01"},
        {75, "User Macro 12"},
        {76, "End of Line"},
        {77, "Field Exit"},
        {78, "Reset"},
        {0, ""},
        {30, ""},
        {63, ""},
        {79, ""},
        {-1, ""},
        {80, ""},
    };
    // A code with no row gives an empty name. That covers the gaps 0, 30 and 63 and the codes
    // outside the table (-1, 79, 80).
    for (const auto& c : cases)
        EXPECT_EQ(GetFunctionName(c.code), c.name) << c.code;
}

TEST_F(Vocabulary, KeyCodesAndTheirTexts) {
    EXPECT_EQ(g_keyNames.size(), 54u);
    // The last three arguments add 0x200, 0x400 and 0x800, and any nonzero value counts: alt 5
    // adds 0x800 just as 1 would. Bits above these are not stripped, so 0x1234 comes back
    // unchanged.
    EXPECT_EQ(MakeKeyCode(0x23, 1, 1, 0), 0x623);
    EXPECT_EQ(MakeKeyCode(0x23, 0, 0, 5), 0x823);
    EXPECT_EQ(MakeKeyCode(0x1234, 0, 0, 0), 0x1234); // the code itself is not masked
    const struct {
        int keyCode;
        const char* text;
    } cases[] = {
        {0x623, "Shift+Ctrl+End"},
        {0x823, "Alt+End"},
        {0x630, "Shift+Ctrl+0"},
        {0x110, "Left Control"},
        {0x111, "Right Control"},
        {0x101, "NumPad Enter"},
        {0x13, "Pause/Break"},
        {0x241, "Shift+"},
        {0x41, ""},
        {0xE70, "Shift+Ctrl+Alt+F1"},
        {0x7B, "F12"},
        {0x6F, "NumPad /"},
        {0x69, "NumPad 9"},
        {0x1070, "F1"},
    };
    // The text is a modifier prefix (Shift+, Ctrl+, Alt+) plus the key's name. A key with no name
    // gives an empty text alone (0x41) and a bare prefix with a modifier (0x241). 0x1070 reads as
    // plain "F1", so bits above 0x800 add nothing to the text.
    for (const auto& c : cases)
        EXPECT_EQ(KeyCodeToText(c.keyCode), c.text) << std::hex << c.keyCode;
}

TEST(Mnemonics, LookupIgnoresCaseAndKnowsOnlyRealWords) {
    CMacroMnemonics table;
    const struct {
        const char* text;
        int code;
    } cases[] = {
        {"Xmit", 23},  {"XMIT", 23},      {"xMiT", 23},        {"None", 0},       {"RES03", 30}, {"PF05", 35},
        {"pa03", 57},  {"FieldExit", 77}, {"UserMacro12", 75}, {"EndOfLine", 76}, {"reset", 78}, {"Max", -1},
        {"Bogus", -1}, {"", -1},          {"Xmit ", -1},
    };
    // Only whole words match, ignoring case: a trailing space, the empty string, and "Max" for the
    // end marker all give -1. "RES03" still finds 30, although code 30 has no display name.
    for (const auto& c : cases)
        EXPECT_EQ(table.LookupMnemonic(c.text), c.code) << c.text;
}

TEST(Mnemonics, TextsBetweenEscapes) {
    CMacroMnemonics table;
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {23, "@Xmit@"}, {0, "@None@"}, {77, "@FieldExit@"}, {76, "@EndOfLine@"}, {78, "@Reset@"}, {63, ""},
        {79, ""},       {-1, ""},      {100, ""},
    };
    // The word is wrapped in the given escape character on both sides, so '#' gives "#Tab#". Codes
    // with no word (63, 79) and codes out of range give an empty text.
    for (const auto& c : cases)
        EXPECT_EQ(table.GetMnemonicText(c.code, '@'), c.text) << c.code;
    EXPECT_EQ(table.GetMnemonicText(6, '#'), "#Tab#");
    // Every word written is read back as its own function.
    for (int code = 0; code < TF_MAX; ++code) {
        std::string text = table.GetMnemonicText(code, '@');
        if (text.empty()) continue;
        // substr strips the two escape characters, e.g. "@Xmit@" becomes "Xmit", which must look
        // up to the code it was written from.
        EXPECT_EQ(table.LookupMnemonic(text.substr(1, text.size() - 2)), code) << text;
    }
}

TEST_F(Vocabulary, AvailabilityByTerminalType) {
    const struct {
        int code;
        bool t27, ibm3270, ibm5250;
    } cases[] = {
        {TF_HELP, false, false, true},      {TF_TOGGLE_INSERT, true, false, true},
        {TF_XMIT_LINE, true, false, false}, {TF_XMIT, true, true, true},
        {TF_NEXT_PAGE, true, false, false}, {TF_PF01, false, true, true},
        {TF_PA03, false, true, true},       {TF_ROLL_UP, false, false, true},
        {TF_END_OF_LINE, true, true, true}, {TF_USER_MACRO12, true, true, true},
        {TF_RESET, false, false, true},     {TF_FIELD_EXIT, false, false, true},
        {TF_NONE, false, false, false},     {TF_RES03, false, false, false},
        {63, false, false, false},          {TF_MAX, false, false, false},
        {-1, false, false, false},
    };
    for (const auto& c : cases) {
        // A function is offered when GetFlags is nonzero. The t27 column is read through TT_TD830.
        EXPECT_EQ(g_funcAvailability.GetFlags(c.code, TT_TD830) != 0, c.t27) << c.code;
        EXPECT_EQ(g_funcAvailability.GetFlags(c.code, TT_IBM3270) != 0, c.ibm3270) << c.code;
        EXPECT_EQ(g_funcAvailability.GetFlags(c.code, TT_IBM5250) != 0, c.ibm5250) << c.code;
    }
    // For every type outside the three checked above, no code up to and including TF_MAX is
    // offered.
    for (int type : {0, 2, 3, 5, 6, 8, 127, -1})
        for (int code = 0; code <= TF_MAX; ++code)
            EXPECT_EQ(g_funcAvailability.GetFlags(code, type), 0) << type << " " << code;
}

} // namespace
