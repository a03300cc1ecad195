// The option dialogs' logic without a window: integer checks with their messages, the colour rows, scheme
// saving and choosing with what reaches the profile, the Font page's sizes and LOGFONT, and what OK applies.
#include "option_values.h"

#include "engine.h"
#include "profile.h"
#include "settings_store.h"
#include "temp_profile.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// One ExchangeInteger case: the typed text, the inclusive bounds, whether it is accepted, and the
// expected value or message.
struct IntCase {
    const char* text;
    int low, high;
    bool ok;
    int value;           // when ok
    const char* message; // when not
};

// Bounds are inclusive, and leading spaces, trailing spaces and a leading '+' are accepted. Any
// other text gives the plain integer message, including inner spaces, trailing letters, a lone
// sign and a number too large to convert. Only a well-formed number outside the bounds gets the
// message naming the range.
TEST(OptionValues, IntegerExchangeTakesOnlyNumbersInRange) {
    const IntCase cases[] = {
        {"24", 20, 40, true, 24, ""},
        {"  20 ", 20, 40, true, 20, ""},
        {"+40", 20, 40, true, 40, ""},
        {"41", 20, 40, false, 0, "Please enter an integer between 20 and 40."},
        {"19", 20, 40, false, 0, "Please enter an integer between 20 and 40."},
        {"-1", 0, 9, false, 0, "Please enter an integer between 0 and 9."},
        {"10", 0, 9, false, 0, "Please enter an integer between 0 and 9."},
        {"", 20, 40, false, 0, "Please enter an integer."},
        {"abc", 20, 40, false, 0, "Please enter an integer."},
        {"2 4", 20, 40, false, 0, "Please enter an integer."},
        {"24x", 20, 40, false, 0, "Please enter an integer."},
        {"-", 0, 9, false, 0, "Please enter an integer."},
        {"99999999999999999999", 0, 9, false, 0, "Please enter an integer."},
    };
    for (const IntCase& c : cases) {
        // -77 is outside every range here, so it shows that a refused text leaves the output
        // untouched.
        int value = -77;
        std::string message;
        EXPECT_EQ(ExchangeInteger(c.text, c.low, c.high, &value, &message), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        } else {
            EXPECT_EQ(value, -77) << c.text << ": a refused value is not taken";
            EXPECT_EQ(message, c.message) << c.text;
        }
    }
}

// The expected names for rows 0–31 fit one word per bit: 1 Reverse, 2 Underline, 4 Blink, 8
// Bright, 16 Field. For example, 24 = 8 + 16 gives "Bright Field " and 31 gives all five. Rows
// 32–35 have fixed names, and any other row gives "".
TEST(OptionValues, ColorRowNamesInRowOrder) {
    const std::pair<int, const char*> cases[] = {
        {0, "Normal"},
        {1, "Reverse "},
        {3, "Reverse Underline "},
        {24, "Bright Field "},
        {31, "Reverse Underline Blink Bright Field "},
        {32, "Secure"},
        {33, "Selected Text"},
        {34, "Status Line"},
        {35, "Active Field"},
        {36, ""},
        {-1, ""},
    };
    for (const auto& [row, name] : cases)
        EXPECT_EQ(ColorRowName(row), name) << row;
}

// Baseline settings holding the default colour tables, shared by the tests below.
CVardaAppSettings DefaultApp() {
    CVardaAppSettings app;
    SetDefaultColors(app.m_attrFore, app.m_attrBack, &app.m_statusFore, &app.m_statusBack, &app.m_secureColor,
                     &app.m_selectFore, &app.m_selectBack, &app.m_activeFore, &app.m_activeBack,
                     &app.m_uninitColor);
    return app;
}

