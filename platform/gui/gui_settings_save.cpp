/*
 * Commits the save; on a failure with a reason, shows that reason in a warning box.
 */
#include "gui_settings_save.h"

#include "gui_messagebox.h"

bool EndSaveTellingUser(SettingsSaveScope& save) {
    if (save.Commit()) return true;
    if (!save.FailureText().empty())
        AfxMessageBox(QString::fromLocal8Bit(save.FailureText().c_str()), MB_OK | MB_ICONEXCLAMATION);
    return false;
}
