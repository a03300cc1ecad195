// Selection and clipboard rules of a session view, as plain functions over the engine's screen: the cell
// under a mouse point, the selected block and its text, the field rules of a click and a double-click,
// Select All, and the filter that turns clipboard text into typed characters.
#pragma once

#include "screen_paint.h"

#include <string>

// 999 in an end member means that no selection exists.
constexpr int SELECTION_NONE = 999;
// Screen rows are addressed at row x 80.
constexpr int SELECTION_COLUMNS = 80;
// The tallest screen the settings allow, and the text of a block covering all of it: 80 characters a row,
// LF between rows, and the terminator.
constexpr int SELECTION_MAX_ROWS = 40;
constexpr int SELECTION_TEXT_MAX = SELECTION_MAX_ROWS * SELECTION_COLUMNS + (SELECTION_MAX_ROWS - 1) + 1;

// The pixel geometry of a view's screen.
struct CCellMetrics {
    int leftMargin;
    int topMargin;
    int cellWidth;
    int lineHeight;
    int rows;
    int cols = SELECTION_COLUMNS;
};

// The cell of a client point (integer division toward zero), or false when the point lies outside the
// screen's cells or the metrics are not known yet; cell gets the raw cell either way (0, 0 without metrics).
bool PointToCell(const CCellMetrics& m, int x, int y, int* col, int* row);
// The cell of a client point pulled onto the screen: what a press or a drag beyond the edge selects.
void PointToClampedCell(const CCellMetrics& m, int x, int y, int* col, int* row);

// A drag: the end cell follows the mouse only once it is more than 1 pixel away from the press.
bool IsDrag(int downX, int downY, int x, int y);

// The clipboard text of the block on a screen of the terminal type: each row right - left + 1 cells as the
// screen shows them (blanks for NUL, code and attribute cells and for the cells of hidden fields), rows
// parted by LF. Empty when there is no selection, when it reaches past the screen or there is no screen.
std::string SelectionText(const struct_selection& s, int termType, const char* screen, int rows);

// The whole standard screen: columns 0 to 79 of rows 0 to 23.
void SelectAll(struct_selection* s);
// No selection: all four members unset.
void ClearSelection(struct_selection* s);

// A click on a cell moves the cursor to the start of the input field under it (on a T27 page the page
// takes that field's forms mode). Cells outside the page and cells outside any input field do nothing.
// True when the cursor was moved.
bool ClickOnCell(struct_conn* conn, int col, int row);

// A double-click selects the input field under the cell, from its first position to the one before its
// end. False (selection unchanged) when the cell lies outside the page or in no field.
bool SelectFieldAtCell(struct_conn* conn, int col, int row, struct_selection* s);

// The characters that pasting text types: printable ASCII as it is, a line break (CR LF, CR alone or LF
// alone) as one CR, every other byte dropped. The text ends at its first NUL.
std::string PasteKeystrokes(const std::string& text);
// A paste longer than the screen is refused whole; a text exactly as long as the screen is accepted.
bool PasteFitsScreen(const std::string& text, int screenSize);

// The messages of the clipboard commands.
extern const char* const kClipboardOpenFailed;
extern const char* const kClipboardSetFailed;
extern const char* const kPasteNoText;
extern const char* const kPasteNothing;
extern const char* const kPasteTooMuch;
