/*
 * Carries out the Map Keyboard dialog's actions on g_keyMaps through a CKeyMapChoice, with no
 * window involved. ShowKeyMapping turns the chosen key name and modifier flags into m_keyCode,
 * m_mappable and the current-function text, and ShowFunctionKeys turns the chosen function name
 * into m_function and the list of keys bound to it. MapThisKey, ResetThisKey and ResetAllKeys
 * write to the map only when those fields allow it, then rerun both Show functions so the texts
 * match the changed map. The Show functions must therefore run after each change of key, modifiers
 * or function, before an action is taken.
 */
#include "key_map_editing.h"

#include "func_availability.h"
#include "term_funcs.h"

#include <algorithm>
#include <cctype>

const char* const KEYMAP_NOT_MAPPABLE = "(combination not mappable)";
const char* const KEYMAP_NOT_MAPPED = "(not currently mapped)";

namespace {

const char* const kMacroRowPrefix = "User Macro";
constexpr size_t kMacroRowNameLength = 13; // "User Macro 01"

bool valid_index(int keyMapIndex) {
    return keyMapIndex >= 0 && keyMapIndex < KEYMAP_COUNT;
}

// A sorted list box orders its entries without regard to letter case.
bool before_ignoring_case(const std::string& a, const std::string& b) {
    // Compares character by character after tolower, so "back-tab" and "Back-Tab" compare equal;
    // the unsigned char cast keeps bytes above 127 from reaching tolower as negative values.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

// Run after each map change so both the current-function text and the other-keys list show the new
// bindings.
void refresh(CKeyMapChoice& choice) {
    ShowKeyMapping(choice);
    ShowFunctionKeys(choice);
}

} // namespace

void RefreshMacroFunctionNames(const std::function<std::string(const std::string&)>& macroFunctionName) {
    // With no naming function set, every row keeps its name.
    if (!macroFunctionName) return;
    for (Cfunc_to_name& row : g_funcNames) {
        // rfind from position 0 is a prefix test: only rows starting with "User Macro" are
        // renamed.
        if (row.m_name.rfind(kMacroRowPrefix, 0) != 0) continue;
        // Cutting back to the bare name first means a row renamed earlier ("User Macro 02 -
        // Logon") is passed "User Macro 02" again rather than gaining a second suffix.
        row.m_name = macroFunctionName(row.m_name.substr(0, kMacroRowNameLength));
    }
}

std::vector<std::string> OfferedFunctionNames(int termType) {
    std::vector<std::string> names;
    // Keeps a row when the availability table gives nonzero flags for its function under this
    // terminal type.
    for (const Cfunc_to_name& row : g_funcNames)
        if (g_funcAvailability.GetFlags(row.m_func, termType)) names.push_back(row.m_name);
    // stable_sort keeps names that differ only in letter case in their g_funcNames order.
    std::stable_sort(names.begin(), names.end(), before_ignoring_case);
    return names;
}

void ShowKeyMapping(CKeyMapChoice& choice) {
    // Cleared first, so every early return leaves no text and a choice that MapThisKey and
    // ResetThisKey refuse.
    choice.m_currentFunction.clear();
    choice.m_mappable = false;
    auto row = std::find_if(g_keyNames.begin(), g_keyNames.end(),
                            [&](const Ckey_to_name& key) { return key.m_name == choice.m_keyName; });
    // An unknown key name or a bad map index returns with m_mappable still false.
    if (row == g_keyNames.end() || !valid_index(choice.m_keyMapIndex)) return;
    const int base = row->m_keyCode;
    // A letter or digit without Ctrl types a character; it is never a function key.
    if (base < 0x100 && (std::isupper(base) || std::isdigit(base)) && !choice.m_ctrl) {
        choice.m_currentFunction = KEYMAP_NOT_MAPPABLE;
        return;
    }
    choice.m_mappable = true;
    // Alt is never part of a code made here. Example: Tab with Shift gives VK_TAB + KEYCODE_SHIFT,
    // the code kT27Defaults binds to TF_BACK_TAB.
    choice.m_keyCode = MakeKeyCode(base, choice.m_shift, choice.m_ctrl, 0);
    const CKeyMap& map = g_keyMaps[choice.m_keyMapIndex];
    auto bound = map.find(choice.m_keyCode);
    // A key reset to TF_NONE is still in the map, so it finds a binding and shows the empty name
    // GetFunctionName gives for a code without a row, not "(not currently mapped)".
    choice.m_currentFunction = bound == map.end() ? KEYMAP_NOT_MAPPED : GetFunctionName(bound->second);
}

void ShowFunctionKeys(CKeyMapChoice& choice) {
    choice.m_otherKeys.clear();
    auto row = std::find_if(g_funcNames.begin(), g_funcNames.end(),
                            [&](const Cfunc_to_name& func) { return func.m_name == choice.m_functionName; });
    if (row == g_funcNames.end()) {
        // A name the table no longer holds must not leave the previous function in place to be mapped.
        choice.m_function = TF_NONE;
        return;
    }
    choice.m_function = row->m_func;
    if (!valid_index(choice.m_keyMapIndex)) return;
    // The map walks in ascending key code and the modifier bits sit above the base code, so every
    // plain key is listed before any Shift form, and Shift forms before Ctrl forms.
    for (const auto& [keyCode, func] : g_keyMaps[choice.m_keyMapIndex]) {
        if (func != choice.m_function) continue;
        if (!choice.m_otherKeys.empty()) choice.m_otherKeys += "\r\n";
        choice.m_otherKeys += KeyCodeToText(keyCode);
    }
}

bool MapThisKey(CKeyMapChoice& choice, const KeyMapPrompts& prompts) {
    // A function name with no table row leaves m_function at TF_NONE and gets the same notice as
    // an empty choice.
    if (choice.m_keyName.empty() || choice.m_functionName.empty() || choice.m_function == TF_NONE) {
        if (prompts.tell) prompts.tell("Please choose a key and function first.", "Nothing to assign");
        return false;
    }
    // A choice ShowKeyMapping marked not mappable fails here without any notice.
    if (!choice.m_mappable || !valid_index(choice.m_keyMapIndex)) return false;
    // Replaces any earlier binding of the code; the cast is needed because m_function is held as
    // an int.
    g_keyMaps[choice.m_keyMapIndex][choice.m_keyCode] = static_cast<enum_term_func>(choice.m_function);
    refresh(choice);
    return true;
}

bool ResetThisKey(CKeyMapChoice& choice) {
    if (!choice.m_mappable || !valid_index(choice.m_keyMapIndex)) return false;
    // ResetKeyToDefault writes the key back at once, with its default or TF_NONE, so the key stays
    // in the map.
    g_keyMaps[choice.m_keyMapIndex].erase(choice.m_keyCode);
    ResetKeyToDefault(choice.m_keyMapIndex, choice.m_keyCode);
    refresh(choice);
    return true;
}

bool ResetAllKeys(CKeyMapChoice& choice, const KeyMapPrompts& prompts) {
    if (!valid_index(choice.m_keyMapIndex)) return false;
    // Without a confirm callback nothing is reset: a missing prompt counts as Cancel.
    if (!prompts.confirm ||
        !prompts.confirm("You will lose your customized keyboard settings.  OK to revert?", "Please confirm"))
        return false;
    // Cleared first because LoadDefaultKeyMap only adds, so user bindings of keys absent from the
    // defaults would otherwise survive.
    g_keyMaps[choice.m_keyMapIndex].clear();
    LoadDefaultKeyMap(choice.m_keyMapIndex);
    refresh(choice);
    return true;
}
