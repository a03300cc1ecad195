/*
 * Drives the T27 screen engine one keystroke at a time through EnterChar and DeleteChar on page 0
 * of the station fixture. Each test then checks the cursor, the changed cells and the returned
 * repaint span. Unformatted pages come first, then the field modes PAGE_FORMS_GS and
 * PAGE_FORMS_US. In those modes cells outside fields and the field marks themselves take no input
 * and make the engine repaint the page.
 */
#include "t27_fixture.h"

using namespace t27test;

namespace {

class Typing : public T27Station {
  protected:
    // Feeds each character of text to EnterChar in order and returns only the last call's result,
    // or 0 for an empty string.
    int type(const std::string& text) {
        int range = 0;
        for (char c : text)
            range = EnterChar(conn, static_cast<BYTE>(c));
        return range;
    }
    // Packs a cell span the way EnterChar reports it, first cell in the upper 16 bits: range(81,
    // 88) is 81 * 65536 + 88 = 5308504.
    static int range(int first, int last) { return (first << 16) | last; }
    // Equal to range(0, 1919), the span of every cell on a page of 24 rows of 80 cells.
    static constexpr int whole = 1919;
};

TEST_F(Typing, UnformattedText) {
    struct Case {
        const char* name;
        int cursor;
        bool insert;
        std::string before; // at the cursor's row start
        char key;
        int result;
        int cursorAfter;
        std::string rowAfter;
    };
    const Case cases[] = {
        {"overwrite", 81, false, "abc", 'X', range(81, 81), 82, "aXc"},
        {"overwrite a code repaints the page", 81, false, "a" + US + "c", 'X', whole, 82, "aXc"},
        {"insert moves the row right", 81, true, "abc", 'X', whole, 82, "aXbc"},
        {"backspace", 81, false, "abc", '\b', whole, 80, "abc"},
        {"rubout is backspace", 81, false, "abc", 127, whole, 80, "abc"},
        {"tab", 81, false, "abc", '\t', range(81, 88), 88, "abc"},
        {"return", 81, false, "abc", '\r', range(81, 160), 160, "abc"},
        {"line feed does nothing", 81, false, "abc", '\n', whole, 81, "abc"},
    };
    // Each case starts from a fresh page with before written at cell 80, so cursor 81 is the
    // second column of row 1. Tab from 81 stops at 88, the next multiple of 8, and Return stops at
    // 160, the start of row 2; both report the span they crossed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        em_init_page(page(0));
        put(80, c.before);
        page(0)->cursor = static_cast<short>(c.cursor);
        page(0)->insertMode = c.insert;
        // Receive mode is set before every key so the last check proves that each key, even one
        // that changes nothing, leaves it at 0.
        SetReceiveMode(slot, 1);
        EXPECT_EQ(EnterChar(conn, static_cast<BYTE>(c.key)), c.result);
        EXPECT_EQ(page(0)->cursor, c.cursorAfter);
        EXPECT_EQ(row(1), padded(c.rowAfter));
        EXPECT_EQ(GetReceiveMode(slot), 0) << "every key goes to local mode";
    }
}

TEST_F(Typing, UnformattedWraps) {
    // Typing in cell 1919 and a Tab from 1915 both wrap to cell 0, and Backspace at 0 goes back to
    // 1919. Return from 1900, on row 23 (which starts at 1840), also goes to 0.
    page(0)->cursor = 1919;
    type("z");
    EXPECT_EQ(page(0)->cursor, 0);
    page(0)->cursor = 1915;
    EXPECT_EQ(type("\t"), whole);
    EXPECT_EQ(page(0)->cursor, 0);
    page(0)->cursor = 0;
    type("\b");
    EXPECT_EQ(page(0)->cursor, 1919);
    page(0)->cursor = 1900;
    type("\r");
    EXPECT_EQ(page(0)->cursor, 0);
}

TEST_F(Typing, InsertInTheLastColumnOpensTheNextRow) {
    // Row 3 is filled up to column 78 and the cursor is in its last column, cell 319. Inserting X
    // fills that column, shifts row 4 right by one cell and moves the cursor to 320, the first
    // cell of row 4.
    put(3 * 80 + 70, "123456789");
    put(4 * 80, "abcdef");
    page(0)->cursor = 3 * 80 + 79;
    page(0)->insertMode = 1;
    type("X");
    EXPECT_EQ(row(3), std::string(70, ' ') + "123456789X");
    EXPECT_EQ(row(4), padded(" abcdef"));
    EXPECT_EQ(page(0)->cursor, 4 * 80);
}

