// The Table Wizard's screen window: marks made, chosen, moved and removed; scrolling; the rows as drawn;
// and the window itself offscreen, alone and over a live session's screen. QVAUTH_SHOT_DIR, when set,
// receives the screenshots.
#include "authoring_dialogs.h"
#include "dialog_items.h"
#include "session_fixture.h"
#include "wnd_table.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace sessiontest;

// 8 x 16 cells: left margin 4, top strip 16; column c starts at x = 4 + 8c, and the column under x
// counts from x - 4 - 2.
CTableMarks Marks(int colCount = 80) {
    CTableMarks t;
    t.SetMetrics(16, 8);
    t.m_colCount = colCount;
    t.m_lines.assign(30, std::string(static_cast<size_t>(colCount), 'x'));
    return t;
}
int X(int column) {
    return 4 + 8 * column + 4; // the middle of the cell
}
constexpr int kBelow = 30, kStrip = 5;

std::vector<int> Ends(const CTableMarks& t) {
    return std::vector<int>(t.m_columnEnds.begin(), t.m_columnEnds.end());
}

TEST(TableMarks, ColumnUnderThePointer) {
    CTableMarks t = Marks(40);
    EXPECT_EQ(t.m_leftMargin, 4);
    EXPECT_EQ(t.m_topMargin, 16);
    struct Case {
        int x, firstCol, column;
    };
    const Case cases[] = {
        {X(0), 0, 0},
        {X(9), 0, 9},
        {4 + 8 * 9 + 1, 0, 8}, // the first third of a cell counts to the left
        {4 + 8 * 9 + 2, 0, 9},
        {X(5), 10, 15},
        {X(60), 0, 39}, // at most the last column
        {0, 0, 0},
        {-50, 0, 0},
        {X(0), 39, 39},
    };
    for (const Case& c : cases) {
        t.m_firstCol = c.firstCol;
        EXPECT_EQ(t.ColumnUnder(c.x), c.column) << "x " << c.x << " first " << c.firstCol;
    }
}

TEST(TableMarks, BeforeTheFirstPaintNothingIsDividedByZero) {
    CTableMarks t;
    t.m_colCount = 80;
    EXPECT_EQ(t.ColumnUnder(100), -1);
    std::string name = "typed";
    t.OnClick(100, 100, &name);
    t.OnDoubleClick(100, &name);
    EXPECT_FALSE(t.OnMouseMove(100, 100, true));
    EXPECT_TRUE(t.m_columnEnds.empty());
    EXPECT_EQ(name, "");
    t.SetMetrics(0, 0); // an impossible font changes nothing
    EXPECT_EQ(t.m_cellWidth, 0);
    // Without lines there is no column either.
    CTableMarks empty = Marks(0);
    empty.OnClick(X(3), kBelow, &name);
    EXPECT_TRUE(empty.m_columnEnds.empty());
}

TEST(TableMarks, ClicksMakeAndChooseMarksInAscendingOrder) {
    CTableMarks t = Marks();
    const int made = g_tableColumnsMade;
    auto col = [&](int n) { return "col" + std::to_string(made + n); };
    std::string name;
    t.OnClick(X(9), kBelow, &name);
    EXPECT_EQ(name, col(1));
    t.OnClick(X(19), kBelow, &name);
    name = "PRICE"; // typed into the box for column 19
    t.OnClick(X(14), kBelow, &name);
    EXPECT_EQ(Ends(t), (std::vector<int>{9, 14, 19}));
    EXPECT_EQ(t.m_columnNames, (std::vector<std::string>{col(1), col(3), "PRICE"}));
    EXPECT_EQ(t.m_current, 1);
    EXPECT_EQ(name, col(3)) << "the third name made stands second";

    struct Step {
        int x, y;
        std::string typed;
        int current;
        std::string box;
    };
    const Step steps[] = {
        {X(9), kBelow, "QTY", 0, col(1)}, // an existing mark is chosen; the box's text named column 14
        {X(19), kBelow, col(1), 2, "PRICE"},
        {X(10), kStrip, "AMOUNT", 1, "QTY"}, // the strip chooses the first mark at or after
        {X(0), kStrip, "QTY", 0, col(1)},
        {X(30), kStrip, col(1), 0, col(1)}, // none at or after: the current one stays
    };
    for (const Step& s : steps) {
        name = s.typed;
        t.OnClick(s.x, s.y, &name);
        EXPECT_EQ(t.m_current, s.current) << s.x << "," << s.y;
        EXPECT_EQ(name, s.box) << s.x << "," << s.y;
    }
    EXPECT_EQ(Ends(t), (std::vector<int>{9, 14, 19}));
    EXPECT_EQ(t.m_columnNames, (std::vector<std::string>{col(1), "QTY", "AMOUNT"}));
    EXPECT_EQ(g_tableColumnsMade, made + 3);
}

