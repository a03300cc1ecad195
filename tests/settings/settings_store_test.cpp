/*
 * Tests the settings store against a temporary profile file. Each test writes profile text or
 * leaves the file absent, runs the store's load and save functions in the main frame's order, then
 * checks the settings object, the global switches, key maps, font, window placement and the raw
 * file text. The Store fixture points the store at the temp profile in SetUp. ResetHomes returns
 * the destinations to start-up values with sentinel marks, so a reload after SaveAll shows what
 * the file carried. FakeLinks stands in for the web-link trees and records the section and key
 * names the store passes it. The last two tests hold the profile's lock from elsewhere to check
 * that saves wait for it and reread the section under it.
 */
#include "settings_store.h"

#include "engine.h"
#include "key_maps.h"
#include "profile.h"
#include "child_process.h"
#include "temp_profile.h"
#include "term_funcs.h"
#include "virtual_keys.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

// Records what the store asks of a link tree; saving writes the count key so the file shows it.
class FakeLinks : public CLinkTreeProfile {
  public:
    // Writes "-" for a null flag key so the recorded text shows whether the store passed one; the
    // web-link tests compare this string exactly.
    void LoadFromProfile(const char* section, const char* countKey, const char* entryPrefix,
                         const char* flagKey) override {
        calls += std::string("load ") + section + " " + countKey + " " + entryPrefix + " " +
                 (flagKey ? flagKey : "-") + ";";
    }
    void ReplaceProfileLines(const char* countKey, const char* entryPrefix, const char* flagKey,
                             std::vector<std::string>* lines) override {
        calls += std::string("save ") + countKey + " " + entryPrefix + " " + (flagKey ? flagKey : "-") + ";";
        // Appends a zero count so the saved file text shows where, and in what order, the store
        // placed each tree's lines.
        lines->push_back(std::string(countKey) + "=0");
    }
    // Both overrides append here in call order, each request as space-separated names ending in
    // ';'.
    std::string calls;
};

// Gives each test its own temporary profile and resets the store's destinations before and after
// it.
class Store : public ::testing::Test {
  protected:
    // Points the store at this test's temporary profile before anything loads; the name tables are
    // emptied before InitKeyboardTables so each test builds them afresh.
    void SetUp() override {
        m_file = m_profile.Path();
        SetAppProfileName(m_file);
        g_funcNames.clear();
        g_keyNames.clear();
        InitKeyboardTables();
        ResetHomes();
    }
    void TearDown() override {
        // Clears the profile name so the store no longer names this test's temporary file once the
        // test ends.
        SetAppProfileName("");
        ResetHomes();
        g_debugLevel = 1;
    }
    // The homes as start-up leaves them before loading, with marks where the load must overwrite.
    void ResetHomes() {
        // A default-constructed object followed by SetDefaultColors gives the colours start-up has
        // before any load; tests copy this state as "pristine".
        m_app = CVardaAppSettings();
        SetDefaultColors(m_app.m_attrFore, m_app.m_attrBack, &m_app.m_statusFore, &m_app.m_statusBack,
                         &m_app.m_secureColor, &m_app.m_selectFore, &m_app.m_selectBack, &m_app.m_activeFore,
                         &m_app.m_activeBack, &m_app.m_uninitColor);
        g_debugLevel = 1;
        g_screenRows = 24;
        g_doCandeEditing = g_dontSendBackCande = g_useAlternateDelimiters = g_initialAutoflipToLocal = 0;
        // A non-empty path stands for a value start-up already holds; the empty-profile test
        // expects the load to replace it with an empty string.
        std::strcpy(g_translateFile, "/from/the/registry.txt");
        g_showTextLabels = g_disableKeyMapConfig = g_disableMacroMgr = 0;
        g_toolBarVisible = g_toolBarMacVisible = g_useLargeIcons = 0;
        // Emptied so any entries after a load come from the profile or from the load's own
        // defaults.
        for (CKeyMap& map : g_keyMaps)
            map.clear();
        m_font = LOGFONT();
        m_placement = WINDOWPLACEMENT();
        // -7 is neither 0 nor 1, so a test can tell that LoadWebLinkSettings wrote both outputs.
        m_visible = m_disabled = -7;
        // Fresh fakes drop the calls recorded earlier, so a reload's strings are compared on their
        // own.
        m_global = FakeLinks();
        m_user = FakeLinks();
    }
    // The start-up order of the main frame.
    void LoadAll() {
        // The order matters where a key sits in two sections: LoadToolBarSettings runs after
        // LoadSettings, so ToolBars' ShowTextLabels wins over the one in Settings.
        LoadFontSettings(&m_font);
        LoadColorSettings(m_app);
        LoadColorSchemes(m_app);
        LoadSettings(m_app);
        LoadToolBarSettings();
        LoadWebLinkSettings(&m_global, &m_user, &m_visible, &m_disabled);
        // Keeps whether a position was read; on false the placement keeps its reset value.
        m_placementLoaded = LoadWindowPos(&m_placement);
        LoadCentralizedSettingsUrl(m_app);
    }
    // The close order of the main frame.
    void SaveAll() {
        // SaveToolBarSettings runs first, so when the profile starts empty the ToolBars section
        // opens the file, which the round-trip test checks at offset 0.
        SaveToolBarSettings();
        SaveWindowPos(m_placement);
        SaveFontSettings(m_font);
        SaveColorSettings(m_app);
        SaveSettings(m_app);
        SaveWebLinkSettings(&m_global, &m_user, m_visible);
        SaveColorSchemes(m_app);
    }
    void WriteText(const std::string& text) { m_profile.Write(text); }
    std::string ReadText() { return m_profile.Read(); }
    TempProfile m_profile;
    std::string m_file;
    CVardaAppSettings m_app;
    LOGFONT m_font;
    WINDOWPLACEMENT m_placement;
    // Set by LoadAll from LoadWindowPos's result.
    bool m_placementLoaded = false;
    int m_visible = 0, m_disabled = 0;
    FakeLinks m_global, m_user;
};

