/*
 * Holds the non-widget side of the options: parsing integer fields, loading option structs from
 * the settings object and the global switches, mapping color rows to and from the stored tables
 * and schemes, converting font sizes, and applying edited values back. Dialogs call the Load
 * functions before showing and the Apply functions after OK. ApplyConfigOptions opens its own
 * settings save scope, while ApplyTovOptions relies on its caller's. Schemes are saved through
 * SaveColorSchemes as soon as one is stored or chosen.
 */
#include "option_values.h"

#include "ascii_case.h"
#include "engine.h"
#include "settings_save.h"
#include "settings_store.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

const char kEnterIntegerMessage[] = "Please enter an integer.";
// Used by FontSizesFor when no raster sizes are given.
const int g_defaultFontSizes[11] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24};

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Rounds half away from zero, as MulDiv does; a zero divisor gives -1.
int mul_div(int number, int numerator, int denominator) {
    if (denominator == 0) return -1;
    long long product = static_cast<long long>(number) * numerator;
    // Example: 11 points at 96 per inch is 1056 / 72 = 14.67; adding half of 72 gives 1092 / 72,
    // truncated to 15. For negative results half is subtracted, so -1056 gives -15.
    long long half = std::llabs(static_cast<long long>(denominator)) / 2;
    long long result = ((product < 0) != (denominator < 0)) ? (product - half) / denominator
                                                            : (product + half) / denominator;
    // A quotient outside int also gives -1, the same as a zero divisor.
    if (result > INT_MAX || result < INT_MIN) return -1;
    return static_cast<int>(result);
}

} // namespace

std::string IntegerRangeMessage(int low, int high) {
    return "Please enter an integer between " + std::to_string(low) + " and " + std::to_string(high) + ".";
}

bool ExchangeInteger(const std::string& text, int low, int high, int* value, std::string* message) {
    const char* p = text.c_str();
    // Leading blanks are skipped here; the sign must then touch a digit, so '- 5' and '+' alone
    // are not numbers.
    while (is_blank(*p))
        ++p;
    const char* digits = (*p == '+' || *p == '-') ? p + 1 : p;
    bool number = *digits >= '0' && *digits <= '9';
    char* end = nullptr;
    errno = 0;
    // strtol only runs on text that starts like a number, and errno is cleared first so ERANGE can
    // only come from this call.
    long parsed = number ? std::strtol(p, &end, 10) : 0;
    if (number) {
        while (is_blank(*end))
            ++end;
        // Trailing blanks are allowed but nothing else: ' 42 ' passes, while '12abc' and
        // '99999999999' do not.
        number = *end == 0 && errno != ERANGE && parsed >= INT_MIN && parsed <= INT_MAX;
    }
    if (!number) {
        *message = kEnterIntegerMessage;
        return false;
    }
    // The two messages stay apart: 'abc' asks for an integer, while 300 against 0..255 names the
    // bounds.
    if (parsed < low || parsed > high) {
        *message = IntegerRangeMessage(low, high);
        return false;
    }
    *value = static_cast<int>(parsed);
    return true;
}

T27Options LoadT27Options(const CVardaAppSettings& app) {
    T27Options options;
    options.candeEditing = g_doCandeEditing;
    options.altDelimiters = g_useAlternateDelimiters;
    options.formXmitToCursor = app.m_formXmitToCursor;
    options.screenRows = g_screenRows;
    options.autoflipToLocal = g_initialAutoflipToLocal;
    return options;
}

MiscOptions LoadMiscOptions(const CVardaAppSettings& app) {
    MiscOptions options;
    options.printBlackOnWhite = app.m_printBlackOnWhite;
    options.translateFile = g_translateFile;
    options.debugLevel = g_debugLevel;
    options.moveToTop = app.m_moveToTopOnReceive;
    options.autosizeFont = app.m_autosizeFont;
    options.uppercaseInput = app.m_uppercaseInput;
    return options;
}

