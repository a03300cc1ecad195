/*
 * Moves options between the application profile and the application object and globals, with small
 * helpers for reading and writing integers, strings and colour lists. Each Load reads its keys and
 * falls back to defaults for absent or short values. Each Save writes the same keys back in the
 * same text form, so the two sides of a group must change together. Most saves hold a
 * SettingsSaveScope while they write. The web links rewrite their whole section in one
 * EditAppProfileSection callback. LoadColorSettings relies on attribute 0's background being read
 * before the uninitialised colour is resolved.
 */
#include "settings_store.h"

#include "ascii_case.h"
#include "engine.h"
#include "key_maps.h"
#include "number_scan.h"
#include "profile.h"

#include <cstdio>
#include <cstring>

// Defined here and declared extern in the header. g_showTextLabels is read by LoadSettings
// (section Settings, default 0) and by LoadToolBarSettings (section ToolBars, default 1), so
// whichever load runs later sets it.
int g_showTextLabels;
int g_disableKeyMapConfig;
int g_disableMacroMgr;
int g_toolBarVisible;
int g_toolBarMacVisible;
int g_useLargeIcons;

namespace {

const char kSettings[] = "Settings";
const char kColorSchemes[] = "ColorSchemes";
const char kToolBars[] = "ToolBars";
const char kWebLinks[] = "WebLinks";

// Indexed by key-map index, so the order must match the indices that LoadDefaultKeyMap,
// KeyMapFromText and KeyMapToText use.
const char* const kKeyMapKeys[KEYMAP_COUNT] = {"KeyMap", "KeyMapIBM3270", "KeyMapIBM5250"};

int read_int(const char* section, const char* key, int defaultValue) {
    return static_cast<int>(GetAppProfileInt(section, key, defaultValue));
}

// An absent key reads as "", which callers treat as "keep the default".
std::string read_string(const char* section, const char* key) {
    return GetAppProfileString(section, key, "");
}

void write_int(const char* section, const char* key, int value) {
    WriteAppProfileInt(section, key, value);
}

void write_string(const char* section, const char* key, const std::string& value) {
    WriteAppProfileString(section, key, value.c_str());
}

// Copies at most size - 1 characters and always terminates.
void copy_field(char* field, size_t size, const std::string& text) {
    size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(field, text.data(), n);
    field[n] = 0;
}

void load_color_list(const char* key, COLORREF colors[ATTR_COLORS]) {
    std::string text = read_string(kSettings, key);
    // An empty key leaves every entry of colors at its current value.
    if (text.empty()) return;
    const char* p = text.c_str();
    for (int i = 0; i < ATTR_COLORS; ++i)
        ScanColorAndSkipComma(&p, &colors[i]);
}

void load_color_pair(const char* key, COLORREF* fore, COLORREF* back) {
    std::string text = read_string(kSettings, key);
    if (!text.empty()) ScanColorPair(text.c_str(), fore, back);
}

void save_color_list(const char* key, const COLORREF* colors, int count) {
    std::string text;
    // No separator is added here; the list relies on FormatColor's text alone for what the
    // load-side scanners skip between entries.
    for (int i = 0; i < count; ++i)
        text += FormatColor(colors[i]);
    write_string(kSettings, key, text);
}

void save_color_pair(const char* key, COLORREF fore, COLORREF back) {
    // A pair is stored as a two-entry list, the same form load_color_pair hands to ScanColorPair.
    const COLORREF pair[2] = {fore, back};
    save_color_list(key, pair, 2);
}

std::string scheme_key(int number) {
    // Schemes are numbered from 1, for example 3 gives "ColorScheme3".
    return "ColorScheme" + std::to_string(number);
}

} // namespace