// Rows 0–31 copy the attribute tables. Row 32 (ROW_SECURE) shows the secure colour as both text
// and background. Rows 33, 34 and 35 take the selected, status and active-field pairs, which is
// why the six special values read back as 1 to 6 in order.
TEST(OptionValues, RowsGoBetweenTablesByTheRowMapping) {
    CVardaAppSettings app = DefaultApp();
    app.m_attrFore[5] = 0x123456;
    app.m_attrBack[31] = 0x654321;
    app.m_secureColor = 0x00AA00;
    app.m_selectFore = 1;
    app.m_selectBack = 2;
    app.m_statusFore = 3;
    app.m_statusBack = 4;
    app.m_activeFore = 5;
    app.m_activeBack = 6;
    ColorRows rows = ColorRowsFromTables(app);
    EXPECT_EQ(rows.fore[5], 0x123456u);
    EXPECT_EQ(rows.back[31], 0x654321u);
    EXPECT_EQ(rows.fore[ROW_SECURE], 0x00AA00u);
    EXPECT_EQ(rows.back[ROW_SECURE], 0x00AA00u);
    const COLORREF specials[] = {rows.fore[33], rows.back[33], rows.fore[34],
                                 rows.back[34], rows.fore[35], rows.back[35]};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(specials[i], static_cast<COLORREF>(i + 1));

    // Back: the secure colour is row 32's text colour; its background goes nowhere.
    rows.fore[ROW_SECURE] = 0x0000CC;
    rows.back[ROW_SECURE] = 0xEEEEEE;
    rows.fore[0] = 0xFFFF00;
    CVardaAppSettings out = DefaultApp();
    ColorRowsToTables(rows, out);
    EXPECT_EQ(out.m_secureColor, 0x0000CCu);
    EXPECT_EQ(out.m_attrFore[0], 0xFFFF00u);
    // These fields are checked to show that untouched tables and specials pass back unchanged.
    EXPECT_EQ(out.m_attrBack[31], 0x654321u);
    EXPECT_EQ(out.m_activeBack, 6u);
    EXPECT_EQ(out.m_uninitColor, 0xFFFFFFu) << "no row holds the never-written colour";
}

// Every row returns to its default except the secure background, which keeps 0x777777 because no
// table holds a background for row 32.
TEST(OptionValues, ResetGivesTheDefaultsAndKeepsSecureBackground) {
    ColorRows rows;
    for (int i = 0; i < SCHEME_ROWS; ++i)
        rows.fore[i] = rows.back[i] = 0x777777;
    ResetColorRows(&rows);
    EXPECT_EQ(rows.fore[24], 0x3CFFFFu);
    EXPECT_EQ(rows.back[24], 0x000000u);
    EXPECT_EQ(rows.fore[9], 0x0000FFu);
    EXPECT_EQ(rows.back[9], 0xFFFFFFu);
    EXPECT_EQ(rows.fore[ROW_SECURE], 0x0000FFu);
    EXPECT_EQ(rows.back[ROW_SECURE], 0x777777u);
    EXPECT_EQ(rows.fore[ROW_STATUS], 0x7A7205u);
    EXPECT_EQ(rows.back[ROW_SELECTED], 0x8000FFu);
    EXPECT_EQ(rows.back[ROW_ACTIVE_FIELD], 0xFF0000u);
}

// Indices 99 and -3 are ignored. true sets the text colour of each listed row, and false sets the
// background.
TEST(OptionValues, SetColorChangesExactlyTheSelectedRows) {
    ColorRows rows = ColorRowsFromTables(DefaultApp());
    const ColorRows before = rows;
    SetRowColors(&rows, {1, 33, 99, -3}, 0x0000FF, true);
    for (int i = 0; i < SCHEME_ROWS; ++i) {
        EXPECT_EQ(rows.fore[i], (i == 1 || i == 33) ? 0x0000FFu : before.fore[i]) << i;
        EXPECT_EQ(rows.back[i], before.back[i]) << i;
    }
    SetRowColors(&rows, {35}, 0x00FF00, false);
    EXPECT_EQ(rows.back[35], 0x00FF00u);
    EXPECT_EQ(rows.fore[35], before.fore[35]);
}

// Bars, CR and LF are removed rather than replaced, spaces and tabs are trimmed from the ends, and
// the result is cut to 47 characters, the same limit as parsing.
TEST(OptionValues, SchemeNamesLoseBarsAndLineBreaks) {
    const std::pair<const char*, std::string> cases[] = {
        {"Night", "Night"},
        {"  Night  ", "Night"},
        {"Night|Shift", "NightShift"},
        {"Dusk\r\nDawn\n", "DuskDawn"},
        {"|", ""},
        {" \t ", ""},
        {"123456789012345678901234567890123456789012345678901234567890",
         "12345678901234567890123456789012345678901234567"},
    };
    for (const auto& [typed, kept] : cases)
        EXPECT_EQ(CleanSchemeName(typed), kept) << typed;
}

