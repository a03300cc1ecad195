// What a 5250 station sends: AID records with their field bodies and the sign rule, the signed-numeric
// check, Field Exit, Help, Attention, System Request and the replies to the host's read commands.
#include "ibm5250_fixture.h"

namespace {
using namespace ibm5250test;

// Field 1 at row 5 column 20 (data from column 21), field 2 at row 6 column 20.
const int F1 = P(5, 20), F2 = P(6, 20);

class Ibm5250Inbound : public Ibm5250Test {
  protected:
    // A cleared screen with two input fields; `header` goes first in the Write To Display (an SOH).
    void TwoFields(const std::string& word1, int length1, const std::string& word2, int length2,
                   int read = 0x52, const std::string& header = "") {
        Host(ESC(0x40) + WTD() + header + SBA(5, 20) + SF(word1, 0x20, length1) + SBA(6, 20) +
             SF(word2, 0x20, length2) + ESC(read) + B({0x00, 0x00}));
        Wire();
    }
    std::string RowCol(int position) { return B({position / 80 + 1, position % 80 + 1}); }
};

TEST_F(Ibm5250Inbound, ReadInputFieldsAnswersEveryAidKeyWithAllInputFields) {
    TwoFields(FFW(0x40, 0), 6, FFW(0x40, 0), 4, 0x42);
    Type("AB");
    const std::string fields = E("AB") + B({0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40});
    struct Case {
        int key, aid;
    } keys[] = {{IBM_KEY_ENTER, 0xF1}, {1, 0x31}, {5, 0x35}, {13, 0xB1}, {IBM_KEY_ROLL_UP, 0xF5}};
    for (const Case& k : keys) {
        Key(k.key);
        EXPECT_EQ(Sent(), std::vector<std::string>{Rec(0, 0x03, RowCol(P(5, 23)) + B({k.aid}) + fields)})
            << "key " << k.key;
    }
    // Nothing modified: the cursor and the AID only.
    Host(WTD(0x40, 0x00));
    Wire();
    SetCursor(P(6, 21));
    Key(IBM_KEY_ENTER);
    EXPECT_EQ(Sent(), std::vector<std::string>{Rec(0, 0x03, RowCol(P(6, 21)) + B({0xF1}))});
}

TEST_F(Ibm5250Inbound, BypassFieldsAreCountedAndSentOutputOnlyFieldsAreNot) {
    // Row 5: input field of 6; row 6: a bypass field of 3 holding XYZ (its format word's modified bit set
    // in the MDT cases); row 7: a field without a format word (output only); row 8: input field of 4.
    const std::string blanks4(4, '\x40');
    struct Case {
        const char* name;
        int bypassWord;     // first format-word byte of the row 6 field
        int read;           // the read command left pending, or 0x72 for Read Immediate after typing
        int firstReadField; // in the SOH before the fields
        int opcode;
        std::string body; // after cursor and AID
    };
    const std::vector<Case> cases = {
        {"Read Input Fields", 0x60, 0x42, 1, 0x03,
         E("AB") + B({0x40, 0x40, 0x40, 0x40}) + E("XYZ") + blanks4},
        {"Read Immediate", 0x60, 0x72, 1, 0x06, E("AB") + B({0x40, 0x40, 0x40, 0x40}) + E("XYZ") + blanks4},
        {"Read Input Fields from the second field", 0x60, 0x42, 2, 0x03, E("XYZ") + blanks4},
        {"Read MDT Fields, bypass field modified by the host", 0x68, 0x52, 1, 0x03,
         B({0x11, 5, 21}) + E("AB") + B({0x11, 6, 21}) + E("XYZ")},
        {"Read MDT Fields, bypass field not modified", 0x60, 0x52, 1, 0x03, B({0x11, 5, 21}) + E("AB")},
        {"Read MDT Fields from the second field", 0x68, 0x52, 2, 0x03, B({0x11, 6, 21}) + E("XYZ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool immediate = c.read == 0x72;
        Host(ESC(0x40) + WTD() + B({0x01, 0x05, 0, 0, c.firstReadField, 0, 0}) + SBA(5, 20) +
             SF(FFW(0x40, 0), 0x20, 6) + SBA(6, 20) + SF(FFW(c.bypassWord, 0), 0x20, 3) + E("XYZ") +
             SBA(7, 20) + SF("", 0x20, 5) + E("LABEL") + SBA(8, 20) + SF(FFW(0x40, 0), 0x20, 4) +
             (immediate ? "" : ESC(c.read) + B({0x00, 0x00})));
        Wire();
        SetCursor(F1 + 1);
        Type("AB");
        BYTE aid = 0xF1;
        if (immediate) {
            Host(ESC(0x72));
            aid = 0x00;
        } else {
            Key(IBM_KEY_ENTER);
        }
        EXPECT_EQ(Sent(), std::vector<std::string>{Rec(0, c.opcode, RowCol(F1 + 3) + B({aid}) + c.body)});
    }
}

TEST_F(Ibm5250Inbound, MaskedFunctionKeySendsNoFieldData) {
    // SOH: the ninth byte's bit 2 masks F3.
    TwoFields(FFW(0x40, 0), 6, FFW(0x40, 0), 4, 0x42, B({0x01, 0x07, 0, 0, 0, 0, 0, 0, 0x04}));
    Type("AB");
    Key(3);
    EXPECT_EQ(Sent(), std::vector<std::string>{Rec(0, 0x03, RowCol(P(5, 23)) + B({0x33}))});
    Key(4);
    std::vector<std::string> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].size(), 13u + 10u);
}

TEST_F(Ibm5250Inbound, ReadMdtFieldsSendsModifiedFieldsWithTheirAddress) {
    TwoFields(FFW(0x40, 0), 6, FFW(0x40, 0), 4);
    SetCursor(P(5, 23));
    Key(IBM_KEY_ENTER);
    EXPECT_EQ(Sent(), std::vector<std::string>{
                          B({0x00, 0x0D, 0x12, 0xA0, 0x00, 0x00, 0x04, 0x00, 0x00, 0x03, 5, 23, 0xF1})});
    // A NUL inside the field goes as a blank, the NULs after the last character not at all.
    SetCursor(F1 + 1);
    Type("A");
    SetCursor(F1 + 3);
    Type("B");
    Key(IBM_KEY_ENTER);
    EXPECT_EQ(Sent(), std::vector<std::string>{Rec(
                          0, 0x03, RowCol(F1 + 4) + B({0xF1, 0x11, 5, 21}) + E("A") + B({0x40}) + E("B"))});
    // A protected field with its modified bit set goes too.
    Put(P(8, 1), std::string(1, static_cast<char>(0xA1)));
    Page()->ibmAttrs[P(8, 1)] = 2;
    Put(P(8, 2), "XY");
    Key(IBM_KEY_ENTER);
    EXPECT_EQ(Sent(), std::vector<std::string>{Rec(0, 0x03,
                                                   RowCol(F1 + 4) + B({0xF1, 0x11, 5, 21}) + E("A") +
                                                       B({0x40}) + E("B") + B({0x11, 8, 2}) + E("XY"))});
}

TEST_F(Ibm5250Inbound, FirstReadFieldSkipsTheFieldsBeforeIt) {
    TwoFields(FFW(0x40, 0), 6, FFW(0x40, 0), 4, 0x52, B({0x01, 0x05, 0, 0, 2, 0, 0}));
    Type("AB");
    SetCursor(F2 + 1);
    Type("CD");
    Key(IBM_KEY_ENTER);
    EXPECT_EQ(Sent(),
              std::vector<std::string>{Rec(0, 0x03, RowCol(F2 + 3) + B({0xF1, 0x11, 6, 21}) + E("CD"))});
}

TEST_F(Ibm5250Inbound, SignRuleSendsTheFieldsOwnCellsOnly) {
    struct Case {
        const char* text;
        std::string sent;
    } cases[] = {
        {"  123-", B({0x40, 0x40, 0xF1, 0xF2, 0xD3})},
        {"  123 ", B({0x40, 0x40, 0xF1, 0xF2, 0xF3, 0x40})},
        {"     -", B({0x40, 0x40, 0x40, 0x40, 0xD0})},
    };
    for (int read : {0x42, 0x52}) {
        for (const Case& c : cases) {
            // Field 2 follows field 1 directly behind its end attribute.
            Host(ESC(0x40) + WTD() + SBA(5, 20) + SF(FFW(0x47, 0), 0x20, 6) + SBA(5, 28) +
                 SF(FFW(0x40, 0), 0x20, 2) + ESC(read) + B({0, 0}));
            Put(F1 + 1, c.text);
            MarkModified(F1);
            Put(P(5, 29), "XY");
            MarkModified(P(5, 28));
            SetCursor(P(5, 29));
            Wire();
            Key(IBM_KEY_ENTER);
            std::string body =
                read == 0x42 ? c.sent + E("XY") : B({0x11, 5, 21}) + c.sent + B({0x11, 5, 29}) + E("XY");
            EXPECT_EQ(Sent(), std::vector<std::string>{Rec(0, 0x03, RowCol(P(5, 29)) + B({0xF1}) + body)})
                << c.text << " read " << std::hex << read;
        }
    }
}

TEST_F(Ibm5250Inbound, SignedNumericCheckBeforeTheAid) {
    TwoFields(FFW(0x47, 0), 6, FFW(0x40, 0), 4, 0x42);
    // A letter: the cursor goes to the field and the host hears Help 0x0010 instead of the AID.
    Put(F1 + 1, "12A   ");
    MarkModified(F1);
    SetCursor(F2 + 2);
    Key(IBM_KEY_ENTER);
    EXPECT_EQ(Sent(), std::vector<std::string>{Rec(0x0100, 0x00, B({0x00, 0x10}))});
    EXPECT_EQ(Cursor(), F1 + 1);
    // Digits not yet in place are right-adjusted before the record is built.
    Put(F1 + 1, "12    ");
    Key(IBM_KEY_ENTER);
    EXPECT_EQ(Text(F1 + 1, 6), "   12 ");
    EXPECT_EQ(Sent(), std::vector<std::string>{Rec(0, 0x03,
                                                   RowCol(F1 + 1) + B({0xF1, 0x40, 0x40, 0x40, 0xF1, 0xF2,
                                                                       0x40, 0x40, 0x40, 0x40, 0x40}))});
    struct Case {
        const char *before, *after;
    } adjust[] = {{"      ", "      "}, {" 1 2  ", "  1 2 "}, {"-12   ", "  -12 "},
                  {"12-   ", "   12-"}, {"123 4 ", "123 4 "}, {"\0\0\0\0\0\0", "      "}};
    for (const auto& c : adjust) {
        Put(F1 + 1, std::string(c.before, 6));
        Key(IBM_KEY_ENTER);
        EXPECT_EQ(Text(F1 + 1, 6), c.after) << c.before;
    }
    // A field the operator did not change is not checked.
    Put(F1 + 1, "ABCDEF");
    Page()->screen[F1] = static_cast<char>(Cell(F1) & ~IBM_ATTR_MODIFIED);
    Wire();
    Key(IBM_KEY_ENTER);
    std::vector<std::string> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(static_cast<BYTE>(sent[0][12]), 0xF1);
}

TEST_F(Ibm5250Inbound, FieldExitErasesAdjustsAndMovesOn) {
    struct Case {
        const char* name;
        std::string word;
        std::string typed;
        int back; // Backspaces before Field Exit
        std::string field;
    } cases[] = {
        {"no adjustment", FFW(0x40, 0x00), "AB", 0, std::string("AB\0\0\0\0", 6)},
        {"zero fill", FFW(0x40, 0x05), "12", 0, "000012"},
        {"blank fill", FFW(0x40, 0x06), "12", 0, "    12"},
        {"erases from the cursor", FFW(0x40, 0x05), "1234", 2, "000012"},
        {"last position typed stays", FFW(0x40, 0x40), "ABCDEF", 0, "ABCDEF"},
    };
    for (const Case& c : cases) {
        TwoFields(c.word, 6, FFW(0x40, 0), 4);
        Type(c.typed);
        for (int i = 0; i < c.back; ++i)
            Type("\b");
        if (c.back == 0 && c.typed.size() == 6) {
            EXPECT_EQ(m_conn->keyChangedScreen, 2) << c.name;
        }
        Page()->screen[F1] = static_cast<char>(Cell(F1) & ~IBM_ATTR_MODIFIED);
        ibm5250_field_exit(m_conn, Page());
        EXPECT_EQ(Text(F1 + 1, 6), c.field) << c.name;
        EXPECT_TRUE(Cell(F1) & IBM_ATTR_MODIFIED) << c.name;
        EXPECT_EQ(Cursor(), F2 + 1) << c.name;
    }
    // With the cursor on the last position but not just typed there, that position is erased.
    TwoFields(FFW(0x40, 0x40), 6, FFW(0x40, 0), 4);
    Type("ABCDEF");
    m_conn->keyChangedScreen = 0;
    ibm5250_field_exit(m_conn, Page());
    EXPECT_EQ(Text(F1 + 1, 6), std::string("ABCDE\0", 6));
}

TEST_F(Ibm5250Inbound, FieldExitOutsideAnInputFieldDoesNothing) {
    Host(ESC(0x40) + WTD() + SBA(3, 1) + SF("", 0x20, 10) + E("PROMPT") + SBA(4, 1) +
         SF(FFW(0x60, 0), 0x20, 5) + E("BYP") + SBA(5, 1) + SF(FFW(0x40, 0), 0x20, 5));
    std::string before = Screen();
    for (int position : {P(3, 3), P(4, 3), P(1, 1)}) {
        SetCursor(position);
        ibm5250_field_exit(m_conn, Page());
        EXPECT_EQ(Screen(), before) << position;
        EXPECT_EQ(Cursor(), position);
    }
}

TEST_F(Ibm5250Inbound, HelpSendsTheErrorCodeOrTheHelpAid) {
    TwoFields(FFW(0x40, 0), 6, FFW(0x40, 0), 4, 0x42);
    Type("AB");
    Host(ESC(0x21) + B({0x22}) + E("0010 Field data not valid") + B({0x20}));
    Key(IBM_KEY_HELP);
    EXPECT_EQ(Sent(), std::vector<std::string>{
                          B({0x00, 0x0C, 0x12, 0xA0, 0x00, 0x00, 0x04, 0x01, 0x00, 0x00, 0x00, 0x10})});
    // An AID record takes the message away; Help then sends its AID with the cursor only.
    Key(IBM_KEY_ENTER);
    Wire();
    EXPECT_EQ(Text(P(24, 1), 80), std::string(80, '\0'));
    EXPECT_EQ(State().errorCode, 0);
    Key(IBM_KEY_HELP);
    EXPECT_EQ(Sent(), std::vector<std::string>{Rec(0, 0x03, RowCol(P(5, 23)) + B({0xF3}))});
}

TEST_F(Ibm5250Inbound, AttentionSystemRequestAndClear) {
    TwoFields(FFW(0x40, 0), 6, FFW(0x40, 0), 4, 0x42);
    Type("AB");
    Key(IBM_KEY_ATTN);
    EXPECT_EQ(Sent(), std::vector<std::string>{Rec(0x4000, 0x00, "")});
    Key(IBM_KEY_SYSREQ_5250);
    EXPECT_EQ(Sent(), std::vector<std::string>{Rec(0x0400, 0x00, "")});
    Key(IBM_KEY_CLEAR);
    EXPECT_EQ(Sent(), std::vector<std::string>{Rec(0, 0x03, RowCol(P(5, 23)) + B({0xBD}))});
    EXPECT_EQ(Cursor(), 0);
}

TEST_F(Ibm5250Inbound, ReadScreenSendsEveryPositionWithTheFixedLength) {
    Host(ESC(0x40) + WTD() + SBA(1, 1) + SF(FFW(0x40, 0), 0x24, 3) + E("ABC") + SBA(24, 80) + E("Z"));
    Host(ESC(0x21) + E(" 1234"));
    Wire();
    Host(ESC(0x62));
    std::string body = B({0x24}) + E("ABC") + B({0x20}) + std::string(1914, '\0') + E("Z");
    std::vector<std::string> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].substr(0, 2), B({0x07, 0x8A}));
    EXPECT_EQ(sent[0], Rec(0, 0x08, body)) << "the error line is taken away first";
    EXPECT_EQ(State().errorShown, 0);
}

