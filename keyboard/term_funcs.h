// The keyboard vocabulary: display names of the terminal functions in their display order, key codes and
// the names of the keys that can be mapped. Built once when the main window is created.
#pragma once

#include "engine.h"

#include <string>
#include <vector>

// A key code: a virtual-key code or pseudo code in bits 0-8, and the modifier bits.
constexpr int KEYCODE_VK_MASK = 0x1FF;
constexpr int KEYCODE_SHIFT = 0x200;
constexpr int KEYCODE_CTRL = 0x400;
constexpr int KEYCODE_ALT = 0x800;
constexpr int KEYCODE_NUMPAD_ENTER = 0x101;  // Enter with the extended-key flag
constexpr int KEYCODE_LEFT_CONTROL = 0x110;  // a Ctrl key without the extended-key flag
constexpr int KEYCODE_RIGHT_CONTROL = 0x111; // a Ctrl key with it

struct Cfunc_to_name {
    Cfunc_to_name(int func, const std::string& name) : m_func(func), m_name(name) {}
    int m_func;
    std::string m_name;
};

struct Ckey_to_name {
    Ckey_to_name(int keyCode, const std::string& name) : m_keyCode(keyCode), m_name(name) {}
    int m_keyCode; // base code, no modifier bits
    std::string m_name;
};

// 76 rows in display order; the Map Keyboard dialog rewrites the names of the user-macro rows.
extern std::vector<Cfunc_to_name> g_funcNames;
// The 54 keys that can be named, listed and mapped, in their table order.
extern std::vector<Ckey_to_name> g_keyNames;

// Appends the function names, fills the availability table and appends the key names (nothing is emptied).
void InitKeyboardTables();
void InitFunctionNames();

int MakeKeyCode(int virtualKey, int shift, int ctrl, int alt);
// "Shift+", "Ctrl+", "Alt+" as the bits say, then the name of the base key (nothing when it has none).
std::string KeyCodeToText(int keyCode);
// The display name of the first g_funcNames row with that code; empty when there is none.
std::string GetFunctionName(int func);
