/*
 * Keeps the column marks of a fixed-width text table view: ascending column-end positions with a
 * parallel list of names, one current mark, and the scroll origin. SetMetrics supplies the cell
 * size that turns mouse positions into columns. Clicks add or select marks, double-clicks remove
 * them, and drags move the current mark between its neighbours. RowRuns then splits a line into
 * plain and inverse runs that show the current mark's span.
 */
#include "table_marks.h"

#include <algorithm>
#include <cstdio>

// Numbers the made-up column names; as a program-wide count, names are not reused across tables.
int g_tableColumnsMade = 0;

namespace {
// The column under x before it is bounded; only meaningful with a cell size.
int RawColumn(const CTableMarks& t, int x) {
    // Columns change a third of a cell past each cell edge: with cellWidth 9 and leftMargin 4, x
    // 15 gives column 0 and x 16 gives column 1. Division truncates toward zero, so x slightly
    // left of the margin still gives the first column.
    return t.m_firstCol + (x - t.m_leftMargin - t.m_cellWidth / 3) / t.m_cellWidth;
}
} // namespace

void CTableMarks::SetMetrics(int lineHeight, int cellWidth) {
    if (lineHeight <= 0 || cellWidth <= 0) return;
    m_lineHeight = lineHeight;
    m_cellWidth = cellWidth;
    // For example, lineHeight 16 and cellWidth 8 give a left margin of 4 and a top margin of 16.
    m_leftMargin = m_cellWidth / 2;
    m_topMargin = m_lineHeight;
}

void CTableMarks::SetClientHeight(int height) {
    // Set only once: height 200 with top margin 16 and line height 16 gives 11 visible rows.
    if (m_visibleRows == 0 && m_lineHeight > 0)
        m_visibleRows = std::max(0, (height - m_topMargin) / m_lineHeight);
}

int CTableMarks::ColumnUnder(int x) const {
    // Before the first paint there is no cell size to divide by.
    if (m_cellWidth <= 0 || m_colCount <= 0) return -1;
    return std::clamp(RawColumn(*this, x), 0, m_colCount - 1);
}

void CTableMarks::OnClick(int x, int y, std::string* nameBox) {
    // The name box's text is saved into the current mark before the selection can change.
    if (HasCurrent()) m_columnNames[static_cast<size_t>(m_current)] = *nameBox;
    const int column = ColumnUnder(x);
    if (column >= 0) {
        const DWORD mark = static_cast<DWORD>(column);
        // With marks {5, 12}, a click on column 9 finds 12 at index 1: in the top strip it selects
        // 12, lower down it inserts 9 there, giving {5, 9, 12}.
        auto at = std::lower_bound(m_columnEnds.begin(), m_columnEnds.end(), mark);
        const int index = static_cast<int>(at - m_columnEnds.begin());
        if (y < m_topMargin) {
            // The strip only selects: the first mark at or after the column.
            if (at != m_columnEnds.end()) m_current = index;
        } else if (at != m_columnEnds.end() && *at == mark) {
            m_current = index;
        } else {
            char name[32];
            std::snprintf(name, sizeof name, "col%d", ++g_tableColumnsMade);
            m_columnEnds.insert(at, mark);
            m_columnNames.insert(m_columnNames.begin() + index, name);
            m_current = index;
        }
    }
    *nameBox = CurrentName();
}

void CTableMarks::OnDoubleClick(int x, std::string* nameBox) {
    const int column = ColumnUnder(x);
    // Walks backward so erasing never shifts an entry not yet visited.
    for (size_t i = m_columnEnds.size(); column >= 0 && i-- > 0;)
        if (m_columnEnds[i] == static_cast<DWORD>(column)) {
            m_columnEnds.erase(m_columnEnds.begin() + static_cast<long>(i));
            m_columnNames.erase(m_columnNames.begin() + static_cast<long>(i));
        }
    // The current index is pulled back onto the last mark, or to 0 when none remain.
    if (m_current >= static_cast<int>(m_columnEnds.size()))
        m_current = std::max(0, static_cast<int>(m_columnEnds.size()) - 1);
    *nameBox = CurrentName();
}