bool LoadWindowPos(WINDOWPLACEMENT* placement) {
    std::string text = read_string(kSettings, "WindowPos");
    int32_t v[10];
    // With fewer than ten numbers the function returns before writing, so the record is left
    // untouched.
    if (ScanDecimalList(text.c_str(), v, 10) != 10) return false;
    placement->length = sizeof(WINDOWPLACEMENT);
    // The order is flags, showCmd, minimum x,y, maximum x,y, then normal left, top, right, bottom;
    // this is the order SaveWindowPos writes.
    placement->flags = static_cast<UINT>(v[0]);
    placement->showCmd = static_cast<UINT>(v[1]);
    placement->ptMinPosition = {v[2], v[3]};
    placement->ptMaxPosition = {v[4], v[5]};
    placement->rcNormalPosition = {v[6], v[7], v[8], v[9]};
    return true;
}

void SaveWindowPos(const WINDOWPLACEMENT& p) {
    char text[160];
    // Ten 32-bit values plus nine commas need at most 119 characters, well within 160.
    std::snprintf(text, sizeof text, "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", p.flags, p.showCmd, p.ptMinPosition.x,
                  p.ptMinPosition.y, p.ptMaxPosition.x, p.ptMaxPosition.y, p.rcNormalPosition.left,
                  p.rcNormalPosition.top, p.rcNormalPosition.right, p.rcNormalPosition.bottom);
    write_string(kSettings, "WindowPos", text);
}

void LoadFontSettings(LOGFONT* font) {
    std::string text = read_string(kSettings, "Font");
    // The face is set first, so it is "Courier" even when the Font key is absent.
    copy_field(font->lfFaceName, LF_FACESIZE, "Courier");
    bool complete = false;
    if (!text.empty()) {
        // v starts from the record's current values, so any entry the scan leaves unwritten keeps
        // them.
        int32_t v[6] = {font->lfHeight, font->lfWidth,   font->lfWeight,
                        font->lfItalic, font->lfCharSet, font->lfPitchAndFamily};
        int count = ScanDecimalList(text.c_str(), v, 6);
        font->lfHeight = v[0];
        font->lfWidth = v[1];
        font->lfWeight = v[2];
        font->lfItalic = static_cast<BYTE>(v[3]);
        font->lfCharSet = static_cast<BYTE>(v[4]);
        font->lfPitchAndFamily = static_cast<BYTE>(v[5]);
        std::string face = read_string(kSettings, "FontName");
        copy_field(font->lfFaceName, LF_FACESIZE, face);
        // A stored face of zero or one character falls back to "Courier".
        if (std::strlen(font->lfFaceName) < 2) copy_field(font->lfFaceName, LF_FACESIZE, "Courier");
        // A load is complete only with all six numbers and a non-empty FontName. Otherwise the
        // precisions and quality are zeroed and the pitch is forced to FIXED_PITCH, overriding any
        // scanned value.
        complete = count == 6 && !face.empty();
    }
    if (!complete) {
        font->lfOutPrecision = 0;
        font->lfClipPrecision = 0;
        font->lfQuality = 0;
        font->lfPitchAndFamily = FIXED_PITCH;
    }
}

void SaveFontSettings(const LOGFONT& font) {
    SettingsSaveScope save;
    char text[96];
    // The trailing comma follows the six numbers; LoadFontSettings scans exactly six.
    std::snprintf(text, sizeof text, "%d,%d,%d,%d,%d,%d,", font.lfHeight, font.lfWidth, font.lfWeight,
                  font.lfItalic, font.lfCharSet, font.lfPitchAndFamily);
    write_string(kSettings, "Font", text);
    // strnlen stops at LF_FACESIZE, so a face that fills the array without a terminator is still
    // bounded.
    write_string(kSettings, "FontName", std::string(font.lfFaceName, strnlen(font.lfFaceName, LF_FACESIZE)));
}

