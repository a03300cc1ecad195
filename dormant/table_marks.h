// What the Table Wizard's screen window shows and does, without a window: screen lines, the marked table
// columns with their names, the scroll position, and what clicks, double-clicks, mouse moves and scroll
// requests change. The window paints the rows this computes.
#pragma once

#include "wintypes.h"

#include <string>
#include <vector>

// Scroll requests, as scroll bars send them.
constexpr int SB_LINEUP = 0, SB_LINELEFT = 0;
constexpr int SB_LINEDOWN = 1, SB_LINERIGHT = 1;
constexpr int SB_PAGEUP = 2, SB_PAGELEFT = 2;
constexpr int SB_PAGEDOWN = 3, SB_PAGERIGHT = 3;
constexpr int SB_THUMBPOSITION = 4;
constexpr int SB_THUMBTRACK = 5;

// Blanks added to every line so a short line still fills the row.
constexpr int kTableLinePadding = 93;
// Rows always drawn, blank below the last line.
constexpr int kTableMinimumRows = 24;

// The number of table columns made during the run, for their "col%d" names.
extern int g_tableColumnsMade;

// One run of a row drawn in one colour pair, from a column of the line.
struct TableRun {
    int column;
    std::string text;
    bool inverse; // white on black: the current table column
};

struct CTableMarks {
    int m_leftMargin = 0;
    int m_topMargin = 0;
    int m_lineHeight = 0, m_cellWidth = 0;
    int m_visibleRows = 0;
    std::vector<std::string> m_lines;
    int m_colCount = 0;
    int m_firstCol = 0;
    std::vector<std::string> m_columnNames;
    std::vector<DWORD> m_columnEnds;
    int m_current = 0;
    int m_firstRow = 0;
    int m_overMark = 0;

    // Takes the cell size of the screen font; the margins follow from it.
    void SetMetrics(int lineHeight, int cellWidth);
    // Called at each paint with the client height: the visible rows are computed once.
    void SetClientHeight(int height);

    // The screen column under a client x, or -1 while there is no column (no cell size yet, no lines).
    int ColumnUnder(int x) const;
    // The x of a screen column and of a mark's line (just right of its column).
    int ColumnX(int column) const { return (column - m_firstCol) * m_cellWidth + m_leftMargin; }
    int MarkX(DWORD mark) const {
        return (static_cast<int>(mark) - m_firstCol + 1) * m_cellWidth + m_leftMargin;
    }
    bool HasCurrent() const { return m_current >= 0 && m_current < static_cast<int>(m_columnEnds.size()); }
    // The current column's name, empty without one.
    std::string CurrentName() const {
        return HasCurrent() ? m_columnNames[static_cast<size_t>(m_current)] : std::string();
    }

    // A left-button press; nameBox is the text of the column-name box, read and then replaced.
    void OnClick(int x, int y, std::string* nameBox);
    // Removes the marks of the column under x.
    void OnDoubleClick(int x, std::string* nameBox);
    // Whether a point is below the top strip and within the columns of the lines.
    bool OverColumns(int x, int y) const;
    // A mouse move; returns whether the window must repaint. Over the columns, m_overMark tells whether
    // the point is over a mark.
    bool OnMouseMove(int x, int y, bool leftButtonDown);
    // Scroll requests; return the new first row or column.
    int OnVScroll(int code, int position);
    int OnHScroll(int code, int position);

    // A line as drawn from the first column shown, in runs.
    std::vector<TableRun> RowRuns(const std::string& line) const;
};