TEST(TableMarks, DoubleClicksRemoveTheMarkUnderThePointer) {
    CTableMarks t = Marks();
    std::string name;
    for (int c : {5, 10, 15})
        t.OnClick(X(c), kBelow, &name);
    const std::vector<std::string> names = t.m_columnNames;
    ASSERT_EQ(t.m_current, 2);

    // Nothing but the name box changes on a column without a mark.
    name = "edited";
    t.OnDoubleClick(X(7), &name);
    EXPECT_EQ(Ends(t), (std::vector<int>{5, 10, 15}));
    EXPECT_EQ(t.m_columnNames, names);
    EXPECT_EQ(name, names[2]);

    t.OnDoubleClick(X(15), &name); // the current one, the last: current falls back to the new last
    EXPECT_EQ(Ends(t), (std::vector<int>{5, 10}));
    EXPECT_EQ(t.m_current, 1);
    EXPECT_EQ(name, names[1]);
    t.OnDoubleClick(X(5), &name);
    EXPECT_EQ(t.m_columnNames, std::vector<std::string>{names[1]});
    EXPECT_EQ(t.m_current, 0) << "still within the marks";
    t.OnDoubleClick(X(10), &name);
    EXPECT_TRUE(t.m_columnEnds.empty());
    EXPECT_EQ(name, "");
    // With no marks and no names, a click in the strip only empties the box.
    name = "x";
    t.OnClick(X(3), kStrip, &name);
    EXPECT_EQ(name, "");
    EXPECT_TRUE(t.m_columnEnds.empty());
}

TEST(TableMarks, MovesShowMarksAndDragTheCurrentOneBetweenItsNeighbours) {
    CTableMarks t = Marks(40);
    std::string name;
    for (int c : {5, 10, 20})
        t.OnClick(X(c), kBelow, &name);
    t.OnClick(X(10), kBelow, &name);
    struct Move {
        int x, y;
        bool left;
        bool repaint;
        int overMark;
        std::vector<int> ends;
    };
    const Move moves[] = {
        {X(5), kBelow, false, false, 1, {5, 10, 20}},
        {X(6), kBelow, false, false, 0, {5, 10, 20}},
        {X(5), kStrip, false, false, 0, {5, 10, 20}}, // the strip leaves the cursor alone
        {X(12), kBelow, true, true, 0, {5, 12, 20}},
        {X(12), kBelow, true, false, 1, {5, 12, 20}}, // no change, no repaint
        {X(30), kBelow, true, true, 0, {5, 19, 20}},  // stops before the next mark
        {X(2), kBelow, true, true, 0, {5, 6, 20}},    // and after the previous one
        {X(15), kStrip, true, false, 0, {5, 6, 20}},  // dragging in the strip moves nothing
        {X(60), kBelow, false, false, 0, {5, 6, 20}}, // beyond the lines: left as it was
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(std::to_string(m.x) + "," + std::to_string(m.y));
        EXPECT_EQ(t.OnMouseMove(m.x, m.y, m.left), m.repaint);
        EXPECT_EQ(t.m_overMark, m.overMark);
        EXPECT_EQ(Ends(t), m.ends);
    }
}

TEST(TableMarks, ScrollingStaysWithinTheLinesAndColumns) {
    CTableMarks t = Marks(50); // 30 lines
    t.SetClientHeight(16 + 10 * 16 + 5);
    EXPECT_EQ(t.m_visibleRows, 10);
    t.SetClientHeight(1000);
    EXPECT_EQ(t.m_visibleRows, 10) << "computed once";
    struct Case {
        bool vertical;
        int code, position, expected;
    };
    const Case cases[] = {
        {true, SB_LINEUP, 0, 0},      {true, SB_LINEDOWN, 0, 1},       {true, SB_PAGEDOWN, 0, 10},
        {true, SB_PAGEDOWN, 0, 19},   {true, SB_PAGEDOWN, 0, 28},      {true, SB_PAGEDOWN, 0, 29},
        {true, SB_LINEDOWN, 0, 29},   {true, SB_THUMBTRACK, 30, 29},   {true, SB_THUMBTRACK, 3, 3},
        {true, SB_PAGEUP, 0, 0},      {true, SB_THUMBPOSITION, -1, 0}, {false, SB_LINELEFT, 0, 0},
        {false, SB_LINERIGHT, 0, 1},  {false, SB_PAGERIGHT, 0, 11},    {false, SB_THUMBTRACK, 49, 49},
        {false, SB_LINERIGHT, 0, 49}, {false, SB_PAGERIGHT, 0, 49},    {false, SB_THUMBTRACK, 50, 49},
        {false, SB_PAGELEFT, 0, 39},  {false, SB_THUMBTRACK, 2, 2},    {false, SB_PAGELEFT, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.vertical) + " " + std::to_string(c.code) + " " +
                     std::to_string(c.position));
        EXPECT_EQ(c.vertical ? t.OnVScroll(c.code, c.position) : t.OnHScroll(c.code, c.position), c.expected);
    }
    // A window too short for two rows pages by one row.
    CTableMarks small = Marks();
    small.SetClientHeight(20);
    EXPECT_EQ(small.m_visibleRows, 0);
    EXPECT_EQ(small.OnVScroll(SB_PAGEDOWN, 0), 1);
}