TEST_F(Typing, GsFieldEntersAtItsRightEnd) {
    // Cell 1 holds GS and cells 2 to 6 hold ABCDE, so 6 is the field's last cell. Typing there
    // drops A off the left, shifts the rest one cell left and writes F at 6, repainting only the
    // field. Typing anywhere else in the field changes nothing and returns whole.
    put(0, "x" + GS + "ABCDE" + RS);
    page(0)->mode = PAGE_FORMS_GS;
    page(0)->cursor = 6;
    EXPECT_EQ(type("F"), range(2, 6));
    EXPECT_EQ(cells(2, 5), "BCDEF");
    EXPECT_EQ(page(0)->cursor, 6);
    page(0)->cursor = 2;
    EXPECT_EQ(type("G"), whole);
    EXPECT_EQ(cells(2, 5), "BCDEF");
}

// A GS field that runs to the page end ends at the last cell, so it takes characters there.
TEST_F(Typing, GsFieldAtThePageEndTakesCharacters) {
    // The field fills cells 1916 to 1919 with no closing RS, yet typing at 1919 still shifts it
    // left.
    put(1915, GS + "ABCD");
    page(0)->mode = PAGE_FORMS_GS;
    page(0)->cursor = 1919;
    type("E");
    EXPECT_EQ(cells(1916, 4), "BCDE");
}

TEST_F(Typing, UsFieldOverwriteAdvancesToTheNextField) {
    // Fields are cells 1 to 2 and 6 to 7, with RS at 3 and 8 and a plain cell 4 between. Filling a
    // field's last cell moves the cursor to the next field's first cell, and after the last field
    // the search wraps round to cell 1.
    put(0, US + "AB" + RS + "-" + US + "CD" + RS);
    page(0)->mode = PAGE_FORMS_US;
    page(0)->cursor = 2;
    EXPECT_EQ(type("x"), range(2, 2));
    EXPECT_EQ(cells(1, 2), "Ax");
    EXPECT_EQ(page(0)->cursor, 6);
    type("yz");
    EXPECT_EQ(cells(6, 2), "yz");
    EXPECT_EQ(page(0)->cursor, 1) << "from the last field to the first";
}

// An RS in the last cell sends the field search round to cell 0.
TEST_F(Typing, RsInTheLastCellSearchesFromCellZero) {
    // The second field is cells 1916 to 1917 with RS at 1918. Once it fills, the search finds no
    // field before the page end and wraps to the field at cell 1; the second layout, with the RS
    // in cell 1919, ends the same way.
    put(0, US + "first" + RS);
    put(1915, US + "ab" + RS);
    page(0)->mode = PAGE_FORMS_US;
    page(0)->cursor = 1917;
    type("Z");
    EXPECT_EQ(cells(1916, 2), "aZ");
    EXPECT_EQ(page(0)->cursor, 1);
    put(1915, US + "abc" + RS);
    page(0)->cursor = 1918;
    type("Q");
    EXPECT_EQ(page(0)->cursor, 1);
}

TEST_F(Typing, UsFieldInsertPushesTextOnward) {
    // First field cells 1 to 3, second field cells 6 to 8. In insert mode a key at cell 1 shifts
    // that field right by one, dropping C, and repaints only range(1, 3).
    put(0, US + "ABC" + RS + US + "xyz" + RS);
    page(0)->mode = PAGE_FORMS_US;
    page(0)->insertMode = 1;
    page(0)->cursor = 1;
    EXPECT_EQ(type("1"), range(1, 3));
    EXPECT_EQ(cells(1, 3), "1AB");
    EXPECT_EQ(page(0)->cursor, 2);
    page(0)->cursor = 3;
    // The field is full: the text moves on into the next field, which opens a blank at its start.
    EXPECT_EQ(type("2"), range(6, 8));
    EXPECT_EQ(cells(0, 10), US + "1A2" + RS + US + " xy" + RS);
    EXPECT_EQ(page(0)->cursor, 6);
}

// When the field search comes round to the field the text is leaving, there is no other field to flow
// into: the typed character stays and the field is not shifted.
TEST_F(Typing, UsFieldInsertAtTheEndOfTheOnlyFieldKeepsTheCharacter) {
    // Cell 5 holds US and the field is cells 6 to 10, so E lands in the blank cell 10 in both
    // layouts.
    for (const std::string& after : {std::string("end"), US + RS + "end"}) {
        SCOPED_TRACE(after.size() == 3 ? "one field" : "the other field empty");
        em_init_page(page(0));
        put(0, "Name:" + US + "ABCD " + RS + after);
        page(0)->mode = PAGE_FORMS_US;
        page(0)->insertMode = 1;
        page(0)->cursor = 10;
        EXPECT_EQ(type("E"), range(10, 10));
        EXPECT_EQ(cells(0, 12 + after.size()), "Name:" + US + "ABCDE" + RS + after);
        EXPECT_EQ(page(0)->cursor, 6) << "the search goes on to the field's start";
    }
}

