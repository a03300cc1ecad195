#include "settings_save.h"

#include <cstdio>

bool EndSaveWithoutUser(SettingsSaveScope& save, bool logOn) {
    if (save.Commit()) return true;
    if (!logOn && !save.FailureReason().empty())
        std::fprintf(stderr, "qvauth: %s\n", save.FailureReason().c_str());
    return false;
}
