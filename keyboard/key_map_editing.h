// What the Map Keyboard dialog does to a key map, without a window: the dialog copies its controls into a
// CKeyMapChoice, calls these functions and shows the texts they leave there. Questions and notices go
// through KeyMapPrompts. Every change goes straight into g_keyMaps; nothing is undone when the dialog closes.
#pragma once

#include "key_maps.h"

#include <functional>
#include <string>
#include <vector>

extern const char* const KEYMAP_NOT_MAPPABLE; // "(combination not mappable)"
extern const char* const KEYMAP_NOT_MAPPED;   // "(not currently mapped)"

struct CKeyMapChoice {
    // The controls.
    int m_ctrl = 0;
    int m_shift = 0;
    std::string m_functionName; // chosen in the function list; empty until one is chosen
    std::string m_keyName;      // chosen in the key list; empty until one is chosen
    std::string m_otherKeys;    // the keys bound to the chosen function, CR LF between them
    std::string m_currentFunction;

    // Nothing can be mapped or reset until a key has been chosen.
    int m_keyCode = 0;
    bool m_mappable = false;
    int m_keyMapIndex = KEYMAP_T27;
    int m_termType = TT_TD830;
    int m_function = TF_NONE; // the code of m_functionName; TF_NONE while no function is chosen
};

struct KeyMapPrompts {
    std::function<void(const std::string& text, const std::string& caption)> tell;
    std::function<bool(const std::string& text, const std::string& caption)> confirm; // true for OK
};

// Gives the twelve user-macro rows of g_funcNames the names macroFunctionName makes of "User Macro nn".
void RefreshMacroFunctionNames(const std::function<std::string(const std::string&)>& macroFunctionName);
// The names of the functions the terminal type offers, sorted as the dialog's list shows them.
std::vector<std::string> OfferedFunctionNames(int termType);

// A key, Shift or Ctrl was chosen: composes the key code and shows its current function.
void ShowKeyMapping(CKeyMapChoice& choice);
// A function was chosen: lists the keys bound to it.
void ShowFunctionKeys(CKeyMapChoice& choice);

// Map This Key, Reset This Key and Reset All Keys. Each returns true when the map changed; the texts of the
// choice are then brought up to date, and the caller refreshes the key-description window.
bool MapThisKey(CKeyMapChoice& choice, const KeyMapPrompts& prompts);
bool ResetThisKey(CKeyMapChoice& choice);
bool ResetAllKeys(CKeyMapChoice& choice, const KeyMapPrompts& prompts);