void LoadColorSettings(CVardaAppSettings& app) {
    load_color_list("ColorForegd", app.m_attrFore);
    load_color_list("ColorBackgd", app.m_attrBack);
    load_color_pair("ColorStatus", &app.m_statusFore, &app.m_statusBack);
    load_color_pair("ColorSelect", &app.m_selectFore, &app.m_selectBack);
    load_color_pair("ColorActive", &app.m_activeFore, &app.m_activeBack);
    std::string secure = read_string(kSettings, "ColorSecure");
    uint32_t value;
    // An absent or non-hex ColorSecure leaves m_secureColor unchanged.
    if (!secure.empty() && ScanHex32(secure.c_str(), &value)) app.m_secureColor = value;
    // Absent or 1 means "the background of attribute 0", as loaded just above.
    std::string uninit = read_string(kSettings, "ColorUninitialized");
    if (uninit.empty()) uninit = "000001";
    // A non-hex value leaves m_uninitColor as it was, and the check below still applies to it.
    if (ScanHex32(uninit.c_str(), &value)) app.m_uninitColor = value;
    if (app.m_uninitColor == 1) app.m_uninitColor = app.m_attrBack[0];
}

void SaveColorSettings(const CVardaAppSettings& app) {
    SettingsSaveScope save;
    save_color_list("ColorForegd", app.m_attrFore, ATTR_COLORS);
    save_color_list("ColorBackgd", app.m_attrBack, ATTR_COLORS);
    save_color_pair("ColorStatus", app.m_statusFore, app.m_statusBack);
    save_color_pair("ColorSelect", app.m_selectFore, app.m_selectBack);
    save_color_pair("ColorActive", app.m_activeFore, app.m_activeBack);
    save_color_list("ColorSecure", &app.m_secureColor, 1);
}

void LoadColorSchemes(CVardaAppSettings& app) {
    // Cleared first, so a second load replaces the list instead of adding to it.
    app.m_colorSchemes.clear();
    int count = read_int(kColorSchemes, "NumColorSchemes", 0);
    auto add = [&app](const std::string& text) {
        // Entries the text form cannot name are not schemes; rows a short entry lacks stay black.
        size_t bar = text.find('|');
        if (bar == std::string::npos || bar == 0) return;
        struct_color_scheme scheme;
        std::memset(&scheme, 0, sizeof scheme);
        ParseColorScheme(text, &scheme);
        app.m_colorSchemes.AddOrReplaceColorScheme(scheme);
    };
    // An absent NumColorSchemes (0) seeds the built-in schemes. A negative count seeds nothing and
    // reads nothing.
    if (count == 0) {
        for (const char* text : g_builtinColorSchemes)
            add(text);
    }
    // Keys beyond MAX_STORED_COLOR_SCHEMES are never read, even if the profile holds more.
    if (count > MAX_STORED_COLOR_SCHEMES) count = MAX_STORED_COLOR_SCHEMES;
    for (int i = 1; i <= count; ++i)
        add(read_string(kColorSchemes, scheme_key(i).c_str()));
    // LastScheme is taken as stored and is not checked against the loaded schemes.
    app.m_currentSchemeName = read_string(kColorSchemes, "LastScheme");
}

void SaveColorSchemes(const CVardaAppSettings& app) {
    SettingsSaveScope save;
    int count = static_cast<int>(app.m_colorSchemes.size());
    // Keys numbered above count, left from an earlier, longer save, stay in the profile, but
    // LoadColorSchemes reads only 1..NumColorSchemes and so ignores them.
    if (count > MAX_STORED_COLOR_SCHEMES) count = MAX_STORED_COLOR_SCHEMES;
    write_int(kColorSchemes, "NumColorSchemes", count);
    for (int i = 1; i <= count; ++i) {
        std::string text;
        FormatColorScheme(app.m_colorSchemes[static_cast<size_t>(i - 1)], &text);
        write_string(kColorSchemes, scheme_key(i).c_str(), text);
    }
    write_string(kColorSchemes, "LastScheme", app.m_currentSchemeName);
}

