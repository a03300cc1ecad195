/*
 * Builds the two tables the keyboard code shares, g_funcNames and g_keyNames, and converts key
 * codes and function codes to display text. InitFunctionNames fixes the order of the function list
 * by walking ranges of codes and naming each through function_name; InitKeyboardTables then fills
 * the availability table and the key names. KeyCodeToText and GetFunctionName scan these vectors
 * from the start, so the first row with a given code decides its name. A second InitKeyboardTables
 * call appends a second copy of every row.
 */
#include "term_funcs.h"

#include "func_availability.h"
#include "virtual_keys.h"

std::vector<Cfunc_to_name> g_funcNames;
std::vector<Ckey_to_name> g_keyNames;

namespace {

// Indexed by function code from TF_UP to TF_BLANK_SCREEN; slot 0 is never read because
// function_name starts at TF_UP.
const char* const kNamedFunctions[] = {
    nullptr,
    "Cursor Up",
    "Cursor Down",
    "Cursor Left",
    "Cursor Right",
    "Home Cursor",
    "Tab",
    "Carriage Return (local)",
    "Next T27 Terminal Page",
    "Previous T27 Terminal Page",
    "Delete Character",
    "Erase to End of Line",
    "Insert Line",
    "Delete Line",
    "Toggle Insert Mode",
    "Toggle Forms Mode",
    "Toggle Receive/Local",
    "Toggle Autoflip to Local",
    "Receive Mode",
    "Local Mode",
    "Capture ASCII Screen",
    "Add Screen to Log",
    "Specify",
    "Transmit Screen",
    "Transmit Line",
    "Print Screen",
    "Clear Screen",
    "Back-Tab",
    "Erase to End of Page",
    "Blank Screen",
};

std::string function_name(int func) {
    if (func >= TF_UP && func <= TF_BLANK_SCREEN) return kNamedFunctions[func];
    // Example: TF_PF01 + 14 gives "PF15"; PF and PA numbers carry no leading zero, unlike the
    // user-macro names.
    if (func >= TF_PF01 && func <= TF_PF24) return "PF" + std::to_string(func - TF_PF01 + 1);
    if (func >= TF_PA01 && func <= TF_PA03) return "PA" + std::to_string(func - TF_PA01 + 1);
    if (func >= TF_USER_MACRO01 && func <= TF_USER_MACRO12) {
        int n = func - TF_USER_MACRO01 + 1;
        // The zero keeps every user-macro name at thirteen characters, the length
        // RefreshMacroFunctionNames cuts a row back to before renaming it.
        return std::string("User Macro ") + (n < 10 ? "0" : "") + std::to_string(n);
    }
    switch (func) {
    case TF_ATTENTION: return "Attn";
    case TF_SYSTEM_REQUEST: return "SysReq";
    case TF_HELP: return "Help";
    case TF_ROLL_UP: return "Roll Up/Page Down";
    case TF_ROLL_DOWN: return "Roll Down/Page Up";
    case TF_END_OF_LINE: return "End of Line";
    case TF_FIELD_EXIT: return "Field Exit";
    case TF_RESET: return "Reset";
    default: return "";
    }
}

// Both ends are included, so every code between first and last gets a row.
void append_range(std::vector<int>* order, int first, int last) {
    for (int code = first; code <= last; ++code)
        order->push_back(code);
}

} // namespace

void InitFunctionNames() {
    std::vector<int> order;
    // The push order here becomes the row order of g_funcNames; Back-Tab, Erase to End of Page and
    // Blank Screen are placed after the ranges they follow, not at their code positions.
    append_range(&order, TF_UP, TF_TAB);
    order.push_back(TF_BACK_TAB);
    append_range(&order, TF_RETURN, TF_ERASE_END_LINE);
    order.push_back(TF_ERASE_END_PAGE);
    append_range(&order, TF_INSERT_LINE, TF_CLEAR_SCREEN);
    order.push_back(TF_BLANK_SCREEN);
    order.push_back(TF_END_OF_LINE);
    order.push_back(TF_ATTENTION);
    order.push_back(TF_SYSTEM_REQUEST);
    append_range(&order, TF_PF01, TF_PA03);
    append_range(&order, TF_HELP, TF_ROLL_DOWN);
    order.push_back(TF_FIELD_EXIT);
    order.push_back(TF_RESET);
    append_range(&order, TF_USER_MACRO01, TF_USER_MACRO12);
    // function_name gives an empty text for a code it has no case for; such a code would still get
    // a row.
    for (int code : order)
        g_funcNames.emplace_back(code, function_name(code));
}

