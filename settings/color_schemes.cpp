/*
 * Holds the built-in colour schemes in their profile text form and converts between that form and
 * the struct_color_scheme record. A scheme's text is its name, a bar, then a foreground and a
 * background hex colour, each ending in a comma, row after row; ParseColorScheme reads it through
 * ScanColorPair and ScanColorAndSkipComma, and FormatColorScheme writes it with FormatColor.
 * SetDefaultColors fills the attribute tables and the extra colours, BuildColorScheme copies those
 * into a record, and CColorSchemeArray keeps the named list within MAX_STORED_COLOR_SCHEMES.
 */
#include "color_schemes.h"

#include "ascii_case.h"
#include "number_scan.h"

#include <cstdio>
#include <cstring>

// Each entry is one scheme as ParseColorScheme reads it; the adjacent string literals join into a
// single text per scheme.
const char* const g_builtinColorSchemes[BUILTIN_SCHEME_COUNT] = {
    "Standard|"
    "000000,ffffff,000000,ffffff,ffffff,000000,ffffff,000000,000000,ffffff,000000,ffffff,ffffff,000000,"
    "ffffff,000000,0000ff,ffffff,0000ff,ffffff,ffffff,000000,ffffff,000000,0000ff,ffffff,0000ff,ffffff,"
    "ffffff,000000,ffffff,000000,ffffff,000000,ffffff,000000,ffffff,000000,ffffff,000000,ffffff,000000,"
    "ffffff,000000,ffffff,000000,ffffff,000000,3cffff,000000,3cffff,000000,3cffff,000000,3cffff,000000,"
    "3cffff,000000,3cffff,000000,3cffff,000000,3cffff,000000,0000ff,0000ff,ffffff,8000ff,7a7205,ffffff,"
    "3cffff,ff0000,",
    "70's Show|"
    "400040,00c600,00ff00,400040,727272,00c600,00ff00,400040,727272,00c600,00ff00,400040,727272,00c600,"
    "00ff00,400040,727272,00c600,00ff00,400040,727272,00c600,00ff00,400040,00ff00,400040,00ff00,400040,"
    "727272,00c600,00ff00,400040,727272,00ff00,727272,00ff00,727272,00ff00,727272,00ff00,727272,00ff00,"
    "727272,00ff00,727272,00ff00,727272,00ff00,400040,00ff00,400040,00ff00,400040,00ff00,400040,00ff00,"
    "400040,00ff00,400040,00ff00,400040,00ff00,400040,00ff00,400040,400040,ffffff,808040,ffffff,408000,"
    "ffffff,008000,",
    "KJ|"
    "00ff00,400040,400040,00ff00,c8ffc8,400040,400040,00ff00,c8ffc8,400040,400040,00ff00,c8ffc8,400040,"
    "400040,00ff00,c8ffc8,400040,400040,00ff00,c8ffc8,400040,400040,00ff00,c8ffc8,400040,400040,00ff00,"
    "c8ffc8,400040,400040,00ff00,727272,00ff00,727272,00ff00,727272,00ff00,727272,00ff00,727272,00ff00,"
    "727272,00ff00,727272,00ff00,727272,00ff00,400040,00ff00,400040,00ff00,400040,00ff00,400040,00ff00,"
    "400040,00ff00,400040,00ff00,400040,00ff00,400040,00ff00,00ff00,00ff00,ffffff,808040,c8ffc8,400040,"
    "ffffff,008000,",
    "Jadeite|"
    "ffffff,ff0000,ff0000,ffffff,c0c0c0,ff0000,808080,ffffff,0000ff,ff0000,0000ff,ffffff,0000ff,ff0000,"
    "0000ff,c0c0c0,0000ff,ff0000,0000ff,ffffff,00ffff,ff0000,00ffff,c0c0c0,0000ff,ffffff,0000ff,ffffff,"
    "00ffff,ff0000,ff0000,c0c0c0,ffffff,800000,ffffff,800000,ffffff,800000,ffffff,800000,ffffff,800000,"
    "ffffff,800000,ffffff,800000,ffffff,800000,3cffff,000000,3cffff,000000,3cffff,000000,3cffff,000000,"
    "3cffff,000000,3cffff,000000,3cffff,000000,3cffff,000000,0000ff,0000ff,ffffff,8000ff,7a7205,ffffff,"
    "3cffff,c08000,",
    "Army|"
    "804000,aad5d5,804000,aad5d5,ffff00,004080,ffff00,004080,804000,aad5d5,804000,aad5d5,ffff00,004080,"
    "ffff00,004080,008000,aad5d5,008000,aad5d5,00ff00,004080,00ff00,004080,008000,aad5d5,008000,aad5d5,"
    "00ff00,004080,00ff00,004080,008000,aad5d5,008000,aad5d5,008000,aad5d5,008000,aad5d5,008000,aad5d5,"
    "008000,aad5d5,008000,aad5d5,008000,aad5d5,3cffff,004080,3cffff,004080,3cffff,004080,3cffff,004080,"
    "3cffff,004080,3cffff,004080,3cffff,004080,3cffff,004080,0000ff,0000ff,804000,ffffff,0080ff,aad5d5,"
    "008000,ffffff,",
    "City Night|"
    "ffff00,000000,ffff00,000000,ffff80,808080,ffff80,808080,ffff00,000000,ffff00,000000,ffff80,808080,"
    "ffff80,808080,0000ff,000000,0000ff,000000,8080ff,808080,8080ff,808080,0000ff,000000,0000ff,000000,"
    "8080ff,808080,8080ff,808080,ffff80,808080,ffff80,808080,ffff80,808080,ffff80,808080,ffff80,808080,"
    "ffff80,808080,ffff80,808080,ffff80,808080,3cffff,808080,3cffff,808080,3cffff,808080,3cffff,808080,"
    "3cffff,808080,3cffff,808080,3cffff,808080,3cffff,808080,00ffff,00ffff,ffffff,800000,00ff00,000000,"
    "ffffff,808080,",
};