TEST(TableMarks, RowsInvertTheCurrentTableColumn) {
    CTableMarks t = Marks();
    const std::string line = "ITEM      QTY";
    const std::string pad(kTableLinePadding, ' ');
    // No marks: the whole line from the first column shown.
    std::vector<TableRun> runs = t.RowRuns(line);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].text, line + pad);
    EXPECT_FALSE(runs[0].inverse);

    std::string name;
    t.OnClick(X(3), kBelow, &name);
    t.OnClick(X(12), kBelow, &name); // current: columns 4 to 12
    struct Case {
        int firstCol;
        std::vector<std::pair<int, std::string>> runs; // column and text; the inverse one is the second
    };
    const Case cases[] = {
        {0, {{0, "ITEM"}, {4, "      QTY"}, {13, pad}}},
        {6, {{6, "    QTY"}, {13, pad}}}, // the current column begins before the first shown
        {20, {{20, pad.substr(7)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstCol);
        t.m_firstCol = c.firstCol;
        runs = t.RowRuns(line);
        ASSERT_EQ(runs.size(), c.runs.size());
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].column, c.runs[i].first);
            EXPECT_EQ(runs[i].text, c.runs[i].second);
            EXPECT_EQ(runs[i].inverse, c.firstCol == 0 ? i == 1 : (c.firstCol == 6 && i == 0));
        }
    }
    // The first mark's column starts at column 0.
    t.m_firstCol = 0;
    t.OnClick(X(3), kBelow, &name);
    runs = t.RowRuns(line);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, "ITEM");
    EXPECT_TRUE(runs[0].inverse);
}

void SaveShot(const QImage& image, const char* name) {
    if (const char* dir = std::getenv("QVAUTH_SHOT_DIR"))
        image.save(QString::fromLocal8Bit(dir) + "/" + name);
}

QPoint CellPoint(const CWndTable* table, int column, int row) {
    return QPoint(table->ColumnX(column) + table->m_cellWidth / 2,
                  table->m_topMargin + row * table->m_lineHeight + table->m_lineHeight / 2);
}

QColor PixelAt(const QImage& image, const CWndTable* table, QPoint viewportPoint) {
    const QPoint inImage = table->viewport()->mapTo(table, viewportPoint);
    return image.pixelColor(inImage);
}

TEST(TableWindow, WithoutASessionItPaintsAndTakesClicks) {
    ASSERT_EQ(GetActiveTermView(), nullptr);
    CDlgTableWizard dialog;
    CWndTable* table = dialog.Table();
    table->SetLines({"ITEM       QTY   PRICE", "BOLTS      100    0.25", "NUTS        50    0.10"});
    EXPECT_EQ(table->m_colCount, 22);
    // Clicks before any paint make no mark and do not fail.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_TRUE(table->m_columnEnds.empty());
    dialog.resize(720, 460);
    dialog.show();
    QApplication::processEvents();
    QImage first = table->grab().toImage();
    ASSERT_GT(table->m_cellWidth, 0) << "the fixed font stands in for the session's";
    EXPECT_EQ(table->m_leftMargin, table->m_cellWidth / 2);

    QLineEdit* box = GetDlgItem<QLineEdit>(&dialog, IDC_TABLE_COLUMN_NAME);
    ASSERT_TRUE(box);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, CellPoint(table, 9, 1));
    box->setText("NAME");
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, CellPoint(table, 16, 1));
    box->setText("QTY");
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, CellPoint(table, 21, 2));
    box->setText("PRICE");
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, CellPoint(table, 16, 0)); // the strip chooses
    EXPECT_EQ(Ends(*table), (std::vector<int>{9, 16, 21}));
    EXPECT_EQ(table->m_columnNames[0], "NAME");
    EXPECT_EQ(table->m_columnNames[1], "QTY");
    EXPECT_EQ(table->m_columnNames[2], "PRICE");
    EXPECT_EQ(box->text(), "QTY");
    EXPECT_EQ(table->m_current, 1);

    QImage shot = table->grab().toImage();
    SaveShot(shot, "table-window-alone.png");
    EXPECT_EQ(PixelAt(shot, table, QPoint(table->width() / 2, 2)), QColor(192, 192, 192)) << "top strip";
    EXPECT_EQ(PixelAt(shot, table, QPoint(1, 40)), QColor(255, 255, 255)) << "left strip";
    // The current column (10 to 16) is inverted on every row; the others are not.
    const QPoint inCurrent(table->ColumnX(10) + 1, table->m_topMargin + table->m_lineHeight * 1 + 1);
    EXPECT_EQ(PixelAt(shot, table, inCurrent), QColor(0, 0, 0));
    const QPoint outside(table->ColumnX(18) + 1, table->m_topMargin + table->m_lineHeight * 1 + 1);
    EXPECT_EQ(PixelAt(shot, table, outside), QColor(255, 255, 255));
    // A mark's line runs from the top just right of its column.
    EXPECT_EQ(PixelAt(shot, table, QPoint(table->MarkX(21), 1)), QColor(0, 0, 0));
    EXPECT_NE(first, shot);

    // The double-click's first press chooses the mark; the double-click removes it.
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, CellPoint(table, 21, 3));
    EXPECT_EQ(Ends(*table), (std::vector<int>{9, 16}));
    EXPECT_EQ(box->text(), "QTY");

    // Scrolling by the bar's arrows moves the first row and column shown.
    table->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    table->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(table->m_firstRow, 1);
    EXPECT_EQ(table->m_firstCol, 10);
    EXPECT_EQ(table->verticalScrollBar()->value(), 1);
    EXPECT_EQ(table->horizontalScrollBar()->value(), 10);
    table->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(table->m_firstCol, 20) << "up to the last column";
    table->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(table->m_firstCol, 21);
}