// Gathers the seven single colours in a fixed order so two settings objects compare with one
// vector equality; the uninitialized colour is left out.
std::vector<COLORREF> SpecialColors(const CVardaAppSettings& a) {
    return {a.m_statusFore, a.m_statusBack, a.m_secureColor, a.m_selectFore,
            a.m_selectBack, a.m_activeFore, a.m_activeBack};
}

struct_color_scheme Scheme(const char* name, COLORREF value) {
    struct_color_scheme s;
    // Zeroing the whole struct, padding and unused name bytes included, lets the round-trip test
    // compare schemes with memcmp.
    std::memset(&s, 0, sizeof s);
    // Copies at most one byte fewer than the field holds, so the zeroed last byte keeps the name
    // terminated.
    std::strncpy(s.name, name, SCHEME_NAME_SIZE - 1);
    for (int row = 0; row < SCHEME_ROWS; ++row) {
        // Each row gets its own colour: for value 0x30, row 1 is 0x31 in front and 0x131 behind,
        // so a shifted or dropped row shows.
        s.fg[row] = value + static_cast<COLORREF>(row);
        s.bg[row] = value + 0x100u + static_cast<COLORREF>(row);
    }
    return s;
}

TEST_F(Store, EmptyProfileGivesTheDefaults) {
    // Snapshot taken before the load so the attribute colours can be checked as untouched.
    CVardaAppSettings pristine = m_app;
    LoadAll();
    EXPECT_EQ(m_app.m_moveToTopOnReceive, 0);
    EXPECT_EQ(m_app.m_printBlackOnWhite, 1);
    EXPECT_EQ(m_app.m_formXmitToCursor, 0);
    EXPECT_EQ(g_dontSendBackCande + g_doCandeEditing + g_useAlternateDelimiters + g_initialAutoflipToLocal,
              0);
    // ResetHomes leaves the debug level at 1, so 0 here shows the load wrote its default.
    EXPECT_EQ(g_debugLevel, 0);
    EXPECT_EQ(g_screenRows, 24);
    EXPECT_STREQ(g_translateFile, ""); // the registry's translate file gives way to the profile's (none)
    EXPECT_TRUE(m_app.m_recentHosts.empty());
    EXPECT_EQ(m_app.m_childZoomed, -1);
    EXPECT_EQ(m_app.m_autosizeFont, 1);
    // With no saved key map each map gets its built-in defaults; these counts pin their sizes.
    EXPECT_EQ(g_keyMaps[KEYMAP_T27].size(), 29u);
    EXPECT_EQ(g_keyMaps[KEYMAP_IBM3270].size(), 39u);
    EXPECT_EQ(g_keyMaps[KEYMAP_IBM5250].size(), 42u);
    EXPECT_EQ(g_disableKeyMapConfig + g_disableMacroMgr, 0);
    EXPECT_EQ(m_app.m_disableConnectDialog + m_app.m_disableT27Config + m_app.m_disableFontConfig +
                  m_app.m_disableColorsConfig + m_app.m_disableColorSchemesConfig + m_app.m_disableMiscConfig,
              0);
    EXPECT_EQ(m_app.m_colorSchemes.size(), 6u);
    EXPECT_STREQ(m_app.m_colorSchemes[5].name, "City Night");
    EXPECT_EQ(m_app.m_currentSchemeName, "");
    EXPECT_EQ(g_toolBarVisible + g_toolBarMacVisible + g_useLargeIcons + g_showTextLabels, 4);
    // Both -7 marks were overwritten: by default the view is hidden and disabled.
    EXPECT_EQ(m_visible, 0);
    EXPECT_EQ(m_disabled, 1);
    // The user tree gets the flag key DisableWebLinksConfig; the global tree gets none, recorded
    // as "-".
    EXPECT_EQ(m_user.calls, "load WebLinks NumUserLinks UserLink DisableWebLinksConfig;");
    EXPECT_EQ(m_global.calls, "load WebLinks NumGlobalLinks GlobalLink -;");
    EXPECT_STREQ(m_font.lfFaceName, "Courier");
    EXPECT_EQ(m_font.lfPitchAndFamily, FIXED_PITCH);
    EXPECT_EQ(m_font.lfHeight + m_font.lfWidth + m_font.lfWeight + m_font.lfItalic + m_font.lfCharSet, 0);
    EXPECT_FALSE(m_placementLoaded);
    EXPECT_EQ(std::memcmp(m_app.m_attrFore, pristine.m_attrFore, sizeof m_app.m_attrFore), 0);
    // With no ColorUninitialized key, the uninitialized colour follows the first background
    // colour.
    EXPECT_EQ(m_app.m_uninitColor, pristine.m_attrBack[0]);
    EXPECT_EQ(m_app.m_centralizedSettingsUrl, "");
    EXPECT_FALSE(m_profile.Exists()); // loading writes nothing, not even the built-in schemes
}