bool CColorSchemeArray::AddOrReplaceColorScheme(struct_color_scheme scheme) {
    // Replacing never grows the list, so a full list still accepts a scheme whose name it already
    // holds.
    for (struct_color_scheme& existing : *this) {
        if (SameTextIgnoringCase(existing.name, scheme.name)) {
            existing = scheme;
            return true;
        }
    }
    // A scheme past the bound would be in the list this run and gone after the next start.
    if (size() >= static_cast<size_t>(MAX_STORED_COLOR_SCHEMES)) return false;
    push_back(scheme);
    return true;
}

void SetDefaultColors(COLORREF fore[ATTR_COLORS], COLORREF back[ATTR_COLORS], COLORREF* statusFore,
                      COLORREF* statusBack, COLORREF* secure, COLORREF* selectFore, COLORREF* selectBack,
                      COLORREF* activeFore, COLORREF* activeBack, COLORREF* uninit) {
    // These constants are in COLORREF order, red in the low byte and blue in the high one, so
    // 0x0000FF is red.
    const COLORREF black = 0x000000, white = 0xFFFFFF, red = 0x0000FF, yellow = 0x3CFFFF;
    for (int i = 0; i < ATTR_COLORS; ++i) {
        // Only the Field, Bright and Underline bits choose the colours; Reverse and Blink do not.
        // For example 24 (Field and Bright) gives yellow on black, 18 (Field and Underline) white
        // on black, 9 (Bright and Reverse) red on white, and 1 black on white.
        bool field = i & 16, bright = i & 8, underline = i & 2;
        if (field && bright) {
            fore[i] = yellow;
            back[i] = black;
        } else if (field || underline) {
            fore[i] = white;
            back[i] = black;
        } else if (bright) {
            fore[i] = red;
            back[i] = white;
        } else {
            fore[i] = black;
            back[i] = white;
        }
    }
    *statusFore = 0x7A7205;
    *statusBack = white;
    *secure = red;
    *selectFore = white;
    *selectBack = 0x8000FF;
    *activeFore = yellow;
    *activeBack = 0xFF0000;
    *uninit = back[0];
}

