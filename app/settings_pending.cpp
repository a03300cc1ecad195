// Stands in for the settings store, the application profile and the keyboard tables until they are
// linked: reads give their defaults and writes keep nothing.
#include "settings_link.h"

// Answers the shell's calls on the settings store, the application profile and the keyboard tables
// without keeping anything between runs: each profile read returns the default it is given, each
// profile write returns FALSE, window placement never loads, and the other loads and saves leave
// their arguments as they were, except the font load. Only the profile file name is kept, in a
// file-local string.
int g_showTextLabels = 1;
int g_disableKeyMapConfig;
int g_disableMacroMgr;
int g_toolBarVisible = 1;
int g_toolBarMacVisible = 1;
int g_useLargeIcons = 1;

namespace {
// Empty until SetAppProfileName runs; GetAppProfileName returns it by reference, so callers see
// each later change.
std::string g_profileName;
}

void SetAppProfileName(const std::string& fileName) {
    g_profileName = fileName;
}
const std::string& GetAppProfileName() {
    return g_profileName;
}
UINT GetAppProfileInt(const char*, const char*, int defaultValue) {
    return static_cast<UINT>(defaultValue);
}
std::string GetAppProfileString(const char*, const char*, const char* defaultValue) {
    // A null default reads as the empty string, so the result is never built from a null pointer.
    return defaultValue ? defaultValue : "";
}
BOOL WriteAppProfileInt(const char*, const char*, int) {
    return FALSE;
}
BOOL WriteAppProfileString(const char*, const char*, const char*) {
    return FALSE;
}

bool LoadWindowPos(WINDOWPLACEMENT*) {
    return false;
}
void SaveWindowPos(const WINDOWPLACEMENT&) {}
void LoadFontSettings(LOGFONT* font) {
    // Only the face name and pitch are set; every other field of the font keeps what the caller
    // put in.
    SetFaceName(font, "Courier");
    font->lfPitchAndFamily = FIXED_PITCH;
}
void SaveFontSettings(const LOGFONT&) {}
void LoadColorSettings(CVardaAppSettings&) {}
void SaveColorSettings(const CVardaAppSettings&) {}
void LoadColorSchemes(CVardaAppSettings&) {}
void LoadSettings(CVardaAppSettings&) {}
void SaveSettings(const CVardaAppSettings&) {}
void LoadToolBarSettings() {}
void SaveToolBarSettings() {}
void SetDefaultColors(COLORREF*, COLORREF*, COLORREF*, COLORREF*, COLORREF*, COLORREF*, COLORREF*, COLORREF*,
                      COLORREF*, COLORREF*) {}
void InitKeyboardTables() {}
