/*
 * Holds the three global key maps and the code that fills, reads and prints them outside the
 * dialog. default_bindings assembles a family's built-in table, which LoadDefaultKeyMap applies
 * whole and ResetKeyToDefault applies to one key. LookupKeyFunction turns a raw key message into a
 * key code and finds its function. KeyMapToText and KeyMapFromText convert a map to and from
 * comma-separated hex pairs, and AppendKeyMapping and BuildKeyMapListing print bindings by name,
 * so g_keyNames and g_funcNames must be filled before those names come out.
 */
#include "key_maps.h"

#include "number_scan.h"
#include "term_funcs.h"
#include "virtual_keys.h"

#include <cstdio>

// Each map starts empty; only LoadDefaultKeyMap, KeyMapFromText or the editing functions put
// bindings into it.
CKeyMap g_keyMaps[KEYMAP_COUNT];

namespace {

struct Binding {
    int keyCode;
    enum_term_func func;
};

// Short names so the tables read as S + key and C + key; adding them gives the same code as
// MakeKeyCode.
constexpr int S = KEYCODE_SHIFT;
constexpr int C = KEYCODE_CTRL;

const Binding kT27Defaults[] = {
    {VK_BACK, TF_LEFT},
    {VK_TAB, TF_TAB},
    {S + VK_TAB, TF_BACK_TAB},
    {VK_RETURN, TF_RETURN},
    {S + VK_RETURN, TF_XMIT},
    {VK_PRIOR, TF_PREV_PAGE},
    {C + VK_PRIOR, TF_CLEAR_SCREEN},
    {VK_NEXT, TF_NEXT_PAGE},
    {VK_END, TF_END_OF_LINE},
    {VK_HOME, TF_HOME},
    {VK_LEFT, TF_LEFT},
    {VK_UP, TF_UP},
    {VK_RIGHT, TF_RIGHT},
    {VK_DOWN, TF_DOWN},
    {VK_INSERT, TF_TOGGLE_INSERT},
    {S + VK_INSERT, TF_INSERT_LINE},
    {VK_DELETE, TF_DELETE},
    {S + VK_DELETE, TF_DELETE_LINE},
    {C + VK_END, TF_ERASE_END_LINE},
    {S + C + VK_END, TF_ERASE_END_PAGE},
    {VK_ADD, TF_XMIT},
    {VK_SUBTRACT, TF_XMIT_LINE},
    {S + VK_MULTIPLY, TF_PRINT_SCREEN},
    {VK_F8, TF_TOGGLE_FORMS},
    {VK_F9, TF_SPECIFY},
    {VK_F10, TF_SET_LOCAL},
    {VK_F11, TF_SET_RECEIVE},
    {VK_F12, TF_XMIT},
    {S + VK_F12, TF_XMIT_LINE},
};

// Shared by both IBM maps; F1-F12 and Shift+F1-F12 (the PF keys) come on top.
const Binding kIbmDefaults[] = {
    {VK_TAB, TF_TAB},
    {S + VK_TAB, TF_BACK_TAB},
    {VK_RETURN, TF_XMIT},
    {VK_PAUSE, TF_CLEAR_SCREEN},
    {VK_END, TF_END_OF_LINE},
    {VK_LEFT, TF_LEFT},
    {VK_UP, TF_UP},
    {VK_RIGHT, TF_RIGHT},
    {VK_DOWN, TF_DOWN},
    {VK_MULTIPLY, TF_ATTENTION},
    {VK_SUBTRACT, TF_CLEAR_SCREEN},
    {VK_DIVIDE, TF_SYSTEM_REQUEST},
};

const Binding kIbm3270Extras[] = {
    {C + VK_NUMPAD1, TF_PA01},
    {C + VK_NUMPAD2, TF_PA02},
    {C + VK_NUMPAD3, TF_PA03},
};

const Binding kIbm5250Extras[] = {
    {C + VK_F1, TF_HELP},          {VK_PRIOR, TF_ROLL_DOWN}, {VK_NEXT, TF_ROLL_UP},
    {VK_INSERT, TF_TOGGLE_INSERT}, {VK_ADD, TF_FIELD_EXIT},  {KEYCODE_LEFT_CONTROL, TF_RESET},
};

// Built fresh on each call; an index other than the three families gives an empty list.
std::vector<Binding> default_bindings(int keyMapIndex) {
    std::vector<Binding> out;
    if (keyMapIndex == KEYMAP_T27)
        return std::vector<Binding>(std::begin(kT27Defaults), std::end(kT27Defaults));
    if (keyMapIndex != KEYMAP_IBM3270 && keyMapIndex != KEYMAP_IBM5250) return out;
    out.assign(std::begin(kIbmDefaults), std::end(kIbmDefaults));
    // The PF keys: F1-F12 give PF01-PF12 and Shift+F1-F12 give PF13-PF24. Example: k = 2 binds F3
    // to TF_PF03 and Shift+F3 to TF_PF01 + 14, which is PF15.
    for (int k = 0; k < 12; ++k) {
        out.push_back({VK_F1 + k, static_cast<enum_term_func>(TF_PF01 + k)});
        out.push_back({S + VK_F1 + k, static_cast<enum_term_func>(TF_PF01 + 12 + k)});
    }
    // The extras come after the shared rows, so when bindings are applied in order a later row for
    // the same code would overwrite an earlier one.
    if (keyMapIndex == KEYMAP_IBM3270)
        out.insert(out.end(), std::begin(kIbm3270Extras), std::end(kIbm3270Extras));
    else
        out.insert(out.end(), std::begin(kIbm5250Extras), std::end(kIbm5250Extras));
    return out;
}

// The reset of one key has always lacked Pause/Break in the IBM maps and Insert in the 5250 map; such a key
// is reset to function 0, and stored maps rely on that.
bool has_single_key_default(int keyMapIndex, int keyCode) {
    // Example: resetting Pause in the IBM 3270 map binds it to 0, even though kIbmDefaults binds
    // VK_PAUSE to TF_CLEAR_SCREEN.
    if (keyMapIndex != KEYMAP_T27 && keyCode == VK_PAUSE) return false;
    // Likewise Insert in the 5250 map, whose default TF_TOGGLE_INSERT comes only from
    // kIbm5250Extras.
    if (keyMapIndex == KEYMAP_IBM5250 && keyCode == VK_INSERT) return false;
    return true;
}

bool valid_index(int keyMapIndex) {
    return keyMapIndex >= 0 && keyMapIndex < KEYMAP_COUNT;
}

// Numeric-pad keys that arrive as editing keys while Num Lock is off (they lack the extended flag).
int numpad_code(int key) {
    // Example: VK_HOME without the extended flag is keypad 7 with Num Lock off and is looked up as
    // VK_NUMPAD7; the separate Home key carries the flag and keeps VK_HOME.
    switch (key) {
    case VK_CLEAR: return VK_NUMPAD5;
    case VK_CONTROL: return KEYCODE_LEFT_CONTROL;
    case VK_PRIOR: return VK_NUMPAD9;
    case VK_NEXT: return VK_NUMPAD3;
    case VK_END: return VK_NUMPAD1;
    case VK_HOME: return VK_NUMPAD7;
    case VK_LEFT: return VK_NUMPAD4;
    case VK_UP: return VK_NUMPAD8;
    case VK_RIGHT: return VK_NUMPAD6;
    case VK_DOWN: return VK_NUMPAD2;
    case VK_INSERT: return VK_NUMPAD0;
    default: return key;
    }
}

} // namespace