struct TableOverSession : SessionView {};

TEST_F(TableOverSession, TheSessionScreenInTheSessionFont) {
    const std::string screen = T27("\x0C"
                                   "ORDER LINES"
                                   "\x0D\x0D"
                                   "ITEM          QTY    PRICE   TOTAL"
                                   "\x0D"
                                   "BOLTS M8      100     0.25   25.00"
                                   "\x0D"
                                   "NUTS M8        50     0.10    5.00"
                                   "\x0D"
                                   "WASHERS       200     0.02    4.00");
    TestHost host;
    host.negotiate().sendRecord(ToBytes(screen)).expectRecord().close().start();
    CVardaView* view = OpenWithDialog(host.port(), "Unisys T27");
    ASSERT_TRUE(view) << host.scriptError();
    ASSERT_TRUE(WaitUntil([&] { return Screen(view, 0, 11) == "ORDER LINES"; })) << host.scriptError();
    ASSERT_TRUE(WaitUntil([&] { return view->m_cellWidth > 0; }));
    ASSERT_EQ(GetActiveTermView(), view);

    // What the wizard would load: the session's rows, trailing blanks cut.
    std::vector<std::string> lines;
    for (int row = 0; row < view->m_pConn->rows; ++row) {
        std::string text = Screen(view, row * view->m_pConn->cols, view->m_pConn->cols);
        for (char& c : text)
            if (static_cast<unsigned char>(c) < ' ' || static_cast<unsigned char>(c) > '~') c = ' ';
        text.erase(text.find_last_not_of(' ') + 1);
        lines.push_back(text);
    }
    CDlgTableWizard dialog;
    CWndTable* table = dialog.Table();
    table->SetLines(lines);
    dialog.resize(760, 520);
    dialog.show();
    QApplication::processEvents();
    table->grab();
    EXPECT_EQ(table->m_cellWidth, view->m_cellWidth);
    EXPECT_EQ(table->m_lineHeight, view->m_lineHeight);
    EXPECT_EQ(table->m_topMargin, view->m_lineHeight);

    for (int column : {12, 18, 26, 33})
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, CellPoint(table, column, 3));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, CellPoint(table, 18, 3));
    EXPECT_EQ(Ends(*table), (std::vector<int>{12, 18, 26, 33}));
    EXPECT_EQ(table->m_current, 1);
    QImage shot = dialog.grab().toImage();
    SaveShot(shot, "table-window-session.png");
    // The QTY column (13 to 18) is white on black: its cells hold both.
    const QPoint qty = table->viewport()->mapTo(
        &dialog, QPoint(table->ColumnX(14), table->m_topMargin + 3 * table->m_lineHeight));
    int black = 0, white = 0;
    for (int y = 0; y < table->m_lineHeight; ++y)
        for (int x = 0; x < 3 * table->m_cellWidth; ++x) {
            QColor c = shot.pixelColor(qty + QPoint(x, y));
            black += c == QColor(0, 0, 0);
            white += c.lightness() > 160; // glyph pixels, smoothed at their edges
        }
    EXPECT_GT(black, white) << "mostly black background";
    EXPECT_GT(white, 0) << "white letters";

    dialog.close();
    view->CloseFrame();
    host.waitDone(Millis(3000));
}

} // namespace
