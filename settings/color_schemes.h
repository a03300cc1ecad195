// Colour tables and named colour schemes: the default colours, the text form of a scheme in the profile
// ("name|fg,bg,fg,bg,..." with 36 rows) and the six schemes that come with the program.
#pragma once

#include "gdi_records.h"

#include <string>
#include <vector>

constexpr int ATTR_COLORS = 32; // attribute index: Reverse 1, Underline 2, Blink 4, Bright 8, Field 16
constexpr int SCHEME_ROWS =
    36; // the 32 attribute rows, then Secure, Selected Text, Status Line, Active Field
constexpr int SCHEME_NAME_SIZE = 48; // a name of at most 47 characters and its terminator
constexpr int BUILTIN_SCHEME_COUNT = 6;
// More than anyone keeps; bounds what start-up reads, and so what the list may hold to be saved whole.
constexpr int MAX_STORED_COLOR_SCHEMES = 256;

struct struct_color_scheme {
    char name[SCHEME_NAME_SIZE];
    COLORREF fg[SCHEME_ROWS];
    COLORREF bg[SCHEME_ROWS];
};

// The named schemes in list order.
class CColorSchemeArray : public std::vector<struct_color_scheme> {
  public:
    // Overwrites the first scheme of the same name (letter case ignored; the new spelling wins) or appends.
    // False, and the list unchanged, for a new name when the list holds MAX_STORED_COLOR_SCHEMES already.
    bool AddOrReplaceColorScheme(struct_color_scheme scheme);
};

// "Standard", "70's Show", "KJ", "Jadeite", "Army" and "City Night", in the text form.
extern const char* const g_builtinColorSchemes[BUILTIN_SCHEME_COUNT];

void SetDefaultColors(COLORREF fore[ATTR_COLORS], COLORREF back[ATTR_COLORS], COLORREF* statusFore,
                      COLORREF* statusBack, COLORREF* secure, COLORREF* selectFore, COLORREF* selectBack,
                      COLORREF* activeFore, COLORREF* activeBack, COLORREF* uninit);

// Fills the record from the text form. Without a bar the record is left alone; rows the text does not give
// keep their colours, and a row with one number keeps its background.
void ParseColorScheme(const std::string& text, struct_color_scheme* scheme);
// The text form of the record. The name stops before any bar, so it reads back as written.
void FormatColorScheme(const struct_color_scheme& scheme, std::string* text);
// The 36 rows from the tables; the name is left as it is.
void BuildColorScheme(const COLORREF fore[ATTR_COLORS], const COLORREF back[ATTR_COLORS], COLORREF statusFore,
                      COLORREF statusBack, COLORREF secure, COLORREF selectFore, COLORREF selectBack,
                      COLORREF activeFore, COLORREF activeBack, struct_color_scheme* scheme);

// One colour as the profile keeps it: lower-case hex of at least six digits and a comma.
std::string FormatColor(COLORREF color);
// Scans one colour at text into *color (left alone when no hex number stands there); returns whether it
// did. Then moves text past the next comma, or to the end when there is none.
bool ScanColorAndSkipComma(const char** text, COLORREF* color);
// As "%lx,%lx,": the colours converted (0 to 2); the second is read only when a comma follows the first.
int ScanColorPair(const char* text, COLORREF* first, COLORREF* second);
