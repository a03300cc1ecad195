// The application object's settings: the members of CVardaApp that the settings store loads and saves and
// that the rest of the program reads. CVardaApp derives from this record, so theApp is the one instance.
#pragma once

#include "color_schemes.h"

#include <string>
#include <vector>

struct CVardaAppSettings {
    // Section "Settings"
    int m_moveToTopOnReceive = 0;
    int m_printBlackOnWhite = 0;
    int m_formXmitToCursor = 0;
    std::vector<std::string> m_recentHosts; // "host:station", most recent first
    std::string m_fixedStation;
    int m_disableConnectDialog = 0;
    int m_disableT27Config = 0;
    int m_disableFontConfig = 0;
    int m_disableColorsConfig = 0;
    int m_disableColorSchemesConfig = 0;
    int m_disableMiscConfig = 0;
    int m_childZoomed = -1; // -1 until the profile or the first session window says
    // The main frame turns autosizing on when it is created, before the settings are loaded; a profile
    // without WindowInfo keeps that.
    int m_autosizeFont = 1;
    std::string m_centralizedSettingsUrl;
    // Typed characters are upper-cased; no profile key keeps it, so it is on at every start.
    int m_uppercaseInput = 1;

    // Colour tables (SetDefaultColors fills them before the settings are loaded)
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

    // Section "ColorSchemes"
    CColorSchemeArray m_colorSchemes;
    std::string m_currentSchemeName;
};
