// 5250 screens whose fields meet at their edges, played with the keys a user presses: a field whose data
// ends on the last position, a field that starts right after another one's data, and bypass fields where
// the cursor would start.
#include "ibm5250_fixture.h"

#include <cstdlib>

namespace {
using namespace ibm5250test;

// Bytes written as hex pairs, blanks between them.
std::string Hex(const char* text) {
    std::string out;
    for (const char* p = text; *p;) {
        char* end = nullptr;
        long value = std::strtol(p, &end, 16);
        if (end == p) break;
        out += static_cast<char>(value);
        p = end;
    }
    return out;
}

// A host record: the 10-byte header with its length, then the commands.
std::string Record(const char* commands) {
    std::string body = Hex(commands);
    size_t length = 10 + body.size();
    return B({static_cast<int>(length >> 8), static_cast<int>(length & 0xFF), 0x12, 0xA0, 0x00, 0x00, 0x04,
              0x00, 0x00, 0x03}) +
           body;
}

// A key stroke as the session view hands it to the engine: a terminal function, or text typed.
struct Stroke {
    int function;
    std::string text;
};
const Stroke Tab{TF_TAB, ""}, Home{TF_HOME, ""}, BackTab{TF_BACK_TAB, ""}, Enter{TF_XMIT, ""};
Stroke Typed(const std::string& text) {
    return {0, text};
}

struct Case {
    const char* name;
    std::vector<std::string> records;
    std::vector<Stroke> keys;
    int cursor;
    std::vector<std::string> sent; // what Enter sent, if the case presses it
};

class Ibm5250Fields : public Ibm5250Test {
  protected:
    void Press(const std::vector<Stroke>& strokes) {
        for (const Stroke& stroke : strokes) {
            if (stroke.function) {
                DoKey(m_conn->slot, stroke.function);
                continue;
            }
            for (char c : stroke.text) {
                m_conn->keyChangedScreen = 0;
                EnterChar(m_conn, static_cast<BYTE>(c));
            }
        }
    }
    void Play(const Case& c) {
        for (const std::string& record : c.records)
            Host(record);
        Wire();
        Press(c.keys);
        EXPECT_EQ(Cursor(), c.cursor) << c.name;
        EXPECT_EQ(Sent(), c.sent) << c.name;
    }
};

// The field at row 1 column 5 (3 positions) and the one at row 24 column 75 (5 positions, to the last one).
const std::string FIELD_TO_THE_LAST_POSITION = Record(
    "04 40 04 11 00 08 01 03 00 00 00 11 01 05 1D 40 00 20 00 03 11 18 4B 1D 40 00 20 00 05 04 42 00 00");
const std::string ONLY_FIELD_TO_THE_LAST_POSITION =
    Record("04 40 04 11 00 08 01 03 00 00 00 11 18 4B 1D 40 00 20 00 05 04 42 00 00");

// Typing the last position moves on to the next input field, over the end of the screen, so what is typed
// next goes into a field and reaches the host.
TEST_F(Ibm5250Fields, TypingTheLastPositionMovesOnToTheNextField) {
    const Case cases[] = {
        {"to the first field",
         {FIELD_TO_THE_LAST_POSITION},
         {Tab, Typed("12345"), Typed("6"), Enter},
         P(1, 7),
         {Rec(0, 0x03, B({1, 7, 0xF1, 0xF6, 0x40, 0x40}) + E("12345"))}},
        {"the cursor after the last position",
         {FIELD_TO_THE_LAST_POSITION},
         {Tab, Typed("12345")},
         P(1, 6),
         {}},
        {"back to the start of the same field",
         {ONLY_FIELD_TO_THE_LAST_POSITION},
         {Typed("12345"), Typed("6"), Enter},
         P(24, 77),
         {Rec(0, 0x03, B({24, 77, 0xF1}) + E("62345"))}},
    };
    for (const Case& c : cases)
        Play(c);
}

// A field at row 1 column 10 whose 9 data positions end just before the non-display field at column 20.
TEST_F(Ibm5250Fields, AFieldRightAfterAnotherKeepsItsAttribute) {
    const std::string earlierFirst =
        Record("04 40 04 11 00 08 01 03 00 00 00 11 01 0A 1D 40 00 20 00 09 11 01 14 "
               "1D 40 00 27 00 08 04 42 00 00");
    const std::string firstStatedAgain = Record("04 11 00 08 11 01 0A 1D 40 00 21 00 09");
    const std::string laterFirst =
        Record("04 40 04 11 00 08 01 03 00 00 00 11 01 14 1D 40 00 27 00 08 11 01 0A "
               "1D 40 00 20 00 09 04 42 00 00");
    struct Sequence {
        const char* name;
        std::vector<std::string> records;
        BYTE firstAttr;
    } sequences[] = {
        {"earlier field first", {earlierFirst}, 0x80},
        {"earlier field stated again", {earlierFirst, firstStatedAgain}, 0xC0},
        {"later field first", {laterFirst}, 0x80},
    };
    for (const Sequence& s : sequences) {
        Play({s.name, s.records, {}, P(1, 11), {}});
        EXPECT_EQ(Cell(P(1, 10)), s.firstAttr) << s.name;
        EXPECT_EQ(Word(P(1, 10)), 9) << s.name;
        EXPECT_EQ(Cell(P(1, 20)), IBM_ATTR | IBM_ATTR_NON_DISPLAY) << s.name;
        EXPECT_EQ(Word(P(1, 20)), 8) << s.name;
        EXPECT_EQ(Cell(P(1, 29)), 0xA0) << s.name << ": the end of the non-display field";
        // Tab goes into the non-display field; what is typed there stays hidden and goes to the host.
        Play({s.name,
              {},
              {Tab, Typed("PW"), Enter},
              P(1, 23),
              {Rec(0, 0x03, B({1, 23, 0xF1}) + std::string(9, '\x40') + E("PW") + std::string(6, '\x40'))}});
        EXPECT_EQ(Cell(P(1, 20)), IBM_ATTR | IBM_ATTR_NON_DISPLAY | IBM_ATTR_MODIFIED) << s.name;
        char shown[1920];
        ASSERT_EQ(ShownScreenText(TT_IBM5250, Page()->screen, 24, 80, shown), 1920);
        EXPECT_EQ(std::string(shown + P(1, 21), 2), "  ") << s.name << ": what Copy and Print take";
    }
}

// A bypass field at row 3 column 3 before an input field at row 5 column 3.
const std::string BYPASS_FIRST = Record(
    "04 40 04 11 00 08 01 03 00 00 00 11 03 03 1D 60 00 20 00 04 11 05 03 1D 40 00 20 00 04 04 42 00 00");
const std::string BYPASS_FIRST_WITH_IC =
    Record("04 40 04 11 00 08 01 03 00 00 00 11 03 03 1D 60 00 20 00 04 11 05 "
           "03 1D 40 00 20 00 04 13 05 04 04 42 00 00");
const std::string BYPASS_ONLY =
    Record("04 40 04 11 00 08 01 03 00 00 00 11 03 03 1D 60 00 20 00 04 04 42 00 00");

// The write's cursor, Home and Tab's wrap to the first field pass over a bypass field, as Tab does.
TEST_F(Ibm5250Fields, TheCursorNeverStartsInABypassField) {
    // Both fields go to the host; the bypass field's first.
    const std::string typed1 = B({5, 5, 0xF1}) + std::string(4, '\x40') + E("1") + std::string(3, '\x40');
    const Case cases[] = {
        {"the write's cursor", {BYPASS_FIRST}, {}, P(5, 4), {}},
        {"typed at the start", {BYPASS_FIRST}, {Typed("1"), Enter}, P(5, 5), {Rec(0, 0x03, typed1)}},
        {"Home", {BYPASS_FIRST}, {Typed("1"), Home}, P(5, 4), {}},
        {"Tab wraps to the same field", {BYPASS_FIRST_WITH_IC}, {Tab}, P(5, 4), {}},
        {"Tab from the last field", {BYPASS_FIRST}, {Tab}, P(5, 4), {}},
        {"no other field: home position", {BYPASS_ONLY}, {}, 0, {}},
        {"Home with no other field", {BYPASS_ONLY}, {Tab, Home}, 0, {}},
        // Back-Tab keeps to its own rule: it goes back to the input field before, bypass or not.
        {"Back-Tab", {BYPASS_FIRST}, {BackTab}, P(3, 4), {}},
    };
    for (const Case& c : cases)
        Play(c);
}

// Input fields of 10 positions whose data starts at rows 1, 3 and 5 column 7, each closed by a protected
// attribute, with protected text between them.
const std::string THREE_FIELDS =
    Record("04 40 04 11 00 08 01 03 00 00 00 11 01 06 1D 40 00 20 00 0A 11 03 06 1D 40 "
           "00 20 00 0A 11 05 06 1D 40 00 20 00 0A 04 42 00 00");

// Back-Tab from protected text goes to the nearest input field before the cursor, from inside a field to
// the field before it, and before the first field, as from inside the first one, round to the last.
TEST_F(Ibm5250Fields, BackTabGoesToTheFieldBeforeTheCursor) {
    struct BackTabCase {
        const char* name;
        int from;
        int to;
    };
    const BackTabCase cases[] = {
        {"protected text after the second field", P(4, 2), P(3, 7)},
        {"protected text after the first field", P(2, 2), P(1, 7)},
        {"protected text after the last field", P(10, 1), P(5, 7)},
        {"the attribute closing the second field", P(3, 17), P(3, 7)},
        {"inside the second field", P(3, 11), P(1, 7)},
        {"the second field's first position", P(3, 7), P(1, 7)},
        {"inside the first field: round to the last", P(1, 9), P(5, 7)},
        {"before the first field: round to the last", P(1, 3), P(5, 7)},
    };
    for (const BackTabCase& c : cases) {
        Host(THREE_FIELDS);
        SetCursor(c.from);
        DoKey(m_conn->slot, TF_BACK_TAB);
        EXPECT_EQ(Cursor(), c.to) << c.name;
    }
}

// An input field at row 2 columns 22-26 holding ABCDE, up to its end attribute at column 27.
const std::string FULL_FIELD = Record("04 40 04 11 00 08 01 03 00 00 00 11 02 15 1D 40 00 20 00 05 "
                                      "C1 C2 C3 C4 C5 04 42 00 00");

// End on a full field rests on the field's last character, not on the attribute after it, so what is
// typed next replaces that character and reaches the host.
TEST_F(Ibm5250Fields, EndOnAFullFieldRestsOnItsLastCharacter) {
    Host(FULL_FIELD);
    Wire();
    ASSERT_EQ(Cell(P(2, 27)) & IBM_ATTR, IBM_ATTR) << "the field's end attribute";
    SetCursor(P(2, 23));
    DoKey(m_conn->slot, TF_END_OF_LINE);
    EXPECT_EQ(Cursor(), P(2, 26));
    Press({Typed("Z"), Enter});
    EXPECT_EQ(Cell(P(2, 26)), 'Z');
    EXPECT_EQ(Sent(), std::vector<std::string>{Rec(0, 0x03, B({2, 22, 0xF1}) + E("ABCDZ"))});
}

} // namespace
