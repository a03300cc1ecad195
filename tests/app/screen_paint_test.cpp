// The painters' cells: in-band T27 codes and delimiter shapes, IBM attribute bytes, selection, active
// fields, cursor; and what the drawer puts on an image.
#include "screen_paint.h"

#include "gui_convert.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Each attribute index gets its own fore and back by adding i, so an expectation identifies the
// index it came from; for example, index 16 is fore RGB(26,200,10) on back RGB(116,20,30). The
// special colours are all distinct from these and from each other.
struct_paint_colors TestColors() {
    struct_paint_colors c{};
    for (int i = 0; i < ATTR_COLORS; ++i) {
        c.attrFore[i] = RGB(10 + i, 200, 10);
        c.attrBack[i] = RGB(100 + i, 20, 30);
    }
    c.secure = RGB(1, 2, 3);
    c.selectFore = RGB(4, 5, 6);
    c.selectBack = RGB(7, 8, 9);
    c.statusFore = RGB(11, 12, 13);
    c.statusBack = RGB(14, 15, 16);
    c.activeFore = RGB(17, 18, 19);
    c.activeBack = RGB(20, 21, 22);
    c.uninit = RGB(23, 24, 25);
    return c;
}

class PainterTest : public ::testing::Test {
  protected:
    // Every test starts from a blank 24×80 screen, an 80-space status line with a NUL at 80, zero
    // field words, and the cursor at the last cell, 23*80+79 = 1919, with no cursor drawn.
    void SetUp() override {
        std::memset(screen, ' ', sizeof screen);
        std::memset(status, ' ', sizeof status);
        status[80] = 0;
        std::memset(words, 0, sizeof words);
        in.screen = screen;
        in.status = status;
        in.fieldWords = words;
        in.cursor = 23 * 80 + 79;
        in.drawCursor = false;
    }
    // Writes row-major into the flat buffer, so bytes past the end of a row continue on the next
    // row.
    void Put(int row, int column, const std::string& bytes) {
        std::memcpy(screen + row * 80 + column, bytes.data(), bytes.size());
    }
    COLORREF Fore(int a) const { return colors.attrFore[a]; }
    COLORREF Back(int a) const { return colors.attrBack[a]; }
    void ExpectCell(int row, int column, char ch, COLORREF fore, COLORREF back, const char* what) {
        const struct_paint_cell& cell = picture.At(row, column);
        // The cell's byte is compared with ch as a BYTE, so bytes at 0x80 and above compare as
        // unsigned values.
        EXPECT_EQ(cell.character, static_cast<BYTE>(ch)) << what << " at " << row << "," << column;
        EXPECT_EQ(cell.fore, fore) << what << " at " << row << "," << column;
        EXPECT_EQ(cell.back, back) << what << " at " << row << "," << column;
    }

    char screen[24 * 80];
    char status[81];
    // One word per screen cell; the 5250 painter reads the field length from the attribute cell's
    // entry (20 in the 5250 test).
    short words[24 * 80];
    struct_paint_input in;
    struct_paint_colors colors = TestColors();
    struct_screen_picture picture;
};

// Columns 2 to 5 (the code, the hidden "CD" and the end code) all take the secure colour on both
// sides, and the end code draws no shape. Columns 6 and 7 return to colour 0.
TEST_F(PainterTest, T27SecureFieldAndItsEnd) {
    Put(0, 0,
        std::string("AB\x19"
                    "CD\x1E"
                    "EF"));
    PaintT27Picture(in, colors, &picture);
    ExpectCell(0, 0, 'A', Fore(0), Back(0), "state 0");
    ExpectCell(0, 1, 'B', Fore(0), Back(0), "state 0");
    ExpectCell(0, 2, ' ', colors.secure, colors.secure, "secure code");
    ExpectCell(0, 3, ' ', colors.secure, colors.secure, "hidden");
    ExpectCell(0, 5, ' ', colors.secure, colors.secure, "RS of a secure field");
    EXPECT_EQ(picture.At(0, 5).shape, SHAPE_NONE);
    ExpectCell(0, 6, 'E', Fore(0), Back(0), "after the field");
    ExpectCell(0, 7, 'F', Fore(0), Back(0), "after the field");
}