TovOptions LoadTovOptions(const CVardaAppSettings& app) {
    TovOptions options;
    options.printBlackOnWhite = app.m_printBlackOnWhite;
    options.dontSendBackCande = g_dontSendBackCande;
    options.formXmitToCursor = app.m_formXmitToCursor;
    options.translateFile = g_translateFile;
    options.debugLevel = g_debugLevel;
    options.altDelimiters = g_useAlternateDelimiters;
    options.candeEditing = g_doCandeEditing;
    return options;
}

namespace {
void set_translate_file(const std::string& name) {
    // Copies at most kMaxTranslateFileChars bytes and never beyond the buffer, then terminates; a
    // longer name is cut.
    size_t n = std::min(name.size(), std::min(kMaxTranslateFileChars, sizeof g_translateFile - 1));
    std::memcpy(g_translateFile, name.data(), n);
    g_translateFile[n] = 0;
}
} // namespace

std::string ColorRowName(int row) {
    static const char* const kSpecial[] = {"Secure", "Selected Text", "Status Line", "Active Field"};
    static const char* const kWords[] = {"Reverse ", "Underline ", "Blink ", "Bright ", "Field "};
    // Rows below ATTR_COLORS name their attribute bits and rows from ATTR_COLORS on the special
    // rows; anything out of range gives an empty name.
    if (row < 0 || row >= SCHEME_ROWS) return std::string();
    if (row >= ATTR_COLORS) return kSpecial[row - ATTR_COLORS];
    if (row == 0) return "Normal";
    std::string name;
    // One word per set bit, in bit order: row 5, when below ATTR_COLORS, has bits 0 and 2 and
    // reads 'Reverse Blink ' with a trailing space.
    for (int bit = 0; bit < 5; ++bit)
        if (row & (1 << bit)) name += kWords[bit];
    return name;
}

ColorRows ColorRowsFromTables(const CVardaAppSettings& app) {
    ColorRows rows;
    for (int i = 0; i < ATTR_COLORS; ++i) {
        rows.fore[i] = app.m_attrFore[i];
        rows.back[i] = app.m_attrBack[i];
    }
    // The secure row holds one color as both foreground and background.
    rows.fore[ROW_SECURE] = rows.back[ROW_SECURE] = app.m_secureColor;
    rows.fore[ROW_SELECTED] = app.m_selectFore;
    rows.back[ROW_SELECTED] = app.m_selectBack;
    rows.fore[ROW_STATUS] = app.m_statusFore;
    rows.back[ROW_STATUS] = app.m_statusBack;
    rows.fore[ROW_ACTIVE_FIELD] = app.m_activeFore;
    rows.back[ROW_ACTIVE_FIELD] = app.m_activeBack;
    return rows;
}

void ColorRowsToTables(const ColorRows& rows, CVardaAppSettings& app) {
    for (int i = 0; i < ATTR_COLORS; ++i) {
        app.m_attrFore[i] = rows.fore[i];
        app.m_attrBack[i] = rows.back[i];
    }
    // Only the secure row's foreground is stored, so a background set for it is not kept.
    app.m_secureColor = rows.fore[ROW_SECURE];
    app.m_selectFore = rows.fore[ROW_SELECTED];
    app.m_selectBack = rows.back[ROW_SELECTED];
    app.m_statusFore = rows.fore[ROW_STATUS];
    app.m_statusBack = rows.back[ROW_STATUS];
    app.m_activeFore = rows.fore[ROW_ACTIVE_FIELD];
    app.m_activeBack = rows.back[ROW_ACTIVE_FIELD];
}

void ResetColorRows(ColorRows* rows) {
    // Receives a value that is not copied into the rows.
    COLORREF neverWritten = 0;
    SetDefaultColors(rows->fore, rows->back, &rows->fore[ROW_STATUS], &rows->back[ROW_STATUS],
                     &rows->fore[ROW_SECURE], &rows->fore[ROW_SELECTED], &rows->back[ROW_SELECTED],
                     &rows->fore[ROW_ACTIVE_FIELD], &rows->back[ROW_ACTIVE_FIELD], &neverWritten);
}

