// Selection geometry, the selected text, the field rules of clicks and double-clicks, and paste filtering.
#include "selection.h"

#include "ibm3270_fixture.h"
#include "t27_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// A 24 x 80 screen with cells 8 pixels wide and 16 high, origin at (4, 8).
const CCellMetrics kMetrics{4, 8, 8, 16, 24};

TEST(SelectionGeometry, PointsMapToCellsOnlyInsideTheScreen) {
    struct Case {
        int x, y;
        bool inside;
        int col, row;
    } const cases[] = {
        {4, 8, true, 0, 0}, // first cell's corner
        {0, 0, true, 0, 0}, // the half-cell margin before it maps onto it
        {4 + 79 * 8 + 7, 8 + 23 * 16 + 15, true, 79, 23},
        {4 + 80 * 8, 8, false, 80, 0},  // right of the last column
        {4, 8 + 24 * 16, false, 0, 24}, // the status line below the last row
        {-20, 8, false, -3, 0},         // left of the window
        {4, -40, false, 0, -3},
        {4 + 500 * 8, 8 + 100 * 16, false, 500, 100},
    };
    for (const Case& c : cases) {
        int col = -99, row = -99;
        EXPECT_EQ(PointToCell(kMetrics, c.x, c.y, &col, &row), c.inside) << c.x << "," << c.y;
        EXPECT_EQ(col, c.col) << c.x << "," << c.y;
        EXPECT_EQ(row, c.row) << c.x << "," << c.y;
    }
}

TEST(SelectionGeometry, PressesAndDragsBeyondTheEdgeArePulledOntoTheScreen) {
    struct Case {
        int x, y, col, row;
    } const cases[] = {
        {4 + 80 * 8, 8, 79, 0},
        {4 + 5000 * 8, 8 + 5000 * 16, 79, 23},
        {-300, -300, 0, 0},
        {4 + 10 * 8, 8 + 3 * 16, 10, 3},
    };
    for (const Case& c : cases) {
        int col = -99, row = -99;
        PointToClampedCell(kMetrics, c.x, c.y, &col, &row);
        EXPECT_EQ(col, c.col) << c.x << "," << c.y;
        EXPECT_EQ(row, c.row) << c.x << "," << c.y;
    }
}

TEST(SelectionGeometry, NoMetricsNoCell) {
    int col = -1, row = -1;
    EXPECT_FALSE(PointToCell(CCellMetrics{8, 6, 0, 0, 24}, 100, 100, &col, &row));
    EXPECT_EQ(col, 0);
    EXPECT_EQ(row, 0);
}

TEST(SelectionGeometry, OnlyMovesOfMoreThanOnePixelAreDrags) {
    EXPECT_FALSE(IsDrag(50, 50, 50, 50));
    EXPECT_FALSE(IsDrag(50, 50, 51, 49));
    EXPECT_TRUE(IsDrag(50, 50, 52, 50));
    EXPECT_TRUE(IsDrag(50, 50, 50, 47));
}

// A selection from an anchor cell to an end cell.
struct_selection Sel(int col1, int row1, int col2, int row2) {
    struct_selection s;
    s.col1 = col1;
    s.row1 = row1;
    s.col2 = col2;
    s.row2 = row2;
    return s;
}

// A screen of rows x 80 cells where each row is filled with its letter, with NULs in the middle.
std::string LetterScreen(int rows) {
    std::string screen;
    for (int r = 0; r < rows; ++r) {
        std::string row(80, static_cast<char>('A' + r % 26));
        row[6] = '\0';
        row[79] = ' ';
        screen += row;
    }
    return screen;
}

TEST(SelectionText, BlockRowsJoinedByLfWithNulsAsBlanks) {
    std::string screen = LetterScreen(24);
    EXPECT_EQ(SelectionText(Sel(10, 2, 5, 4), TT_TD830, screen.data(), 24), "C CCCC\nD DDDD\nE EEEE");
    // Trailing blanks are kept.
    EXPECT_EQ(SelectionText(Sel(77, 0, 79, 0), TT_TD830, screen.data(), 24), "AA ");
}

TEST(SelectionText, SelectAllOfAStandardScreen) {
    std::string screen = LetterScreen(24);
    struct_selection all;
    SelectAll(&all);
    std::string text = SelectionText(all, TT_TD830, screen.data(), 24);
    ASSERT_EQ(text.size(), 1943u);
    // Shorter screens end the block at their last row.
    EXPECT_EQ(SelectionText(all, TT_TD830, screen.data(), 20).size(), 20u * 81 - 1);
    EXPECT_EQ(text.substr(80, 1), "\n");
    EXPECT_EQ(text.substr(81, 6), "BBBBBB");
    EXPECT_EQ(text.substr(1863), std::string(6, 'X') + " " + std::string(72, 'X') + " ");
}