void LoadSettings(CVardaAppSettings& app) {
    app.m_moveToTopOnReceive = read_int(kSettings, "MoveToTopOnReceive", 0);
    app.m_printBlackOnWhite = read_int(kSettings, "PrintBlackOnWhite", 1);
    g_dontSendBackCande = read_int(kSettings, "DontSendBackCANDE", 0);
    g_doCandeEditing = read_int(kSettings, "DoCandeEditing", 0);
    g_useAlternateDelimiters = read_int(kSettings, "UseAlternateDelimiters", 0);
    app.m_formXmitToCursor = read_int(kSettings, "FormXmitToCursor", 0);
    g_initialAutoflipToLocal = read_int(kSettings, "InitialAutoflipToLocal", 0);
    g_debugLevel = read_int(kSettings, "Debug", 0);
    // The T27 page offers 20 to 40 rows; anything else would give screens the view cannot fit.
    g_screenRows = read_int(kSettings, "ScreenRows", 24);
    // For example, a stored 50 or 12 both become 24.
    if (g_screenRows < 20 || g_screenRows > 40) g_screenRows = 24;
    // A longer stored name is cut to the size of g_translateFile minus one.
    copy_field(g_translateFile, sizeof g_translateFile, read_string(kSettings, "TranslateFile"));
    app.m_recentHosts.clear();
    SplitCommaList(read_string(kSettings, "RecentHostsAndStations"), &app.m_recentHosts);
    app.m_fixedStation = read_string(kSettings, "FixedStation");
    app.m_disableConnectDialog = read_int(kSettings, "DisableConnectDialog", 0);
    app.m_disableT27Config = read_int(kSettings, "DisableT27Config", 0);
    app.m_disableFontConfig = read_int(kSettings, "DisableFontConfig", 0);
    app.m_disableColorsConfig = read_int(kSettings, "DisableColorsConfig", 0);
    app.m_disableColorSchemesConfig = read_int(kSettings, "DisableColorSchemesConfig", 0);
    app.m_disableMiscConfig = read_int(kSettings, "DisableMiscConfig", 0);
    // Entries missing from WindowInfo keep the current members' values.
    int32_t windowInfo[2] = {app.m_childZoomed, app.m_autosizeFont};
    ScanDecimalList(read_string(kSettings, "WindowInfo").c_str(), windowInfo, 2);
    app.m_childZoomed = windowInfo[0];
    app.m_autosizeFont = windowInfo[1];
    g_showTextLabels = read_int(kSettings, "ShowTextLabels", 0);
    for (int index = 0; index < KEYMAP_COUNT; ++index) {
        std::string text = read_string(kSettings, kKeyMapKeys[index]);
        // The map is emptied before either the defaults or the parsed tokens fill it.
        g_keyMaps[index].clear();
        if (text.empty()) {
            LoadDefaultKeyMap(index);
        } else {
            std::vector<std::string> tokens;
            SplitCommaList(text, &tokens);
            KeyMapFromText(tokens, index);
        }
    }
    g_disableKeyMapConfig = read_int(kSettings, "DisableKeyMapConfig", 0);
    g_disableMacroMgr = read_int(kSettings, "DisableMacroMgr", 0);
}

void SaveSettings(const CVardaAppSettings& app) {
    SettingsSaveScope save;
    // FixedStation, DisableKeyMapConfig and the Disable...Config and DisableConnectDialog switches
    // are read by LoadSettings but not written here, so a save leaves their profile values as they
    // are.
    write_int(kSettings, "MoveToTopOnReceive", app.m_moveToTopOnReceive);
    write_int(kSettings, "PrintBlackOnWhite", app.m_printBlackOnWhite);
    write_int(kSettings, "FormXmitToCursor", app.m_formXmitToCursor);
    write_int(kSettings, "InitialAutoflipToLocal", g_initialAutoflipToLocal);
    write_int(kSettings, "ScreenRows", g_screenRows);
    write_int(kSettings, "DontSendBackCANDE", g_dontSendBackCande);
    write_int(kSettings, "DoCandeEditing", g_doCandeEditing);
    write_int(kSettings, "UseAlternateDelimiters", g_useAlternateDelimiters);
    write_int(kSettings, "Debug", g_debugLevel);
    write_string(kSettings, "TranslateFile",
                 std::string(g_translateFile, strnlen(g_translateFile, sizeof g_translateFile)));
    std::string recent;
    // At most MAX_SAVED_RECENT_HOSTS (12) hosts are joined with commas.
    JoinStrings(&app.m_recentHosts, MAX_SAVED_RECENT_HOSTS, ",", &recent);
    write_string(kSettings, "RecentHostsAndStations", recent);
    char windowInfo[32];
    // Same form as LoadSettings reads back: two numbers and a trailing comma.
    std::snprintf(windowInfo, sizeof windowInfo, "%d,%d,", app.m_childZoomed, app.m_autosizeFont);
    write_string(kSettings, "WindowInfo", windowInfo);
    write_int(kSettings, "ShowTextLabels", g_showTextLabels);
    for (int index = 0; index < KEYMAP_COUNT; ++index) {
        std::string text;
        KeyMapToText(index, &text);
        write_string(kSettings, kKeyMapKeys[index], text);
    }
    write_int(kSettings, "DisableMacroMgr", g_disableMacroMgr);
}