void SetRowColors(ColorRows* rows, const std::vector<int>& selected, COLORREF color, bool foreground) {
    for (int row : selected) {
        // Out-of-range rows are skipped; a row listed twice just gets the same color again.
        if (row < 0 || row >= SCHEME_ROWS) continue;
        (foreground ? rows->fore : rows->back)[row] = color;
    }
}

std::string CleanSchemeName(const std::string& typed) {
    std::string name;
    for (char c : typed)
        if (c != '|' && c != '\r' && c != '\n') name += c;
    size_t first = 0;
    while (first < name.size() && is_blank(name[first]))
        ++first;
    size_t last = name.size();
    while (last > first && is_blank(name[last - 1]))
        --last;
    return name.substr(first, std::min<size_t>(last - first, SCHEME_NAME_SIZE - 1));
}

SchemeSaveResult SaveRowsAsScheme(const std::string& typedName, const ColorRows& rows,
                                  CVardaAppSettings& app) {
    std::string name = CleanSchemeName(typedName);
    // A name that is empty after cleaning saves nothing.
    if (name.empty()) return SchemeSaveResult::NoName;
    struct_color_scheme scheme{};
    // The scheme was zero-filled, so the bytes after the copied name stay zero.
    std::memcpy(scheme.name, name.data(), name.size());
    BuildColorScheme(rows.fore, rows.back, rows.fore[ROW_STATUS], rows.back[ROW_STATUS],
                     rows.fore[ROW_SECURE], rows.fore[ROW_SELECTED], rows.back[ROW_SELECTED],
                     rows.fore[ROW_ACTIVE_FIELD], rows.back[ROW_ACTIVE_FIELD], &scheme);
    // A full list returns before anything is written to storage.
    if (!app.m_colorSchemes.AddOrReplaceColorScheme(scheme)) return SchemeSaveResult::ListFull;
    SaveColorSchemes(app);
    return SchemeSaveResult::Saved;
}

std::string SchemeListFullMessage(const std::string& typedName) {
    return "The scheme \"" + CleanSchemeName(typedName) + "\" was not saved: the list already holds " +
           std::to_string(MAX_STORED_COLOR_SCHEMES) +
           " color schemes, as many as can be kept. Save it under the name of an existing scheme to "
           "replace that one.";
}

int CurrentSchemeIndex(const CVardaAppSettings& app) {
    // -1 only for an empty list; with no case-insensitive name match, the first scheme, index 0,
    // is reported.
    if (app.m_colorSchemes.empty()) return -1;
    for (size_t i = 0; i < app.m_colorSchemes.size(); ++i) {
        const struct_color_scheme& scheme = app.m_colorSchemes[i];
        // A stored name may fill its array without a terminator, so strnlen bounds it.
        if (SameTextIgnoringCase(std::string(scheme.name, strnlen(scheme.name, sizeof scheme.name)),
                                 app.m_currentSchemeName))
            return static_cast<int>(i);
    }
    return 0;
}

void UseColorScheme(int index, CVardaAppSettings& app, ColorRows* rows) {
    std::string name;
    // An index outside the list clears the current name and leaves the rows alone; either way the
    // schemes are saved.
    if (index >= 0 && static_cast<size_t>(index) < app.m_colorSchemes.size()) {
        const struct_color_scheme& scheme = app.m_colorSchemes[static_cast<size_t>(index)];
        name.assign(scheme.name, strnlen(scheme.name, sizeof scheme.name));
        // rows may be null to switch the scheme without copying its colors.
        if (rows) {
            std::copy(std::begin(scheme.fg), std::end(scheme.fg), rows->fore);
            std::copy(std::begin(scheme.bg), std::end(scheme.bg), rows->back);
        }
    }
    app.m_currentSchemeName = name;
    SaveColorSchemes(app);
}

