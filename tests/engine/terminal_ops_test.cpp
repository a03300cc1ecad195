/*
 * Exercises T27 terminal operations on a station set up by the T27Station fixture: cursor
 * movement, tabbing over forms, line and screen editing, erasing, page stepping and key handling.
 * A few of the same calls are then checked on a 3270 station through the Ibm3270Test fixture.
 * Fixture helpers put text at cell offsets of a page, read rows and cells back, and capture what
 * went out on the wire. A page is 80 by 24 cells, 1920 in all; US, GS and RS bytes mark fields,
 * and the page's mode decides whether it is read as a form.
 */
#include "ibm3270_fixture.h"
#include "t27_fixture.h"

#include <vector>

using namespace t27test;

namespace {

class TerminalOps : public T27Station {
  protected:
    // A form on page 0: fields at 10, 100 and 1000 (US, GS, US), each followed by an RS.
    void makeForm() {
        // A US at cell 9 opens a field of cells 10-13, closed by the RS at 14. The GS field holds
        // 100-103 with its RS at 104, and the last US field holds 1000-1003 with its RS at 1004.
        put(0, "A:" + std::string(7, ' ') + US + "aaaa" + RS);
        put(99, GS + "bbbb" + RS);
        put(999, US + "cccc" + RS);
        page(0)->mode = PAGE_FORMS_US;
    }
};

TEST_F(TerminalOps, BackTabOnUnformattedPages) {
    // Tab stops fall every 8 columns: from 17 back to 16, from 16 to 8, and from 0 round to 1912,
    // the last stop on the page. Insert mode is switched off each time.
    const std::pair<int, int> cases[] = {{17, 16}, {16, 8}, {0, 1912}, {8, 0}, {1919, 1912}};
    for (auto [from, to] : cases) {
        page(0)->cursor = static_cast<short>(from);
        page(0)->insertMode = 1;
        BackTab(conn);
        EXPECT_EQ(page(0)->cursor, to) << from;
        EXPECT_EQ(page(0)->insertMode, 0);
    }
}

TEST_F(TerminalOps, BackTabOnForms) {
    makeForm();
    const std::pair<int, int> cases[] = {
        {1002, 103}, // third field to the last cell of the GS field
        {101, 10},   // GS field to the first field
        {12, 1000},  // first field wraps to the last
        {50, 10},    // protected area after the first field: that field
    };
    // GS fields are entered at their last cell (103 here), US fields at their first.
    for (auto [from, to] : cases) {
        page(0)->cursor = static_cast<short>(from);
        BackTab(conn);
        EXPECT_EQ(page(0)->cursor, to) << from;
    }
}

// An empty field (a US or GS right before a delimiter) cannot hold the cursor: Back-Tab passes over it to
// the field before.
TEST_F(TerminalOps, BackTabPassesEmptyFields) {
    struct Case {
        const char* name;
        std::string form;
        int from;
        int to;
    };
    // In the first form the cells are US 0, AA 1-2, RS 3, an empty field of US 4 and RS 5, then US
    // 6 and BB 7-8, so Back-Tab from 7 skips the empty field and lands on 1.
    const Case cases[] = {
        {"an empty US field", US + "AA" + RS + US + RS + US + "BB" + RS, 7, 1},
        {"an empty GS field", US + "AA" + RS + GS + RS + US + "BB" + RS, 7, 1},
        {"two empty fields", US + "AA" + RS + US + RS + GS + FS + US + "BB" + RS, 9, 1},
        {"from the first field round to the last", US + "AA" + RS + US + RS + US + "BB" + RS, 1, 7},
        {"from the protected area after an empty field", US + "AA" + RS + US + RS + "x" + US + "BB" + RS, 6,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        em_init_page(page(0));
        put(0, c.form);
        page(0)->mode = PAGE_FORMS_US;
        page(0)->cursor = static_cast<short>(c.from);
        BackTab(conn);
        EXPECT_EQ(page(0)->cursor, c.to);
    }
}

TEST_F(TerminalOps, TabAndHomeFindTheFields) {
    makeForm();
    page(0)->cursor = 12;
    // Tab from 12 enters the GS field at its last cell and switches the page mode to GS.
    EXPECT_EQ(DoTab(conn), 103);
    EXPECT_EQ(page(0)->mode, PAGE_FORMS_GS);
    EXPECT_EQ(DoTab(conn), 1000);
    EXPECT_EQ(DoTab(conn), 10) << "the search wraps round the page";
    page(0)->cursor = 500;
    // Home goes to the first field and sets receive mode 0; on an unformatted page it goes to cell
    // 0.
    EXPECT_EQ(HomeCursor(slot), 10);
    EXPECT_EQ(GetReceiveMode(slot), 0);
    em_init_page(page(0));
    page(0)->cursor = 500;
    EXPECT_EQ(HomeCursor(slot), 0);
}

TEST_F(TerminalOps, EndOfLine) {
    struct Case {
        std::string row;
        int column;
    };
    // The text is put on row 1 with the cursor at 81. End of Line goes to the cell after the last
    // non-blank, to column 0 on a blank row, and stays on the Z at column 79, where the row ends.
    const Case cases[] = {{"AB", 2}, {"", 0}, {std::string(79, ' ') + "Z", 79}, {"A  B", 4}};
    for (const auto& c : cases) {
        em_init_page(page(0));
        put(80, c.row);
        page(0)->cursor = 81;
        EXPECT_EQ(DoKey(slot, TF_END_OF_LINE), 0);
        EXPECT_EQ(page(0)->cursor, 80 + c.column) << c.row;
    }
    // In a form the line ends with the cursor's field.
    em_init_page(page(0));
    put(80, US + "ab  " + RS + "xyz");
    page(0)->mode = PAGE_FORMS_US;
    page(0)->cursor = 81;
    DoKey(slot, TF_END_OF_LINE);
    // With "US ab  RS xyz" at 80 the field is 81-84, so the cursor stops after 'b' at 83, not
    // after "xyz".
    EXPECT_EQ(page(0)->cursor, 83);
}

TEST_F(TerminalOps, StepPageWrapsAndSkipsPagesWithoutBuffer) {
    // SelectPage and page() count from 0 and GetPageNumber from 1; stepping forward past page 10
    // wraps to 1, and stepping back from 1 wraps to 10.
    SelectPage(slot, 9);
    StepPage(conn, 1);
    EXPECT_EQ(GetPageNumber(conn), 1);
    StepPage(conn, -1);
    EXPECT_EQ(GetPageNumber(conn), 10);
    EXPECT_EQ(conn->screenText, page(9)->screen);
    // With page 0's buffer freed and its index set to -1, StepPage skips that page and goes from
    // 10 to 2.
    free_buf(g_screenBufs, st->pageBuf[0]);
    st->pageBuf[0] = -1;
    StepPage(conn, 1);
    EXPECT_EQ(GetPageNumber(conn), 2);
}

TEST_F(TerminalOps, ScreenSizeLimit) {
    // 80 by 45 would need 3600 cells, so it is refused with 0 and the size stays 1920. 80 by 44
    // (3520 cells) is accepted, and a column count of 0 becomes 80.
    EXPECT_EQ(SetScreenSize(conn, 80, 45), 0);
    EXPECT_EQ(conn->screenSize, 1920);
    EXPECT_EQ(SetScreenSize(conn, 80, 44), 1);
    EXPECT_EQ(conn->screenSize, 3520);
    EXPECT_EQ(SetScreenSize(conn, 0, 30), 1);
    EXPECT_EQ(conn->cols, 80);
    EXPECT_EQ(conn->rows, 30);
}

TEST_F(TerminalOps, DeleteAndInsertLine) {
    put(0, "r0");
    put(80, "r1");
    put(160, "r2");
    put(1840, "last");
    page(0)->cursor = 85;
    // Cursor 85 is on row 1: Insert Line opens a blank row 1, pushes later rows down and drops row
    // 23. The result holds 80 in its upper 16 bits and 1920 in its lower.
    EXPECT_EQ(InsertLine(conn), (80 << 16) | 1920);
    EXPECT_EQ(row(1), padded(""));
    EXPECT_EQ(row(2), padded("r1"));
    EXPECT_EQ(row(23), padded(""));
    EXPECT_EQ(page(0)->cursor, 85);
    // Delete Line closes row 1 again and moves the cursor to the row's first cell, 80; both calls
    // leave receive mode at 0.
    EXPECT_EQ(DeleteLine(conn), (80 << 16) | 1920);
    EXPECT_EQ(row(1), padded("r1"));
    EXPECT_EQ(page(0)->cursor, 80);
    EXPECT_EQ(GetReceiveMode(slot), 0);

    // Forms pages keep their lines, but Delete Line still goes to local mode.
    makeForm();
    std::string before(page(0)->screen, 1920);
    SetReceiveMode(slot, 1);
    // On a forms page both calls return 1919 and change no cell.
    EXPECT_EQ(DeleteLine(conn), 1919);
    EXPECT_EQ(InsertLine(conn), 1919);
    EXPECT_EQ(std::string(page(0)->screen, 1920), before);
    EXPECT_EQ(GetReceiveMode(slot), 0);
}

TEST_F(TerminalOps, ClearAndBlankScreen) {
    makeForm();
    std::memcpy(page(0)->statusLine, "status", 6);
    SetReceiveMode(slot, 1);
    // On a form, Clear Screen blanks the field contents but keeps the delimiters and the protected
    // "A:". It moves the cursor to the first field, blanks the status line and sets receive mode
    // 0.
    EXPECT_EQ(ClearScreen(conn), 1920);
    EXPECT_EQ(GetReceiveMode(slot), 0);
    EXPECT_EQ(cells(9, 6), US + "    " + RS);
    EXPECT_EQ(cells(0, 2), "A:");
    EXPECT_EQ(page(0)->cursor, 10);
    EXPECT_EQ(std::string(page(0)->statusLine), std::string(80, ' '));

    makeForm();
    SetReceiveMode(slot, 1);
    // Blank Screen wipes every cell, drops forms mode, keeps receive mode 1 and returns 1919.
    EXPECT_EQ(BlankScreen(conn), 1919);
    EXPECT_EQ(GetReceiveMode(slot), 1);
    EXPECT_EQ(std::string(page(0)->screen, 1920), std::string(1920, ' '));
    EXPECT_EQ(page(0)->mode, PAGE_UNFORMATTED);
    EXPECT_EQ(page(0)->cursor, 0);
}

TEST_F(TerminalOps, EraseToEndOfFieldAndPage) {
    put(0, std::string(160, 'x'));
    page(0)->cursor = 70;
    // From cursor 70, erase to end of line blanks cells 70-79 and nothing on row 1.
    DoKey(slot, TF_ERASE_END_LINE);
    EXPECT_EQ(row(0), std::string(70, 'x') + std::string(10, ' '));
    EXPECT_EQ(row(1), std::string(80, 'x'));
    DoKey(slot, TF_ERASE_END_PAGE);
    EXPECT_EQ(row(1), padded(""));

    em_init_page(page(0));
    makeForm();
    page(0)->cursor = 102; // inside the GS field: erasing starts at its first cell
    EraseToEndOfField(conn);
    EXPECT_EQ(cells(99, 6), GS + "    " + RS);
    EXPECT_EQ(cells(10, 4), "aaaa");
    page(0)->cursor = 12;
    // From 12 in the first field, erase to end of page blanks the rest of that field and the later
    // fields' cells, but not the delimiters or "A:".
    EraseToEndOfPage(conn);
    EXPECT_EQ(cells(9, 6), US + "aa  " + RS);
    EXPECT_EQ(cells(999, 6), US + "    " + RS);
    EXPECT_EQ(cells(0, 2), "A:");
}

TEST_F(TerminalOps, FieldLookups) {
    makeForm();
    int kind = -1;
    // The start is the first cell of a US field and the last cell of a GS field, returned with the
    // field's kind. A delimiter (14) or a protected cell (50) gives -1, and the delimiter gives
    // kind 0.
    EXPECT_EQ(GetT27FieldStart(slot, 12, &kind), 10);
    EXPECT_EQ(kind, PAGE_FORMS_US);
    EXPECT_EQ(GetT27FieldStart(slot, 101, &kind), 103);
    EXPECT_EQ(kind, PAGE_FORMS_GS);
    EXPECT_EQ(GetT27FieldStart(slot, 14, &kind), -1);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(GetT27FieldStart(slot, 50, &kind), -1);
    // Column and row count from 1: column 13 of row 1 is cell 12, inside the field at 10. Column
    // 81 and row 25 lie off the page.
    EXPECT_EQ(FindFieldAtCell(conn, 13, 1), 10);
    EXPECT_EQ(FindFieldAtCell(conn, 81, 1), -1);
    EXPECT_EQ(FindFieldAtCell(conn, 1, 25), -1);
    // The field from 11 ends at its RS, 14. Past the last delimiter, and anywhere on an
    // unformatted page, the end is 1920.
    EXPECT_EQ(FindFieldEnd(conn, 11), 14);
    EXPECT_EQ(FindFieldEnd(conn, 1005), 1920);
    page(0)->mode = PAGE_UNFORMATTED;
    EXPECT_EQ(FindFieldEnd(conn, 11), 1920);
    EXPECT_EQ(GetT27FieldStart(slot, 12, &kind), -1);
}

TEST_F(TerminalOps, FormsModeOnAndOff) {
    put(5, GS + "abc" + RS);
    page(0)->insertMode = 1;
    // GS at 5 and RS at 9 make one GS field of cells 6-8, so forms mode puts the cursor on its
    // last cell, 8, and clears insert mode. A page without a field stays unformatted.
    SetFormsMode(conn, 1);
    EXPECT_EQ(page(0)->mode, PAGE_FORMS_GS);
    EXPECT_EQ(page(0)->cursor, 8);
    EXPECT_EQ(page(0)->insertMode, 0);
    SetFormsMode(conn, 0);
    EXPECT_EQ(page(0)->mode, PAGE_UNFORMATTED);
    EXPECT_EQ(page(0)->cursor, 0);
    em_init_page(page(0));
    SetFormsMode(conn, 1);
    EXPECT_EQ(page(0)->mode, PAGE_UNFORMATTED);
}

TEST_F(TerminalOps, AccessorsAndModes) {
    SetScreenCursor(slot, 100);
    EXPECT_EQ(GetScreenCursor(slot), 100);
    SetPagePos(conn, 5000); // outside the page: ignored
    EXPECT_EQ(GetScreenCursor(slot), 100);
    SetInsertMode(conn, 1);
    EXPECT_EQ(GetInsertMode(slot), 1);
    EXPECT_EQ(IsFormsMode(slot), 0);
    SetPageMode(slot, PAGE_FORMS_US);
    EXPECT_EQ(IsFormsMode(slot), 1);
    SelectPage(slot, 4);
    SetReceiveMode(slot, 1);
    // With page 4 selected, the receive mode reads back as 5 after being set to 1.
    EXPECT_EQ(GetReceiveMode(slot), 5);
    SetAutoflipToLocal(slot, 1);
    EXPECT_EQ(GetAutoflipToLocal(slot), 1);
    int column = -1, row = -1;
    // 165 = 2 * 80 + 5.
    SplitScreenPos(conn, 165, &column, &row);
    EXPECT_EQ(column, 5);
    EXPECT_EQ(row, 2);
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(IsFieldDelimiter(b), b >= 28 && b <= 31 ? 1 : 0);
    page(4)->screen[7] = T27_RS;
    EXPECT_EQ(em_check_for_end(page(4), 7), 1);
    EXPECT_EQ(em_check_for_end(page(4), 8), 0);
}

TEST_F(TerminalOps, DoKeyResults) {
    struct Case {
        int code;
        int result;
    };
    // Functions a T27 station does not offer answer 1 and send nothing.
    const Case cases[] = {{TF_ROLL_UP, 1}, {TF_ROLL_DOWN, 1}, {TF_HELP, 1}, {TF_PA01, 1}, {TF_FIELD_EXIT, 1},
                          {TF_RESET, 1},   {TF_HOME, 0},      {TF_NONE, 0}, {200, 0}};
    for (const auto& c : cases) {
        // Every DoKey call clears keyChangedScreen, whatever the key.
        conn->keyChangedScreen = 1;
        EXPECT_EQ(DoKey(slot, c.code), c.result) << c.code;
        EXPECT_EQ(conn->keyChangedScreen, 0);
        EXPECT_EQ(wire(), "") << c.code;
    }
    put(0, "go");
    page(0)->cursor = 2;
    // Transmit sends the page text up to the cursor in EBCDIC, followed by the EOR and GA bytes.
    EXPECT_EQ(DoKey(slot, TF_XMIT), 0);
    EXPECT_EQ(wire(), ebcdic("go") + EOR + GA);
    page(0)->cursor = 82;
    put(80, "ln");
    // Transmit Line sends only the cursor's row, "ln".
    EXPECT_EQ(DoKey(slot, TF_XMIT_LINE), 0);
    EXPECT_EQ(wire(), ebcdic("ln") + EOR + GA);
    DoKey(slot, TF_SPECIFY);
    EXPECT_EQ(wire(), "\x27\x7f" + ebcdic("\"!") + EOR);
}

} // namespace

namespace {

// On a 3270 station the operations act through the IBM screen routines.
class TerminalOpsIbm3270 : public ibm3270test::Ibm3270Test {};

TEST_F(TerminalOpsIbm3270, KeysAndTypingGoToTheIbmScreen) {
    // PA01 sends one byte and the IBM EOR bytes; the roll and field-exit keys return 1 and send
    // nothing.
    EXPECT_EQ(DoKey(m_conn->slot, TF_PA01), 0);
    EXPECT_EQ(Sent(), "\x6C" + ibm3270test::EOR_BYTES);
    EXPECT_EQ(DoKey(m_conn->slot, TF_ROLL_UP), 1);
    EXPECT_EQ(DoKey(m_conn->slot, TF_FIELD_EXIT), 1);
    EXPECT_EQ(Sent(), "");
    // Clear Screen returns 1919 on this station and Transmit Screen returns 0; the first byte sent
    // tells the two apart.
    EXPECT_EQ(ClearScreen(m_conn), 1919);
    EXPECT_EQ(Sent().substr(0, 1), "\x6D");
    EnterChar(m_conn, 'Q');
    EXPECT_EQ(Cell(0), 'Q');
    EXPECT_EQ(TransmitScreen(m_conn), 0);
    EXPECT_EQ(Sent().substr(0, 1), "\x7D");
    EXPECT_EQ(GetReceiveMode(m_conn->slot), 1) << "IBM keys leave the T27 receive state alone";
}

} // namespace