// The reply's byte forms are built from the translate tables once and follow every change of them.
TEST_F(Ibm5250Inbound, ReadScreenFollowsAChangeOfTheTranslateTables) {
    Host(ESC(0x40) + WTD() + SBA(1, 1) + E("A"));
    Wire();
    const std::string rest(1919, '\0');
    Host(ESC(0x62));
    EXPECT_EQ(Sent(), std::vector<std::string>{Rec(0, 0x08, E("A") + rest)});
    BYTE saved[256];
    std::memcpy(saved, Asc2Ebc, sizeof saved);
    BYTE changed[256];
    std::memcpy(changed, Asc2Ebc, sizeof changed);
    changed[static_cast<BYTE>('A')] = 0xC2;
    SetTranslateTables(Ebc2Asc, changed);
    Host(ESC(0x62));
    std::vector<std::string> afterChange = Sent();
    SetTranslateTables(Ebc2Asc, saved);
    EXPECT_EQ(afterChange, std::vector<std::string>{Rec(0, 0x08, B({0xC2}) + rest)});
    Host(ESC(0x62));
    EXPECT_EQ(Sent(), std::vector<std::string>{Rec(0, 0x08, E("A") + rest)}) << "and back";
}

TEST_F(Ibm5250Inbound, ReadScreenAndSaveScreenOfAVariedScreenCarryEveryPosition) {
    // NULs, characters and attribute bytes of every value, with field words of every kind at the attributes.
    std::string screen(1920, '\0');
    std::vector<unsigned short> words;
    unsigned seed = 5250;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFF; };
    for (int p = 0; p < 1920; ++p) {
        unsigned r = next();
        if (r % 7 == 0) {
            screen[p] = static_cast<char>(0x80 | (r >> 3));
            Page()->ibmAttrs[p] = static_cast<short>(next() * 3);
            words.push_back(static_cast<unsigned short>(Page()->ibmAttrs[p]));
        } else {
            screen[p] = static_cast<char>(r % 5 == 0 ? 0 : (r >> 4) & 0x7F);
            Page()->ibmAttrs[p] = static_cast<short>(0x5A5A);
        }
    }
    std::memcpy(Page()->screen, screen.data(), screen.size());
    SetCursor(P(7, 33));

    // Read Screen: an attribute in its 5250 form (display first, then highlighting), the rest in EBCDIC.
    std::string body;
    for (BYTE c : screen) {
        if (!(c & 0x80)) {
            body += static_cast<char>(Asc2Ebc[c]);
            continue;
        }
        int a = (c & 0x0C) == 0x0C ? 0x27 : (c & 0x0C) == 0x08 ? 0x22 : 0x20;
        switch (c & 0x42) {
        case 0x02: a |= 0x08; break;
        case 0x40: a |= 0x01; break;
        case 0x42: a |= 0x04; break;
        }
        body += static_cast<char>(a);
    }
    Host(ESC(0x62));
    EXPECT_EQ(Sent(), std::vector<std::string>{Rec(0, 0x08, body)});

    // Save Screen: Restore Screen, the cursor, the image as it is, then the field word of every attribute.
    body = ESC(0x12) + RowCol(P(7, 33)) + screen;
    for (unsigned short w : words)
        body += B({w >> 8, w & 0xFF});
    Host(ESC(0x02));
    EXPECT_EQ(Sent(), std::vector<std::string>{Rec(0, 0x04, body)});
}