std::string FormatColor(COLORREF color) {
    char text[16];
    // The precision of 6 pads with leading zeros to six digits: 0x7A7205 gives "7a7205," and 0
    // gives "000000,"; the 16-byte buffer holds up to eight digits, the comma and the terminator.
    std::snprintf(text, sizeof text, "%-6.6x,", static_cast<unsigned>(color));
    return text;
}

bool ScanColorAndSkipComma(const char** text, COLORREF* color) {
    uint32_t value;
    bool scanned = ScanHex32(*text, &value) != nullptr;
    if (scanned) *color = value;
    // The comma is searched for from where the scan began, not from where the number ended, so a
    // field that does not scan is still passed over whole and the next call starts at the next
    // field.
    const char* comma = std::strchr(*text, ',');
    *text = comma ? comma + 1 : *text + std::strlen(*text);
    return scanned;
}

int ScanColorPair(const char* text, COLORREF* first, COLORREF* second) {
    uint32_t value;
    const char* end = ScanHex32(text, &value);
    if (!end) return 0;
    *first = value;
    // A second value is read only right after a comma; a lone number or one followed by another
    // character yields 1 and leaves *second unchanged.
    if (*end != ',' || !ScanHex32(end + 1, &value)) return 1;
    *second = value;
    return 2;
}

void ParseColorScheme(const std::string& text, struct_color_scheme* scheme) {
    size_t bar = text.find('|');
    if (bar == std::string::npos) return;
    // The name is cut to 47 characters so the zeroed 48-byte array below keeps a terminator.
    std::string name = text.substr(0, bar).substr(0, SCHEME_NAME_SIZE - 1);
    std::memset(scheme->name, 0, sizeof scheme->name);
    std::memcpy(scheme->name, name.data(), name.size());
    const char* p = text.c_str() + bar + 1;
    // ScanColorPair reads without moving p; the two skips then step p over this row's two
    // comma-ended fields. The first row without a leading number stops the loop, so a short text
    // leaves the later rows as they were.
    for (int row = 0; row < SCHEME_ROWS; ++row) {
        if (ScanColorPair(p, &scheme->fg[row], &scheme->bg[row]) == 0) break;
        COLORREF skipped;
        ScanColorAndSkipComma(&p, &skipped);
        ScanColorAndSkipComma(&p, &skipped);
    }
}

void FormatColorScheme(const struct_color_scheme& scheme, std::string* text) {
    // strnlen stops at the array's 48 bytes, so a name that fills it with no terminator is still
    // read within it.
    std::string name(scheme.name, strnlen(scheme.name, sizeof scheme.name));
    *text = name.substr(0, name.find('|')) + "|";
    for (int row = 0; row < SCHEME_ROWS; ++row)
        *text += FormatColor(scheme.fg[row]) + FormatColor(scheme.bg[row]);
}

void BuildColorScheme(const COLORREF fore[ATTR_COLORS], const COLORREF back[ATTR_COLORS], COLORREF statusFore,
                      COLORREF statusBack, COLORREF secure, COLORREF selectFore, COLORREF selectBack,
                      COLORREF activeFore, COLORREF activeBack, struct_color_scheme* scheme) {
    for (int row = 0; row < ATTR_COLORS; ++row) {
        scheme->fg[row] = fore[row];
        scheme->bg[row] = back[row];
    }
    // The Secure row gets one colour for both text and background, so its text does not stand out
    // from it.
    scheme->fg[32] = scheme->bg[32] = secure;
    scheme->fg[33] = selectFore;
    scheme->bg[33] = selectBack;
    scheme->fg[34] = statusFore;
    scheme->bg[34] = statusBack;
    scheme->fg[35] = activeFore;
    scheme->bg[35] = activeBack;
}
