/*
 * Tests what TransmitScreen, TransmitLine and SendSpecify put on the wire for page 0 of the
 * T27Station fixture. Each test sets cells with put, or directly, along with the cursor, the
 * transmit mark and the page mode, then calls a transmit and compares wire() with the expected
 * cells in EBCDIC followed by IAC EOR and, unless suppress go-ahead is on, IAC GA. Forms cases
 * depend on SetFormXmitToCursor to choose between sending up to the cursor and sending the whole
 * form.
 */
#include "t27_fixture.h"

using namespace t27test;

namespace {

class Transmit : public T27Station {
  protected:
    // The page's cells from..to-1 as they go out.
    std::string cellsOut(int from, int to) { return ebcdic(std::string(page(0)->screen + from, to - from)); }
};

TEST_F(Transmit, UnformattedPages) {
    struct Case {
        const char* name;
        int cursor;
        int mark;
        bool line;
        int from, to;
    };
    // A cursor of 2 * 80 + 5 = 165 sends cells 0 to 164, but a cursor of 0 sends all 1920 cells.
    const Case cases[] = {
        {"up to the cursor", 2 * 80 + 5, 0, false, 0, 165},
        {"cursor at 0 sends the whole page", 0, 0, false, 0, 1920},
        {"from the mark to the cursor", 300, 100, false, 100, 300},
        {"mark after the cursor sends to the page end", 50, 100, false, 100, 1920},
        {"line from column 0 sends the row", 3 * 80, 0, true, 240, 320},
        {"line up to the cursor", 3 * 80 + 10, 0, true, 240, 250},
    };
    // The repeating a to z pattern makes every slice distinct, so an off-by-one range produces a
    // different message.
    for (int i = 0; i < 1920; ++i)
        page(0)->screen[i] = static_cast<char>('a' + i % 26);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        page(0)->cursor = static_cast<short>(c.cursor);
        page(0)->xmitStart = static_cast<short>(c.mark);
        EXPECT_EQ(c.line ? TransmitLine(conn) : TransmitScreen(conn), 0);
        EXPECT_EQ(wire(), cellsOut(c.from, c.to) + EOR + GA);
        EXPECT_EQ(page(0)->xmitLineOnly, 0);
        EXPECT_EQ(page(0)->xmitStart, c.mark) << "a transmit keeps the mark";
    }
}

TEST_F(Transmit, FormsPages) {
    struct Case {
        const char* name;
        bool wholeForm;
        int cursor;
        std::string message;
    };
    // Name: US Smith RS, then a second field on row 1.
    put(0, "Name:" + US + "Smith" + RS);
    put(80, "City:" + US + "Bern" + RS);
    page(0)->mode = PAGE_FORMS_US;
    // Name: fills cells 0 to 4, US is at 5, Smith at 6 to 10 and RS at 11, so a cursor of 10 sends
    // Smit. Cell 85 is the US of the City field.
    const Case cases[] = {
        {"to the cursor inside the field", false, 10, "Smit"},
        {"to the cursor on the RS", false, 11, "Smith"},
        {"whole form", true, 10, "SmithBern"},
        {"to the cursor on the next field's US", false, 85, "Smith"},
        {"cursor before the first field sends the whole form", false, 2, "SmithBern"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetFormXmitToCursor(conn, c.wholeForm ? 0 : 1);
        page(0)->cursor = static_cast<short>(c.cursor);
        TransmitScreen(conn);
        EXPECT_EQ(wire(), ebcdic(c.message) + EOR + GA);
    }
}

TEST_F(Transmit, FormsLineAndFieldKinds) {
    // Text after GS and FS counts as field text, just as text after US does.
    put(0, "a" + US + "one" + RS + GS + "two" + RS + FS + "three" + RS);
    put(80, US + "four" + RS);
    page(0)->mode = PAGE_FORMS_US;
    SetFormXmitToCursor(conn, 0);
    page(0)->cursor = 2;
    TransmitScreen(conn);
    EXPECT_EQ(wire(), ebcdic("onetwothreefour") + EOR + GA);
    page(0)->cursor = 81;
    TransmitLine(conn);
    EXPECT_EQ(wire(), ebcdic("four") + EOR + GA);
}

TEST_F(Transmit, WholeFormKeepsAFieldThatRunsToThePageEnd) {
    // The field has no closing RS; it ends at cell 1919.
    put(1915, US + "WXYZ");
    page(0)->mode = PAGE_FORMS_US;
    TransmitScreen(conn);
    EXPECT_EQ(wire(), ebcdic("WXYZ") + EOR + GA);
}

TEST_F(Transmit, MessageStopsAtEtxAndNul) {
    put(0, "ab\x03"
           "cd");
    page(0)->cursor = 5;
    TransmitScreen(conn);
    EXPECT_EQ(wire(), ebcdic("ab") + EOR + GA);

    em_init_page(page(0));
    put(0, US + std::string("ab\0cd", 5) + RS);
    page(0)->mode = PAGE_FORMS_US;
    TransmitScreen(conn);
    EXPECT_EQ(wire(), ebcdic("ab") + EOR + GA);
}

TEST_F(Transmit, DataBytes255AreDoubled) {
    put(0, "a\xff"
           "b");
    page(0)->cursor = 3;
    TransmitScreen(conn);
    // 'a' and 'b' become 0x81 and 0x82, and the data byte 0xFF is doubled so it is not read as
    // telnet IAC.
    EXPECT_EQ(wire(), std::string("\x81\xff\xff\x82", 4) + EOR + GA);
}

TEST_F(Transmit, NoGoAheadWhenSuppressGoAheadIsOn) {
    TelnetBuffer(slot)->optionFlags[TELOPT_SGA] |= TOF_LOCAL_ON;
    put(0, "x");
    page(0)->cursor = 1;
    TransmitScreen(conn);
    EXPECT_EQ(wire(), ebcdic("x") + EOR);
}

TEST_F(Transmit, TransmitTurnsReceiveModeOnForTheShownPage) {
    SelectPage(slot, 3);
    st->determinedPage = 0;
    put(0, "p");
    TransmitScreen(conn);
    // determinedPage is the shown page plus one: page 3 gives 4.
    EXPECT_EQ(st->determinedPage, 4);
}

TEST_F(Transmit, SpecifyReportsTheCursor) {
    struct Case {
        int cursor;
        std::string report;
    };
    // Each coordinate is sent as its value plus 32: column 79 gives 'o' and row 1 gives '!'.
    const Case cases[] = {
        {0, std::string("\x27\x7f\x40\x40", 4)},
        {159, "\x27\x7f" + ebcdic("o!")},
    };
    for (const auto& c : cases) {
        st->determinedPage = 0;
        page(0)->cursor = static_cast<short>(c.cursor);
        SendSpecify(conn);
        EXPECT_EQ(wire(), c.report + EOR);
        EXPECT_EQ(st->determinedPage, 1);
    }
}

TEST_F(Transmit, SendFailureIsReported) {
    ::close(conn->sock);
    conn->sock = INVALID_SOCKET;
    put(0, "x");
    page(0)->cursor = 1;
    // A failed send gives a nonzero code above 20000, not 0.
    EXPECT_GT(TransmitScreen(conn), 20000);
}

} // namespace
