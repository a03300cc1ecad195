// The end of a save that the user asked for, told in a box when it failed.
#pragma once

#include "settings_save.h"

// Ends a save the user asked for (a dialog's OK, Save & Exit, Set Default Connections), at its outermost
// scope: when it failed, a box says why (the log always does). True when everything was saved.
bool EndSaveTellingUser(SettingsSaveScope& save);