int PointsToPixels(int points, int logPixelsY) {
    // Example: 12 points at 96 pixels per inch gives 12 * 96 / 72 = 16 pixels.
    return mul_div(points, logPixelsY, 72);
}

int PixelsToPoints(int pixels, int logPixelsY) {
    return mul_div(pixels, 72, logPixelsY);
}

std::vector<int> FontSizesFor(const std::vector<int>& rasterPoints) {
    std::vector<int> sizes;
    for (int points : rasterPoints) {
        // Duplicates keep their first occurrence, so {12, 8, 12} ends as {8, 12} after sorting.
        if (std::find(sizes.begin(), sizes.end(), points) == sizes.end()) sizes.push_back(points);
    }
    if (sizes.empty()) sizes.assign(std::begin(g_defaultFontSizes), std::end(g_defaultFontSizes));
    std::sort(sizes.begin(), sizes.end());
    return sizes;
}

LOGFONT PageLogFont(const std::string& selectedFace, const std::string& sizeText, bool bold, int logPixelsY,
                    const char* currentFace) {
    LOGFONT font{};
    // An empty size means 10 points; text atoi cannot read gives 0 and so a height of 0.
    const std::string& size = sizeText.empty() ? std::string("10") : sizeText;
    font.lfHeight = PointsToPixels(std::atoi(size.c_str()), logPixelsY);
    font.lfWeight = bold ? 700 : 0;
    font.lfPitchAndFamily = FIXED_PITCH;
    // The selected face wins, otherwise the current one is used, and a null current face leaves
    // the name empty. Copying LF_FACESIZE - 1 bytes into the zeroed struct keeps it terminated.
    const char* face = selectedFace.empty() ? currentFace : selectedFace.c_str();
    if (face) std::strncpy(font.lfFaceName, face, LF_FACESIZE - 1);
    return font;
}

void ApplyConfigOptions(const ConfigPageValues& values, COptionsHost& host) {
    SettingsSaveScope save;
    CVardaAppSettings& app = host.Settings();
    // Each part is applied only when present, all inside one save scope; the settings are saved
    // and CANDE editing is reapplied in every case.
    if (values.t27) {
        g_doCandeEditing = values.t27->candeEditing;
        g_useAlternateDelimiters = values.t27->altDelimiters;
        app.m_formXmitToCursor = values.t27->formXmitToCursor;
        g_initialAutoflipToLocal = values.t27->autoflipToLocal;
        g_screenRows = values.t27->screenRows;
    }
    if (values.font) host.ApplyScreenFont(*values.font);
    if (values.colors) {
        ColorRowsToTables(*values.colors, app);
        host.RepaintActiveSession();
        SaveColorSettings(app);
    }
    if (values.misc) {
        g_debugLevel = values.misc->debugLevel;
        app.m_printBlackOnWhite = values.misc->printBlackOnWhite;
        app.m_moveToTopOnReceive = values.misc->moveToTop;
        // The name is stored first because LoadTranslateFile reads the global buffer, which may
        // hold a truncated copy.
        set_translate_file(values.misc->translateFile);
        app.m_autosizeFont = values.misc->autosizeFont;
        app.m_uppercaseInput = values.misc->uppercaseInput;
        LoadTranslateFile(g_translateFile);
    }
    SaveSettings(app);
    host.ApplyCandeEditing();
}

void ApplyTovOptions(const TovOptions& values, COptionsHost& host) {
    // No save scope here: RunTovOptions opens one around this call.
    CVardaAppSettings& app = host.Settings();
    app.m_printBlackOnWhite = values.printBlackOnWhite;
    g_dontSendBackCande = values.dontSendBackCande;
    app.m_formXmitToCursor = values.formXmitToCursor;
    set_translate_file(values.translateFile);
    g_debugLevel = values.debugLevel;
    g_useAlternateDelimiters = values.altDelimiters;
    g_doCandeEditing = values.candeEditing;
    LoadTranslateFile(g_translateFile);
    SaveSettings(app);
    host.ApplyCandeEditing();
}
