// The settings store: moves the options of sections "Settings", "ColorSchemes", "ToolBars" and the two
// switches of "WebLinks" between the application profile (GetAppProfileName) and the application's members
// and globals. Loaded once at start-up, saved when the main window closes and when a dialog that changes a
// group is confirmed. Absent keys give their defaults; nothing is reported.
#pragma once

#include "app_settings.h"
#include "gdi_records.h"

#include <string>
#include <vector>

// Homes of the settings outside the application object (the engine's own are in engine.h).
extern int g_showTextLabels;
extern int g_disableKeyMapConfig;
extern int g_disableMacroMgr;
extern int g_toolBarVisible;
extern int g_toolBarMacVisible;
extern int g_useLargeIcons;

constexpr int MAX_SAVED_RECENT_HOSTS = 12;

// A root of a link tree as the settings store sees it; the web-links tree fills it in.
class CLinkTreeProfile {
  public:
    virtual ~CLinkTreeProfile() = default;
    virtual void LoadFromProfile(const char* section, const char* countKey, const char* entryPrefix,
                                 const char* flagKey) = 0;
    // Replaces the root's keys among a section's "key=value" lines (its count, its numbered entries, those
    // of an earlier, longer save included, and its flag) with what the root holds now.
    virtual void ReplaceProfileLines(const char* countKey, const char* entryPrefix, const char* flagKey,
                                     std::vector<std::string>* lines) = 0;
};

// True, with the whole record filled, only when WindowPos holds all ten numbers.
bool LoadWindowPos(WINDOWPLACEMENT* placement);
void SaveWindowPos(const WINDOWPLACEMENT& placement);
// The caller passes the LOGFONT zeroed.
void LoadFontSettings(LOGFONT* font);
void SaveFontSettings(const LOGFONT& font);
void LoadColorSettings(CVardaAppSettings& app);
void SaveColorSettings(const CVardaAppSettings& app);
void LoadColorSchemes(CVardaAppSettings& app);
void SaveColorSchemes(const CVardaAppSettings& app);
void LoadSettings(CVardaAppSettings& app);
void SaveSettings(const CVardaAppSettings& app);
void LoadCentralizedSettingsUrl(CVardaAppSettings& app);
void LoadWebLinkSettings(CLinkTreeProfile* globalLinks, CLinkTreeProfile* userLinks, int* visible,
                         int* disabled);
// The roots are read when the section is written: at once, or in a save scope at its end.
void SaveWebLinkSettings(CLinkTreeProfile* globalLinks, CLinkTreeProfile* userLinks, int visible);
void LoadToolBarSettings();
void SaveToolBarSettings();