TEST(SelectionText, TheTallestScreenFitsWhole) {
    std::string screen = LetterScreen(40);
    std::string text = SelectionText(Sel(0, 0, 79, 39), TT_TD830, screen.data(), 40);
    ASSERT_EQ(text.size(), static_cast<size_t>(SELECTION_TEXT_MAX - 1));
    EXPECT_EQ(text.substr(text.size() - 80), screen.substr(39 * 80, 6) + " " + screen.substr(39 * 80 + 7));
}

TEST(SelectionText, NothingWithoutSelectionOrScreen) {
    std::string screen = LetterScreen(24);
    EXPECT_EQ(SelectionText(struct_selection{}, TT_TD830, screen.data(), 24), "");
    EXPECT_EQ(SelectionText(Sel(1, 1, 5, 5), TT_TD830, nullptr, 24), "");
    // A block whose bottom row lies past the screen and beyond the clamping range is no block.
    EXPECT_EQ(SelectionText(Sel(1, 1, 5, 950), TT_TD830, screen.data(), 24), "");
}

TEST(SelectionText, CopiesWhatTheScreenShows) {
    // Attribute positions and the cells of a non-display field show blank, and copy so.
    std::string ibm = "\xA0Password:\x8C"
                      "SECRET\xB0"
                      "after";
    ibm += std::string(80 - ibm.size(), '\0') + std::string(23 * 80, '\0');
    const std::string ibmShown = " Password:" + std::string(8, ' ') + "after";
    for (int type : {TT_IBM3270, TT_IBM5250}) {
        EXPECT_EQ(SelectionText(Sel(0, 0, 22, 1), type, ibm.data(), 24),
                  ibmShown + "\n" + std::string(23, ' '))
            << type;
        struct_selection all;
        SelectAll(&all);
        std::string text = SelectionText(all, type, ibm.data(), 24);
        EXPECT_EQ(text.find("SECRET"), std::string::npos) << type;
        EXPECT_EQ(
            std::count_if(text.begin(), text.end(), [](char c) { return c != '\n' && (c < 32 || c > 126); }),
            0)
            << type;
    }
    // A T27 secure field copies as blanks up to its end of attributes, and the codes around it too.
    std::string t27 = "pw:\x19"
                      "SECRET\x17"
                      "ok" +
                      std::string(24 * 80 - 13, ' ');
    EXPECT_EQ(SelectionText(Sel(0, 0, 12, 0), TT_TD830, t27.data(), 24), "pw:" + std::string(8, ' ') + "ok");
}