// Each delimiter byte is checked for its shape; text after a field code takes colour 16, a further
// code shifts it to 17, and the code at column 8 keeps 17 for its own cell. After the final code
// at column 10 (a left triangle on colour-16 back) the text returns to colour 0.
TEST_F(PainterTest, T27DelimiterShapesAndAttributes) {
    Put(2, 0,
        std::string("\x1C"
                    "a\x1D"
                    "b\x1F"
                    "c\x0E"
                    "d\x17"
                    "e\x1E"
                    "f"));
    PaintT27Picture(in, colors, &picture);
    EXPECT_EQ(picture.At(2, 0).shape, SHAPE_DIAMOND);
    ExpectCell(2, 1, 'a', Fore(16), Back(16), "field");
    EXPECT_EQ(picture.At(2, 2).shape, SHAPE_UP_TRIANGLE);
    EXPECT_EQ(picture.At(2, 4).shape, SHAPE_RIGHT_TRIANGLE);
    ExpectCell(2, 6, ' ', Fore(17), Back(17), "reverse code");
    ExpectCell(2, 7, 'd', Fore(17), Back(17), "reverse field");
    ExpectCell(2, 8, ' ', Fore(17), Back(17), "end of attributes keeps the old colours");
    ExpectCell(2, 9, 'e', Fore(16), Back(16), "field only");
    EXPECT_EQ(picture.At(2, 10).shape, SHAPE_LEFT_TRIANGLE);
    EXPECT_EQ(picture.At(2, 10).back, Back(16));
    ExpectCell(2, 11, 'f', Fore(0), Back(0), "after RS");
}

// With the cursor at column 15, between the code at 10 and the end at 30, cells 10 to 29 take the
// active colours and 31 does not. With the cursor at column 9, before the code, the same field
// shows only its ordinary colour 16.
TEST_F(PainterTest, T27ActiveFieldFollowsTheCursor) {
    Put(5, 10, "\x1F");
    Put(5, 30, "\x1E");
    in.cursor = 5 * 80 + 15;
    PaintT27Picture(in, colors, &picture);
    ExpectCell(5, 10, ' ', colors.activeFore, colors.activeBack, "delimiter of the active field");
    ExpectCell(5, 11, ' ', colors.activeFore, colors.activeBack, "active field");
    ExpectCell(5, 29, ' ', colors.activeFore, colors.activeBack, "active field");
    ExpectCell(5, 31, ' ', Fore(0), Back(0), "after the field");
    in.cursor = 5 * 80 + 9;
    PaintT27Picture(in, colors, &picture);
    ExpectCell(5, 11, ' ', Fore(16), Back(16), "cursor before the field");
}

// A field opened at row 3, column 70 and not closed colours row 4 when both rows are painted
// together. Painting row 4 alone starts in the plain state, so the same cell is colour 0.
TEST_F(PainterTest, T27FieldCarriesIntoTheNextRowOnlyWhenBothArePainted) {
    Put(3, 70, "\x1C");
    PaintT27Picture(in, colors, &picture);
    ExpectCell(4, 0, ' ', Fore(16), Back(16), "row 4 painted with row 3");
    in.firstRow = in.lastRow = 4;
    PaintT27Picture(in, colors, &picture);
    EXPECT_EQ(picture.firstRow, 4);
    EXPECT_EQ(picture.lastRow, 4);
    ExpectCell(4, 0, ' ', Fore(0), Back(0), "row 4 alone");
}

TEST_F(PainterTest, SelectionColoursExactlyItsBlock) {
    Put(2, 5, "SELECTED");
    // By the ordering shown in SelectionBounds, these values mean columns 5 to 10 on rows 2 to 3.
    // The loops check a ring one cell wider on every side, so any spill would show.
    in.selection = {10, 5, 2, 3};
    for (auto paint : {PaintT27Picture, Paint3270Picture}) {
        paint(in, colors, &picture);
        for (int row = 1; row <= 4; ++row)
            for (int column = 3; column <= 12; ++column) {
                bool inside = row >= 2 && row <= 3 && column >= 5 && column <= 10;
                EXPECT_EQ(picture.At(row, column).back, inside ? colors.selectBack : Back(0))
                    << row << "," << column;
            }
    }
    // The 5250 painter marks selected cells as inverted rather than giving them the selection back
    // colour.
    Paint5250Picture(in, colors, &picture);
    for (int row = 1; row <= 4; ++row)
        for (int column = 3; column <= 12; ++column) {
            bool inside = row >= 2 && row <= 3 && column >= 5 && column <= 10;
            EXPECT_EQ(picture.At(row, column).inverted != 0, inside) << row << "," << column;
        }
}