TEST_F(Ibm5250Inbound, QueryReply) {
    std::string expected(71, '\0');
    auto at = [&](int offset, std::initializer_list<int> bytes) {
        for (int b : bytes)
            expected[offset++] = static_cast<char>(b);
    };
    at(0, {0x00, 0x47, 0x12, 0xA0, 0x00, 0x00, 0x04, 0x00, 0x00, 0x03});
    at(12, {0x88, 0x00, 0x3A, 0xD9, 0x70, 0x80, 0x06, 0x00, 0x02, 0x05, 0x13});
    at(39, {0x01, 0xF3, 0xF1, 0xF7, 0xF9, 0xF0, 0xF0, 0xF2, 0x02});
    at(50, {0x12, 0x34, 0x56, 0x78, 0x01});
    at(59, {0x18, 0x11});
    Host(HostHeader() + ESC(0xF3) + B({0x00, 0x05, 0xD9, 0x70, 0x00}));
    EXPECT_EQ(Sent(), std::vector<std::string>{expected});
    StationFor(m_conn->slot)->ibmCapabilityFlag = 0;
    Host(ESC(0xF3));
    expected[60] = 0x10;
    EXPECT_EQ(Sent(), std::vector<std::string>{expected});
}

TEST_F(Ibm5250Inbound, ReadImmediate) {
    TwoFields(FFW(0x40, 0), 6, FFW(0x40, 0), 4, 0x52);
    SetCursor(F1 + 1);
    Host(ESC(0x72));
    EXPECT_EQ(Sent(), std::vector<std::string>{Rec(0, 0x06, RowCol(F1 + 1) + B({0x00}))});
    EXPECT_EQ(State().aid, 0x00);
    Type("AB");
    Host(ESC(0x72));
    EXPECT_EQ(Sent(), std::vector<std::string>{
                          Rec(0, 0x06, RowCol(F1 + 3) + B({0x00}) + E("AB") + std::string(8, '\x40'))});
}