// Saves the globals that the apply functions change and restores them after each test. It also
// clears the translate-file name, so no test's options leak into the next.
class OptionProfile : public ::testing::Test {
  protected:
    void SetUp() override {
        SetAppProfileName(m_profile.Path());
        m_app = DefaultApp();
        LoadColorSchemes(m_app); // the six built-in schemes
        saved = {g_doCandeEditing, g_useAlternateDelimiters, g_initialAutoflipToLocal, g_screenRows,
                 g_debugLevel,     g_dontSendBackCande};
    }
    void TearDown() override {
        SetAppProfileName("");
        g_doCandeEditing = saved[0];
        g_useAlternateDelimiters = saved[1];
        g_initialAutoflipToLocal = saved[2];
        g_screenRows = saved[3];
        g_debugLevel = saved[4];
        g_dontSendBackCande = saved[5];
        g_translateFile[0] = 0;
    }
    // Reads the file with GetPrivateProfileStringA instead of the application's profile layer, so
    // the tests see exactly what reached the disk.
    std::string Value(const char* section, const char* key) const {
        char buffer[4096];
        GetPrivateProfileStringA(section, key, "<none>", buffer, sizeof buffer, m_profile.Path().c_str());
        return buffer;
    }
    TempProfile m_profile;
    CVardaAppSettings m_app;
    std::vector<int> saved;
};

TEST_F(OptionProfile, SaveAsSchemeReplacesInPlaceAndWritesAtOnce) {
    ColorRows rows = ColorRowsFromTables(m_app);
    rows.fore[0] = 0x00FF00;
    rows.back[ROW_SECURE] = 0x111111; // row 32 saves its text colour twice
    ASSERT_EQ(m_app.m_colorSchemes.size(), 6u);
    // " standard " is trimmed and matches the built-in "Standard" case-insensitively. It is
    // replaced at index 0 and stored at once as ColorScheme1, since the keys count from 1.
    EXPECT_EQ(SaveRowsAsScheme(" standard ", rows, m_app), SchemeSaveResult::Saved);
    ASSERT_EQ(m_app.m_colorSchemes.size(), 6u) << "replaced, not added";
    EXPECT_STREQ(m_app.m_colorSchemes[0].name, "standard");
    EXPECT_EQ(Value("ColorSchemes", "NumColorSchemes"), "6");
    const std::string text = Value("ColorSchemes", "ColorScheme1");
    EXPECT_EQ(text.substr(0, 23), "standard|00ff00,ffffff,");
    // Row 32 is written as 0000ff twice, the secure colour, not the 0x111111 background. Row 33's
    // default selection pair, ffffff and 8000ff, follows it.
    EXPECT_NE(text.find("0000ff,0000ff,ffffff,8000ff,"), std::string::npos) << text;
    EXPECT_EQ(Value("ColorSchemes", "ColorScheme6").substr(0, 11), "City Night|");
    EXPECT_EQ(m_app.m_currentSchemeName, "") << "saving does not choose the scheme";

    // A new name goes to the end of the list, seventh here, under the key ColorScheme7.
    EXPECT_EQ(SaveRowsAsScheme("Night|Shift\n", rows, m_app), SchemeSaveResult::Saved);
    ASSERT_EQ(m_app.m_colorSchemes.size(), 7u);
    EXPECT_EQ(Value("ColorSchemes", "ColorScheme7").substr(0, 11), "NightShift|");
    // The stored text reads back as one scheme of that name.
    CVardaAppSettings reread;
    // A fresh settings object loaded from the file shows that the saved list reads back whole.
    LoadColorSchemes(reread);
    ASSERT_EQ(reread.m_colorSchemes.size(), 7u);
    EXPECT_STREQ(reread.m_colorSchemes[6].name, "NightShift");
    EXPECT_EQ(reread.m_colorSchemes[6].fg[0], 0x00FF00u);
}