TEST_F(PainterTest, IbmAttributeBytes) {
    EXPECT_EQ(IbmAttributeState(0x80 | 0x42), PA_UNDERLINE);
    EXPECT_EQ(IbmAttributeState(0x80 | 0x02), PA_BLINK);
    EXPECT_EQ(IbmAttributeState(0x80 | 0x40), PA_REVERSE);
    EXPECT_EQ(IbmAttributeState(0x80 | 0x0C), PA_SECURE);
    EXPECT_EQ(IbmAttributeState(0x80 | 0x08 | 0x40), PA_BRIGHT | PA_REVERSE);

    // A zeroed screen gives NUL cells; the T27 paint is overwritten at once by the 3270 paint.
    std::memset(screen, 0, sizeof screen);
    Put(0, 0,
        std::string("\x88"
                    "BRIGHT\x8C"
                    "HIDDEN\xA0"
                    "x"));
    PaintT27Picture(in, colors, &picture); // not a T27 screen; only to show the painters differ
    Paint3270Picture(in, colors, &picture);
    // Attribute cells show blank in colour 0; "BRIGHT" takes colour 8; "HIDDEN" is fully secure,
    // and 'x' after the 0xA0 byte is plain.
    ExpectCell(0, 0, ' ', Fore(0), Back(0), "attribute cell");
    ExpectCell(0, 1, 'B', Fore(8), Back(8), "bright field");
    ExpectCell(0, 8, ' ', colors.secure, colors.secure, "non-display field");
    ExpectCell(0, 15, 'x', Fore(0), Back(0), "plain field");
    // Never-written cells of unattributed areas.
    ExpectCell(0, 16, ' ', Fore(0), colors.uninit, "NUL run");
    ExpectCell(1, 0, ' ', Fore(0), colors.uninit, "NUL run goes on across rows");
}

TEST_F(PainterTest, IbmPaintersStopAtTheScreen) {
    // A last row far past the screen is clamped to 23.
    in.lastRow = 5000; // a window or page far taller than the screen
    Paint3270Picture(in, colors, &picture);
    EXPECT_EQ(picture.lastRow, 23);
    // 60 rows of 80 cells is 4800, more than the 1920-cell buffer, so nothing is painted and
    // lastRow stays -1; the 5250 painter likewise reports not drawn.
    in.rows = 60; // more cells than a page can hold
    Paint3270Picture(in, colors, &picture);
    EXPECT_EQ(picture.lastRow, -1);
    Paint5250Picture(in, colors, &picture);
    EXPECT_FALSE(picture.drawn);
    in.rows = 24;
    in.fieldWords = nullptr;
    Paint5250Picture(in, colors, &picture);
    EXPECT_FALSE(picture.drawn) << "without a page buffer nothing is drawn";
}

// The attribute at (3,10) has a field length of 20 in its word, so the field covers columns 11 to
// 30. A cursor at 15 makes it active, while the field after the attribute at 40 stays plain. A
// cursor at 31 lies past position 30, so the field drops back to colour 0.
TEST_F(PainterTest, Ibm5250ActiveFieldAndUninitialisedAttribute) {
    Put(3, 10, std::string("\x80"));
    words[3 * 80 + 10] = 20;
    Put(3, 40, std::string("\xA0"));
    in.cursor = 3 * 80 + 15;
    Paint5250Picture(in, colors, &picture);
    EXPECT_EQ(picture.At(3, 10).back, colors.uninit);
    ExpectCell(3, 11, ' ', colors.activeFore, colors.activeBack, "field with the cursor");
    ExpectCell(3, 41, ' ', Fore(0), Back(0), "next field");
    in.cursor = 3 * 80 + 31; // past the field's 20 positions
    Paint5250Picture(in, colors, &picture);
    ExpectCell(3, 11, ' ', Fore(0), Back(0), "cursor outside the field");
}

