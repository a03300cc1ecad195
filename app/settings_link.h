// What the shell calls of the settings store, the application profile and the keyboard tables. They come
// from settings/, platform/profile.h and keyboard/; until those are linked, settings_pending.cpp stands in
// with the same names so the shell builds and runs (without persistence).
#pragma once

#include "wingdi.h"

#include <string>
#include <vector>

#if __has_include("settings_store.h")
#include "color_schemes.h"
#include "profile.h"
#include "settings_store.h"
#include "term_funcs.h"
#define QVAUTH_SETTINGS_LINKED 1
#else
#define QVAUTH_SETTINGS_LINKED 0

constexpr int ATTR_COLORS = 32;

struct CVardaAppSettings {
    int m_moveToTopOnReceive = 0;
    int m_printBlackOnWhite = 0;
    int m_formXmitToCursor = 0;
    std::vector<std::string> m_recentHosts;
    std::string m_fixedStation;
    int m_disableConnectDialog = 0;
    int m_disableT27Config = 0;
    int m_disableFontConfig = 0;
    int m_disableColorsConfig = 0;
    int m_disableColorSchemesConfig = 0;
    int m_disableMiscConfig = 0;
    int m_childZoomed = -1;
    int m_autosizeFont = 1;
    std::string m_centralizedSettingsUrl;
    COLORREF m_attrFore[ATTR_COLORS] = {};
    COLORREF m_attrBack[ATTR_COLORS] = {};
    COLORREF m_statusFore = 0;
    COLORREF m_statusBack = 0;
    COLORREF m_secureColor = 0;
    COLORREF m_selectFore = 0;
    COLORREF m_selectBack = 0;
    COLORREF m_activeFore = 0;
    COLORREF m_activeBack = 0;
    COLORREF m_uninitColor = 0;
    std::string m_currentSchemeName;
};

extern int g_showTextLabels;
extern int g_disableKeyMapConfig;
extern int g_disableMacroMgr;
extern int g_toolBarVisible;
extern int g_toolBarMacVisible;
extern int g_useLargeIcons;

void SetAppProfileName(const std::string& fileName);
const std::string& GetAppProfileName();
UINT GetAppProfileInt(const char* section, const char* key, int defaultValue);
std::string GetAppProfileString(const char* section, const char* key, const char* defaultValue = nullptr);
BOOL WriteAppProfileInt(const char* section, const char* key, int value);
BOOL WriteAppProfileString(const char* section, const char* key, const char* value);

bool LoadWindowPos(WINDOWPLACEMENT* placement);
void SaveWindowPos(const WINDOWPLACEMENT& placement);
void LoadFontSettings(LOGFONT* font);
void SaveFontSettings(const LOGFONT& font);
void LoadColorSettings(CVardaAppSettings& app);
void SaveColorSettings(const CVardaAppSettings& app);
void LoadColorSchemes(CVardaAppSettings& app);
void LoadSettings(CVardaAppSettings& app);
void SaveSettings(const CVardaAppSettings& app);
void LoadToolBarSettings();
void SaveToolBarSettings();
void SetDefaultColors(COLORREF fore[ATTR_COLORS], COLORREF back[ATTR_COLORS], COLORREF* statusFore,
                      COLORREF* statusBack, COLORREF* secure, COLORREF* selectFore, COLORREF* selectBack,
                      COLORREF* activeFore, COLORREF* activeBack, COLORREF* uninit);
void InitKeyboardTables();
#endif

// The engine's page-state queries the status panes read (terminal operations).
int IsFormsMode(int station);
int GetInsertMode(int station);
BYTE GetReceiveMode(int station);
