/*
 * Ends a save that no user watches, sending an unlogged failure reason to standard error.
 */
#include "settings_save.h"

#include <cstdio>

bool EndSaveWithoutUser(SettingsSaveScope& save) {
    if (save.Commit()) return true;
    if (!save.FailureLogged() && !save.FailureReason().empty())
        std::fprintf(stderr, "qvauth: %s\n", save.FailureReason().c_str());
    return false;
}
