// Painting a session screen: the three painters (T27 with its in-band codes and delimiter shapes, 3270 and
// 5250 with their attribute bytes) compute a picture of cells with their characters, colours and shapes as
// plain data, and one drawer puts a picture onto any QPainter (widget, image or printer).
#pragma once

#include "app_settings.h"
#include "engine.h"

#include <QChar>
#include <QString>

#include <string>
#include <vector>

class QFont;
class QPainter;

// The character a screen byte draws as (a blank for a byte without one, see ScreenByteHasCharacter; 0x80-0x9F
// by the Windows-1252 table), and a screen text with LF line ends in those characters: what the clipboard
// gets is what the screen shows.
QChar ScreenCharacter(BYTE byte);
QString ScreenTextToUnicode(const std::string& text);

// The colours the painters use, copied from the application's colour tables.
struct struct_paint_colors {
    COLORREF attrFore[ATTR_COLORS];
    COLORREF attrBack[ATTR_COLORS];
    COLORREF secure;
    COLORREF selectFore, selectBack;
    COLORREF statusFore, statusBack;
    COLORREF activeFore, activeBack;
    COLORREF uninit;
};
struct_paint_colors PaintColorsFrom(const CVardaAppSettings& settings);

// Attribute state flags of the painters.
enum : int {
    PA_REVERSE = 0x01,
    PA_UNDERLINE = 0x02,
    PA_BLINK = 0x04,
    PA_BRIGHT = 0x08,
    PA_FIELD = 0x10,
    PA_SECURE = 0x20,
};

// The state an IBM attribute byte shows: Secure for non-display, else Bright and the highlight.
int IbmAttributeState(BYTE attribute);

enum enum_cell_shape : BYTE {
    SHAPE_NONE = 0,
    SHAPE_DIAMOND,        // FS
    SHAPE_UP_TRIANGLE,    // GS
    SHAPE_RIGHT_TRIANGLE, // US
    SHAPE_LEFT_TRIANGLE,  // RS
};

struct struct_paint_cell {
    BYTE character; // shown as a blank when below 32
    BYTE shape;
    BYTE inverted; // drawn with fore and back inverted (cursor, 5250 selection)
    COLORREF fore;
    COLORREF back;
};

// The selection as the view keeps it (999: an unset end).
struct struct_selection {
    int col1 = 999, col2 = 999, row1 = 999, row2 = 999;
};
// Left, top, right and bottom of a selection on a screen of `rows` rows; false when there is none.
bool GetSelectionBounds(const struct_selection& selection, int rows, int* left, int* top, int* right,
                        int* bottom);

// What one paint reads: the page's screen (rows x columns, row-major), status line and field words.
struct struct_paint_input {
    const char* screen = nullptr;      // null: no screen pointers
    const char* status = nullptr;      // the 80-character status line (T27)
    const short* fieldWords = nullptr; // 5250 field words, one per position (null: no page buffer)
    int rows = 24;
    int columns = 80;
    int cursor = 0; // screen position
    struct_selection selection;
    int firstRow = 0; // the rows the clip box touches
    int lastRow = 9999;
    bool drawCursor = true;
    bool monochrome = false;
};

// A painted screen: the cells of the rows drawn, the status line, and the margin colour.
struct struct_screen_picture {
    int rows = 0;
    int columns = 0;
    int firstRow = 0; // rows firstRow..lastRow are drawn (none when lastRow < firstRow)
    int lastRow = -1;
    std::vector<struct_paint_cell> cells; // rows x columns; only drawn rows are meaningful
    bool hasStatus = false;
    std::vector<struct_paint_cell> status; // 80 cells on the line below the last row
    bool drawn = true;                     // false: the painter drew nothing at all
    COLORREF marginColor = 0;
    int marginRows = 0; // the bottom margin starts this many lines below the origin
    int cursorRow = 0;
    int cursorColumn = 0;

    struct_paint_cell& At(int row, int column) { return cells[static_cast<size_t>(row * columns + column)]; }
    const struct_paint_cell& At(int row, int column) const {
        return cells[static_cast<size_t>(row * columns + column)];
    }
};

// Whether the cursor at cursorColumn lies in the field that a delimiter at column c starts: at or after c,
// with no field delimiter between.
bool IsCursorInField(const char* rowText, int columns, int c, int cursorColumn);

void PaintT27Picture(const struct_paint_input& in, const struct_paint_colors& colors,
                     struct_screen_picture* out);
void Paint3270Picture(const struct_paint_input& in, const struct_paint_colors& colors,
                      struct_screen_picture* out);
void Paint5250Picture(const struct_paint_input& in, const struct_paint_colors& colors,
                      struct_screen_picture* out);

// The four points of a delimiter shape in a cell at (x, y), w wide and h high.
void DelimiterShapePoints(int shape, int x, int y, int w, int h, int points[8]);

// Draws a picture with its top-left cell at the origin, in the font given; fills the margins.
void DrawScreenPicture(QPainter& painter, const struct_screen_picture& picture, const QFont& font,
                       int originX, int originY, int cellWidth, int lineHeight);

// The yellow of the delimiter shapes.
constexpr COLORREF kDelimiterFill = RGB(255, 255, 60);