// On paper, secure cells print black on white with no character; for the 5250 painter only the
// character is checked.
TEST_F(PainterTest, MonochromeHidesSecureCharacters) {
    Put(0, 0,
        std::string("\x19"
                    "PASSWORD"));
    in.monochrome = true;
    PaintT27Picture(in, colors, &picture);
    ExpectCell(0, 1, ' ', RGB(0, 0, 0), RGB(255, 255, 255), "T27 secure on paper");
    Put(0, 0,
        std::string("\x8C"
                    "PASSWORD"));
    Paint3270Picture(in, colors, &picture);
    ExpectCell(0, 1, ' ', RGB(0, 0, 0), RGB(255, 255, 255), "3270 secure on paper");
    Paint5250Picture(in, colors, &picture);
    EXPECT_EQ(picture.At(0, 1).character, ' ');
}

TEST_F(PainterTest, SelectedOrPrintedHiddenFieldsShowNoCharacter) {
    // Select All over a hidden field with text in it, in colour and on paper: every cell of the field
    // shows a blank, the selection start on its code included; the text around it shows.
    struct Case {
        const char* what;
        void (*paint)(const struct_paint_input&, const struct_paint_colors&, struct_screen_picture*);
        std::string row;
        int first, last; // the hidden cells
    } const cases[] = {
        {"T27", PaintT27Picture,
         "pw:\x19"
         "SECRET\x17"
         "ok",
         3, 10},
        {"3270", Paint3270Picture,
         "pw:\x8C"
         "SECRET\xA0"
         "ok",
         3, 10},
        {"5250", Paint5250Picture,
         "pw:\x8C"
         "SECRET\xA0"
         "ok",
         3, 10},
    };
    // Three painters, colour and paper, and a selection starting at column 0, on the code at 3, or
    // inside the field at 5. Cells 3 to 10 (both codes and SECRET) must be blank, 'o' at 11 must
    // show, and 'p' at 0 must show when the selection covers it.
    for (const Case& c : cases)
        for (bool mono : {false, true})
            for (int left : {0, 3, 5}) {
                SCOPED_TRACE(std::string(c.what) + (mono ? " on paper" : " in colour") + " from column " +
                             std::to_string(left));
                // The screen is blanked on each pass so no bytes carry over from the previous
                // painter's row.
                std::memset(screen, ' ', sizeof screen);
                Put(0, 0, c.row);
                in.monochrome = mono;
                in.selection = {left, 79, 0, 23};
                c.paint(in, colors, &picture);
                for (int column = c.first; column <= c.last; ++column)
                    EXPECT_EQ(picture.At(0, column).character, ' ') << column;
                EXPECT_EQ(picture.At(0, 11).character, 'o');
                if (left == 0) {
                    EXPECT_EQ(picture.At(0, 0).character, 'p');
                }
            }
}

// A byte draws as its Windows-1252 character, and every byte without one (control codes, DEL, the five
// unassigned C1 codes) as the blank the painters and the clipboard give it.
TEST(ScreenCharacters, BytesWithoutACharacterDrawAsBlanks) {
    const struct {
        BYTE byte;
        char16_t character;
    } cases[] = {{0x00, u' '},   {0x1F, u' '}, {0x41, u'A'},   {0x7E, u'~'},   {0x7F, u' '},
                 {0x80, 0x20AC}, {0x81, u' '}, {0x8D, u' '},   {0x8F, u' '},   {0x90, u' '},
                 {0x93, 0x201C}, {0x9D, u' '}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE9, 0x00E9}};
    // The cases include the C1 bytes that must be blank next to mapped bytes around them, so each
    // is checked through unicode().
    for (const auto& c : cases)
        EXPECT_EQ(ScreenCharacter(c.byte).unicode(), c.character) << int{c.byte};
}