int LookupKeyFunction(UINT virtualKey, UINT keyFlags, int keyMapIndex, bool shiftDown, bool ctrlDown,
                      bool altDown) {
    if (!valid_index(keyMapIndex)) return TF_NONE;
    // Only the low byte is kept; bit 8 is left for the pseudo codes 0x101, 0x110 and 0x111.
    int key = static_cast<int>(virtualKey & 0xFF);
    // Extended Enter is the keypad Enter and extended Ctrl the right Ctrl; other extended keys
    // keep their code.
    if (keyFlags & KF_EXTENDED) {
        if (key == VK_RETURN) key = KEYCODE_NUMPAD_ENTER;
        if (key == VK_CONTROL) key = KEYCODE_RIGHT_CONTROL;
    } else {
        key = numpad_code(key);
    }
    const CKeyMap& map = g_keyMaps[keyMapIndex];
    // Alt is part of the code, so Alt+key finds only a binding stored with the Alt bit, which
    // ShowKeyMapping never sets.
    auto it = map.find(MakeKeyCode(key, shiftDown, ctrlDown, altDown));
    return it == map.end() ? TF_NONE : it->second;
}

void LoadDefaultKeyMap(int keyMapIndex) {
    if (!valid_index(keyMapIndex)) return;
    // Overwrites matching codes and leaves every other entry in place.
    for (const Binding& b : default_bindings(keyMapIndex))
        g_keyMaps[keyMapIndex][b.keyCode] = b.func;
}