void InitKeyboardTables() {
    InitFunctionNames();
    g_funcAvailability.Init();
    // Key table order: F1-F12, the editing keys, the numeric pad and Ctrl pseudo codes, then the
    // digits; BuildKeyMapListing prints in this order.
    for (int k = 0; k < 12; ++k)
        g_keyNames.emplace_back(VK_F1 + k, "F" + std::to_string(k + 1));
    const Ckey_to_name editing[] = {
        {VK_BACK, "Backspace"},     {VK_TAB, "Tab"},           {VK_RETURN, "Enter"},
        {VK_PRIOR, "Page Up"},      {VK_NEXT, "Page Down"},    {VK_END, "End"},
        {VK_HOME, "Home"},          {VK_LEFT, "Cursor Left"},  {VK_UP, "Cursor Up"},
        {VK_RIGHT, "Cursor Right"}, {VK_DOWN, "Cursor Down"},  {VK_INSERT, "Insert"},
        {VK_DELETE, "Delete"},      {VK_PAUSE, "Pause/Break"},
    };
    for (const auto& row : editing)
        g_keyNames.push_back(row);
    for (int k = 0; k < 10; ++k)
        g_keyNames.emplace_back(VK_NUMPAD0 + k, "NumPad " + std::to_string(k));
    const Ckey_to_name pad[] = {
        {VK_MULTIPLY, "NumPad *"},
        {VK_ADD, "NumPad +"},
        {VK_SUBTRACT, "NumPad -"},
        {VK_DECIMAL, "NumPad ."},
        {VK_DIVIDE, "NumPad /"},
        {KEYCODE_NUMPAD_ENTER, "NumPad Enter"},
        {KEYCODE_LEFT_CONTROL, "Left Control"},
        {KEYCODE_RIGHT_CONTROL, "Right Control"},
    };
    for (const auto& row : pad)
        g_keyNames.push_back(row);
    // The digit keys use their characters '0'-'9', which are also their virtual-key codes;
    // ShowKeyMapping marks them not mappable unless Ctrl is held.
    for (int k = 0; k < 10; ++k)
        g_keyNames.emplace_back('0' + k, std::string(1, static_cast<char>('0' + k)));
}

int MakeKeyCode(int virtualKey, int shift, int ctrl, int alt) {
    // Example: Shift and Ctrl with VK_END give VK_END + 0x600, the code kT27Defaults binds to
    // TF_ERASE_END_PAGE.
    return virtualKey + (shift ? KEYCODE_SHIFT : 0) + (ctrl ? KEYCODE_CTRL : 0) + (alt ? KEYCODE_ALT : 0);
}

std::string KeyCodeToText(int keyCode) {
    std::string text;
    if (keyCode & KEYCODE_SHIFT) text += "Shift+";
    if (keyCode & KEYCODE_CTRL) text += "Ctrl+";
    if (keyCode & KEYCODE_ALT) text += "Alt+";
    // The base is matched after masking off the modifier bits; a base with no row leaves only the
    // prefixes, such as "Shift+".
    for (const Ckey_to_name& row : g_keyNames) {
        if (row.m_keyCode == (keyCode & KEYCODE_VK_MASK)) {
            text += row.m_name;
            break;
        }
    }
    return text;
}

std::string GetFunctionName(int func) {
    for (const Cfunc_to_name& row : g_funcNames)
        if (row.m_func == func) return row.m_name;
    return std::string();
}
