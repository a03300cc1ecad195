#include "selection.h"

#include "engine.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

const char* const kClipboardOpenFailed = "Cannot open the Clipboard";
const char* const kClipboardSetFailed = "Unable to set Clipboard data";
const char* const kPasteNoText = "There is no applicable data to paste.";
const char* const kPasteNothing = "There is nothing on the clipboard.";
const char* const kPasteTooMuch = "There is too much data on the clipboard.";

namespace {
constexpr int kSelectAllLastColumn = 79;
constexpr int kSelectAllLastRow = 23;

// The rows of the screen a selection may cover: the page holds at most this many 80-column rows.
int screen_rows(int rows) {
    return std::clamp(rows, 0, SCREEN_CELLS / SELECTION_COLUMNS);
}

// Whether a cell lies on the page of the connection; only such cells reach the field searches.
bool cell_on_page(const struct_conn* conn, int col, int row) {
    if (!conn || col < 0 || col >= SELECTION_COLUMNS || row < 0 || row >= screen_rows(conn->rows))
        return false;
    return row * SELECTION_COLUMNS + col < conn->screenSize;
}
} // namespace

bool PointToCell(const CCellMetrics& m, int x, int y, int* col, int* row) {
    *col = m.cellWidth > 0 ? (x - m.leftMargin) / m.cellWidth : 0;
    *row = m.lineHeight > 0 ? (y - m.topMargin) / m.lineHeight : 0;
    if (m.cellWidth <= 0 || m.lineHeight <= 0) return false;
    // Division toward zero maps the half-cell margin before the first cell onto it.
    return *col >= 0 && *row >= 0 && *col < m.cols && *row < m.rows;
}

void PointToClampedCell(const CCellMetrics& m, int x, int y, int* col, int* row) {
    PointToCell(m, x, y, col, row);
    *col = std::clamp(*col, 0, std::max(m.cols - 1, 0));
    *row = std::clamp(*row, 0, std::max(m.rows - 1, 0));
}

bool IsDrag(int downX, int downY, int x, int y) {
    return std::abs(x - downX) > 1 || std::abs(y - downY) > 1;
}

std::string SelectionText(const struct_selection& s, int termType, const char* screen, int rows) {
    rows = screen_rows(rows);
    int left, top, right, bottom;
    if (!screen || rows < 1 || !GetSelectionBounds(s, rows, &left, &top, &right, &bottom))
        return std::string();
    // An end beyond the clamping range (or before the screen) is no block on this screen.
    if (left < 0 || top < 0 || right >= SELECTION_COLUMNS || bottom >= rows) return std::string();
    std::vector<char> shown(SCREEN_CELLS);
    ShownScreenText(termType, screen, rows, SELECTION_COLUMNS, shown.data());
    std::string text;
    text.reserve(SELECTION_TEXT_MAX);
    for (int row = top; row <= bottom; ++row) {
        // The line end of this desktop's clipboard; Paste takes CR LF and CR as well.
        if (row > top) text += '\n';
        text.append(shown.data() + row * SELECTION_COLUMNS + left, static_cast<size_t>(right - left + 1));
    }
    return text;
}

void ClearSelection(struct_selection* s) {
    s->col1 = s->col2 = s->row1 = s->row2 = SELECTION_NONE;
}

void SelectAll(struct_selection* s) {
    s->col1 = 0;
    s->row1 = 0;
    s->col2 = kSelectAllLastColumn;
    s->row2 = kSelectAllLastRow;
}

bool ClickOnCell(struct_conn* conn, int col, int row) {
    if (!cell_on_page(conn, col, row)) return false;
    int station = conn->slot;
    int position = row * SELECTION_COLUMNS + col;
    int kind = 0;
    int start = -1;
    if (IsT27Station(station))
        start = GetT27FieldStart(station, position, &kind);
    else if (GetTermType(station) == TT_IBM3270 || GetTermType(station) == TT_IBM5250)
        start = GetIBMFieldStart(station, position);
    if (start < 0) return false;
    SetScreenCursor(station, start);
    if (IsT27Station(station)) SetPageMode(station, kind);
    return true;
}

bool SelectFieldAtCell(struct_conn* conn, int col, int row, struct_selection* s) {
    if (!cell_on_page(conn, col, row)) return false;
    int start = FindFieldAtCell(conn, col + 1, row + 1);
    if (start < 0 || start >= conn->screenSize) return false;
    // The field's last position, kept on the page and never before its start.
    int last = std::clamp(FindFieldEnd(conn, start) - 1, start, conn->screenSize - 1);
    SplitScreenPos(conn, start, &s->col1, &s->row1);
    SplitScreenPos(conn, last, &s->col2, &s->row2);
    return true;
}

std::string PasteKeystrokes(const std::string& text) {
    std::string keys;
    for (size_t i = 0; i < text.size() && text[i] != 0; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 32 && c <= 126)
            keys += static_cast<char>(c);
        else if (c == '\r')
            keys += '\r';
        // Text from this desktop's programs ends its lines with LF alone; the LF of a CR LF pair was
        // already taken by its CR.
        else if (c == '\n' && (i == 0 || text[i - 1] != '\r'))
            keys += '\r';
    }
    return keys;
}

bool PasteFitsScreen(const std::string& text, int screenSize) {
    size_t length = text.find('\0');
    if (length == std::string::npos) length = text.size();
    return screenSize >= 0 && length <= static_cast<size_t>(screenSize);
}