TEST_F(OptionProfile, EmptySchemeNameSavesNothing) {
    // "  |  " cleans to an empty name. That is refused before anything is written, so the file is
    // never created.
    EXPECT_EQ(SaveRowsAsScheme("  |  ", ColorRowsFromTables(m_app), m_app), SchemeSaveResult::NoName);
    EXPECT_EQ(m_app.m_colorSchemes.size(), 6u);
    EXPECT_FALSE(m_profile.Exists()) << "nothing was written";
}

// Six built-ins plus "Mine 1" to "Mine 250" fill the 256 places. "Mine 251" onward returns
// ListFull and is not stored.
TEST_F(OptionProfile, SchemesPastTheStoredBoundAreRefusedAndTheRestSurvivesARestart) {
    const ColorRows rows = ColorRowsFromTables(m_app);
    std::vector<std::string> refused;
    for (int i = 1; i <= 260; ++i) {
        const std::string name = "Mine " + std::to_string(i);
        if (SaveRowsAsScheme(name, rows, m_app) == SchemeSaveResult::ListFull) refused.push_back(name);
    }
    ASSERT_EQ(m_app.m_colorSchemes.size(), static_cast<size_t>(MAX_STORED_COLOR_SCHEMES));
    const std::vector<std::string> past = {"Mine 251", "Mine 252", "Mine 253", "Mine 254", "Mine 255",
                                           "Mine 256", "Mine 257", "Mine 258", "Mine 259", "Mine 260"};
    EXPECT_EQ(refused, past);
    EXPECT_EQ(Value("ColorSchemes", "NumColorSchemes"), std::to_string(MAX_STORED_COLOR_SCHEMES));
    // An existing name is still replaced in the full list.
    ColorRows green = rows;
    green.fore[0] = 0x00FF00;
    // "MINE 3" matches "Mine 3" at index 6 + 2 = 8 and replaces it even though the list is full.
    EXPECT_EQ(SaveRowsAsScheme("MINE 3", green, m_app), SchemeSaveResult::Saved);

    // What the run shows is what the next start reads.
    CVardaAppSettings restarted;
    LoadColorSchemes(restarted);
    ASSERT_EQ(restarted.m_colorSchemes.size(), m_app.m_colorSchemes.size());
    for (size_t i = 0; i < restarted.m_colorSchemes.size(); ++i)
        EXPECT_STREQ(restarted.m_colorSchemes[i].name, m_app.m_colorSchemes[i].name) << i;
    EXPECT_STREQ(restarted.m_colorSchemes[8].name, "MINE 3");
    EXPECT_EQ(restarted.m_colorSchemes[8].fg[0], 0x00FF00u);

    // The message cleans the name the same way saving does, so " Mine|257 " appears as "Mine257".
    EXPECT_EQ(SchemeListFullMessage(" Mine|257 "),
              "The scheme \"Mine257\" was not saved: the list already holds 256 color schemes, as many as "
              "can be kept. Save it under the name of an existing scheme to replace that one.");
}

TEST_F(OptionProfile, UseSchemeFillsRowsAndRecordsItsName) {
    ColorRows rows = ColorRowsFromTables(m_app);
    // Index 5 is the sixth built-in. Its colours go into the rows, and its name goes to both
    // m_currentSchemeName and LastScheme in the profile at once.
    UseColorScheme(5, m_app, &rows);
    EXPECT_EQ(rows.fore[0], 0xFFFF00u) << "City Night: cyan";
    EXPECT_EQ(rows.back[0], 0x000000u) << "on black";
    EXPECT_EQ(rows.back[ROW_ACTIVE_FIELD], 0x808080u);
    EXPECT_EQ(m_app.m_currentSchemeName, "City Night");
    EXPECT_EQ(Value("ColorSchemes", "LastScheme"), "City Night");
    EXPECT_EQ(m_app.m_attrFore[0], 0x000000u) << "the tables wait for OK";
    EXPECT_EQ(CurrentSchemeIndex(m_app), 5);

    // Without a Colors page only the name is kept; without a selection the name is empty.
    UseColorScheme(3, m_app, nullptr);
    EXPECT_EQ(Value("ColorSchemes", "LastScheme"), "Jadeite");
    ColorRows untouched = rows;
    // A negative index clears LastScheme but leaves the rows exactly as they were, byte for byte.
    UseColorScheme(-1, m_app, &rows);
    EXPECT_EQ(Value("ColorSchemes", "LastScheme"), "");
    EXPECT_EQ(std::memcmp(&untouched, &rows, sizeof rows), 0);
}

