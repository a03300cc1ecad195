/*
 * Tests for the CANDE mode of a T27 station. em_cande_edit is driven directly to check how host
 * text is rewritten for the screen and cut at a size limit. The tests then feed host records,
 * local "?" commands and typed messages through the station fixture and check the screen, the
 * cursor, the mode flags and the bytes on the wire. Each test changes conn fields such as
 * candeMode and scrollMode itself before it acts.
 */
#include "t27_fixture.h"

using namespace t27test;

namespace {

// Control sequences that the expected outputs are built from; ESC, ETX and US come from the
// station fixture.
const std::string K = ESC + "K", S = ESC + "S", CR = "\r", LF = "\n", DC1 = "\x11", DC3 = "\x13",
                  DC4 = "\x14";

class Cande : public T27Station {
  protected:
    // Runs em_cande_edit in place on a copy of in and returns the first n bytes, n being the
    // length the editor reports. The output can grow past the input, so the buffer is sized to
    // whichever of limit and the input length is larger.
    std::string edit(std::string in, int limit = CANDE_EDIT_LIMIT) {
        std::vector<char> buffer(in.begin(), in.end());
        // For example, 5000 input bytes with a 4000 limit keep the buffer at 5000; 5 bytes with
        // the default limit make it CANDE_EDIT_LIMIT long.
        buffer.resize(static_cast<size_t>(limit > static_cast<int>(in.size()) ? limit : in.size()));
        int n = -1;
        EXPECT_EQ(em_cande_edit(conn, buffer.data(), static_cast<int>(in.size()), limit, &n), 0);
        return std::string(buffer.data(), static_cast<size_t>(n));
    }
};

TEST_F(Cande, EditRewritesHostLines) {
    struct Case {
        const char* name;
        int scroll;
        std::string in;
        std::string out;
    };
    // One character more than an 80-column row, so it tests wrapping.
    const std::string line81(81, 'x');
    // The scroll-mode cases expect extra CR, DC3, S and K sequences around each line and a DC4
    // before the closing ETX.
    const Case cases[] = {
        {"lines", 0, "HELLO" + CR + LF + "WORLD" + ETX, K + "HELLO" + K + CR + "WORLD" + K + CR + ETX},
        {"lines in scroll mode", 1, "HELLO" + CR + LF + "WORLD" + ETX,
         CR + DC3 + K + "HELLO" + CR + DC3 + S + K + "WORLD" + K + CR + DC3 + S + K + DC4 + ETX},
        {"LF CR outside scroll mode", 0, "A" + LF + CR + "B", K + "A" + K + LF + "B" + K + CR + ETX},
        {"a final line end adds no empty line", 0, "A" + CR + LF + ETX, K + "A" + K + CR + ETX},
        {"text after ETX is dropped", 0, "A" + ETX + "B", K + "A" + K + CR + ETX},
        {"forms pass untouched to their ETX", 0, "a" + ESC + "W" + US + "x" + CR + ETX + "b",
         K + "a" + ESC + "W" + US + "x" + CR + "b" + K + CR + ETX},
        {"an 81-character line wraps by itself", 0, line81, K + line81 + K + CR + ETX},
        {"an 81-character line in scroll mode", 1, line81,
         CR + DC3 + K + std::string(80, 'x') + DC3 + S + K + "x" + K + CR + DC3 + S + K + DC4 + ETX},
        {"an empty record is rewritten", 0, "", K + K + CR + ETX},
        {"records starting with ESC are kept", 0, ESC + "W" + US + "a", ESC + "W" + US + "a"},
        {"records starting with FF are kept", 0, "\x0c" + std::string("ab"), "\x0c" + std::string("ab")},
        {"a leading DC1 is dropped", 0, DC1 + "ab" + CR, "ab" + CR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // conn outlives the loop, so each case sets scrollMode again and does not inherit the
        // previous case's value.
        conn->scrollMode = c.scroll;
        EXPECT_EQ(edit(c.in), c.out);
    }
}

TEST_F(Cande, EditNeverExceedsItsLimit) {
    // 5000 bytes against a 4000 limit must come back as exactly 4000, with the excess and the
    // closing ETX dropped.
    std::string out = edit(std::string(5000, 'y'), 4000);
    EXPECT_EQ(out.size(), 4000u);
    EXPECT_NE(out.back(), ETX[0]); // what does not fit is dropped, the final ETX too
    // Line ends that grow the text are cut the same way.
    std::string lines;
    // 1500 lines of "a" and CR make 3000 input bytes. The K sequences added at each line end push
    // the output past 4000, so it is cut at the limit.
    for (int i = 0; i < 1500; ++i)
        lines += "a" + CR;
    EXPECT_EQ(edit(lines, 4000).size(), 4000u);
}

TEST_F(Cande, InterpreterEditsRecordsWhenCandeIsOn) {
    conn->candeMode = 1;
    // The rows are filled with '#' first, so the checks below prove the record replaced them.
    put(0, std::string(80, '#'));
    put(80, std::string(80, '#'));
    host("HELLO\r\nWORLD");
    EXPECT_EQ(row(0), padded("HELLO"));
    EXPECT_EQ(row(1), padded("WORLD"));
    // 160 = 2 × 80, the start of the row after WORLD.
    EXPECT_EQ(page(0)->cursor, 160);
}

TEST_F(Cande, LocalCommandsSwitchModesAndAreNotSent) {
    conn->candeMode = 1;
    put(0, "?+s");
    // The cursor is placed just after the typed command; the tests place it this way before each
    // TransmitScreen.
    page(0)->cursor = 3;
    EXPECT_EQ(TransmitScreen(conn), 0);
    EXPECT_EQ(conn->scrollMode, 1);
    EXPECT_EQ(wire(), GA); // nothing but the go-ahead
    bool shown = false;
    // The status text's row is not fixed here, so all 24 rows are searched.
    for (int r = 0; r < 24; ++r)
        shown = shown || row(r).find("..Scroll mode On..") != std::string::npos;
    EXPECT_TRUE(shown);

    // The page is cleared between commands, so each command is read from a fresh row 0.
    em_init_page(page(0));
    put(0, "?-S");
    page(0)->cursor = 3;
    TransmitScreen(conn);
    EXPECT_EQ(conn->scrollMode, 0);
    EXPECT_EQ(wire(), GA);

    em_init_page(page(0));
    put(0, "?+i");
    page(0)->cursor = 3;
    TransmitScreen(conn);
    EXPECT_EQ(conn->invisibleMode, 1);
    EXPECT_EQ(row(0), padded("?+i")) << "turning invisible mode on shows nothing";
}

TEST_F(Cande, MessagesAreSentAndEchoedUnlessInvisible) {
    conn->candeMode = 1;
    put(0, "LIST");
    page(0)->cursor = 4;
    TransmitScreen(conn);
    EXPECT_EQ(wire(), ebcdic("LIST") + EOR + GA);
    // The echo advances the cursor to 80, the start of row 1. In invisible mode below, the message
    // is still sent, but the cursor stays at 6.
    EXPECT_EQ(page(0)->cursor, 80) << "the echo moves on to the next line";

    conn->invisibleMode = 1;
    em_init_page(page(0));
    put(0, "SECRET");
    page(0)->cursor = 6;
    TransmitScreen(conn);
    EXPECT_EQ(wire(), ebcdic("SECRET") + EOR + GA);
    EXPECT_EQ(page(0)->cursor, 6);
}

// The scroll-mode echo keeps receive mode with autoflip on, so the host's answer is read.
TEST_F(Cande, ScrollEchoStaysInReceiveModeWithAutoflip) {
    conn->candeMode = 1;
    conn->scrollMode = 1;
    // Autoflip is on, so after the echo the station must still be in receive mode, in both scroll
    // and normal mode.
    SetAutoflipToLocal(slot, 1);
    put(0, "RUN");
    page(0)->cursor = 3;
    TransmitScreen(conn);
    EXPECT_EQ(wire(), ebcdic("RUN") + EOR + GA);
    EXPECT_NE(GetReceiveMode(slot), 0);
    // In scroll mode the echoed text lands on the last row, 23, and the cursor returns to 0.
    EXPECT_EQ(row(23), padded("RUN"));
    EXPECT_EQ(page(0)->cursor, 0);

    conn->scrollMode = 0;
    em_init_page(page(0));
    put(0, "RUN");
    page(0)->cursor = 3;
    TransmitScreen(conn);
    EXPECT_NE(GetReceiveMode(slot), 0);
}

// The host's record that completes after a local echo is shown, not dropped.
TEST_F(Cande, EchoNeverDropsTheHostsNextRecord) {
    conn->candeMode = 1;
    int remaining = 0;
    std::string first = ebcdic("ANSW");
    // Only part of a record arrives before the local echo: "ANSW" with no EOR.
    ProcessFromHost(conn, first.data(), static_cast<int>(first.size()), &remaining);
    put(0, "CMD");
    page(0)->cursor = 3;
    TransmitScreen(conn);
    // The echo must not mark the partial host record as done. If it did, the rest that follows
    // would not be joined onto it.
    EXPECT_EQ(st->recordDone, 0);
    std::string rest = ebcdic("ER") + EOR;
    ProcessFromHost(conn, rest.data(), static_cast<int>(rest.size()), &remaining);
    bool shown = false;
    for (int r = 0; r < 24; ++r)
        shown = shown || row(r).find("ANSWER") != std::string::npos;
    EXPECT_TRUE(shown);
}

} // namespace
