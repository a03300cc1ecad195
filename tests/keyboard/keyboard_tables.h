// Builds the keyboard vocabulary afresh for a test (the start-up call appends, it does not empty).
#pragma once

#include "func_availability.h"
#include "key_maps.h"
#include "term_funcs.h"

inline void ResetKeyboardTables() {
    g_funcNames.clear();
    g_keyNames.clear();
    InitKeyboardTables();
    for (CKeyMap& map : g_keyMaps)
        map.clear();
}