void LoadCentralizedSettingsUrl(CVardaAppSettings& app) {
    // Read only; nothing in this store writes it back.
    app.m_centralizedSettingsUrl = read_string(kSettings, "URLForCentralizedSettings");
}

void LoadWebLinkSettings(CLinkTreeProfile* globalLinks, CLinkTreeProfile* userLinks, int* visible,
                         int* disabled) {
    // Each null pointer skips its part. DisableWebLinksView defaults to 1, and only the user root
    // carries a flag key.
    if (visible) *visible = read_int(kWebLinks, "Visible", 0);
    if (disabled) *disabled = read_int(kWebLinks, "DisableWebLinksView", 1);
    if (globalLinks) globalLinks->LoadFromProfile(kWebLinks, "NumGlobalLinks", "GlobalLink", nullptr);
    if (userLinks) userLinks->LoadFromProfile(kWebLinks, "NumUserLinks", "UserLink", "DisableWebLinksConfig");
}

void SaveWebLinkSettings(CLinkTreeProfile* globalLinks, CLinkTreeProfile* userLinks, int visible) {
    // The whole section in one write, read and written under one lock: thousands of links are one
    // replacement of the file, a crash leaves the old section or the new one, and what another copy wrote
    // to the section's other keys (DisableWebLinksView) stays.
    EditAppProfileSection(kWebLinks, [globalLinks, userLinks, visible](std::vector<std::string>* lines) {
        const std::string visibleLine = "Visible=" + std::to_string(visible);
        bool placed = false;
        for (std::string& line : *lines) {
            // The key is the text before '=' (the whole line when there is none), compared
            // ignoring case; so "visible=0" is replaced in place. Only the first match is
            // replaced.
            if (SameTextIgnoringCase(line.substr(0, line.find('=')), "Visible")) {
                line = visibleLine;
                placed = true;
                break;
            }
        }
        // With no Visible line in the section, one is appended at the end.
        if (!placed) lines->push_back(visibleLine);
        if (globalLinks) globalLinks->ReplaceProfileLines("NumGlobalLinks", "GlobalLink", nullptr, lines);
        if (userLinks)
            userLinks->ReplaceProfileLines("NumUserLinks", "UserLink", "DisableWebLinksConfig", lines);
    });
}

void LoadToolBarSettings() {
    // All four switches default to 1 when absent.
    g_toolBarVisible = read_int(kToolBars, "ToolBarVisible", 1);
    g_toolBarMacVisible = read_int(kToolBars, "ToolBarMacVisible", 1);
    g_useLargeIcons = read_int(kToolBars, "UseLargeIcons", 1);
    g_showTextLabels = read_int(kToolBars, "ShowTextLabels", 1);
}

void SaveToolBarSettings() {
    SettingsSaveScope save;
    write_int(kToolBars, "ToolBarVisible", g_toolBarVisible);
    write_int(kToolBars, "ToolBarMacVisible", g_toolBarMacVisible);
    write_int(kToolBars, "UseLargeIcons", g_useLargeIcons);
    // SaveSettings also writes ShowTextLabels, to section Settings, so the two sections hold the
    // same value after both saves.
    write_int(kToolBars, "ShowTextLabels", g_showTextLabels);
}
