// The three key maps (T27, IBM 3270, IBM 5250) from key code to terminal function: the lookup of a
// keystroke, the built-in defaults, the text form the settings store keeps and the listing of a map.
#pragma once

#include "engine.h"
#include "wintypes.h"

#include <map>
#include <string>
#include <vector>

constexpr int KEYMAP_T27 = 0;
constexpr int KEYMAP_IBM3270 = 1;
constexpr int KEYMAP_IBM5250 = 2;
constexpr int KEYMAP_COUNT = 3;

// Ordered by key code, so the saved text and every walk of a map come out the same on every run.
typedef std::map<int, enum_term_func> CKeyMap;

extern CKeyMap g_keyMaps[KEYMAP_COUNT];

// The function bound to a keystroke, or 0. keyFlags is the high word of the key message's lParam (scan code
// in bits 0-7, KF_EXTENDED for the extended keys); the three states say whether Shift, Ctrl and Alt were
// down when the key message was made.
int LookupKeyFunction(UINT virtualKey, UINT keyFlags, int keyMapIndex, bool shiftDown, bool ctrlDown,
                      bool altDown);

// Puts the family's built-in bindings into its map, over what is there, removing nothing.
void LoadDefaultKeyMap(int keyMapIndex);
// Binds the key to its single-key default, or to 0 when it has none.
void ResetKeyToDefault(int keyMapIndex, int keyCode);

// "key,function," in lower-case hex for every binding; an empty map gives an empty text.
void KeyMapToText(int keyMapIndex, std::string* output);
// Binds the keys of the tokens taken two at a time (hex key, hex function). An odd last token is ignored, and
// so is a pair with a token that holds no hex number. Later pairs for the same key win.
void KeyMapFromText(const std::vector<std::string>& tokens, int keyMapIndex);

// When the key is in the map, appends "key text<TAB>function name<CR><LF>" and returns true.
bool AppendKeyMapping(int keyCode, int keyMapIndex, std::string* output);
// The lines of every named key alone, with Shift, with Ctrl and with both, in the order of g_keyNames.
void BuildKeyMapListing(int keyMapIndex, std::string* output);