void ResetKeyToDefault(int keyMapIndex, int keyCode) {
    if (!valid_index(keyMapIndex)) return;
    // The whole table is scanned, so if a code appeared more than once the last row would be
    // taken.
    enum_term_func func = TF_NONE;
    if (has_single_key_default(keyMapIndex, keyCode)) {
        for (const Binding& b : default_bindings(keyMapIndex))
            if (b.keyCode == keyCode) func = b.func;
    }
    // Written even without a default, so a reset key stays in the map with TF_NONE and
    // LookupKeyFunction returns 0 for it.
    g_keyMaps[keyMapIndex][keyCode] = func;
}

void KeyMapToText(int keyMapIndex, std::string* output) {
    if (!output) return;
    output->clear();
    if (!valid_index(keyMapIndex)) return;
    for (const auto& [keyCode, func] : g_keyMaps[keyMapIndex]) {
        // Example: Shift+Tab (0x209) bound to function 5 appends "209,5,".
        char pair[24];
        std::snprintf(pair, sizeof pair, "%x,%x,", static_cast<unsigned>(keyCode),
                      static_cast<unsigned>(func));
        *output += pair;
    }
}

void KeyMapFromText(const std::vector<std::string>& tokens, int keyMapIndex) {
    if (!valid_index(keyMapIndex)) return;
    // The test i + 1 < size stops before a lone last token, so no read passes the end.
    for (size_t i = 0; i + 1 < tokens.size(); i += 2) {
        uint32_t keyCode, func;
        if (!ScanHex32(tokens[i].c_str(), &keyCode) || !ScanHex32(tokens[i + 1].c_str(), &func)) continue;
        g_keyMaps[keyMapIndex][static_cast<int>(keyCode)] = static_cast<enum_term_func>(func);
    }
}

bool AppendKeyMapping(int keyCode, int keyMapIndex, std::string* output) {
    if (!valid_index(keyMapIndex) || !output) return false;
    auto it = g_keyMaps[keyMapIndex].find(keyCode);
    // A key absent from the map prints nothing; a key reset to TF_NONE is present and prints with
    // an empty function name.
    if (it == g_keyMaps[keyMapIndex].end()) return false;
    *output += KeyCodeToText(keyCode) + "\t" + GetFunctionName(it->second) + "\r\n";
    return true;
}

void BuildKeyMapListing(int keyMapIndex, std::string* output) {
    // Appends without clearing; a named key with none of its four forms bound adds no line, and a
    // null output makes every append return false.
    for (const Ckey_to_name& row : g_keyNames) {
        AppendKeyMapping(row.m_keyCode, keyMapIndex, output);
        AppendKeyMapping(row.m_keyCode + KEYCODE_SHIFT, keyMapIndex, output);
        AppendKeyMapping(row.m_keyCode + KEYCODE_CTRL, keyMapIndex, output);
        AppendKeyMapping(row.m_keyCode + KEYCODE_SHIFT + KEYCODE_CTRL, keyMapIndex, output);
    }
}