TEST_F(Store, SaveSettingsWritesItsKeysInOrder) {
    m_app.m_moveToTopOnReceive = 1;
    m_app.m_printBlackOnWhite = 0;
    m_app.m_formXmitToCursor = 1;
    g_initialAutoflipToLocal = 1;
    g_screenRows = 30;
    g_dontSendBackCande = 1;
    g_doCandeEditing = 1;
    g_useAlternateDelimiters = 1;
    g_debugLevel = 3;
    // The literal is split so the hex escape ends at e9; written as one literal, the escape would
    // swallow the following "bc".
    std::strcpy(g_translateFile, "C:\\tables\\\xe9"
                                 "bc.txt");
    // Hosts save comma-joined with a trailing comma, and an empty station after the colon is kept
    // as written.
    m_app.m_recentHosts = {"h1:s1", "h2:"};
    // WindowInfo saves the zoom flag, then the autosize flag, as "1,0,".
    m_app.m_childZoomed = 1;
    m_app.m_autosizeFont = 0;
    g_showTextLabels = 1;
    // Each key map entry saves as key code then function code, lowercase hex, each followed by a
    // comma; the empty 3270 map still writes its key with an empty value.
    g_keyMaps[KEYMAP_T27] = {{0x08, TF_LEFT}};
    g_keyMaps[KEYMAP_IBM5250] = {{KEYCODE_LEFT_CONTROL, TF_RESET}, {0x27B, TF_PF24}};
    g_disableMacroMgr = 1;
    // Only SaveSettings runs, so the file holds just the Settings section with its keys in the
    // store's fixed order.
    SaveSettings(m_app);
    EXPECT_EQ(ReadText(), "[Settings]\n"
                          "MoveToTopOnReceive=1\n"
                          "PrintBlackOnWhite=0\n"
                          "FormXmitToCursor=1\n"
                          "InitialAutoflipToLocal=1\n"
                          "ScreenRows=30\n"
                          "DontSendBackCANDE=1\n"
                          "DoCandeEditing=1\n"
                          "UseAlternateDelimiters=1\n"
                          "Debug=3\n"
                          "TranslateFile=C:\\tables\\\xe9"
                          "bc.txt\n"
                          "RecentHostsAndStations=h1:s1,h2:,\n"
                          "WindowInfo=1,0,\n"
                          "ShowTextLabels=1\n"
                          "KeyMap=8,3,\n"
                          "KeyMapIBM3270=\n"
                          "KeyMapIBM5250=110,4e,27b,36,\n"
                          "DisableMacroMgr=1\n");
}