bool CTableMarks::OverColumns(int x, int y) const {
    if (y < m_topMargin || m_cellWidth <= 0 || x < m_leftMargin) return false;
    const int column = RawColumn(*this, x);
    return column >= 0 && column < m_colCount;
}

bool CTableMarks::OnMouseMove(int x, int y, bool leftButtonDown) {
    if (OverColumns(x, y)) {
        const DWORD column = static_cast<DWORD>(RawColumn(*this, x));
        // m_overMark keeps its old value while the mouse is outside the columns.
        m_overMark = std::find(m_columnEnds.begin(), m_columnEnds.end(), column) != m_columnEnds.end();
    }
    if (!leftButtonDown || y < m_topMargin || !HasCurrent()) return false;
    int column = ColumnUnder(x);
    if (column < 0) return false;
    // The mark stays between its neighbours, so the marks stay in ascending order.
    const size_t i = static_cast<size_t>(m_current);
    const int low = i > 0 ? static_cast<int>(m_columnEnds[i - 1]) + 1 : 0;
    // With marks {5, 9, 12} and the current mark at index 1, the mark may move from 6 to 11, so a
    // drag to column 14 lands on 11.
    const int high = i + 1 < m_columnEnds.size() ? static_cast<int>(m_columnEnds[i + 1]) - 1 : m_colCount - 1;
    if (low > high) return false;
    column = std::clamp(column, low, high);
    // TRUE only when the mark really moved.
    if (m_columnEnds[i] == static_cast<DWORD>(column)) return false;
    m_columnEnds[i] = static_cast<DWORD>(column);
    return true;
}

int CTableMarks::OnVScroll(int code, int position) {
    // With no lines, last is -1, so line-down never moves and page-down stays at 0.
    const int last = static_cast<int>(m_lines.size()) - 1;
    // A window too short for two rows still pages by one.
    const int page = std::max(1, m_visibleRows - 1);
    switch (code) {
    case SB_LINEUP:
        if (m_firstRow > 0) --m_firstRow;
        break;
    case SB_LINEDOWN:
        if (m_firstRow < last) ++m_firstRow;
        break;
    case SB_PAGEUP: m_firstRow = std::max(0, m_firstRow - page); break;
    case SB_PAGEDOWN: m_firstRow = std::max(0, std::min(last, m_firstRow + page)); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        if (position >= 0 && position <= last) m_firstRow = position;
        break;
    default: break;
    }
    return m_firstRow;
}

int CTableMarks::OnHScroll(int code, int position) {
    const int last = m_colCount - 1;
    switch (code) {
    case SB_LINELEFT:
        if (m_firstCol > 0) --m_firstCol;
        break;
    case SB_LINERIGHT:
        if (m_firstCol < last) ++m_firstCol;
        break;
    // Pages move ten columns at a time.
    case SB_PAGELEFT: m_firstCol = std::max(0, m_firstCol - 10); break;
    case SB_PAGERIGHT: m_firstCol = std::max(0, std::min(last, m_firstCol + 10)); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        if (position >= 0 && position < m_colCount) m_firstCol = position;
        break;
    default: break;
    }
    return m_firstCol;
}

std::vector<TableRun> CTableMarks::RowRuns(const std::string& line) const {
    // The padding lets the highlight reach past the end of a short line.
    const std::string padded = line + std::string(kTableLinePadding, ' ');
    const int length = static_cast<int>(padded.size());
    std::vector<TableRun> runs;
    auto add = [&](int first, int last, bool inverse) {
        first = std::max(first, m_firstCol);
        last = std::min(last, length - 1);
        if (first <= last)
            runs.push_back({first,
                            padded.substr(static_cast<size_t>(first), static_cast<size_t>(last - first + 1)),
                            inverse});
    };
    if (!HasCurrent()) {
        add(m_firstCol, length - 1, false);
        return runs;
    }
    const size_t i = static_cast<size_t>(m_current);
    // A mark is the last column of its span, so the span starts after the previous mark: marks {5,
    // 9} with the second current give plain 0–5, inverse 6–9 and plain from 10 on.
    const int start = i == 0 ? 0 : static_cast<int>(m_columnEnds[i - 1]) + 1;
    const int end = static_cast<int>(m_columnEnds[i]);
    add(m_firstCol, start - 1, false);
    add(start, end, true);
    add(end + 1, length - 1, false);
    return runs;
}