TEST_F(Ibm5250Inbound, LengthByte255IsDoubledOnTheWire) {
    // 10 header + cursor and AID + SBA + 239 characters = 255 bytes.
    Host(ESC(0x40) + WTD() + SBA(1, 1) + SF(FFW(0x40, 0), 0x20, 239) + ESC(0x52) + B({0, 0}));
    Wire();
    Type(std::string(239, 'A'));
    SetCursor(1);
    Key(IBM_KEY_ENTER);
    std::string wire = Wire();
    EXPECT_EQ(wire.substr(0, 5), B({0x00, 0xFF, 0xFF, 0x12, 0xA0}));
    EXPECT_EQ(wire.size(), 256u + 2u);
    std::vector<std::string> sent = SplitRecords(wire);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], Rec(0, 0x03, B({1, 2, 0xF1, 0x11, 1, 2}) + E(std::string(239, 'A'))));
}

TEST_F(Ibm5250Inbound, SaveScreenOfAScreenFullOfAttributesRoundTrips) {
    Host(ESC(0x40) + WTD() + SBA(1, 1) + std::string(1920, '\x22') + SBA(3, 1) +
         SF(FFW(0x40, 0x06), 0x2F, 0));
    std::string image = Screen();
    Wire();
    Host(ESC(0x02));
    std::vector<std::string> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].size(), 10u + 4 + 1920 + 2 * 1920);
    Host(ESC(0x40));
    Host(sent[0].substr(10));
    EXPECT_EQ(Screen(), image);
    EXPECT_EQ(Word(P(3, 1)), 0xE000);
}

} // namespace