TEST_F(PainterTest, CursorCellIsInverted) {
    // Only the cursor's own cell is inverted; its neighbour at column 8 is not.
    in.drawCursor = true;
    in.cursor = 2 * 80 + 7;
    PaintT27Picture(in, colors, &picture);
    EXPECT_TRUE(picture.At(2, 7).inverted);
    EXPECT_FALSE(picture.At(2, 8).inverted);
}

TEST(SelectionBounds, OrdersAndClampsTheEnds) {
    int l, t, r, b;
    // An empty selection gives false.
    EXPECT_FALSE(GetSelectionBounds({}, 24, &l, &t, &r, &b));
    // The ends arrive swapped on both axes and come back ordered: columns 5 to 10, rows 2 to 3.
    EXPECT_TRUE(GetSelectionBounds({10, 5, 3, 2}, 24, &l, &t, &r, &b));
    EXPECT_EQ(l, 5);
    EXPECT_EQ(r, 10);
    EXPECT_EQ(t, 2);
    EXPECT_EQ(b, 3);
    // Ends past the screen are clamped to column 79 and to row 23 of 24.
    EXPECT_TRUE(GetSelectionBounds({0, 500, 0, 500}, 24, &l, &t, &r, &b));
    EXPECT_EQ(r, 79);
    EXPECT_EQ(b, 23);
}

TEST(DelimiterShapes, Points) {
    int p[8];
    // For a 10×20 cell at (100,50) the diamond is top (105,50), left (100,60), bottom (105,70) and
    // right (109,60), so the right point sits at x + w - 1.
    DelimiterShapePoints(SHAPE_DIAMOND, 100, 50, 10, 20, p);
    EXPECT_EQ(std::vector<int>(p, p + 8), (std::vector<int>{105, 50, 100, 60, 105, 70, 109, 60}));
    // The right triangle is the left edge from (100,50) to (100,70) with its tip at (110,60).
    DelimiterShapePoints(SHAPE_RIGHT_TRIANGLE, 100, 50, 10, 20, p);
    EXPECT_EQ(std::vector<int>(p, p + 6), (std::vector<int>{100, 50, 100, 70, 110, 60}));
}

TEST_F(PainterTest, DrawnImageShowsCellsStatusAndShapes) {
    Put(0, 0,
        std::string("\x1F"
                    "X\x1E"));
    std::memcpy(status, "STATUS", 6);
    PaintT27Picture(in, colors, &picture);
    const int w = 10, h = 20, ox = 5, oy = 10;
    // Cells are 10×20 with offsets of 5 and 10. The magenta fill shows any pixel the drawer leaves
    // unpainted, so every colour check below also proves that the pixel was drawn.
    QImage image(ox * 2 + 80 * w, oy * 2 + 26 * h, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(16);
    {
        QPainter painter(&image);
        DrawScreenPicture(painter, picture, font, ox, oy, w, h);
    }
    auto pixel = [&](int x, int y) { return RefFromColor(image.pixelColor(x, y)); };
    EXPECT_EQ(pixel(ox + 5 * w + 1, oy + 3 * h + 1), Back(0)) << "a blank cell";
    EXPECT_EQ(pixel(ox + 2, oy + h / 2), kDelimiterFill) << "inside the US triangle";
    EXPECT_EQ(pixel(ox + w + 1, oy + 1), Back(16)) << "field cell background";
    // The status line is drawn on row 24, below the 24 screen rows.
    EXPECT_EQ(pixel(ox + 79 * w + 1, oy + 24 * h + 1), colors.statusBack) << "status line";
    EXPECT_EQ(pixel(1, 1), Back(0)) << "margin";
    EXPECT_EQ(pixel(ox + 80 * w + 2, oy + 5 * h), Back(0)) << "right margin";
    // Text pixels: some pixel in the X cell has the field's foreground.
    bool ink = false;
    // Scans cell (0,1) for any pixel that differs from the colour-16 back, which shows the X was
    // drawn without fixing its glyph shape.
    for (int y = oy; y < oy + h && !ink; ++y)
        for (int x = ox + w; x < ox + 2 * w; ++x)
            ink = ink || image.pixelColor(x, y) != ColorFromRef(Back(16));
    EXPECT_TRUE(ink) << "the X is drawn";
}

} // namespace