TEST_F(Typing, ProtectedCellsAndDelimitersTakeNothing) {
    put(0, "label" + US + "ab" + RS + "prot" + US + "cd" + RS);
    page(0)->mode = PAGE_FORMS_US;
    // Snapshot of the first 20 cells. Cursors 2 and 10 lie outside any field and 5 is on the US
    // cell. keyChangedScreen is cleared before each key so the flag is checked for each key on its
    // own.
    std::string before(page(0)->screen, 20);
    for (int cursor : {2, 10, 5}) {
        page(0)->cursor = static_cast<short>(cursor);
        conn->keyChangedScreen = 0;
        EXPECT_EQ(type("Z"), whole);
        EXPECT_EQ(conn->keyChangedScreen, 1);
    }
    EXPECT_EQ(std::string(page(0)->screen, 20), before);
}

TEST_F(Typing, SecureFieldRepaintsWhole) {
    // With the byte in cell 0 ahead of the GS, right-end entry still shifts the field to bcd, but
    // the result is whole instead of range(2, 4).
    put(0, "\x19" + GS + "abc" + RS);
    page(0)->mode = PAGE_FORMS_GS;
    page(0)->cursor = 4;
    EXPECT_EQ(type("d"), whole);
    EXPECT_EQ(cells(2, 3), "bcd");
}

TEST_F(Typing, FormsBackspaceTabReturn) {
    // Fields at cells 1 to 2 and 161 to 162. Tab goes to the next field start, 161. Return from
    // there finds no field further down and wraps to cell 1.
    put(0, US + "AB" + RS);
    put(160, US + "CD" + RS);
    page(0)->mode = PAGE_FORMS_US;
    page(0)->cursor = 1;
    EXPECT_EQ(type("\b"), whole);
    EXPECT_EQ(page(0)->cursor, 1) << "backspace does not leave a field at its start";
    page(0)->cursor = 2;
    EXPECT_EQ(type("\b"), range(1, 2));
    EXPECT_EQ(page(0)->cursor, 1);
    type("\t");
    EXPECT_EQ(page(0)->cursor, 161);
    type("\r");
    EXPECT_EQ(page(0)->cursor, 1);
    // Return on the last row starts the search at cell 0.
    page(0)->cursor = 1900;
    type("\r");
    EXPECT_EQ(page(0)->cursor, 1);
}

TEST_F(Typing, DeleteCharacter) {
    // Unformatted: "abcdef" fills cells 80 to 85, and deleting at 81 closes the row up to "acdef"
    // with the cursor left in place.
    put(80, "abcdef");
    page(0)->cursor = 81;
    EXPECT_EQ(DeleteChar(conn), range(159, 160));
    EXPECT_EQ(row(1), padded("acdef"));
    EXPECT_EQ(page(0)->cursor, 81);

    em_init_page(page(0));
    // US field in cells 1 to 3, GS field in cells 6 to 8, RS in cell 4. Deleting in the US field
    // shifts the rest of it left and blanks its last cell. Deleting E at cell 7 in the GS field
    // instead moves D right into 7 and blanks cell 6, the field's first cell.
    put(0, US + "ABC" + RS + GS + "DEF" + RS);
    page(0)->mode = PAGE_FORMS_US;
    page(0)->cursor = 1;
    EXPECT_EQ(DeleteChar(conn), range(1, 3));
    EXPECT_EQ(cells(0, 5), US + "BC " + RS);
    EXPECT_EQ(page(0)->cursor, 1);
    page(0)->cursor = 7;
    EXPECT_EQ(DeleteChar(conn), range(7, 6));
    EXPECT_EQ(cells(5, 5), GS + " DF" + RS);
    page(0)->cursor = 4;
    EXPECT_EQ(DeleteChar(conn), whole) << "protected";
}

// Deleting in a US field that runs to the page end stops at the last cell.
TEST_F(Typing, DeleteCharacterStopsAtThePageEnd) {
    // The field runs from 1917 to 1919 with no closing mark. Cell 1920, one past the last page
    // cell, holds a marker that must survive, which proves the shift stops at 1919.
    put(1916, US + "ABC");
    page(0)->screen[1920] = '#';
    page(0)->mode = PAGE_FORMS_US;
    page(0)->cursor = 1917;
    EXPECT_EQ(DeleteChar(conn), range(1917, 1919));
    EXPECT_EQ(cells(1917, 3), "BC ");
    EXPECT_EQ(page(0)->screen[1920], '#');
}

// A delimiter under the cursor is never deleted: that would merge two fields.
TEST_F(Typing, DeleteCharacterKeepsDelimiters) {
    // Cell 3 holds FS inside the US field and cell 7 holds GS. Deleting at either returns whole,
    // and the first 12 cells stay byte for byte the same.
    put(0, US + "ab" + FS + "cd" + RS + GS + "ef" + RS);
    page(0)->mode = PAGE_FORMS_US;
    std::string before(page(0)->screen, 12);
    for (int cursor : {3, 7}) {
        page(0)->cursor = static_cast<short>(cursor);
        EXPECT_EQ(DeleteChar(conn), whole);
    }
    EXPECT_EQ(std::string(page(0)->screen, 12), before);
}

} // namespace