// An unknown name falls back to 0 while any scheme exists. Only an empty list gives -1.
TEST_F(OptionProfile, CurrentSchemeIgnoresLetterCase) {
    m_app.m_currentSchemeName = "army";
    EXPECT_EQ(CurrentSchemeIndex(m_app), 4);
    m_app.m_currentSchemeName = "gone";
    EXPECT_EQ(CurrentSchemeIndex(m_app), 0);
    m_app.m_colorSchemes.clear();
    EXPECT_EQ(CurrentSchemeIndex(m_app), -1);
}

// Without raster sizes the fixed list is used. Otherwise the sizes come back sorted with
// duplicates removed.
TEST(OptionValues, FontSizesFromRasterSizesOrDefaults) {
    EXPECT_EQ(FontSizesFor({}), (std::vector<int>{8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24}));
    EXPECT_EQ(FontSizesFor({12, 9, 12, 9}), (std::vector<int>{9, 12})) << "two character sets, listed once";
}

// At 96 dpi the height is the point size times 96 / 72. For example, 12 gives 16, and 13 gives
// 17.33, stored as 17. An empty size acts as 10 points and gives 13. Text that is not a number
// gives height 0. Bold gives weight 700; otherwise the weight is left at 0. The face is cut to 31
// characters so LOGFONT's 32-byte name stays terminated.
TEST(OptionValues, PageFontFromControls) {
    struct Case {
        const char* face;
        const char* size;
        bool bold;
        const char* expectFace;
        int expectHeight;
        int expectWeight;
    };
    const Case cases[] = {
        {"Liberation Mono", "12", false, "Liberation Mono", 16, 0},
        {"Liberation Mono", "13", true, "Liberation Mono", 17, 700},
        {"", "10", false, "Courier", 13, 0}, // nothing selected: the current face stays
        {"Liberation Mono", "", false, "Liberation Mono", 13, 0},
        {"Liberation Mono", "big", false, "Liberation Mono", 0, 0},
        {"A face name far longer than thirty-one", "9", false, "A face name far longer than thi", 12, 0},
    };
    for (const Case& c : cases) {
        LOGFONT font = PageLogFont(c.face, c.size, c.bold, 96, "Courier");
        EXPECT_STREQ(font.lfFaceName, c.expectFace) << c.face;
        EXPECT_EQ(font.lfHeight, c.expectHeight) << c.size;
        EXPECT_EQ(font.lfWeight, c.expectWeight);
        EXPECT_EQ(font.lfWidth, 0);
        EXPECT_EQ(font.lfItalic, 0);
        EXPECT_EQ(font.lfCharSet, 0);
        EXPECT_EQ(font.lfPitchAndFamily, FIXED_PITCH);
    }
    EXPECT_EQ(PixelsToPoints(16, 96), 12);
    // 10 × 120 / 72 = 16.67 comes back as 17, so the conversion rounds to nearest rather than
    // truncating.
    EXPECT_EQ(PointsToPixels(10, 120), 17);
    EXPECT_EQ(PixelsToPoints(10, 0), -1) << "no resolution, no division";
}

// Records each host call in order in calls. The CANDE entry includes g_doCandeEditing at the
// moment of the call, which shows whether the global was already set.
class FakeHost : public COptionsHost {
  public:
    explicit FakeHost(CVardaAppSettings* app) : m_app(app) {}
    CVardaAppSettings& Settings() override { return *m_app; }
    LOGFONT ScreenLogFont() const override { return LOGFONT{}; }
    void ApplyScreenFont(const LOGFONT& font) override {
        calls += "font;";
        applied = font;
    }
    void ApplyCandeEditing() override { calls += "cande " + std::to_string(g_doCandeEditing) + ";"; }
    void RepaintActiveSession() override { calls += "repaint;"; }
    CVardaAppSettings* m_app;
    std::string calls;
    LOGFONT applied{};
};