TEST_F(Store, EverySavedSettingRoundTrips) {
    // Loading first fills the defaults, built-in key maps and schemes included, which the edits
    // below then change.
    LoadAll();
    m_app.m_moveToTopOnReceive = 1;
    m_app.m_printBlackOnWhite = 0;
    m_app.m_formXmitToCursor = 1;
    g_initialAutoflipToLocal = g_dontSendBackCande = g_doCandeEditing = g_useAlternateDelimiters = 1;
    g_debugLevel = 9;
    g_screenRows = 40;
    std::strcpy(g_translateFile, "/home/u/tables|\xff.txt");
    for (int i = 0; i < 3; ++i)
        m_app.m_recentHosts.push_back("host" + std::to_string(i) + ":STN0" + std::to_string(i));
    m_app.m_childZoomed = 0;
    m_app.m_autosizeFont = 0;
    // Each of the three key maps gets one change: an addition, a removal and a reset to default.
    g_keyMaps[KEYMAP_T27][0x877] = TF_USER_MACRO03;
    g_keyMaps[KEYMAP_IBM3270].erase(0x0D);
    ResetKeyToDefault(KEYMAP_IBM5250, VK_PAUSE);
    g_disableMacroMgr = 1;
    for (int i = 0; i < ATTR_COLORS; ++i) {
        // Values differ per index, i*0x010101 in front and 0xFFFFFF - i behind, so a swapped or
        // shifted colour is caught.
        m_app.m_attrFore[i] = 0x010101u * static_cast<COLORREF>(i);
        m_app.m_attrBack[i] = 0xFFFFFFu - static_cast<COLORREF>(i);
    }
    m_app.m_statusFore = 1, m_app.m_statusBack = 2, m_app.m_secureColor = 3, m_app.m_selectFore = 4;
    // 0xFFFFFFFF sets the top byte as well, so the round trip covers a colour wider than six hex
    // digits.
    m_app.m_selectBack = 5, m_app.m_activeFore = 6, m_app.m_activeBack = 0xFFFFFFFFu;
    // The built-ins are replaced by two schemes whose names hold a non-ASCII byte and a comma,
    // characters near the list syntax.
    m_app.m_colorSchemes.clear();
    m_app.m_colorSchemes.AddOrReplaceColorScheme(Scheme("Mine \xe9", 0x10));
    m_app.m_colorSchemes.AddOrReplaceColorScheme(Scheme("Night, late", 0x20));
    m_app.m_currentSchemeName = "Night, late";
    // A large value saves as its decimal number, 268435456; the reload only has to find it
    // non-zero.
    g_toolBarVisible = 0x10000000;
    g_toolBarMacVisible = 0;
    g_useLargeIcons = 0;
    g_showTextLabels = 0;
    m_visible = 1;
    m_font.lfHeight = -16, m_font.lfWidth = 9, m_font.lfWeight = 700, m_font.lfItalic = 1;
    m_font.lfCharSet = 255, m_font.lfPitchAndFamily = 0x31;
    std::strcpy(m_font.lfFaceName, "Liberation Mono");
    // Flags WPF_RESTORETOMAXIMIZED (2), show command 3, the minimized and maximized points and the
    // normal rectangle are the ten numbers WindowPos holds; the length is not among them.
    m_placement = {sizeof(WINDOWPLACEMENT), WPF_RESTORETOMAXIMIZED, 3, {-1, -1}, {-8, -30},
                   {10, 20, 810, 620}};

    // Copies are taken before SaveAll, since ResetHomes wipes the globals and the settings object.
    const CVardaAppSettings saved = m_app;
    CKeyMap maps[KEYMAP_COUNT] = {g_keyMaps[0], g_keyMaps[1], g_keyMaps[2]};
    const LOGFONT font = m_font;
    const WINDOWPLACEMENT placement = m_placement;
    SaveAll();

    // Resetting before the reload makes the checked values depend on the file alone.
    ResetHomes();
    LoadAll();
    EXPECT_EQ(m_app.m_moveToTopOnReceive, 1);
    EXPECT_EQ(m_app.m_printBlackOnWhite, 0);
    EXPECT_EQ(m_app.m_formXmitToCursor, 1);
    EXPECT_EQ(g_initialAutoflipToLocal + g_dontSendBackCande + g_doCandeEditing + g_useAlternateDelimiters,
              4);
    EXPECT_EQ(g_debugLevel, 9);
    EXPECT_EQ(g_screenRows, 40);
    EXPECT_STREQ(g_translateFile, "/home/u/tables|\xff.txt");
    EXPECT_EQ(m_app.m_recentHosts, saved.m_recentHosts);
    EXPECT_EQ(m_app.m_childZoomed, 0);
    EXPECT_EQ(m_app.m_autosizeFont, 0);
    for (int i = 0; i < KEYMAP_COUNT; ++i)
        EXPECT_EQ(g_keyMaps[i], maps[i]) << i;
    EXPECT_EQ(g_disableMacroMgr, 1);
    EXPECT_EQ(std::memcmp(m_app.m_attrFore, saved.m_attrFore, sizeof saved.m_attrFore), 0);
    EXPECT_EQ(std::memcmp(m_app.m_attrBack, saved.m_attrBack, sizeof saved.m_attrBack), 0);
    EXPECT_EQ(SpecialColors(m_app), SpecialColors(saved));
    ASSERT_EQ(m_app.m_colorSchemes.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ(
            std::memcmp(&m_app.m_colorSchemes[i], &saved.m_colorSchemes[i], sizeof(struct_color_scheme)), 0);
    EXPECT_EQ(m_app.m_currentSchemeName, "Night, late");
    EXPECT_NE(g_toolBarVisible, 0);
    EXPECT_EQ(g_toolBarMacVisible + g_useLargeIcons + g_showTextLabels, 0);
    EXPECT_EQ(m_visible, 1);
    EXPECT_EQ(std::memcmp(&m_font, &font, sizeof font), 0);
    EXPECT_TRUE(m_placementLoaded);
    // The length is not saved and ResetHomes zeroed it, so this equality shows the load sets it
    // itself.
    EXPECT_EQ(std::memcmp(&m_placement, &placement, sizeof placement), 0);
    EXPECT_EQ(ReadText().find("[ToolBars]\nToolBarVisible=268435456\n"), 0u);
    EXPECT_NE(ReadText().find("\nColorSecure=000003,\n"), std::string::npos);
    // Confirms the saved order: flags, show command, then the two points and the rectangle.
    EXPECT_NE(ReadText().find("\nWindowPos=2,3,-1,-1,-8,-30,10,20,810,620\n"), std::string::npos);
    // The pitch 0x31 appears as 49; the numbers end with a comma and the face name has its own
    // key.
    EXPECT_NE(ReadText().find("\nFont=-16,9,700,1,255,49,\nFontName=Liberation Mono\n"), std::string::npos);
}

TEST_F(Store, LoadsAHandWrittenProfile) {
    WriteText("[Settings]\r\n"
              "FixedStation = STN07 \r\n"
              "DisableConnectDialog=1\r\n"
              "DisableT27Config=1\r\n"
              "DisableFontConfig=2\r\n"
              "DisableColorsConfig=1\r\n"
              "DisableColorSchemesConfig=1\r\n"
              "DisableMiscConfig=1\r\n"
              "DisableKeyMapConfig=1\r\n"
              "URLForCentralizedSettings=http://intranet/tov.ini\r\n"
              "WindowInfo=0\r\n"
              "ShowTextLabels=1\r\n"
              "ColorForegd=1,2,3,4,5,6,7,8,9,a\r\n"
              "ColorStatus=abc\r\n"
              "Font=12,7,400,0,2\r\n"
              "FontName=Terminus\r\n"
              "WindowPos=0,1,2,3,4,5,6,7,8\r\n"
              "KeyMap=8,3,d,17,23,\r\n"
              "\r\n"
              "[ToolBars]\r\n"
              "ShowTextLabels=0\r\n"
              "ToolBarVisible=268435456\r\n");
    const CVardaAppSettings pristine = m_app;
    // Non-zero precisions and quality mark what an incomplete font must clear.
    m_font.lfOutPrecision = m_font.lfClipPrecision = m_font.lfQuality = 9;
    LoadAll();
    EXPECT_EQ(m_app.m_fixedStation, "STN07");
    EXPECT_EQ(m_app.m_disableConnectDialog + m_app.m_disableT27Config + m_app.m_disableColorsConfig +
                  m_app.m_disableColorSchemesConfig + m_app.m_disableMiscConfig,
              5);
    EXPECT_EQ(m_app.m_disableFontConfig, 2);
    EXPECT_EQ(g_disableKeyMapConfig, 1);
    EXPECT_EQ(m_app.m_centralizedSettingsUrl, "http://intranet/tov.ini");
    EXPECT_EQ(m_app.m_childZoomed, 0);
    EXPECT_EQ(m_app.m_autosizeFont, 1); // WindowInfo gave only its first number
    EXPECT_EQ(g_showTextLabels, 0);     // ToolBars is read after Settings
    EXPECT_NE(g_toolBarVisible, 0);
    // ColorForegd's ten hex values set the first ten foreground colours, "a" giving 10; the rest
    // keep their defaults.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(m_app.m_attrFore[i], static_cast<COLORREF>(i + 1));
    for (int i = 10; i < ATTR_COLORS; ++i)
        EXPECT_EQ(m_app.m_attrFore[i], pristine.m_attrFore[i]) << i;
    // A single value sets only the first status colour, "abc" reading as 0xABC, and the second
    // keeps its default.
    EXPECT_EQ(m_app.m_statusFore, 0xABCu);
    EXPECT_EQ(m_app.m_statusBack, pristine.m_statusBack);
    // Five numbers: not a complete font, so precision and quality are cleared and the pitch is fixed.
    EXPECT_EQ(m_font.lfHeight, 12);
    EXPECT_EQ(m_font.lfWidth, 7);
    EXPECT_EQ(m_font.lfWeight, 400);
    EXPECT_EQ(m_font.lfCharSet, 2);
    EXPECT_EQ(m_font.lfOutPrecision + m_font.lfClipPrecision + m_font.lfQuality, 0);
    EXPECT_EQ(m_font.lfPitchAndFamily, FIXED_PITCH);
    EXPECT_STREQ(m_font.lfFaceName, "Terminus");
    EXPECT_FALSE(m_placementLoaded); // nine numbers are not a window position
    EXPECT_EQ(m_placement.length, 0u);
    // A saved key map replaces the defaults entirely; the dangling token is ignored.
    EXPECT_EQ(g_keyMaps[KEYMAP_T27], (CKeyMap{{0x08, TF_LEFT}, {0x0D, TF_XMIT}}));
    // A map with no key in the profile keeps its defaults.
    EXPECT_EQ(g_keyMaps[KEYMAP_IBM3270].size(), 39u);
}

TEST_F(Store, AProfileSavedWithAByteOrderMarkKeepsItsFirstSection) {
    // A UTF-8 byte order mark before the first header must not hide that section from the reader.
    WriteText("\xEF\xBB\xBF"
              "[Settings]\r\nScreenRows=30\r\nDebug=3\r\nTranslateFile=/opt/t.txt\r\n"
              "RecentHostsAndStations=h1:s1,\r\nFont=-13,0,400,0,0,49,\r\nFontName=Terminus\r\n"
              "[Macros]\r\nMacro1=abc\r\n");
    LoadAll();
    EXPECT_EQ(g_screenRows, 30);
    EXPECT_EQ(g_debugLevel, 3);
    EXPECT_STREQ(g_translateFile, "/opt/t.txt");
    EXPECT_EQ(m_app.m_recentHosts, std::vector<std::string>{"h1:s1"});
    EXPECT_STREQ(m_font.lfFaceName, "Terminus");
    // A changed value makes the save rewrite the Settings section.
    g_screenRows = 32;
    SaveAll();
    const std::string text = ReadText();
    EXPECT_EQ(text.find("\xEF\xBB\xBF[Settings]\r\n"), 0u) << "the mark is kept, the section in place";
    // A second [Settings] after the mark would mean the save missed the existing section and
    // appended another.
    EXPECT_EQ(text.find("[Settings]", 4), std::string::npos) << text;
    // The rewritten line keeps the file's CRLF endings.
    EXPECT_NE(text.find("\r\nScreenRows=32\r\n"), std::string::npos) << text;
    // A section the store does not handle is left as it was.
    EXPECT_NE(text.find("\r\n[Macros]\r\nMacro1=abc\r\n"), std::string::npos) << text;
    ResetHomes();
    LoadAll();
    EXPECT_EQ(g_screenRows, 32);
}

TEST_F(Store, CompleteFontKeepsTheCallersPrecision) {
    // Six numbers make a complete font, the sixth being the pitch and family, 49.
    WriteText("[Settings]\nFont=-13,0,700,1,0,49,\nFontName=X\n");
    m_font.lfOutPrecision = 3, m_font.lfClipPrecision = 2, m_font.lfQuality = 1;
    LoadFontSettings(&m_font);
    EXPECT_STREQ(m_font.lfFaceName, "Courier"); // a one-letter face is no face
    EXPECT_EQ(m_font.lfPitchAndFamily, 49);
    // A complete font leaves the caller's precision and quality untouched.
    EXPECT_EQ(m_font.lfOutPrecision, 3);
    EXPECT_EQ(m_font.lfQuality, 1);
}

TEST_F(Store, UninitializedColour) {
    // In these cases a value of 1, in either spelling, falls back like an absent key, while 0 and
    // other values are taken as hex.
    const struct {
        const char* line;
        COLORREF expected;
    } cases[] = {
        {"", 0x123456},
        {"ColorUninitialized=1\n", 0x123456},
        {"ColorUninitialized=000001\n", 0x123456},
        {"ColorUninitialized=0\n", 0},
        {"ColorUninitialized=ff00\n", 0xFF00},
    };
    for (const auto& c : cases) {
        // ColorBackgd sets the first background to 0x123456, the colour the uninitialized one
        // falls back to.
        WriteText(std::string("[Settings]\nColorBackgd=123456,\n") + c.line);
        // Resetting between cases keeps one case's colours from carrying into the next.
        ResetHomes();
        LoadColorSettings(m_app);
        EXPECT_EQ(m_app.m_uninitColor, c.expected) << c.line;
    }
}

TEST_F(Store, ScreenRowsOutsideThePageRangeLoadAs24) {
    const struct {
        const char* value;
        int rows;
    } cases[] = {{"20", 20}, {"40", 40}, {"25", 25},  {"19", 24},
                 {"41", 24}, {"0", 24},  {"-30", 24}, {"many", 24}};
    // Rows from 20 to 40 are kept and all else gives 24; no reset runs between cases, so 24 after
    // 25 shows the load writes the default itself.
    for (const auto& c : cases) {
        WriteText(std::string("[Settings]\nScreenRows=") + c.value + "\n");
        LoadSettings(m_app);
        EXPECT_EQ(g_screenRows, c.rows) << c.value;
    }
}

TEST_F(Store, RecentHostsLoadAllAndSaveTwelve) {
    std::string list;
    // Fifteen entries, each ending with a comma like the saved form.
    for (int i = 1; i <= 15; ++i)
        list += "h" + std::to_string(i) + ":s,";
    WriteText("[Settings]\nRecentHostsAndStations=" + list + "\n");
    LoadSettings(m_app);
    ASSERT_EQ(m_app.m_recentHosts.size(), 15u);
    EXPECT_EQ(m_app.m_recentHosts[14], "h15:s");
    SaveSettings(m_app);
    // The save keeps the first twelve: the expected value is the list cut just before "h13:",
    // trailing comma included.
    EXPECT_EQ(GetAppProfileString("Settings", "RecentHostsAndStations"), list.substr(0, list.find("h13:")));
}

TEST_F(Store, ColorSchemesFromTheProfile) {
    std::string dusk, duskUpper;
    // FormatColorScheme gives a scheme's saved form, so these entries match what SaveColorSchemes
    // writes.
    FormatColorScheme(Scheme("Dusk", 0x100), &dusk);
    FormatColorScheme(Scheme("DUSK", 0x200), &duskUpper);
    WriteText("[ColorSchemes]\nNumColorSchemes=2\nColorScheme1=" + dusk + "\nColorScheme2=" + duskUpper +
              "\nLastScheme=Dusk\n");
    LoadColorSchemes(m_app);
    // Names differing only in case count as one scheme.
    ASSERT_EQ(m_app.m_colorSchemes.size(), 1u);
    EXPECT_STREQ(m_app.m_colorSchemes[0].name, "DUSK"); // the later entry's spelling and colours
    EXPECT_EQ(m_app.m_colorSchemes[0].fg[0], 0x200u);
    // LastScheme is kept as written, not matched to the stored spelling.
    EXPECT_EQ(m_app.m_currentSchemeName, "Dusk");

    // A negative count loads no schemes, not even the built-ins.
    WriteText("[ColorSchemes]\nNumColorSchemes=-1\n");
    LoadColorSchemes(m_app);
    EXPECT_TRUE(m_app.m_colorSchemes.empty());

    // Absent, bar-less and nameless entries are no schemes; a short entry leaves its other rows black.
    WriteText("[ColorSchemes]\nNumColorSchemes=5\nColorScheme2=no bar\nColorScheme3=|ff,ff,\n"
              "ColorScheme4=Short|ff,ee,\nColorScheme5=" +
              dusk + "\n");
    LoadColorSchemes(m_app);
    // Only "Short" and the copy of Dusk become schemes.
    ASSERT_EQ(m_app.m_colorSchemes.size(), 2u);
    EXPECT_STREQ(m_app.m_colorSchemes[0].name, "Short");
    EXPECT_EQ(m_app.m_colorSchemes[0].fg[0], 0xFFu);
    EXPECT_EQ(m_app.m_colorSchemes[0].bg[0], 0xEEu);
    for (int row = 1; row < SCHEME_ROWS; ++row)
        EXPECT_EQ(m_app.m_colorSchemes[0].fg[row] | m_app.m_colorSchemes[0].bg[row], 0u) << row;
    EXPECT_STREQ(m_app.m_colorSchemes[1].name, "Dusk");
}

TEST_F(Store, SchemeCountIsBounded) {
    std::string text = "[ColorSchemes]\nNumColorSchemes=2000000000\n";
    // Entries at the first slot, at the limit and one past it; the huge count is held to
    // MAX_STORED_COLOR_SCHEMES, so the last is not read.
    for (int i : {1, MAX_STORED_COLOR_SCHEMES, MAX_STORED_COLOR_SCHEMES + 1})
        text += "ColorScheme" + std::to_string(i) + "=S" + std::to_string(i) + "|1,2,\n";
    WriteText(text);
    LoadColorSchemes(m_app);
    ASSERT_EQ(m_app.m_colorSchemes.size(), 2u);
    EXPECT_STREQ(m_app.m_colorSchemes[1].name, ("S" + std::to_string(MAX_STORED_COLOR_SCHEMES)).c_str());
}

TEST_F(Store, SavedSchemesReplaceTheBuiltInsInTheFile) {
    // Loading from an empty profile gives the six built-ins in memory but writes nothing.
    LoadColorSchemes(m_app);
    // A bar would split the saved entry, so the name is written only up to the bar and reloads as
    // "Bar".
    m_app.m_colorSchemes.AddOrReplaceColorScheme(Scheme("Bar|Name", 0x30));
    SaveColorSchemes(m_app);
    std::string text = ReadText();
    // The built-ins are saved like any other scheme, first in the list, with a count of seven.
    EXPECT_EQ(text.find("[ColorSchemes]\nNumColorSchemes=7\nColorScheme1=Standard|000000,ffffff,"), 0u);
    EXPECT_NE(text.find("\nColorScheme7=Bar|000030,000130,"), std::string::npos);
    LoadColorSchemes(m_app);
    ASSERT_EQ(m_app.m_colorSchemes.size(), 7u);
    EXPECT_STREQ(m_app.m_colorSchemes[6].name, "Bar");
    // Row 1 in front is 0x30 + 1.
    EXPECT_EQ(m_app.m_colorSchemes[6].fg[1], 0x31u);
}

TEST_F(Store, HostileValuesLoadWithoutHarm) {
    // Values far longer than their fields, non-ASCII bytes, empty tokens, signs and text where
    // numbers belong.
    std::string huge(10000, 'z');
    std::string high = "\xff\xfe\x80\xc3\xa9";
    WriteText("[Settings]\n"
              "TranslateFile=" +
              std::string(5000, 'p') +
              "\n"
              "FontName=" +
              std::string(100, 'F') +
              "\n"
              "Font=99999999999999,-99999999999999,x,,,\n"
              "KeyMap=" +
              huge +
              ",1,\n"
              "KeyMapIBM3270=" +
              high + "," + high +
              ",\n"
              "KeyMapIBM5250=,,,,\n"
              "ColorForegd=" +
              huge +
              "\n"
              "ColorBackgd=,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,\n"
              "ColorActive=-\n"
              "WindowInfo=99999999999999999999,x\n"
              "WindowPos=1,2,3,4,5,6,7,8,9,10,11,12\n"
              "RecentHostsAndStations=" +
              high + ":" + huge +
              ",\n"
              "Debug=-7\n"
              "[ColorSchemes]\n"
              "NumColorSchemes=99999999999\n"
              "ColorScheme1=" +
              huge +
              "\n"
              "ColorScheme2=" +
              high + "|" + huge +
              "\n"
              "ColorScheme3=" +
              std::string(3000, 'n') + "|" + huge +
              "\n"
              "LastScheme=" +
              high + "\n");
    const CVardaAppSettings pristine = m_app;
    LoadAll();
    // Long strings are cut to fit their fields, not rejected: 259 characters for the path and 31
    // for the face name.
    EXPECT_EQ(std::strlen(g_translateFile), 259u);
    EXPECT_EQ(std::string(m_font.lfFaceName), std::string(31, 'F'));
    // A present but unparsable key map still replaces the defaults, leaving the map empty.
    EXPECT_TRUE(g_keyMaps[KEYMAP_T27].empty());
    EXPECT_TRUE(g_keyMaps[KEYMAP_IBM3270].empty());
    EXPECT_TRUE(g_keyMaps[KEYMAP_IBM5250].empty());
    // Colour lists with no usable value leave the colours as they were.
    EXPECT_EQ(std::memcmp(m_app.m_attrFore, pristine.m_attrFore, sizeof m_app.m_attrFore), 0);
    EXPECT_EQ(std::memcmp(m_app.m_attrBack, pristine.m_attrBack, sizeof m_app.m_attrBack), 0);
    EXPECT_EQ(m_app.m_activeFore, pristine.m_activeFore);
    EXPECT_TRUE(m_placementLoaded); // ten numbers were there; the rest is ignored
    // The tenth number is the bottom of the normal rectangle.
    EXPECT_EQ(m_placement.rcNormalPosition.bottom, 10);
    ASSERT_EQ(m_app.m_recentHosts.size(), 1u);
    EXPECT_EQ(m_app.m_recentHosts[0].size(), APP_PROFILE_VALUE_MAX); // the profile cut it before the comma
    // A negative debug level is kept as written.
    EXPECT_EQ(g_debugLevel, -7);
    // The count is held to its limit; entry 1 has no bar and is dropped, while entries 2 and 3
    // load.
    ASSERT_EQ(m_app.m_colorSchemes.size(), 2u);
    EXPECT_STREQ(m_app.m_colorSchemes[0].name, high.c_str());
    // A 3000-character name is cut to 47 characters to fit the scheme's name field.
    EXPECT_EQ(std::string(m_app.m_colorSchemes[1].name), std::string(47, 'n'));
    EXPECT_EQ(m_app.m_currentSchemeName, high);
}

TEST_F(Store, WebLinkSwitches) {
    WriteText("[WebLinks]\nVisible=1\nDisableWebLinksView=0\n");
    // Both switches load from the section, and each tree is asked to load its own keys.
    LoadWebLinkSettings(&m_global, &m_user, &m_visible, &m_disabled);
    EXPECT_EQ(m_visible, 1);
    EXPECT_EQ(m_disabled, 0);
    m_global.calls.clear();
    m_user.calls.clear();
    // Visible comes from the argument; DisableWebLinksView is not passed in and stays as the file
    // had it.
    SaveWebLinkSettings(&m_global, &m_user, 0);
    EXPECT_EQ(m_global.calls, "save NumGlobalLinks GlobalLink -;");
    EXPECT_EQ(m_user.calls, "save NumUserLinks UserLink DisableWebLinksConfig;");
    // The global tree's lines come before the user tree's, after the two switches.
    EXPECT_EQ(ReadText(), "[WebLinks]\nVisible=0\nDisableWebLinksView=0\nNumGlobalLinks=0\nNumUserLinks=0\n");
}

// Another copy, or another user of a shared profile folder, keeps the profile's lock while this copy saves:
// each save waits for it once, not once for each of its keys, and writes all of them.
TEST_F(Store, ASaveWaitsForAHeldProfileLockOnce) {
    WriteText("[Settings]\n");
    // The lock stays held for the rest of the test, through the load and both saves.
    HeldFolderLock held(m_profile.Dir() + "/sub");
    LoadAll();
    g_screenRows = 33;
    m_app.m_currentSchemeName = "Dusk";
    // Each case names a save and the key it writes last, so finding that key shows the save got
    // through all of its keys.
    struct Case {
        const char* name;
        void (*save)(const CVardaAppSettings&);
        const char* section;
        const char* lastKey;
        const char* lastValue;
    } cases[] = {
        {"SaveSettings", SaveSettings, "Settings", "DisableMacroMgr", "0"},
        {"SaveColorSchemes", SaveColorSchemes, "ColorSchemes", "LastScheme", "Dusk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = std::chrono::steady_clock::now();
        c.save(m_app);
        // One wait of five seconds; one for each key would be well over half a minute.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
        EXPECT_EQ(GetAppProfileString(c.section, c.lastKey, "absent"), c.lastValue);
    }
    // The Settings save's earlier keys reached the file too, not only its last one.
    EXPECT_EQ(GetAppProfileInt("Settings", "ScreenRows", 0), 33u);
}

// Another copy keeps the profile's lock and changes the web-links section while this copy's save of it
// waits: the save reads the section once it has the lock, so the other copy's switch stays as it set it.
TEST_F(Store, AWebLinksSaveKeepsWhatTheLockHolderWroteToTheSection) {
    WriteText("[WebLinks]\nVisible=1\nDisableWebLinksView=1\n");
    const std::string folder = m_profile.Dir() + "/sub";
    // The pipe makes the other copy start its change only once this copy is about to save.
    int started[2];
    ASSERT_EQ(::pipe(started), 0);
    LockHoldingCopy holder(folder, [&] {
        char go = 0;
        // Returns 1 if the start signal never arrives, so a failed handshake shows in the exit
        // value.
        if (::read(started[0], &go, 1) != 1) return 1;
        // The save has begun and waits for the lock; the other copy changes its switch meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        // Writing a new file and renaming it over the profile replaces the whole profile in one
        // step.
        const std::string next = folder + "/holder.new";
        std::FILE* f = std::fopen(next.c_str(), "w");
        if (!f || std::fputs("[WebLinks]\nVisible=1\nDisableWebLinksView=0\n", f) < 0 ||
            std::fclose(f) != 0 || std::rename(next.c_str(), m_file.c_str()) != 0)
            return 2;
        return 0;
    });
    // Signals the other copy just before the save starts waiting on the lock.
    ASSERT_EQ(::write(started[1], "g", 1), 1);
    SaveWebLinkSettings(&m_global, &m_user, 0);
    // 0 is the lambda's value only when both its read and its rewrite succeeded.
    EXPECT_EQ(holder.Wait(), 0);
    ::close(started[0]);
    ::close(started[1]);
    // Visible=0 comes from this save and DisableWebLinksView=0 from the holder's rewrite; a
    // section read before the lock was taken would have put back 1.
    EXPECT_EQ(ReadText(), "[WebLinks]\nVisible=0\nDisableWebLinksView=0\nNumGlobalLinks=0\nNumUserLinks=0\n");
}

} // namespace
