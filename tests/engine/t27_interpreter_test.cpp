#include "t27_fixture.h"
#include "t27_page.h"

using namespace t27test;

namespace {

class Interpreter : public T27Station {};

struct CursorCase {
    const char* name;
    std::string record;
    int cursor;
    int mode;
};

TEST_F(Interpreter, CursorAndModeAfterOneRecord) {
    const CursorCase cases[] = {
        {"ESC W without fields stays unformatted", "AB" + ESC + "W", 0, PAGE_UNFORMATTED},
        {"cursor address 32 32 is home", "XYZ" + ESC + "\"  ", 0, PAGE_UNFORMATTED},
        {"cursor address o ! is row 1 column 79", ESC + "\"o!", 159, PAGE_UNFORMATTED},
        {"HT in the last eight cells wraps to 0", at(1915) + "\t", 0, PAGE_UNFORMATTED},
        {"HT goes to the next tab stop", at(17) + "\t", 24, PAGE_UNFORMATTED},
        {"BS from 0 goes to the last cell", "\b", 1919, PAGE_UNFORMATTED},
        {"LF from the last row goes to row 0", at(1905) + "\n", 65, PAGE_UNFORMATTED},
        {"CR LF counts as one new line", at(85) + "\r\n", 160, PAGE_UNFORMATTED},
        {"CR on the last row goes to 0", at(1900) + "\r", 0, PAGE_UNFORMATTED},
        {"DC3 from row 0 goes to the last row", at(5) + "\x13", 1845, PAGE_UNFORMATTED},
        {"forms on puts the cursor after the first US", "ab" + US + "cd" + RS + ESC + "W", 3, PAGE_FORMS_US},
        {"forms on with a GS field", "ab" + GS + "cd" + RS + ESC + "W", 3 + 1, PAGE_FORMS_GS},
        {"DC2 toggles forms off again", US + "cd" + RS + "\x12\x12", 0, PAGE_UNFORMATTED},
        {"ESC X leaves forms with the cursor at 0", US + "cd" + RS + ESC + "W" + ESC + "X", 0,
         PAGE_UNFORMATTED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        em_init_page(page(0));
        host(c.record);
        EXPECT_EQ(page(0)->cursor, c.cursor);
        EXPECT_EQ(page(0)->mode, c.mode);
    }
}

TEST_F(Interpreter, FormIsUnformattedAgainAfterARecordWithoutFormsOn) {
    host(US + "name" + RS + ESC + "W");
    EXPECT_EQ(page(0)->mode, PAGE_FORMS_US);
    host("x");
    EXPECT_EQ(page(0)->mode, PAGE_UNFORMATTED);
}

TEST_F(Interpreter, FullPagePlusOneWrapsToCellZero) {
    host(std::string(1920, 'a') + "Z");
    EXPECT_EQ(cells(0, 2), "Za");
    EXPECT_EQ(page(0)->cursor, 1);
}

TEST_F(Interpreter, DelimiterStoredInTheLastCellWrapsTheCursor) {
    host(at(1919) + US + "Q");
    EXPECT_EQ(cells(1919, 1), US);
    EXPECT_EQ(cells(0, 1), "Q");
}

TEST_F(Interpreter, FormsCharactersSkipToTheNextField) {
    put(0, "L:" + US + "    " + RS + "M:" + GS + "  " + RS);
    // Cursor on the RS: the character goes into the GS field after it.
    host(ESC + "W" + at(7) + "x");
    EXPECT_EQ(cells(0, 14), "L:" + US + "    " + RS + "M:" + GS + "x " + RS);
    // Forms codes are not stored while forms is on.
    host(ESC + "W" + "ab" + US + "c");
    EXPECT_EQ(cells(0, 8), "L:" + US + "abc " + RS);
}

TEST_F(Interpreter, FormsCharacterOnADelimiterGoesToTheNearestFieldRoundThePage) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::string>> rows;
        int cursor; // where the character arrives
        int lands;
        int mode;
    };
    const Case cases[] = {
        {"a GS field after the RS", {{0, US + "ab" + RS + "cd" + GS + "ef" + RS}}, 3, 7, PAGE_FORMS_GS},
        {"a US nearer than a GS", {{0, GS + "ab" + RS + US + "cd" + GS + RS}}, 3, 5, PAGE_FORMS_US},
        {"a GS nearer than a US", {{0, US + "ab" + RS + GS + "cd" + US + RS}}, 3, 5, PAGE_FORMS_GS},
        {"round the page to a field before the cursor",
         {{0, US + "ab" + RS}, {1000, RS}},
         1000,
         1,
         PAGE_FORMS_US},
        {"the cursor on a field start", {{0, "ab" + US + "cd" + RS}}, 2, 3, PAGE_FORMS_US},
        {"a field start in the last cell", {{0, "a" + RS}, {1919, GS}}, 1, 0, PAGE_FORMS_GS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        em_init_page(page(0));
        for (const auto& [at, text] : c.rows)
            put(at, text);
        host(ESC + "W" + at(c.cursor) + "x");
        EXPECT_EQ(cells(c.lands, 1), "x");
        EXPECT_EQ(page(0)->mode, c.mode);
    }
}

// A character that arrives on a delimiter goes into the next field with room, as HT finds it: an empty
// field in between keeps its closing delimiter, and the text lands in the field after it.
TEST_F(Interpreter, FormsCharacterPassesEmptyFields) {
    for (const std::string& empty : {US, GS}) {
        SCOPED_TRACE(empty == US ? "empty US field" : "empty GS field");
        host("\x0c" + US + "AB" + RS + empty + RS + US + "CD" + RS + ESC + "W" + at(3) + "XY");
        EXPECT_EQ(row(0), padded(US + "AB" + RS + empty + RS + US + "XY" + RS));
        EXPECT_EQ(page(0)->mode, PAGE_FORMS_US);
    }
    // With no field that has room the character is dropped and every delimiter stays.
    host("\x0c" + US + RS + GS + RS + ESC + "W" + at(1) + "Z");
    EXPECT_EQ(row(0), padded(US + RS + GS + RS));
}

TEST_F(Interpreter, FormFeedClearsFieldsOnlyInForms) {
    put(0, "L:" + US + "abc" + RS + "M:" + GS + "de" + FS + "f" + RS);
    host(ESC + "W" + "\x0c");
    EXPECT_EQ(cells(0, 15), "L:" + US + "   " + RS + "M:" + GS + "    " + RS);
    EXPECT_EQ(page(0)->cursor, 3);
    host("\x0c");
    EXPECT_EQ(row(0), padded(""));
}

TEST_F(Interpreter, HorizontalTabInFormsPassesEmptyFields) {
    put(0, US + RS + "x" + GS + "abc" + RS + US + "z");
    host(ESC + "W" + "\t");
    EXPECT_EQ(page(0)->cursor, 6); // last cell of the GS field
    EXPECT_EQ(page(0)->mode, PAGE_FORMS_GS);
}

TEST_F(Interpreter, EscapeOperandsUseTheirOwnTable) {
    // Raw EBCDIC: ESC '"' 0x96 0x4F puts the cursor at row 1 column 79.
    struct_host_record record{};
    const char raw[] = {0x27, 0x7F, static_cast<char>(0x96), 0x4F, static_cast<char>(0xC1)};
    std::memcpy(record.data, raw, sizeof raw);
    record.length = record.bytesLeft = sizeof raw;
    em_from_host(slot, &record);
    EXPECT_EQ(cells(159, 1), "A");
    EXPECT_EQ(record.bytesLeft, 0);
}

struct PageSelectCase {
    BYTE operand;
    int page;
};

TEST_F(Interpreter, PageSelectOperands) {
    const PageSelectCase cases[] = {{0x40, 0}, {0x4F, 1}, {0x5D, 9}};
    for (const auto& c : cases) {
        struct_host_record record{};
        const char raw[] = {0x27, 0x5B, static_cast<char>(c.operand), static_cast<char>(0xC8)}; // ESC $ n H
        std::memcpy(record.data, raw, sizeof raw);
        record.length = record.bytesLeft = sizeof raw;
        em_from_host(slot, &record);
        EXPECT_EQ(st->determinedPage, c.page + 1) << int(c.operand);
        EXPECT_EQ(page(c.page)->screen[0], 'H') << int(c.operand);
        EXPECT_EQ(st->currentPage, 0); // the shown page comes back at the end of the record
    }
    // Any other operand is consumed and ignored.
    host(ESC + "$" + "\x7f" + "Q");
    EXPECT_EQ(st->determinedPage, 10);
    EXPECT_EQ(std::string(page(9)->screen, 2), "HQ");
}

TEST_F(Interpreter, AutoflipEndsInLocalModeUnlessTheRecordHasDC1) {
    SetAutoflipToLocal(slot, 1);
    host("abc");
    EXPECT_EQ(GetReceiveMode(slot), 0);
    SetReceiveMode(slot, 1);
    host("abc\x11");
    EXPECT_EQ(GetReceiveMode(slot), 1);
}

TEST_F(Interpreter, DataForTheDeterminedPageLeaveTheShownPage) {
    SelectPage(slot, 2);
    host("data");
    EXPECT_EQ(st->currentPage, 2);
    EXPECT_EQ(std::string(page(0)->screen, 4), "data");
    host("more" + ESC + "&");
    EXPECT_EQ(st->currentPage, 0);
    EXPECT_EQ(conn->screenText, page(0)->screen);
}

// ESC 6 keeps the page that is shown when it arrives; the record's data keep going to the page written.
TEST_F(Interpreter, KeepPageKeepsThePageShown) {
    SelectPage(slot, 2);
    host("zero" + ESC + "6" + "more");
    EXPECT_EQ(st->currentPage, 2);
    EXPECT_EQ(std::string(page(0)->screen, 8), "zeromore");
    EXPECT_EQ(row(0), padded("")) << "the page the user looks at is not written";

    SelectPage(slot, 0);
    host(ESC + "$!" + "one" + ESC + "6" + "two");
    EXPECT_EQ(st->currentPage, 1);
    EXPECT_EQ(std::string(page(1)->screen, 6), "onetwo");
    EXPECT_EQ(page(1)->cursor, 6);
}

TEST_F(Interpreter, StatusLine) {
    struct Case {
        const char* name;
        std::string record;
        bool rewritten; // the status line became blanks and took the text
        std::string status;
        std::string after; // row 0 of the page
    };
    const Case cases[] = {
        {"S with a length", ESC + "RS05HELLO", true, "HELLO", ""},
        {"A at a column", ESC + "RAxx1003abc", true, std::string(16, ' ') + "abc", ""},
        {"bytes past the length are data", ESC + "RS02ABCD", true, "AB", "CD"},
        {"unprintable text becomes blanks", ESC + "RS03a\x01z", true, "a z", ""},
        {"ETX ends the text and the record", ESC + "RS05ab" + ETX + "cd", true, "ab", ""},
        {"C is consumed", ESC + "RCok", false, "", "ok"},
        {"T takes six bytes", ESC + "RT123456ok", false, "", "ok"},
        {"another byte is data", ESC + "RZok", false, "", "Zok"},
        // Host numbers beyond the status line never write outside it.
        {"length cut to the record", ESC + "RS50AB", true, "AB", ""},
        {"length cut to the line", ESC + "RS7?" + std::string(90, 'x'), true, std::string(80, 'x'),
         std::string(10, 'x')},
        {"column kept in the line", ESC + "RAxx6310QRS", true, std::string(79, ' ') + "Q", "RS"},
        {"negative length counts as 0", ESC + "RS0/AB", true, "", "AB"},
        {"negative column counts as 0", ESC + "RAxx!003AB", true, "AB", ""},
        {"length past the column end", ESC + "RAxx4F40" + std::string(40, 'y'), true,
         std::string(79, ' ') + "y", std::string(39, 'y')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        em_init_page(page(0));
        std::memset(page(0)->statusLine, '#', 80);
        st->recordDone = 0;
        host(c.record);
        EXPECT_EQ(std::string(page(0)->statusLine, 80),
                  c.rewritten ? padded(c.status) : std::string(80, '#'));
        EXPECT_EQ(page(0)->statusLine[80], 0);
        EXPECT_EQ(page(0)->insertMode, 0);
        EXPECT_EQ(row(0), padded(c.after));
    }
}

TEST_F(Interpreter, EtxEndsTheRecordAndDropsTheNextUntilNewData) {
    EXPECT_EQ(host("ab" + ETX + "cd"), 1);
    EXPECT_EQ(row(0), padded("ab"));
    EXPECT_EQ(st->recordDone, 1);
    EXPECT_EQ(host("zz"), 0);
    EXPECT_EQ(row(0), padded("ab"));
}

TEST_F(Interpreter, EraseToEndOfLineOrField) {
    put(0, std::string(80, 'a'));
    host(at(20) + ESC + "K");
    EXPECT_EQ(row(0), std::string(20, 'a') + std::string(60, ' '));
    EXPECT_EQ(page(0)->cursor, 20);

    put(80, "x" + GS + "abcdef" + RS + "yy");
    host(ESC + "W" + at(84) + ESC + "K");
    EXPECT_EQ(cells(80, 11), "x" + GS + "      " + RS + "yy");
}

// ESC J and ESC M act at the interpreter's cursor, not at the cursor the page had before the record.
TEST_F(Interpreter, EraseAndDeleteLineUseTheWorkingCursor) {
    put(0, "ABCDEFGH");
    put(80, "row1");
    put(160, "row2");
    host(at(4) + ESC + "J");
    EXPECT_EQ(row(0), padded("ABCD"));
    EXPECT_EQ(row(1), padded(""));
    EXPECT_EQ(page(0)->cursor, 4);

    put(80, "row1");
    put(160, "row2");
    host(at(85) + ESC + "M" + "X");
    EXPECT_EQ(row(1), padded("Xow2"));
    EXPECT_EQ(page(0)->cursor, 81);
    EXPECT_EQ(GetReceiveMode(slot), 0);
}

TEST_F(Interpreter, EraseToEndOfPageInForms) {
    put(0, US + "abc" + RS + "keep" + GS + "de" + RS);
    host(ESC + "W" + at(2) + ESC + "J");
    EXPECT_EQ(cells(0, 13), US + "a  " + RS + "keep" + GS + "  " + RS);
}

// Pages mixing text, bytes above 0x7F, stray control characters and delimiters at every alignment: erase
// to end of page and the next-field search must give what a plain cell-by-cell walk gives.
TEST_F(Interpreter, PageScansAgreeWithACellByCellWalkOnMixedPages) {
    const char alphabet[] = {'a',  ' ',  0x20,   0x7F,   char(0x80), char(0xC1), char(0xFF), 0x01,
                             0x00, 0x1C, T27_GS, T27_RS, T27_US,     'z',        'q',        '.'};
    const int size = 1920;
    unsigned seed = 12345;
    auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int round = 0; round < 60; ++round) {
        std::string before(size, 'x');
        // Long text runs between sparse controls, so word skips and their tails are both used.
        int density = round % 3 == 0 ? 4 : round % 3 == 1 ? 40 : 400;
        for (char& c : before)
            c = next() % density == 0 ? alphabet[next() % sizeof alphabet] : char('A' + next() % 26);
        int cursor = static_cast<int>(next() % size);
        std::memcpy(page(0)->screen, before.data(), size);
        page(0)->mode = PAGE_FORMS_US;
        page(0)->cursor = static_cast<short>(cursor);

        // The walk: the last US/GS/RS before the cursor says whether it is in a field.
        int kind = 0, opener = -1;
        for (int i = 0; i < cursor; ++i) {
            if (before[i] == T27_US || before[i] == T27_GS) kind = before[i], opener = i;
            if (before[i] == T27_RS) kind = 0, opener = -1;
        }
        if (before[cursor] == T27_RS) kind = 0, opener = -1;
        std::string expected = before;
        bool open = kind != 0;
        for (int i = kind == T27_GS ? opener + 1 : cursor; i < size; ++i) {
            char c = expected[i];
            if (c == T27_US || c == T27_GS)
                open = true;
            else if (c == T27_RS)
                open = false;
            else if (open)
                expected[i] = ' ';
        }
        em_erase_to_end_of_page(conn, page(0));
        ASSERT_EQ(std::string(page(0)->screen, size), expected) << "round " << round << " cursor " << cursor;

        // Next field from the cursor, round the page: a US/GS not followed by a delimiter.
        int want = -1;
        for (int n = 0, p = cursor; n < size && want < 0; ++n, p = (p + 1) % size) {
            char c = expected[p];
            char f = expected[(p + 1) % size];
            if ((c == T27_US || c == T27_GS) && !(f >= 0x1C && f <= 0x1F)) want = (p + 1) % size;
            if (want >= 0 && c == T27_GS)
                while (want + 1 < size && !(expected[want + 1] >= 0x1C && expected[want + 1] <= 0x1F))
                    ++want;
        }
        int got = -1;
        bool found = t27_next_field(page(0), size, cursor, &got);
        EXPECT_EQ(found, want >= 0) << "round " << round;
        if (found) {
            EXPECT_EQ(got, want) << "round " << round << " cursor " << cursor;
        }
    }
}

TEST_F(Interpreter, RowsSwapAndRotate) {
    put(0, "r0");
    put(80, "r1");
    put(1840, "last");
    host(at(3) + ESC + "<");
    EXPECT_EQ(row(0), padded("r1"));
    EXPECT_EQ(row(1), padded("r0"));
    EXPECT_EQ(page(0)->cursor, 83);
    host(at(3) + ESC + ">");
    EXPECT_EQ(row(23), padded("r1"));
    EXPECT_EQ(row(0), padded("last"));
    EXPECT_EQ(page(0)->cursor, 1843);
    host(ESC + "S");
    EXPECT_EQ(row(23), padded("last"));
    EXPECT_EQ(row(22), padded("r1"));
    host(ESC + "T");
    EXPECT_EQ(row(0), padded("last"));
}

TEST_F(Interpreter, TransmitMarkAndHostTransmitRequest) {
    host("hello" + ESC + "D" + "abc" + ESC + "(");
    EXPECT_EQ(page(0)->xmitStart, 5);
    // From the mark to the cursor, in EBCDIC, then IAC EOR and IAC GA.
    EXPECT_EQ(wire(), ebcdic("abc") + EOR + GA);
}

TEST_F(Interpreter, TransmitRequestSkippedForCandeEchoWhenAsked) {
    g_dontSendBackCande = 1;
    host("?+S" + ESC + "(");
    EXPECT_EQ(wire(), "");
    g_dontSendBackCande = 0;
    host("?+S" + ESC + "(");
    EXPECT_EQ(wire(), ebcdic("?+S?+S") + EOR + GA);
}

// A cursor placed after a delimiter in the last cell wraps to cell 0 and nothing is written past the page.
TEST_F(Interpreter, AfterADelimiterInTheLastCellIsCellZero) {
    struct Case {
        const char* name;
        std::string record;
        int cursor;
    };
    const Case cases[] = {
        {"forms on", ESC + "W", 0},
        {"DC4 in forms", ESC + "W" + at(40) + "\x14", 0},
        {"FF in forms", ESC + "W" + "\x0c", 0},
        {"stored character", ESC + "W" + at(1919) + "k", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        em_init_page(page(0));
        page(0)->screen[1919] = T27_US;
        page(0)->screen[1920] = '#';
        host(c.record);
        EXPECT_EQ(page(0)->cursor, c.cursor);
        EXPECT_EQ(page(0)->screen[1920], '#');
        EXPECT_EQ(page(0)->screen[1919], T27_US);
    }
    EXPECT_EQ(cells(0, 1), "k");
}

TEST_F(Interpreter, GsPageLeavesTheCursorBeforeTheNextRs) {
    put(0, GS + "abc" + RS + GS + "xy");
    host(ESC + "W");
    EXPECT_EQ(page(0)->mode, PAGE_FORMS_GS);
    EXPECT_EQ(page(0)->cursor, 3);
}

TEST_F(Interpreter, AlternateDelimitersBecomeFieldCodes) {
    st->altDelimiters = 1;
    put(0, "a[bc]d");
    // Both characters together, repeated, and in the page's last position: each becomes its own code.
    put(100, "]][[x][");
    put(1919, "]");
    host(ESC + "W");
    EXPECT_EQ(cells(0, 6), "a" + US + "bc" + RS + "d");
    EXPECT_EQ(cells(100, 7), RS + RS + US + US + "x" + RS + US);
    EXPECT_EQ(cells(1919, 1), RS);
    EXPECT_EQ(page(0)->cursor, 2);
}

// A record longer than the telnet client's area reaches the interpreter in pieces. It must leave the pages,
// the modes and the messages sent exactly as the same record short enough to come whole: NUL padding,
// which the interpreter ignores, makes it long.
class LongRecords : public T27Station {
  protected:
    struct Case {
        const char* name;
        std::string head; // before the padding
        std::string tail; // after it
        bool autoflip;
        // What the whole record gives: row 0, the page mode, receive mode, whether the record's own transmit
        // request sends (the same as a Transmit after it), and the text a Transmit sends.
        std::string row0;
        int mode;
        int receiveMode;
        bool request;
        std::string message;
    };
    struct Outcome {
        std::string row0;
        int mode;
        int cursor;
        int receiveMode;
        std::string sentByRequest; // what the record's own transmit request sent
        std::string transmitted;   // what a Transmit sends afterwards
    };

    // The record on the wire, IAC EOR at its end, handed to the telnet client in reads of `readSize` bytes.
    void fromWire(const std::string& record, size_t readSize) {
        std::string stream = record + EOR;
        for (size_t at = 0; at < stream.size(); at += readSize) {
            std::string read = stream.substr(at, readSize);
            int remaining = 0;
            while (!read.empty()) {
                ProcessFromHost(conn, read.data(), static_cast<int>(read.size()), &remaining);
                read = read.substr(0, static_cast<size_t>(remaining));
            }
        }
    }

    Outcome run(const Case& c, size_t padding, size_t readSize) {
        for (int n = 0; n < MAX_PAGES; ++n)
            if (page(n)) em_init_page(page(n));
        st->currentPage = 0;
        SetReceiveMode(slot, 1);
        SetAutoflipToLocal(slot, c.autoflip);
        wire();
        fromWire(ebcdic(c.head) + std::string(padding, '\0') + ebcdic(c.tail), readSize);
        Outcome o{row(0), current()->mode, current()->cursor, GetReceiveMode(slot), wire(), ""};
        TransmitScreen(conn);
        o.transmitted = wire();
        return o;
    }
};

TEST_F(LongRecords, PiecesOfARecordGiveWhatTheWholeRecordGives) {
    const std::string blanks5(5, ' ');
    const Case cases[] = {
        {"a form written into after the padding",
         "\x0c"
         "Name" +
             US + blanks5 + RS + "  " + US + blanks5 + RS + ESC + "W",
         at(5) + "ABCDEFGH", false, padded("Name" + US + "ABCDE" + RS + "  " + US + "FGH  " + RS),
         PAGE_FORMS_US, 1, false, "ABCDEFGH  "},
        {"a GS field entered at its end", "\x0c" + GS + "   " + RS + ESC + "W", "xy", false,
         padded(GS + "xy " + RS), PAGE_FORMS_GS, 1, false, "xy "},
        {"keep receive from the first piece",
         "\x11"
         "abc",
         "def", true, padded("abcdef"), PAGE_UNFORMATTED, 1, false, "abcdef"},
        {"a transmit request from the first piece", ESC + "(" + "abc", "def", false, padded("abcdef"),
         PAGE_UNFORMATTED, 1, true, "abcdef"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome whole = run(c, 0, 4096);
        EXPECT_EQ(whole.row0, c.row0);
        EXPECT_EQ(whole.mode, c.mode);
        EXPECT_EQ(whole.receiveMode, c.receiveMode);
        EXPECT_EQ(whole.transmitted.substr(0, c.message.size() + 2), ebcdic(c.message) + EOR);
        EXPECT_EQ(whole.sentByRequest, c.request ? whole.transmitted : "");
        // Padded to be cut when the area is full, at an ESC past the cut length, and into three pieces.
        for (size_t padding : {size_t{7460}, size_t{7500}, size_t{16000}})
            for (size_t readSize : {size_t{1000}, size_t{30000}}) {
                SCOPED_TRACE("padding " + std::to_string(padding) + ", reads of " + std::to_string(readSize));
                Outcome cut = run(c, padding, readSize);
                EXPECT_EQ(cut.row0, whole.row0);
                EXPECT_EQ(cut.mode, whole.mode);
                EXPECT_EQ(cut.cursor, whole.cursor);
                EXPECT_EQ(cut.receiveMode, whole.receiveMode);
                EXPECT_EQ(cut.sentByRequest, whole.sentByRequest);
                EXPECT_EQ(cut.transmitted, whole.transmitted);
            }
    }
}

TEST_F(Interpreter, IncompleteSequencesEndTheRecord) {
    const std::string records[] = {ESC,        ESC + "\"",  ESC + "\"a",    ESC + "$",   ESC + "R",
                                   ESC + "RS", ESC + "RS0", ESC + "RAxx12", ESC + "RT12"};
    for (const auto& r : records) {
        struct_host_record record{};
        std::string data = ebcdic("ok" + r);
        std::memcpy(record.data, data.data(), data.size());
        record.length = record.bytesLeft = static_cast<short>(data.size());
        em_init_page(page(0));
        em_from_host(slot, &record);
        EXPECT_EQ(record.bytesLeft, 0);
        EXPECT_EQ(row(0), padded("ok"));
        EXPECT_EQ(page(0)->cursor, 2);
    }
}

TEST_F(Interpreter, TracesByLevel) {
    conn->traceLevel = 4;
    conn->candeMode = 1;
    host("abc");
    std::string log = ReadLog();
    EXPECT_NE(log.find("VLEMHOST called with 3 bytes:"), std::string::npos);
    EXPECT_NE(log.find(":abc\n"), std::string::npos);
    EXPECT_NE(log.find("VLEMHOST (in hex)  3 bytes:"), std::string::npos);
    EXPECT_NE(log.find("in em_from_host, firstbyte=0 length=3 bytesleft=3"), std::string::npos);
    EXPECT_NE(log.find("CANDE editing of 3 bytes produced 9 bytes"), std::string::npos);
    EXPECT_NE(log.find("CANDE editing resulted in 9 bytes:"), std::string::npos);
}

TEST_F(Interpreter, RecordsArriveThroughTheTelnetClient) {
    std::string bytes = ebcdic("hi\xff") + "\xff" + EOR + ebcdic("next");
    std::vector<char> data(bytes.begin(), bytes.end());
    int remaining = 0;
    EXPECT_EQ(ProcessFromHost(conn, data.data(), static_cast<int>(data.size()), &remaining), 1);
    EXPECT_EQ(remaining, 4);
    EXPECT_EQ(cells(0, 3), "hi\xff");
}

} // namespace