// Only the font page is filled in: the font and CANDE calls happen, but there is no repaint and
// the colour tables are not written. The whole Settings section is still rewritten.
TEST_F(OptionProfile, FontOnlyChangeLeavesColoursAndRewritesSettings) {
    FakeHost host(&m_app);
    ConfigPageValues values;
    LOGFONT font{};
    font.lfHeight = 16;
    std::strcpy(font.lfFaceName, "Liberation Mono");
    values.font = font;
    const COLORREF normal = m_app.m_attrFore[0];
    ApplyConfigOptions(values, host);
    EXPECT_EQ(host.calls, "font;cande " + std::to_string(g_doCandeEditing) + ";");
    EXPECT_STREQ(host.applied.lfFaceName, "Liberation Mono");
    EXPECT_EQ(m_app.m_attrFore[0], normal);
    EXPECT_EQ(Value("Settings", "ColorForegd"), "<none>") << "colours are not saved without their page";
    EXPECT_EQ(Value("Settings", "ScreenRows"), std::to_string(g_screenRows)) << "section Settings rewritten";
}

// With every page filled in, the font is applied first, then the session is repainted, then CANDE
// editing is applied.
TEST_F(OptionProfile, AllPagesApplyInOrderAndSave) {
    FakeHost host(&m_app);
    g_dontSendBackCande = 1;
    ConfigPageValues values;
    values.t27 = T27Options{1, 1, 1, 30, 1};
    values.font = LOGFONT{};
    ColorRows rows = ColorRowsFromTables(m_app);
    rows.fore[ROW_SECURE] = 0x00CC00;
    values.colors = rows;
    MiscOptions misc;
    misc.printBlackOnWhite = 0;
    // 300 characters are cut to 259 in the global and in the profile.
    misc.translateFile = std::string(300, 'x');
    misc.debugLevel = 3;
    misc.moveToTop = 1;
    misc.autosizeFont = 0;
    misc.uppercaseInput = 0;
    values.misc = misc;
    ApplyConfigOptions(values, host);

    EXPECT_EQ(host.calls, "font;repaint;cande 1;") << "CANDE editing reaches the sessions last, already set";
    EXPECT_EQ(g_screenRows, 30);
    EXPECT_EQ(g_useAlternateDelimiters, 1);
    EXPECT_EQ(g_initialAutoflipToLocal, 1);
    EXPECT_EQ(m_app.m_formXmitToCursor, 1);
    EXPECT_EQ(g_dontSendBackCande, 1) << "no page shows it";
    EXPECT_EQ(m_app.m_secureColor, 0x00CC00u);
    EXPECT_EQ(std::strlen(g_translateFile), 259u);
    EXPECT_EQ(g_debugLevel, 3);
    EXPECT_EQ(m_app.m_uppercaseInput, 0);
    EXPECT_EQ(m_app.m_autosizeFont, 0);
    EXPECT_EQ(Value("Settings", "ScreenRows"), "30");
    EXPECT_EQ(Value("Settings", "DoCandeEditing"), "1");
    EXPECT_EQ(Value("Settings", "Debug"), "3");
    EXPECT_EQ(Value("Settings", "TranslateFile"), std::string(259, 'x'));
    EXPECT_EQ(Value("Settings", "ColorSecure"), "00cc00,");
    // WindowInfo is written as the zoom flag followed by ",0,".
    EXPECT_EQ(Value("Settings", "WindowInfo"), std::to_string(m_app.m_childZoomed) + ",0,");
}

// LoadTovOptions reads the current globals. Applying sets the globals and writes their keys, calls
// only ApplyCandeEditing, and writes no colours.
TEST_F(OptionProfile, OlderDialogAppliesItsSevenSwitches) {
    FakeHost host(&m_app);
    g_debugLevel = 5;
    TovOptions values = LoadTovOptions(m_app);
    EXPECT_EQ(values.debugLevel, 5);
    values.debugLevel = 0;
    values.dontSendBackCande = 1;
    values.candeEditing = 1;
    values.printBlackOnWhite = 1;
    ApplyTovOptions(values, host);
    EXPECT_EQ(g_debugLevel, 0);
    EXPECT_EQ(host.calls, "cande 1;");
    EXPECT_EQ(Value("Settings", "Debug"), "0");
    EXPECT_EQ(Value("Settings", "DontSendBackCANDE"), "1");
    EXPECT_EQ(Value("Settings", "PrintBlackOnWhite"), "1");
    EXPECT_EQ(Value("Settings", "ColorForegd"), "<none>");
}

} // namespace