TEST(PasteFilter, TypesPrintablesAndLineBreaksOnly) {
    struct Case {
        std::string text, keys;
    } const cases[] = {
        {std::string("AB\r\nCD"), "AB\rCD"},       {std::string("A\tB"), "AB"},
        {std::string("one\ntwo\n"), "one\rtwo\r"}, {std::string("x\ry"), "x\ry"},
        {std::string("\r\n\r\n"), "\r\r"},         {std::string("ab\0cd", 5), "ab"},
        {std::string("\x7f\x80\xe9~ "), "~ "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PasteKeystrokes(c.text), c.keys);
}

TEST(PasteFilter, TextLongerThanTheScreenIsRefused) {
    EXPECT_TRUE(PasteFitsScreen(std::string(1920, 'x'), 1920));
    EXPECT_FALSE(PasteFitsScreen(std::string(1921, 'x'), 1920));
    EXPECT_TRUE(PasteFitsScreen(std::string(1920, 'x') + std::string(1, '\0') + "tail", 1920));
}

// Clicks and double-clicks on a T27 forms page with the fields of the engine's tests: a US field at 9..13
// (delimiter at 9, end at 14), a GS field at 99..104 and a US field at 999..1004.
class T27Clicks : public t27test::T27Station {
  protected:
    void SetUp() override {
        T27Station::SetUp();
        put(0, "A:" + std::string(7, ' ') + t27test::US + "aaaa" + t27test::RS);
        put(99, t27test::GS + "bbbb" + t27test::RS);
        put(999, t27test::US + "cccc" + t27test::RS);
        current()->mode = PAGE_FORMS_US;
        current()->cursor = 500;
    }
};

TEST_F(T27Clicks, ClickInAFieldMovesTheCursorToItsStartAndTakesItsMode) {
    EXPECT_TRUE(ClickOnCell(conn, 12, 0));
    EXPECT_EQ(current()->cursor, 10);
    EXPECT_EQ(current()->mode, PAGE_FORMS_US);

    EXPECT_TRUE(ClickOnCell(conn, 21, 1)); // position 101, inside the GS field
    EXPECT_EQ(current()->cursor, 103);
    EXPECT_EQ(current()->mode, PAGE_FORMS_GS);
}

TEST_F(T27Clicks, ClicksOutsideFieldsOrOffThePageDoNothing) {
    const std::pair<int, int> cells[] = {{50, 0}, {80, 0}, {0, 24}, {-1, 0}, {0, -1}, {999, 999}};
    for (auto [col, row] : cells) {
        EXPECT_FALSE(ClickOnCell(conn, col, row)) << col << "," << row;
        EXPECT_EQ(current()->cursor, 500) << col << "," << row;
        EXPECT_EQ(current()->mode, PAGE_FORMS_US);
    }
}

TEST_F(T27Clicks, DoubleClickSelectsTheField) {
    struct_selection s;
    ASSERT_TRUE(SelectFieldAtCell(conn, 12, 0, &s));
    EXPECT_EQ(s.col1, 10);
    EXPECT_EQ(s.row1, 0);
    EXPECT_EQ(s.col2, 13);
    EXPECT_EQ(s.row2, 0);
    EXPECT_EQ(SelectionText(s, TT_TD830, current()->screen, conn->rows), "aaaa");

    ASSERT_TRUE(SelectFieldAtCell(conn, 41, 12, &s)); // position 1001: the third field
    EXPECT_EQ(SelectionText(s, TT_TD830, current()->screen, conn->rows), "cccc");
}

TEST_F(T27Clicks, DoubleClickOutsideAFieldKeepsTheSelection) {
    struct_selection s = Sel(1, 2, 3, 4);
    for (auto [col, row] : {std::pair{50, 0}, std::pair{80, 3}, std::pair{3, 24}, std::pair{-5, 2}}) {
        EXPECT_FALSE(SelectFieldAtCell(conn, col, row, &s));
        EXPECT_EQ(s.col1, 1);
        EXPECT_EQ(s.row2, 4);
    }
}

TEST_F(T27Clicks, NoSessionNoClick) {
    struct_selection s;
    EXPECT_FALSE(ClickOnCell(nullptr, 12, 0));
    EXPECT_FALSE(SelectFieldAtCell(nullptr, 12, 0, &s));
}

// On an IBM screen every position before the next attribute belongs to the field of the attribute
// before it, so a position past the page would land in the last field.
class Ibm3270Clicks : public ibm3270test::Ibm3270Test {
  protected:
    void SetUp() override {
        Ibm3270Test::SetUp();
        // Two input fields, as a host writes them (the screen then knows it is formatted).
        Record("\xF5\xC3" + ibm3270test::SBA(100) + ibm3270test::SF(0) + ibm3270test::SBA(1900) +
               ibm3270test::SF(0));
        ASSERT_EQ(static_cast<BYTE>(Page()->screen[100]), IBM_ATTR);
        Page()->cursor = 5;
    }
};

TEST_F(Ibm3270Clicks, ClickMovesToTheFieldAfterItsAttribute) {
    EXPECT_TRUE(ClickOnCell(m_conn, 30, 2)); // position 190
    EXPECT_EQ(Cursor(), 101);
    EXPECT_TRUE(ClickOnCell(m_conn, 79, 23));
    EXPECT_EQ(Cursor(), 1901);
    // Before the first attribute: the last field, which runs on over position 0.
    EXPECT_TRUE(ClickOnCell(m_conn, 50, 0));
    EXPECT_EQ(Cursor(), 1901);
}

TEST_F(Ibm3270Clicks, ClicksPastThePageNeverReachTheLastField) {
    for (auto [col, row] : {std::pair{0, 24}, std::pair{80, 23}, std::pair{10, 30}, std::pair{0, 899}}) {
        EXPECT_FALSE(ClickOnCell(m_conn, col, row)) << col << "," << row;
        EXPECT_EQ(Cursor(), 5);
    }
    struct_selection s;
    EXPECT_FALSE(SelectFieldAtCell(m_conn, 0, 24, &s));
    EXPECT_EQ(s.col1, SELECTION_NONE);
}

} // namespace
