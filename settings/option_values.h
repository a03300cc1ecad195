// What the option dialogs compute, check and save, without a window: the values of the T27 and
// Miscellaneous pages and of the older options dialog, the 36 rows of the colour list, scheme saving and
// choosing, the Font page's sizes and LOGFONT, and what OK of Configure Options applies, in its order.
// The Qt dialogs only show these values and forward the buttons.
#pragma once

#include "app_settings.h"
#include "gdi_records.h"

#include <optional>
#include <string>
#include <vector>

// The framework's messages of a failed integer exchange.
extern const char kEnterIntegerMessage[]; // "Please enter an integer."
// "Please enter an integer between 20 and 40."
std::string IntegerRangeMessage(int low, int high);
// Reads an edit's text as the dialog framework does (blanks around an optional sign and digits) and checks
// it against low..high. On failure *message gets the text to show and *value is left alone.
bool ExchangeInteger(const std::string& text, int low, int high, int* value, std::string* message);

constexpr int kMinScreenRows = 20;
constexpr int kMaxScreenRows = 40;
constexpr int kMinDebugLevel = 0;
constexpr int kMaxDebugLevel = 9;
constexpr size_t kMaxTranslateFileChars = 259;

// The T27 page.
struct T27Options {
    int candeEditing = 0;
    int altDelimiters = 0;
    int formXmitToCursor = 0;
    int screenRows = 0;
    int autoflipToLocal = 0;
};

// The Miscellaneous page.
struct MiscOptions {
    int printBlackOnWhite = 0;
    std::string translateFile;
    int debugLevel = 0;
    int moveToTop = 0;
    int autosizeFont = 0;
    int uppercaseInput = 0;
};

// The older Miscellaneous Emulation Options dialog.
struct TovOptions {
    int printBlackOnWhite = 0;
    int dontSendBackCande = 0;
    int formXmitToCursor = 0;
    std::string translateFile;
    int debugLevel = 0;
    int altDelimiters = 0;
    int candeEditing = 0;
};

T27Options LoadT27Options(const CVardaAppSettings& app);
MiscOptions LoadMiscOptions(const CVardaAppSettings& app);
TovOptions LoadTovOptions(const CVardaAppSettings& app);

// The rows of the colour list: 0 to 31 the attribute combinations, then Secure, Selected Text, Status
// Line and Active Field.
struct ColorRows {
    COLORREF fore[SCHEME_ROWS] = {};
    COLORREF back[SCHEME_ROWS] = {};
};
constexpr int ROW_SECURE = 32;
constexpr int ROW_SELECTED = 33;
constexpr int ROW_STATUS = 34;
constexpr int ROW_ACTIVE_FIELD = 35;

// "Normal", "Reverse Underline " ... "Active Field".
std::string ColorRowName(int row);
ColorRows ColorRowsFromTables(const CVardaAppSettings& app);
// Rows into the tables; the secure colour is the text colour of row 32.
void ColorRowsToTables(const ColorRows& rows, CVardaAppSettings& app);
// The default colours; the background of row 32 keeps its value.
void ResetColorRows(ColorRows* rows);
// Gives the listed rows one text (foreground) or background colour; rows outside 0..35 are skipped.
void SetRowColors(ColorRows* rows, const std::vector<int>& selected, COLORREF color, bool foreground);

// The name as a scheme can keep it: "|" and line breaks taken out (the profile's form would cut or break
// it), blanks trimmed at both ends, at most 47 characters.
std::string CleanSchemeName(const std::string& typed);
// Save as Scheme: the rows under the cleaned name replace the scheme of that name or join the list, and
// the list is written at once. Nothing is saved for a name that is empty once cleaned, nor for a new name
// when the list is full (MAX_STORED_COLOR_SCHEMES).
enum class SchemeSaveResult { Saved, NoName, ListFull };
SchemeSaveResult SaveRowsAsScheme(const std::string& typedName, const ColorRows& rows,
                                  CVardaAppSettings& app);
// What the user is told when a new scheme does not fit in the full list.
std::string SchemeListFullMessage(const std::string& typedName);
// The entry the scheme list selects: the current scheme (letter case ignored), else 0; -1 for no schemes.
int CurrentSchemeIndex(const CVardaAppSettings& app);
// Use this scheme: the scheme at index (none when out of range) goes into the rows, when there are rows;
// its name, or "" without a scheme, becomes the current scheme and the list is saved.
void UseColorScheme(int index, CVardaAppSettings& app, ColorRows* rows);

// The Font page.
extern const int g_defaultFontSizes[11];
int PointsToPixels(int points, int logPixelsY);
int PixelsToPoints(int pixels, int logPixelsY);
// The sizes a face offers: its raster sizes in points, each once, or the default sizes when it has none
// (a scalable face); ascending.
std::vector<int> FontSizesFor(const std::vector<int>& rasterPoints);
// The page's LOGFONT from its controls: the face (the current face when none is selected, so the screen
// font never loses its face), the size text ("10" when empty; a non-number gives 0), bold.
LOGFONT PageLogFont(const std::string& selectedFace, const std::string& sizeText, bool bold, int logPixelsY,
                    const char* currentFace);

// What Configure Options applies on OK; the application does the parts that reach windows.
class COptionsHost {
  public:
    virtual ~COptionsHost() = default;
    virtual CVardaAppSettings& Settings() = 0;
    virtual LOGFONT ScreenLogFont() const = 0;
    virtual void ApplyScreenFont(const LOGFONT& font) = 0;
    virtual void ApplyCandeEditing() = 0;
    virtual void RepaintActiveSession() = 0;
};

// The values of the pages that exist (a page switched off leaves its part empty).
struct ConfigPageValues {
    std::optional<T27Options> t27;
    std::optional<LOGFONT> font;
    std::optional<ColorRows> colors;
    std::optional<MiscOptions> misc;
};

// In order: the T27 switches, the font, the colours (repaint, save), the miscellaneous switches and the
// translate file, the settings saved, CANDE editing pushed into the open sessions.
void ApplyConfigOptions(const ConfigPageValues& values, COptionsHost& host);
// The older dialog's OK: the values, the translate file read again, the settings saved, CANDE editing
// pushed into the open sessions.
void ApplyTovOptions(const TovOptions& values, COptionsHost& host);
