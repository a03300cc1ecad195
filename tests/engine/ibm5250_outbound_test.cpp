// 5250 host records onto the screen: commands, Write To Display orders, fields and their words, the
// control character, the error line, Roll, Save and Restore, and positions the host gets wrong.
#include "ibm5250_fixture.h"

namespace {
using namespace ibm5250test;

// Adds nothing to Ibm5250Test: each test feeds host records through Host and checks the screen
// cells, the field words in ibmAttrs, the cursor and what the station sent back.
class Ibm5250Outbound : public Ibm5250Test {};

// The record is a bare 10-byte header whose length word is 0x000A and whose opcode is 0x0A. The
// station answers it with a header-only record carrying the same opcode and leaves the screen and
// cursor alone.
TEST_F(Ibm5250Outbound, CancelInviteIsAnsweredAndChangesNothingElse) {
    Host(WTD() + SBA(2, 2) + E("HELLO") + SBA(3, 10) + SF(FFW(0x40, 0x00), 0x20, 5) + IC(3, 11));
    std::string before = Screen();
    int cursor = Cursor();
    Wire();
    Host(B({0x00, 0x0A, 0x12, 0xA0, 0x00, 0x00, 0x04, 0x00, 0x00, 0x0A}));
    EXPECT_EQ(Sent(), std::vector<std::string>{Rec(0, 0x0A, "")});
    EXPECT_EQ(Screen(), before);
    EXPECT_EQ(Cursor(), cursor);
    // The same opcode with more bytes behind it is no Cancel Invite.
    Host(HostHeader(0x0A) + WTD());
    // With a Write To Display behind the header, the station writes no reply at all.
    EXPECT_TRUE(Sent().empty());
}

TEST_F(Ibm5250Outbound, WriteToDisplayPlacesTheCursor) {
    struct Case {
        const char* name;
        std::string orders;
        int cursor;
    } cases[] = {
        {"no field, no IC", SBA(1, 1) + E("TEXT"), 0},
        {"first input field",
         SBA(5, 10) + SF(FFW(0x40, 0x00), 0x20, 8) + SBA(7, 10) + SF(FFW(0x40, 0), 0x20, 4), P(5, 11)},
        {"IC wins", SBA(5, 10) + SF(FFW(0x40, 0x00), 0x20, 8) + IC(10, 20), P(10, 20)},
        {"output field only", SBA(5, 10) + SF("", 0x20, 8), 0},
    };
    // Clear Unit comes first, so each case starts without fields. "first input field" expects the
    // cursor on the first data position, one past the attribute: P(5, 11) = 4 * 80 + 10 = 330.
    // Without an input field or an IC, the cursor goes to 0.
    for (const Case& c : cases) {
        Host(ESC(0x40) + WTD(0x00, 0x18) + c.orders);
        EXPECT_EQ(Cursor(), c.cursor) << c.name;
        // Each write leaves no AID pending.
        EXPECT_EQ(State().aid, AID_NONE) << c.name;
    }
}

// The cases show the field word carrying the length in its low bits and flags above them. Signed
// numeric and field exit required both add 0x8000, zero fill 0xA000, blank fill 0xE000, and bypass
// and output-only 0x1000. Mandatory fill and the modified bit add nothing to the word.
TEST_F(Ibm5250Outbound, StartOfFieldGivesAttributeAndFieldWord) {
    struct Case {
        const char* name;
        std::string words;
        int attribute;
        int length;
        BYTE attr;
        unsigned short word;
    } cases[] = {
        {"plain input", FFW(0x40, 0x00), 0x20, 10, 0x80, 0x000A},
        {"signed numeric", FFW(0x47, 0x00), 0x20, 6, 0x90, 0x8006},
        {"right adjust, zero fill", FFW(0x40, 0x05), 0x20, 6, 0x80, 0xA006},
        {"right adjust, blank fill", FFW(0x40, 0x06), 0x20, 6, 0x80, 0xE006},
        {"mandatory fill is no adjustment", FFW(0x40, 0x07), 0x20, 6, 0x80, 0x0006},
        {"field exit required", FFW(0x40, 0x40), 0x20, 6, 0x80, 0x8006},
        {"bypass", FFW(0x60, 0x00), 0x20, 6, 0x80, 0x1006},
        {"modified and underscore combine", FFW(0x48, 0x00), 0x24, 6, 0xC3, 0x0006},
        {"modified and non-display", FFW(0x48, 0x00), 0x27, 6, 0x8D, 0x0006},
        {"control word skipped", FFW(0x40, 0x00) + B({0x81, 0x00}), 0x22, 6, 0x88, 0x0006},
        {"no format word: output only", "", 0x22, 6, 0xA8, 0x1006},
        {"control word alone: output only", B({0x81, 0x00}), 0x20, 6, 0xA0, 0x1006},
    };
    for (const Case& c : cases) {
        Host(ESC(0x40) + WTD() + SBA(3, 5) + SF(c.words, c.attribute, c.length));
        EXPECT_EQ(Cell(P(3, 5)), c.attr) << c.name;
        EXPECT_EQ(Word(P(3, 5)), c.word) << c.name;
        // The end attribute sits one past the data. For length 10 at column 5, data runs over
        // columns 6 to 15 and 0xA0 lands at column 16.
        EXPECT_EQ(Cell(P(3, 6 + c.length)), 0xA0) << c.name << ": the attribute that ends the field";
        // The write address is left on the first data position, just past the attribute.
        EXPECT_EQ(State().writeAddr, P(3, 6)) << c.name;
    }
}

TEST_F(Ibm5250Outbound, FieldLengthKeepsToItsBitsAndTheScreen) {
    // 0x1005: the 0x1000 bit is not the host's to set through the length.
    Host(WTD() + SBA(3, 5) + SF(FFW(0x40, 0x00), 0x20, 0x1005));
    // Only the length bits are kept, so the end attribute lands at column 5 + 1 + 5 = 11.
    EXPECT_EQ(Word(P(3, 5)), 0x0005);
    EXPECT_EQ(Cell(P(3, 11)), 0xA0);
    // A field near the end may not reach past the last position; its end attribute is not written anywhere.
    Host(ESC(0x40) + WTD() + SBA(24, 70) + SF(FFW(0x40, 0x00), 0x20, 50));
    // P(24, 70) is 1909, so the requested length of 50 is cut to 1919 - 1909 = 10 positions,
    // ending on the last cell.
    EXPECT_EQ(Word(P(24, 70)), 1919 - P(24, 70));
    // The cut end attribute does not wrap onto row 1.
    EXPECT_EQ(Text(0, 80), std::string(80, '\0'));
    Host(ESC(0x40) + WTD() + SBA(1, 1) + SF(FFW(0x40, 0x00), 0x20, 0x0FFF));
    // A field at position 0 with length 0x0FFF is cut to 1919, covering positions 1 through 1919.
    EXPECT_EQ(Word(0), 1919);
    // Typing into the field, then Erase to End of Field and Field Exit, stays on the screen.
    SetCursor(1);
    Type("ABC");
    ibm5250_field_exit(m_conn, Page());
    EXPECT_EQ(Text(1, 3), "ABC");
    // Field Exit on this screen-long field writes nothing into the last position.
    EXPECT_EQ(Cell(1919), 0);
}

// A field defined at a position inside a field defined before it on the same format ends that field: typed
// text goes to the new field, and the read finds it there.
TEST_F(Ibm5250Outbound, FieldInsideAnEarlierFieldEndsIt) {
    // Each earlier field is raw bytes: SBA, SF with format word 0x4000, attribute 0x24 and a
    // length. The second starts at P(2, 70) = 149 with length 30, so its data runs over 150 to 179
    // and crosses the new attribute at P(3, 12) = 171.
    struct Case {
        const char* name;
        std::string earlier;
    } cases[] = {
        {"cut to the end of the screen", B({0x11, 0x01, 0x0B, 0x1D, 0x40, 0x00, 0x24, 0xFF, 0xFF})},
        {"ending inside the new field", B({0x11, 0x02, 0x46, 0x1D, 0x40, 0x00, 0x24, 0x00, 0x1E})},
        {"after a header order", B({0x01, 0x00, 0x11, 0x02, 0x46, 0x1D, 0x40, 0x00, 0x24, 0x00, 0x1E})},
    };
    // Every record here carries the 10-byte header, so the three writes are separate records that
    // all build on one format.
    const std::string header = HostHeader();
    for (const Case& c : cases) {
        Host(ESC(0x40));
        Host(header + WTD() + c.earlier);
        Host(header + WTD() + SBA(3, 12) + SF(FFW(0x40, 0x00), 0x24, 20) + ESC(0x52) + B({0x00, 0x00}));
        SetCursor(P(3, 13));
        Type("TYPED");
        Key(IBM_KEY_ENTER);
        // Five characters typed from column 13 leave the cursor at column 18. Only the new field's
        // data is read back.
        EXPECT_EQ(Sent(), std::vector<std::string>{Rec(0, 0x03, B({3, 18, 0xF1, 0x11, 3, 13}) + E("TYPED"))})
            << c.name;
        // Typing on runs through the new field; nothing of the earlier field is left inside it.
        Type("ABCDEFGHIJKLMN");
        Key(IBM_KEY_ENTER);
        // Nineteen more characters fill columns 13 to 31 and put the cursor at column 32, the last
        // of the field's 20 positions.
        EXPECT_EQ(Sent(), std::vector<std::string>{Rec(
                              0, 0x03, B({3, 32, 0xF1, 0x11, 3, 13}) + E("TYPEDABCDEFGHIJKLMN"))})
            << c.name;
    }
}

TEST_F(Ibm5250Outbound, FieldRunningOverALaterFieldEndsBeforeIt) {
    // The input field at row 3 comes first; a field from row 1 whose length would run over it comes next.
    struct Case {
        const char* name;
        int length;
    } cases[] = {{"cut to the end of the screen", 0xFFFF}, {"ending inside the later field", 170}};
    const std::string header = HostHeader();
    for (const Case& c : cases) {
        Host(ESC(0x40));
        Host(header + WTD() + SBA(3, 12) + SF(FFW(0x40, 0x00), 0x24, 20));
        Host(header + WTD() + SBA(1, 11) + SF(FFW(0x40, 0x00), 0x24, c.length) + ESC(0x52) + B({0x00, 0x00}));
        // The row 1 field is cut just before the later attribute: 171 - 10 - 1 = 160 data
        // positions, from 11 to 170.
        EXPECT_EQ(Word(P(1, 11)) & IBM_FW_LENGTH, P(3, 12) - P(1, 11) - 1) << c.name;
        // The later field keeps its full length of 20.
        EXPECT_EQ(Word(P(3, 12)) & IBM_FW_LENGTH, 20) << c.name;
        SetCursor(P(3, 13));
        Type("TYPED");
        Key(IBM_KEY_ENTER);
        EXPECT_EQ(Sent(), std::vector<std::string>{Rec(0, 0x03, B({3, 18, 0xF1, 0x11, 3, 13}) + E("TYPED"))})
            << c.name;
    }
}

TEST_F(Ibm5250Outbound, AttributeConversions) {
    struct Case {
        BYTE host;
        BYTE screen;
    } cases[] = {
        {0x20, 0x80}, {0x27, 0x8C}, {0x22, 0x88}, {0x24, 0xC2}, {0x25, 0xC0},
        {0x2A, 0x8A}, {0x21, 0xC0}, {0x28, 0x82}, {0x30, 0x80}, {0x2F, 0x8C},
    };
    // The mapping is not one to one: host 0x21 and 0x25 both give 0xC0, and 0x30 gives the same as
    // 0x20. The way back therefore sends 0xC0 as 0x21.
    for (const Case& c : cases)
        EXPECT_EQ(ibm5250_attr_from_host(c.host), c.screen) << std::hex << int(c.host);
    // And back, as Read Screen and the field bodies send attributes.
    struct Back {
        BYTE screen;
        BYTE host;
    } back[] = {{0x80, 0x20}, {0x8C, 0x27}, {0x88, 0x22}, {0xC2, 0x24}, {0xC0, 0x21},
                {0x8A, 0x2A}, {0xA1, 0x20}, {0xCA, 0x26}, {0x9C, 0x27}};
    for (const Back& c : back)
        EXPECT_EQ(ibm_attr_to_5250(c.screen), c.host) << std::hex << int(c.screen);
}

TEST_F(Ibm5250Outbound, AttributeByteOutsideAFieldOrder) {
    // A bare 0x24 is written at row 2 column 1 over the attribute of a field marked modified. A
    // bare 0x22 is written at row 4, where no field starts.
    Host(WTD() + SBA(2, 1) + SF(FFW(0x48, 0x00), 0x20, 4) + SBA(2, 1) + B({0x24}) + SBA(4, 1) + B({0x22}));
    // Over an input field's attribute: stays unprotected (the modified bit is not kept).
    EXPECT_EQ(Cell(P(2, 1)), 0xC2);
    // The field's word and length survive the overwrite.
    EXPECT_EQ(Word(P(2, 1)), 4);
    // On a character: a protected attribute that starts no field.
    EXPECT_EQ(Cell(P(4, 1)), 0xA8);
    EXPECT_EQ(Word(P(4, 1)), 0);
    // A bare attribute byte advances the write address by one, like a character.
    EXPECT_EQ(State().writeAddr, P(4, 2));
}

TEST_F(Ibm5250Outbound, TextRepeatAddressAndPositionsOffTheScreen) {
    // Only two of the five characters fit, at 1918 and 1919.
    Host(WTD() + SBA(24, 79) + E("ABCDE"));
    EXPECT_EQ(Text(1918, 2), "AB");
    EXPECT_EQ(Text(0, 3), std::string(3, ' ')) << "text never wraps to the first row";
    struct Case {
        const char* name;
        std::string orders;
    } ignored[] = {
        {"SBA row 0", SBA(0, 5) + E("XY")},
        {"SBA row 25", SBA(25, 1) + E("XY")},
        {"SBA column 0", SBA(3, 0) + E("XY")},
        {"SBA column 81", SBA(3, 81) + E("XY")},
        {"RA to row 25", SBA(3, 1) + B({0x02, 25, 1, 0xE7})},
        {"RA before the address", SBA(3, 10) + B({0x02, 3, 5, 0xE7})},
        {"SF off the screen", SBA(0, 0) + SF(FFW(0x40, 0), 0x20, 5)},
    };
    // Every case clears the screen and moves to row 3. The bad order and all text behind it leave
    // the screen untouched. This includes a Repeat to Address whose end lies before the current
    // address.
    for (const Case& c : ignored) {
        Host(ESC(0x40) + WTD() + SBA(3, 1));
        Host(WTD() + c.orders);
        EXPECT_EQ(Screen(), std::string(1920, '\0')) << c.name;
    }
    // The valid IC sets the cursor. The two off-screen ones that follow are ignored.
    Host(WTD() + IC(3, 3) + IC(0, 1) + IC(25, 1));
    EXPECT_EQ(Cursor(), P(3, 3)) << "an IC off the screen leaves the cursor";
    // Repeat to Address includes its end address, so columns 75 to 80 get six copies. The Z after
    // it has no position left and does not wrap to cell 0.
    Host(ESC(0x40) + WTD() + SBA(24, 75) + B({0x02, 24, 80, 0xE7}) + E("Z"));
    EXPECT_EQ(Text(P(24, 75), 6), "XXXXXX");
    EXPECT_EQ(Cell(0), 0);
    // A Repeat to Address ending on the current address writes that one cell only.
    Host(WTD() + SBA(2, 1) + B({0x02, 2, 1, 0xC1}));
    EXPECT_EQ(Text(P(2, 1), 2), std::string("A\0", 2));
}

// The header's seventh to ninth bytes mask F17–F24, F9–F16 and F1–F8, bit 0 being the lowest key
// of each group. So 0x81 masks F17 and F24, 0x02 masks F10, and 0x05 masks F1 and F3. The fifth
// byte, 2, is the first read field.
TEST_F(Ibm5250Outbound, StartOfHeaderSetsReadFieldAndKeyMask) {
    Host(WTD() + SBA(2, 2) + SF(FFW(0x40, 0), 0x20, 3));
    ASSERT_EQ(Word(P(2, 2)), 3);
    Host(WTD() + B({0x01, 0x07, 0x00, 0x00, 0x02, 0x00, 0x81, 0x02, 0x05}));
    // A header marks the fields already on the screen as bypass (0x1000) while keeping their
    // length.
    EXPECT_EQ(Word(P(2, 2)), 0x1003) << "the old fields are bypassed";
    EXPECT_EQ(State().firstReadField, 2);
    std::vector<int> masked;
    for (int k = 0; k < 24; ++k)
        if (State().fkeyMask[k]) masked.push_back(k + 1);
    EXPECT_EQ(masked, (std::vector<int>{1, 3, 10, 17, 24}));
    // A short header changes neither.
    Host(WTD() + B({0x01, 0x03, 0x00, 0x00, 0x05}));
    EXPECT_EQ(State().firstReadField, 2);
    EXPECT_EQ(State().fkeyMask[2], 1);
}

TEST_F(Ibm5250Outbound, ControlCharacterResetsAndNullsFromItsHighBits) {
    // Field A modified, B not, and a protected field P that carries the modified bit.
    const int a = P(2, 1), b = P(3, 1), p = P(4, 1);
    auto screen = [&]() {
        Host(ESC(0x40) + WTD() + SBA(2, 1) + SF(FFW(0x48, 0), 0x20, 2) + E("AB") + SBA(3, 1) +
             SF(FFW(0x40, 0), 0x20, 2) + E("CD") + SBA(4, 1) + SF("", 0x20, 2) + E("EF"));
        // The protected field gets its modified bit only after the write, which no Start of Field
        // with an empty word gives it.
        MarkModified(p);
    };
    struct Case {
        int cc0;
        bool aModified, pModified;
        const char *aText, *bText;
    } cases[] = {
        {0x00, true, true, "AB", "CD"},    {0x20, true, true, "AB", "CD"},
        {0x40, false, true, "AB", "CD"},   {0x60, false, false, "AB", "CD"},
        {0x80, true, true, "\0\0", "CD"},  {0xA0, false, true, "\0\0", "\0\0"},
        {0xC0, false, true, "\0\0", "CD"}, {0xE0, false, false, "\0\0", "\0\0"},
        {0x07, true, true, "AB", "CD"}, // the low bits choose nothing
        {0x1F, true, true, "AB", "CD"},
    };
    // The table reads the top three bits of cc0. 0x40 resets the modified bit of input fields
    // only, and 0x60 also resets it on protected ones. 0x80 nulls modified input fields, 0xA0
    // nulls all input fields and resets, 0xC0 nulls and resets the modified ones, and 0xE0 does
    // all of it. 0x20 and the low bits change nothing here.
    for (const Case& c : cases) {
        screen();
        Host(WTD(c.cc0, 0x00));
        EXPECT_EQ((Cell(a) & IBM_ATTR_MODIFIED) != 0, c.aModified) << std::hex << c.cc0;
        EXPECT_EQ((Cell(p) & IBM_ATTR_MODIFIED) != 0, c.pModified) << std::hex << c.cc0;
        EXPECT_EQ(Text(a + 1, 2), std::string(c.aText, 2)) << std::hex << c.cc0;
        EXPECT_EQ(Text(b + 1, 2), std::string(c.bText, 2)) << std::hex << c.cc0;
        EXPECT_EQ(Text(p + 1, 2), "EF") << "output fields are never nulled";
    }
}

TEST_F(Ibm5250Outbound, WriteErrorCodeSavesTheLastRowOnceAndResetBringsItBack) {
    Host(WTD() + SBA(24, 1) + E("STATUS LINE"));
    std::string row = Text(P(24, 1), 80);
    // The message begins with attribute 0x22 in column 1, so its text starts at column 2. The row
    // 24 as it was before is saved.
    Host(ESC(0x21) + B({0x22}) + E("0010 FIRST MESSAGE") + B({0x20}));
    EXPECT_EQ(Text(P(24, 2), 18), "0010 FIRST MESSAGE");
    EXPECT_EQ(State().errorShown, 1);
    EXPECT_EQ(State().errorCode, 0x0010);
    // A second message parses its own code (the digits 9876 become 0x9876) but does not save row
    // 24 again. Reset therefore brings back the status line and not the first message.
    Host(ESC(0x21) + B({0x22}) + E("9876 SECOND"));
    EXPECT_EQ(Text(P(24, 2), 11), "9876 SECOND");
    EXPECT_EQ(State().errorCode, 0x9876);
    ibm5250_reset(m_conn, Page());
    EXPECT_EQ(Text(P(24, 1), 80), row);
    EXPECT_EQ(State().errorShown, 0);
    EXPECT_EQ(State().errorCode, 0);
    // Clear Unit forgets the saved row.
    Host(ESC(0x21) + E(" 1234"));
    Host(ESC(0x40));
    ibm5250_reset(m_conn, Page());
    EXPECT_EQ(Text(P(24, 1), 80), std::string(80, '\0'));
}

TEST_F(Ibm5250Outbound, RollMovesRowsInsideTheScreenOnly) {
    auto fill = [&]() {
        for (int r = 1; r <= 24; ++r)
            Put(P(r, 1), std::string(80, static_cast<char>('A' + r - 1)));
    };
    auto firsts = [&]() {
        std::string s;
        for (int r = 1; r <= 24; ++r)
            s += static_cast<char>(Cell(P(r, 1)));
        return s;
    };
    const std::string all = "ABCDEFGHIJKLMNOPQRSTUVWX";
    struct Case {
        int count, top, bottom;
        std::string rows;
    } cases[] = {
        {0x02, 3, 10, "ABEFGHIJIJKLMNOPQRSTUVWX"},
        {0x82, 3, 10, "ABCDCDEFGHKLMNOPQRSTUVWX"},
        {0x01, 22, 24, "ABCDEFGHIJKLMNOPQRSTUWXX"},
        {0x81, 1, 24, "AABCDEFGHIJKLMNOPQRSTUVW"},
        {0x01, 23, 25, all},
        {0x01, 0, 5, all},
        {0x00, 3, 10, all},
        {0x07, 3, 10, all},
        {0x01, 10, 3, all},
        {0x01, 5, 5, all},
    };
    for (const Case& c : cases) {
        fill();
        Host(ESC(0x23) + B({c.count, c.top, c.bottom}));
        EXPECT_EQ(firsts(), c.rows) << std::hex << c.count << " " << std::dec << c.top << "-" << c.bottom;
    }
}

TEST_F(Ibm5250Outbound, SaveAndRestoreScreenKeepFieldsAndInput) {
    Host(WTD() + SBA(5, 10) + E("USER") + SBA(5, 20) + SF(FFW(0x40, 0x00), 0x24, 10) + SBA(6, 20) +
         SF(FFW(0x40, 0x06), 0x27, 8) + SBA(7, 20) + SF(FFW(0x47, 0x00), 0x20, 5));
    Type("QUSER");
    std::string image = Screen();
    std::vector<unsigned short> words;
    for (int p = 0; p < 1920; ++p)
        words.push_back(Word(p));
    int cursor = Cursor();
    Wire();
    Host(ESC(0x02));
    std::vector<std::string> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    const std::string& reply = sent[0];
    ASSERT_GE(reply.size(), 10u + 4 + 1920);
    // Builds a record of the same body length only to compare the 10-byte header, which gives the
    // length and opcode 0x04.
    EXPECT_EQ(reply.substr(0, 10), Rec(0, 0x04, std::string(reply.size() - 10, 'x')).substr(0, 10));
    // The reply opens with ESC 0x12 (Restore Screen) and the cursor. The cursor is at 5, 26
    // because QUSER filled columns 21 to 25 of the field at column 20.
    EXPECT_EQ(reply.substr(10, 4), B({0x04, 0x12, 5, 26}));
    EXPECT_EQ(reply.substr(14, 1920), image);

    Host(ESC(0x40) + WTD() + SBA(1, 1) + E("ANOTHER SCREEN"));
    // The reply minus its header is itself a host record, so replaying it restores image, cursor
    // and every field word.
    Host(reply.substr(10));
    EXPECT_EQ(Screen(), image);
    EXPECT_EQ(Cursor(), cursor);
    for (int p = 0; p < 1920; ++p)
        ASSERT_EQ(Word(p), words[p]) << "field word at " << p;
    // The restored field still has its length: typing fills it and moves on to the next field.
    Type("ABCDE");
    EXPECT_EQ(Text(P(5, 21), 10), "QUSERABCDE");
    EXPECT_EQ(Cursor(), P(6, 21));
}

TEST_F(Ibm5250Outbound, RestoreScreenWithoutAFullImageClearsTheScreen) {
    Host(WTD() + SBA(1, 1) + E("TEXT"));
    // Five characters are far from a full image, so the screen is cleared. The cursor bytes still
    // take effect.
    Host(ESC(0x12) + B({3, 4}) + E("SHORT"));
    EXPECT_EQ(Screen(), std::string(1920, '\0'));
    EXPECT_EQ(Cursor(), P(3, 4));
    Host(ESC(0x12) + B({0, 0}));
    EXPECT_EQ(Cursor(), 0);
}

TEST_F(Ibm5250Outbound, ClearUnitAndClearFormatTable) {
    Host(ESC(0x40) + WTD() + SBA(2, 2) + SF(FFW(0x40, 0), 0x20, 5) + SBA(3, 2) + SF(FFW(0x48, 0), 0x20, 5) +
         E("ABC"));
    // ESC 0x50 removes the fields but not the characters written into them.
    Host(ESC(0x50));
    EXPECT_EQ(Text(P(3, 3), 3), "ABC") << "the text stays";
    EXPECT_EQ(ibm_find_first_input_field(m_conn, Page()), -1);
    EXPECT_EQ(ibm_find_next_input_field(m_conn, Page(), 0), -1);
    SetCursor(P(2, 3));
    Type("X");
    EXPECT_EQ(Cell(P(2, 3)), 0) << "no input field survives Clear Format Table";
    Host(WTD());
    // With no input field left, a write puts the cursor at 0.
    EXPECT_EQ(Cursor(), 0);

    Host(ESC(0x21) + E(" 1234"));
    // Clear Unit clears characters, every field word, the cursor, the error line state and the
    // formatted flag.
    Host(ESC(0x40));
    EXPECT_EQ(Screen(), std::string(1920, '\0'));
    for (int p = 0; p < 1920; ++p)
        ASSERT_EQ(Word(p), 0);
    EXPECT_EQ(Cursor(), 0);
    EXPECT_EQ(State().errorShown, 0);
    EXPECT_EQ(State().formatted, 0);
}

TEST_F(Ibm5250Outbound, RecordCutInFrontOfAnOrderGoesOn) {
    // The piece marker means more of the record follows, and the state keeps a continuation flag
    // until the rest arrives.
    Host(HostHeader() + WTD() + SBA(1, 1) + E("FIRST"), RECORD_MARK_IBM_PIECE);
    EXPECT_EQ(State().continuation, 1);
    // The rest starts with an order rather than a command, and it goes on writing into the same
    // format.
    Host(SBA(2, 1) + E("SECOND") + SBA(3, 1) + SF(FFW(0x40, 0), 0x20, 4) + ESC(0x42) + B({0, 0}));
    EXPECT_EQ(Text(0, 5), "FIRST");
    EXPECT_EQ(Text(P(2, 1), 6), "SECOND");
    EXPECT_EQ(Word(P(3, 1)), 4);
    EXPECT_EQ(State().pendingRead, 0x42);
    EXPECT_EQ(State().continuation, 0);
    EXPECT_EQ(State().aid, AID_NONE);
    // A byte that is not ESC where a command belongs ends the record.
    Host(E("X") + WTD() + SBA(1, 1) + E("Y"));
    // The record is dropped from its first byte, so cell 0 still holds the F of FIRST.
    EXPECT_EQ(Cell(0), 'F');
}

TEST_F(Ibm5250Outbound, ReadCommandsStayPending) {
    Host(ESC(0x52) + B({0x00, 0x00}));
    EXPECT_EQ(State().pendingRead, 0x52);
    // Reinitialising the screen keeps the pending read.
    InitIBMScreen(m_conn->slot);
    EXPECT_EQ(State().pendingRead, 0x52) << "a new connection keeps it";
    // Several read commands and other commands in one record still end with 0x52 pending.
    Host(ESC(0x42) + B({0x00, 0x00}) + ESC(0x20) + ESC(0x52));
    EXPECT_EQ(State().pendingRead, 0x52);
}

} // namespace
