// The 3270 emulation: host records onto the screen, and the replies and key records the station sends.
#include "ibm3270_fixture.h"

#include <random>
#include <utility>
#include <vector>

namespace {
using namespace ibm3270test;

// The WCC after F5 controls what an Erase/Write does besides erasing. The cases below set it to
// C3, C2 or nothing, and check the modified bits and the keyboard state that result.
const std::string EW = "\xF5\xC3"; // Erase/Write, WCC: restore the keyboard, reset the modified bits
// Program Tab order byte. The cases in OrdersAndCommandsWriteTheScreen show where it moves the
// write address and when it nulls the rest of the current field.
const std::string PT = "\x05";
// Insert Cursor order byte. It puts the cursor at the current write address, so a record uses it
// right after the SBA of the position that should take the cursor.
const std::string IC = "\x13";

// Repeat to Address: 3C, the stop address in 12-bit code, then the character. The tests expect it
// to fill from the write address up to but not including the stop. A stop equal to the start fills
// all 1920 positions.
std::string RA(int stop, const std::string& ebcdicChar) {
    return "\x3C" + A(stop) + ebcdicChar;
}

// A structured field: its length, its id, then the rest.
std::string Field(int id, const std::string& rest) {
    // The length counts its own two bytes and the id byte. So Field(0x40, "\0\xF1\xC2") has length
    // 3 + 3 = 6 and becomes 00 06 40 00 F1 C2. The high byte goes first.
    size_t length = 3 + rest.size();
    return std::string{static_cast<char>(length >> 8), static_cast<char>(length & 0xFF),
                       static_cast<char>(id)} +
           rest;
}

// Outbound 3270DS for partition 0.
std::string Outbound(const std::string& commandAndOrders) {
    // The zero byte after the id is the partition number. So Outbound("\xF1\xC2") is 00 06 40 00
    // F1 C2: six bytes counted from the first length byte.
    return Field(0x40, std::string(1, '\0') + commandAndOrders);
}

// A login screen as hosts send it: protected labels, an unprotected user field with the cursor in it, a
// non-display password field, each input field closed by a protected attribute.
//   0 label "USER ID:" 1-8 | 9 input 10-18 | 19 protected | 80 label "PASSWORD:" 81-89 | 90 non-display
//   input 91-98 | 99 protected
const std::string LOGIN_SCREEN = EW + SBA(0) + SF(0x60) + E("USER ID:") + SF(0x40) + IC + SBA(19) + SF(0x60) +
                                 SBA(80) + SF(0x60) + E("PASSWORD:") + SF(0x4C) + SBA(99) + SF(0x60);

// Adds nothing to Ibm3270Test; it only groups the tests that feed whole records and read the
// screen. The inherited SetUp already holds a live 3270 slot in m_conn and the host end of its
// socket pair in m_host.
class Ibm3270Stream : public Ibm3270Test {};

// Each case runs from a freshly initialised screen. It feeds its records whole, then checks the
// listed cells, an optional cursor, an optional value for every cell, and that the station sent
// nothing back.
TEST_F(Ibm3270Stream, OrdersAndCommandsWriteTheScreen) {
    struct Case {
        const char* name;
        std::vector<std::string> records;
        // Characters are compared as the screen holds them, already translated from EBCDIC, so
        // E("Z") is checked as 'Z'. Attribute cells hold 0x80 plus the attribute's bits: SF F0
        // becomes B0, SF 60 becomes A0.
        std::vector<std::pair<int, int>> cells; // position, byte
        int cursor = -1;                        // -1: not checked
        int everyCell = -1;                     // -1: not checked
    };
    // Highlighting from SFE lands in bits 40 and 02 of the stored attribute. Underscore is 42 and
    // reverse is 40, which is why C0 60 with 41 F4 gives E2. MF's 41 F4 over a reverse A8|40 gives
    // A8|42 = EA.
    const std::vector<Case> cases = {
        {"SF F0 stores a protected numeric attribute", {EW + SBA(10) + SF(0xF0)}, {{10, 0xB0}, {11, 0}}},
        {"SFE field attribute and underscore",
         {EW + SBA(10) + std::string("\x29\x02\xC0\x60\x41\xF4", 6)},
         {{10, 0xE2}}},
        {"SFE pairs of one type replace, never add into other bits",
         {EW + SBA(10) + std::string("\x29\x04\xC0\x4C\xC0\x4C\x41\xF4\x41\xF4", 10)},
         {{10, 0xCE}}},
        {"SFE ignores other types",
         {EW + SBA(10) + std::string("\x29\x02\x42\xF2\xC0\xE8", 6)},
         {{10, 0xA8}}},
        {"12-bit address 5D 7F is 1919", {EW + "\x11\x5D\x7F" + E("Z")}, {{1919, 'Z'}}},
        {"14-bit address in range", {EW + std::string("\x11\x00\x50", 3) + E("Z")}, {{80, 'Z'}}},
        {"14-bit address beyond the screen becomes 0", {EW + "\x11\x07\x80" + E("Z")}, {{0, 'Z'}, {1, 0}}},
        {"Erase/Write leaves NUL everywhere", {EW + E("some text") + SF(0x60), EW}, {}, 0, 0},
        {"Write with only a WCC resets the modified bits and nothing else",
         {EW + SF(0xC1) + E("AB"), "\xF1\xC3"},
         {{0, 0x80}, {1, 'A'}, {2, 'B'}, {3, 0}}},
        {"Write without the reset bit keeps them", {EW + SF(0xC1) + E("AB"), "\xF1\xC2"}, {{0, 0x81}}},
        {"PT right after SF nulls nothing",
         {EW + SF(0x40) + E("ABCDE") + SBA(20) + SF(0x60) + SBA(40) + SF(0x40) + E("XYZ"),
          "\xF1\xC2" + SBA(0) + SF(0x40) + PT + E("Q")},
         {{1, 'A'}, {5, 'E'}, {41, 'Q'}, {42, 'Y'}}},
        {"PT right after data nulls the rest of the field",
         {EW + SF(0x40) + E("ABCDE") + SBA(20) + SF(0x60) + E("P") + SBA(40) + SF(0x40) + E("XYZ"),
          "\xF1\xC2" + SBA(1) + E("M") + PT + E("Q")},
         {{1, 'M'}, {2, 0}, {5, 0}, {20, 0xA0}, {21, 'P'}, {41, 'Q'}}},
        {"PT on an unformatted screen goes to 0",
         {EW + SBA(5) + E("K") + PT + E("Q")},
         {{0, 'Q'}, {5, 'K'}, {6, 0}}},
        {"RA with the stop at the address fills the screen, attributes included",
         {EW + SF(0x60) + SBA(100) + RA(100, E("*"))},
         {},
         -1,
         '*'},
        {"RA up to the stop address",
         {EW + SBA(10) + RA(15, E("x")) + E("Y")},
         {{9, 0}, {10, 'x'}, {14, 'x'}, {15, 'Y'}}},
        {"RA past the last position goes on from 0",
         {EW + SBA(1915) + RA(3, E("w")) + E("Y")},
         {{1914, 0}, {1915, 'w'}, {1919, 'w'}, {0, 'w'}, {2, 'w'}, {3, 'Y'}, {4, 0}}},
        {"PT after data in a field wrapping over 0 nulls up to the last position and goes to 0",
         {EW + SBA(1916) + SF(0x40) + E("ABCDEFG") + SBA(20) + SF(0x40),
          "\xF1\xC2" + SBA(1917) + E("M") + PT + E("Q")},
         {{1917, 'M'}, {1918, 0}, {1919, 0}, {0, 'Q'}, {1, 'E'}, {3, 'G'}, {21, 0}}},
        {"PT on the attribute of a field without positions goes one position on",
         {EW + SBA(100) + SF(0x40) + SF(0x60) + SBA(200) + SF(0x40) + SBA(100) + PT + E("Q")},
         {{100, 0x80}, {101, 'Q'}, {201, 0}}},
        {"NL on the last row goes to 0", {EW + SBA(1850) + "\x15" + E("N")}, {{0, 'N'}}},
        {"NL goes to the next row", {EW + SBA(5) + "\x15" + E("N")}, {{80, 'N'}}},
        {"IC puts the cursor at the write address", {EW + SBA(85) + IC}, {}, 85},
        {"EUA nulls unprotected characters only",
         {EW + SF(0x40) + E("AAA") + SF(0x60) + E("PPP") + SF(0x40) + E("BBB"),
          "\xF1\xC2" + SBA(2) + "\x12" + A(10) + E("Z")},
         {{0, 0x80},
          {1, 'A'},
          {2, 0},
          {3, 0},
          {4, 0xA0},
          {5, 'P'},
          {7, 'P'},
          {8, 0x80},
          {9, 0},
          {10, 'Z'},
          {11, 'B'}}},
        {"EUA past the last position goes on from 0 in the same field",
         {EW + SBA(1916) + SF(0x40) + E("AAA") + SBA(0) + E("BB") + SF(0x60) + E("P"),
          "\xF1\xC2" + SBA(1918) + "\x12" + A(4) + E("Z")},
         {{1917, 'A'}, {1918, 0}, {1919, 0}, {0, 0}, {1, 0}, {2, 0xA0}, {3, 'P'}, {4, 'Z'}}},
        {"EUA before any attribute takes its field from the last one on the screen",
         {EW + SBA(1916) + SF(0x60) + E("PPP") + SBA(0) + E("BB") + SF(0x40) + E("A"),
          "\xF1\xC2" + SBA(0) + "\x12" + A(4)},
         {{0, 'B'}, {1, 'B'}, {2, 0x80}, {3, 0}, {1917, 'P'}}},
        {"EUA with the stop at the address covers the screen",
         {EW + SF(0x40) + E("AAA") + SF(0x60) + E("PPP"), "\xF1\xC2" + SBA(6) + "\x12" + A(6)},
         {{1, 0}, {3, 0}, {5, 'P'}, {6, 'P'}, {7, 'P'}}},
        {"MF changes only the types it names",
         {EW + SBA(10) + std::string("\x29\x02\xC0\xE8\x41\xF2", 6),
          "\xF1\xC2" + SBA(10) + "\x2C\x01\x41\xF4" + E("Q")},
         {{10, 0xEA}, {11, 'Q'}}},
        {"MF on a character neither makes a field nor moves",
         {EW + SBA(10) + E("C"), "\xF1\xC2" + SBA(10) + "\x2C\x01\xC0\x60" + E("Q")},
         {{10, 'Q'}, {11, 0}}},
        {"SA is skipped", {EW + "\x28\x41\xF2" + E("S")}, {{0, 'S'}}},
        {"a Write starts at the cursor", {EW + SBA(500) + IC, "\xF1\xC2" + E("W")}, {{500, 'W'}, {0, 0}}},
        {"a field mark is data", {EW + SBA(5) + "\x1E"}, {{5, 0x7F}}},
        {"a field mark inside text",
         {EW + SBA(5) + E("AB") + "\x1E" + E("C")},
         {{6, 'B'}, {7, 0x7F}, {8, 'C'}}},
        {"text wraps from the last position to 0",
         {EW + SBA(1918) + E("ABCD")},
         {{1917, 0}, {1918, 'A'}, {1919, 'B'}, {0, 'C'}, {1, 'D'}, {2, 0}}},
        {"Erase/Write keeps the modified bit its own fields set",
         {EW + SF(0xC1) + E("X")},
         {{0, 0x81}, {1, 'X'}}},
        {"a Write's reset reaches the last position and spares characters",
         {EW + SF(0xC1) + E("A") + SBA(1918) + E("A") + SF(0xC5), "\xF1\xC3"},
         {{0, 0x80}, {1, 'A'}, {1918, 'A'}, {1919, 0x84}}},
        {"NUL and blank are data",
         {EW + SBA(3) + std::string("\x00\x40", 2) + E("D")},
         {{3, 0}, {4, ' '}, {5, 'D'}}},
        {"without a command the record is text at the cursor",
         {EW + SBA(200) + IC, E("HELLO")},
         {{200, 'H'}, {204, 'O'}},
         205},
        {"No Operation does nothing", {EW + SBA(3) + E("K"), "\x03" + E("XX")}, {{0, 0}, {3, 'K'}, {4, 0}}},
        {"Erase/Write without a WCC", {E("JUNK"), "\xF5"}, {}, 0, 0},
        {"a Write without a WCC", {EW + E("K"), "\xF1"}, {{0, 'K'}}},
        {"an empty record and a bare WSF", {EW + E("K"), "", "\xF3", "\x11"}, {{0, 'K'}}},
    };
    // SCOPED_TRACE tags every failed expectation with the case name, since one TEST_F runs the
    // whole table.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // InitIBMScreen resets the page between cases. Cases that do not start with an
        // Erase/Write, such as text before "\xF5", then start from the same state and not from the
        // previous case's screen and cursor.
        InitIBMScreen(m_conn->slot);
        for (const std::string& r : c.records)
            Record(r);
        // Cell returns a BYTE, so an expected 0xB0 compares as 176 and not as a negative char.
        for (auto [position, value] : c.cells)
            EXPECT_EQ(Cell(position), value) << "position " << position;
        // A cursor of -1 means the case does not care where the cursor ends.
        if (c.cursor >= 0) {
            EXPECT_EQ(Cursor(), c.cursor);
        }
        // Used for cases whose whole screen has one value. 0 checks that Erase/Write leaves only
        // NULs. '*' checks that RA with its stop at the start also overwrote the attribute at 0.
        if (c.everyCell >= 0) {
            EXPECT_EQ(Screen(), std::string(1920, static_cast<char>(c.everyCell)));
        }
        // Sent drains the host end without blocking. It both checks that these records ask for no
        // reply and leaves the socket empty for the next case.
        EXPECT_EQ(Sent(), "");
    }
}

// Records without a command byte put the station in text mode (cmdMode 0). Any Write or
// Erase/Write puts it back in command mode; No Operation leaves the mode as it is.
TEST_F(Ibm3270Stream, CommandModeFollowsTheRecords) {
    // The only attribute sits at position 0. With no IC the cursor stays at 0, so the plain text
    // that follows overwrites that attribute and the screen becomes unformatted.
    Record(EW + SF(0x40));
    EXPECT_EQ(State().cmdMode, 1);
    EXPECT_EQ(State().formatted, 1);
    Record(E("text"));
    EXPECT_EQ(State().cmdMode, 0);
    EXPECT_EQ(State().formatted, 0);
    // No Operation (03) must not leave text mode, even though it is neither a Write nor text.
    Record("\x03");
    EXPECT_EQ(State().cmdMode, 0) << "No Operation changes nothing";
    Record("\xF1\xC2");
    EXPECT_EQ(State().cmdMode, 1);
    // Text over a form that keeps its attributes leaves it formatted.
    Record(LOGIN_SCREEN);
    // The login screen's IC left the cursor at 10, inside the user field. The text lands on
    // positions 10-12 and no attribute is overwritten, so the screen stays formatted.
    Record(E("abc"));
    EXPECT_EQ(State().cmdMode, 0);
    EXPECT_EQ(State().formatted, 1);
}

TEST_F(Ibm3270Stream, LoginScreenShowsFieldsAndCursor) {
    Record(LOGIN_SCREEN);
    std::string screen = Screen();
    // SF 60 (protected) is stored as A0: 0x80 marks an attribute and bit 0x20 is kept.
    EXPECT_EQ(Cell(0), 0xA0);
    EXPECT_EQ(screen.substr(1, 8), "USER ID:");
    EXPECT_EQ(Cell(9), 0x80) << "unprotected";
    // An Erase/Write leaves input fields holding NULs and not blanks. Replies later leave these
    // NULs out.
    EXPECT_EQ(screen.substr(10, 9), std::string(9, '\0'));
    EXPECT_EQ(Cell(19), 0xA0);
    EXPECT_EQ(screen.substr(81, 9), "PASSWORD:");
    EXPECT_EQ(Cell(90), 0x8C) << "unprotected, non-display";
    EXPECT_EQ(Cell(99), 0xA0);
    // The IC came right after the SF at 9, when the write address was 10.
    EXPECT_EQ(Cursor(), 10);
    EXPECT_EQ(State().formatted, 1);
    // A host write leaves no pending AID, so a following read reply starts with the none AID 60.
    EXPECT_EQ(State().aid, AID_NONE);
}

// Records longer than the telnet client's area arrive in pieces; an order cut by the piece boundary must
// give the screen that the uncut record gives.
class Ibm3270Pieces : public Ibm3270Test {
  protected:
    // Erase/Write, text up to `orderAt` bytes into the record, the order, then "END".
    static std::string LongRecord(const std::string& order, int orderAt, const std::string& prefix = "") {
        // The filler starts right after the Erase/Write and writes letters from position 0. The
        // order therefore begins exactly orderAt bytes into the record. For example, orderAt 100
        // with EW's two bytes gives 98 letters.
        std::string record = prefix + EW;
        // A negative filler count (orderAt before the end of the prefix) just skips the loop, and
        // the order follows the prefix directly.
        int filler = orderAt - static_cast<int>(record.size());
        for (int i = 0; i < filler; ++i)
            record += E(std::string(1, static_cast<char>('a' + i % 26)));
        return record + order + E("END");
    }
    // HostRecord sends the record the way a host does: 255 doubled, IAC EOR, read in 2048-byte
    // chunks. The tests place their cuts at RECORD_CUT_LENGTH bytes into the record.
    std::string ScreenOfCutRecord(const std::string& record) {
        InitIBMScreen(m_conn->slot);
        HostRecord(record);
        return Screen();
    }
    // Record skips telnet and hands the interpreter the whole record at once. It is the reference
    // the cut path must match.
    std::string ScreenOfWholeRecord(const std::string& record) {
        InitIBMScreen(m_conn->slot);
        Record(record);
        return Screen();
    }
};

// For each order, every cut from cutInside 0 (order wholly after the cut) to its full size (wholly
// before) must give the uncut screen. For RA to 1010, 'r' fills 1000-1009, so END starts at 1010.
TEST_F(Ibm3270Pieces, OrderStraddlingTheCutGivesTheUncutScreen) {
    struct Case {
        const char* name;
        std::string order;
        int endAt; // where "END" lands
    };
    const std::vector<Case> cases = {
        {"SBA", SBA(1000), 1000},
        {"SFE", SBA(1000) + std::string("\x29\x03\xC0\xE8\x42\xF2\x41\xF4", 8), 1001},
        {"MF", SBA(1000) + SF(0x40) + SBA(1000) + std::string("\x2C\x02\xC0\x60\x41\xF1", 6), 1001},
        {"RA", SBA(1000) + RA(1010, E("r")), 1010},
        {"EUA", SBA(1000) + "\x12" + A(1010), 1010},
    };
    for (const Case& c : cases) {
        // Every cut position from just before the order to just after it.
        for (int cutInside = 0; cutInside <= static_cast<int>(c.order.size()); ++cutInside) {
            SCOPED_TRACE(std::string(c.name) + " cut " + std::to_string(cutInside));
            // The first byte of the order sits RECORD_CUT_LENGTH - cutInside bytes into the
            // record. For SBA and cutInside 1, only its 11 is before the cut.
            std::string record = LongRecord(c.order, RECORD_CUT_LENGTH - cutInside);
            // Without this, a record that never reaches the cut would compare the whole path with
            // itself and prove nothing.
            ASSERT_GT(record.size(), static_cast<size_t>(RECORD_CUT_LENGTH));
            std::string cut = ScreenOfCutRecord(record);
            std::string whole = ScreenOfWholeRecord(record);
            EXPECT_EQ(cut, whole);
            EXPECT_EQ(cut.substr(c.endAt, 3), "END");
            // Once the record has ended, no partial order may still be held for the next record.
            EXPECT_EQ(State().carryState, 0);
        }
    }
}

// A record of random orders and text (255 bytes and field marks often), after an Erase/Write or a Write.
std::string RandomRecord(std::mt19937& rng, bool erase) {
    // Every fourth record (chosen by the caller) is an Erase/Write. Otherwise a coin toss picks a
    // Write with or without the reset bit. rng is only drawn for that choice when erase is false.
    std::string r = erase ? EW : rng() % 2 ? "\xF1\xC3" : "\xF1\xC2";
    // Between 5 and 44 items per record.
    int items = 5 + static_cast<int>(rng() % 40);
    for (int item = 0; item < items; ++item) {
        // Cases 4 and 5 both fall to default, so runs of raw bytes are twice as likely as any
        // single order.
        switch (rng() % 6) {
        case 0: r += SBA(static_cast<int>(rng() % 1920)); break;
        case 1: r += SF(static_cast<int>(rng() % 256)); break;
        // A two-pair SFE whose field attribute is a random byte, with underscore as the second
        // pair.
        case 2: r += std::string("\x29\x02\xC0", 3) + static_cast<char>(rng()) + "\x41\xF4"; break;
        case 3: r += IC; break;
        default:
            for (int n = 1 + static_cast<int>(rng() % 60); n > 0; --n) {
                int pick = static_cast<int>(rng() % 8);
                // One byte in eight is 255, which the wire must double. One in eight is a field
                // mark. The other random bytes may themselves be order codes, which makes the
                // records mix orders freely.
                r += pick == 0 ? '\xFF' : pick == 1 ? '\x1E' : static_cast<char>(rng());
            }
        }
    }
    return r;
}

// Sixteen random records sent as one host stream. Whatever the read size, each delivered record
// must leave the same screen and cursor as feeding the records whole, one by one.
TEST_F(Ibm3270Pieces, HostStreamInAnyReadSizesGivesTheScreensOfItsRecords) {
    // A fixed seed makes the stream the same on every run, so a failure can be reproduced.
    std::mt19937 rng(5);
    std::vector<std::string> records;
    for (int r = 0; r < 16; ++r)
        records.push_back(RandomRecord(rng, r % 4 == 0));
    // The reference: each record handed to the interpreter whole, in turn.
    std::vector<std::pair<std::string, int>> expected;
    // Building the reference moves the page through all sixteen records. Each read size below
    // starts again from InitIBMScreen.
    InitIBMScreen(m_conn->slot);
    for (const std::string& r : records) {
        Record(r);
        expected.emplace_back(Screen(), Cursor());
    }
    // The same wire form HostRecord builds, here for the whole stream: each 255 doubled, then IAC
    // EOR after every record.
    std::string wire;
    for (const std::string& r : records) {
        for (char c : r)
            wire += static_cast<BYTE>(c) == 0xFF ? std::string(2, c) : std::string(1, c);
        wire += EOR_BYTES;
    }
    // Sizes of 1, 2 and 3 split every IAC pair and every order. 701 and 2048 cut at positions that
    // do not line up with records.
    for (size_t readSize : {1, 2, 3, 5, 64, 701, 2048}) {
        SCOPED_TRACE("read size " + std::to_string(readSize));
        InitIBMScreen(m_conn->slot);
        size_t done = 0, pos = 0;
        // Bytes left over from the previous call (m_conn->leftover, still at the start of rxBuf)
        // are processed before anything new is copied in. Otherwise the copy would overwrite them.
        while (pos < wire.size() || m_conn->leftover > 0) {
            if (m_conn->leftover > 0) {
                ProcessFromHost(m_conn, m_conn->rxBuf, m_conn->leftover, &m_conn->leftover);
            } else {
                size_t n = std::min(wire.size() - pos, readSize);
                std::memcpy(m_conn->rxBuf, wire.data() + pos, n);
                pos += n;
                ProcessFromHost(m_conn, m_conn->rxBuf, static_cast<int>(n), &m_conn->leftover);
            }
            // A call hands over at most one whole record, and stops right after it.
            if (StationFor(m_conn->slot)->recordDelivered) {
                // More deliveries than records means some record was handed over twice or split
                // into two.
                ASSERT_LT(done, expected.size());
                EXPECT_EQ(Screen(), expected[done].first) << "record " << done;
                EXPECT_EQ(Cursor(), expected[done].second) << "record " << done;
                ++done;
                // The flag is cleared here so that the next delivery is counted on its own. A
                // record that is never delivered shows up in the final count.
                StationFor(m_conn->slot)->recordDelivered = 0;
            }
        }
        // Every record in the stream must have been delivered, for each read size.
        EXPECT_EQ(done, records.size());
    }
    EXPECT_EQ(Sent(), "");
}

// A count byte of FF means 255 pairs, so the order is 3 + 2 + 510 = 515 bytes. Cuts from just
// after its SBA, every seven bytes, must each give the same attribute.
TEST_F(Ibm3270Pieces, LongestSfeAcrossTheCutIsCompletedFromTheNextPiece) {
    // 255 pairs: an early field attribute, a later one that replaces it, colours, and highlighting last.
    std::string pairs;
    for (int i = 0; i < 255; ++i) {
        if (i == 3)
            pairs += "\xC0\x60"; // protected
        else if (i == 200)
            pairs += "\xC0\xE8"; // protected, intensified: replaces the first
        else if (i == 254)
            pairs += "\x41\xF2"; // reverse
        else
            pairs += "\x42\xF4";
    }
    // The pair at index 200 must replace the pair at index 3, and the reverse pair at 254 must
    // still be applied after a cut anywhere among them.
    std::string order = SBA(1000) + "\x29\xFF" + pairs;
    for (int cutInside = 3; cutInside < static_cast<int>(order.size()); cutInside += 7) {
        SCOPED_TRACE(cutInside);
        std::string screen = ScreenOfCutRecord(LongRecord(order, RECORD_CUT_LENGTH - cutInside));
        // 0x80 + 0x28 (protected, intensified from C0 E8) + 0x40 (reverse) = E8. A C0 60 left over
        // would show as A0|40 instead.
        EXPECT_EQ(static_cast<BYTE>(screen[1000]), 0x80 | 0x28 | 0x40);
        EXPECT_EQ(screen.substr(1001, 3), "END");
    }
    // The reference: the same bytes cut just before the order.
    std::string reference = ScreenOfCutRecord(LongRecord(order, RECORD_CUT_LENGTH));
    EXPECT_EQ(reference.substr(1001, 3), "END");
    // E8 is the same value the cut cases expect, so a cut anywhere must agree with a cut before
    // the order.
    EXPECT_EQ(static_cast<BYTE>(reference[1000]), 0xE8);
}

TEST_F(Ibm3270Pieces, ProgramTabAfterTextAtTheCutStillNulls) {
    // Text right before the cut and a Program Tab after it clear the rest of the field as in the uncut
    // record. Set Attribute orders (skipped) fill the record up to the cut without touching the screen.
    const std::string setup = EW + SF(0x40) + E(std::string(30, 'q')) + SBA(40) + SF(0x40);
    for (int textBeforeCut : {1, 2}) {
        SCOPED_TRACE(textBeforeCut);
        // Write without reset, then SBA to 5 so the 'y' text starts at position 5.
        std::string record = "\xF1\xC2" + SBA(5);
        // Bytes left before the cut once the Write, the SBA and the 'y' text are counted. They are
        // filled with orders that leave the screen as it is.
        int fill = RECORD_CUT_LENGTH - static_cast<int>(record.size()) - textBeforeCut;
        // IC is one byte and the skipped SA order is three, so single ICs take up the remainder
        // until the rest divides by 3. IC only moves the cursor to 5, which the checks do not look
        // at.
        for (; fill % 3; --fill)
            record += IC;
        for (int i = 0; i < fill / 3; ++i)
            record += "\x28\x41\x40";
        record += E(std::string(static_cast<size_t>(textBeforeCut), 'y'));
        // The last 'y' must be the last byte before the cut, so the Program Tab is the first byte
        // after it.
        ASSERT_EQ(record.size(), static_cast<size_t>(RECORD_CUT_LENGTH));
        record += PT + E("Z");
        InitIBMScreen(m_conn->slot);
        Record(setup);
        HostRecord(record);
        // With two 'y's they sit at 5 and 6. Cell 4 + textBeforeCut is the last of them.
        EXPECT_EQ(Cell(4 + textBeforeCut), 'y');
        // From just after the text to 39, the field's last position. For one 'y' that is positions
        // 6-39, 34 NULs, all nulled by the PT.
        EXPECT_EQ(Screen().substr(5 + textBeforeCut, 35 - textBeforeCut),
                  std::string(35 - textBeforeCut, '\0'));
        // 41 is the first position of the field whose attribute is at 40, where the PT left the
        // write address.
        EXPECT_EQ(Cell(41), 'Z');
    }
}

TEST_F(Ibm3270Pieces, OutboundDataFieldAcrossTheCut) {
    // Cuts from before the field's SBA to inside its RA, which is 7 bytes of orders.
    for (int cutInside = 0; cutInside <= 7; ++cutInside) {
        SCOPED_TRACE(cutInside);
        // The WSF byte and the field's length, id and partition come before the command.
        std::string body = LongRecord(SBA(1000) + RA(1003, E("z")), RECORD_CUT_LENGTH - cutInside - 5);
        std::string record = "\xF3" + Outbound(body);
        std::string cut = ScreenOfCutRecord(record);
        EXPECT_EQ(cut, ScreenOfWholeRecord(record));
        // RA from 1000 stops before 1003, so 'z' fills 1000-1002 and END follows at 1003.
        EXPECT_EQ(cut.substr(1000, 6), "zzzEND");
    }
}

// The length 3E80 is 16000, so the unknown field (id 99) outlasts several pieces. Its bytes must
// be counted off and not written, and the walk must resume at the Outbound 3270DS field after it.
TEST_F(Ibm3270Pieces, SkippedStructuredFieldSpanningPiecesStaysHidden) {
    // A 16000-byte field of an unknown id spans three pieces; the Outbound 3270DS field after it is found.
    std::string skipped = std::string("\x3E\x80\x99", 3) + std::string(16000 - 3, '\xC1');
    std::string write = Outbound("\xF1\xC2" + SBA(100) + E("OK"));
    Record(EW);
    HostRecord("\xF3" + skipped + write);
    EXPECT_EQ(Screen().substr(100, 2), "OK");
    EXPECT_EQ(Screen().find('A'), std::string::npos) << "the skipped field's bytes are not shown";
    // Both counters at zero mean nothing of the skipped field is still pending once the record has
    // ended.
    EXPECT_EQ(State().sfRemaining, 0);
    EXPECT_EQ(State().continuation, 0);
}

// The first field ends h bytes before the cut, for h from 1 to 8. The second field's header,
// partition byte, command and SBA are then split at every point.
TEST_F(Ibm3270Pieces, StructuredFieldHeaderAcrossTheCut) {
    for (int headerBytesBefore = 1; headerBytesBefore <= 8; ++headerBytesBefore) {
        SCOPED_TRACE(headerBytesBefore);
        // A first field fills the piece up to the cut, leaving the given bytes of the next header in it.
        int firstLength = RECORD_CUT_LENGTH - 1 - headerBytesBefore;
        std::string first = std::string("\x00\x00\x99", 3) + std::string(firstLength - 3, '\xC1');
        // The length bytes are placeholders and are written here, high byte first, once
        // firstLength is known.
        first[0] = static_cast<char>(firstLength >> 8);
        first[1] = static_cast<char>(firstLength & 0xFF);
        std::string write = Outbound(EW + SBA(100) + E("OK"));
        std::string record = "\xF3" + first + write;
        std::string cut = ScreenOfCutRecord(record);
        EXPECT_EQ(cut, ScreenOfWholeRecord(record));
        EXPECT_EQ(cut.substr(100, 2), "OK");
    }
}

TEST_F(Ibm3270Stream, StructuredFieldLengthsThatCannotBeWalked) {
    // Length 0: the field runs to the end of the record.
    Record("\xF3" + std::string("\x00\x00\x40\x00", 4) + EW + SBA(100) + E("ZERO"));
    EXPECT_EQ(Screen().substr(100, 4), "ZERO");
    // Lengths 1 and 2 hold no header: the rest is passed over, and the walk ends.
    for (const std::string& bad : {std::string("\x00\x01\x40\x00", 4), std::string("\x00\x02", 2)}) {
        // The Erase/Write clears position 100, so the NULs checked below prove the Outbound field
        // after the bad length was never processed.
        Record(EW);
        Record("\xF3" + bad + Outbound("\xF1\xC2" + SBA(100) + E("NO")));
        EXPECT_EQ(Screen().substr(100, 2), std::string(2, '\0'));
    }
    // A short header at the end of the record is dropped.
    Record("\xF3" + std::string("\x00\x0A", 2));
    // A header cut by the end of the record, not by a piece boundary, must not be carried into the
    // next record.
    EXPECT_EQ(State().carryState, 0);
    EXPECT_EQ(Sent(), "");
}

TEST_F(Ibm3270Stream, SetReplyModeAndEraseReset) {
    Record(EW + E("K"));
    // Set Reply Mode is id 09 followed by partition 00. With length 4 no mode byte follows, and
    // the mode stays as it was.
    Record(std::string("\xF3\x00\x04\x09\x00", 5)); // too short to hold a mode
    EXPECT_EQ(State().replyMode, 0);
    Record(std::string("\x11\x00\x05\x09\x00\x01", 6)); // 0x11 starts a WSF like 0xF3
    EXPECT_EQ(State().replyMode, 1);
    // One WSF with two fields: Set Reply Mode back to 0, then a four-byte field with id 03. The
    // checks expect it to blank the screen and home the cursor.
    Record(std::string("\xF3\x00\x05\x09\x00\x00", 6) + std::string("\x00\x04\x03\x00", 4));
    EXPECT_EQ(State().replyMode, 0);
    EXPECT_EQ(Screen(), std::string(1920, '\0')) << "Erase/Reset";
    EXPECT_EQ(Cursor(), 0);
}

class Ibm3270Replies : public Ibm3270Test {};

// Read Partition (id 01) for partition FF. The reply is AID 88, the 98 bytes of g_query3270, then
// IAC EOR.
TEST_F(Ibm3270Replies, ReadPartitionGetsTheQueryReply) {
    Record(std::string("\xF3\x00\x05\x01\xFF\x02", 6));
    std::string expected = "\x88" + std::string(reinterpret_cast<const char*>(g_query3270), 98) + EOR_BYTES;
    EXPECT_EQ(Sent(), expected);
}

TEST_F(Ibm3270Replies, ReplyAfterAnAlarmStartsWithItsAid) {
    // Outbound 3270DS: a Write that sounds the alarm; then Read Partition in the same record.
    Record("\xF3" + Outbound("\xF1\x04" + E("A")) + Field(0x01, "\xFF\x02"));
    std::string sent = Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(static_cast<BYTE>(sent[0]), AID_STRUCTURED_FIELD);
    // AID, then the 98-byte query reply, then IAC EOR.
    EXPECT_EQ(sent.size(), 1u + 98 + 2);
    // An alarm alone ends the record as a screen change: the AID goes back to none.
    State().aid = AID_ENTER;
    Record("\xF1\x04");
    EXPECT_EQ(State().aid, AID_NONE);
}

TEST_F(Ibm3270Replies, ReadBufferOfAnEmptyScreen) {
    // The Erase/Write leaves all 1920 positions NUL and the cursor at 0, so the expected reply is
    // fully known.
    Record(EW);
    Record("\xF2");
    // Read Buffer (F2) replies with the none AID 60, the cursor address, then every position, NULs
    // included.
    EXPECT_EQ(Sent(), "\x60" + A(0) + std::string(1920, '\0') + EOR_BYTES);
}

TEST_F(Ibm3270Replies, ReadBufferOfAScreenOfAttributesInBothReplyModes) {
    std::string allFields = EW;
    // An attribute at every position, alternating F0 and E8, so the reply holds no characters at
    // all.
    for (int i = 0; i < 1920; ++i)
        allFields += SF(i % 2 ? 0xE8 : 0xF0);
    Record(allFields);
    Record("\xF2");
    std::string sent = Sent();
    // AID and cursor address take 3 bytes, each attribute goes out as SF plus its code (2 bytes),
    // and IAC EOR adds 2.
    ASSERT_EQ(sent.size(), 3u + 2 * 1920 + 2);
    EXPECT_EQ(sent.substr(3, 4), "\x1D\xF0\x1D\xE8");
    // Extended field mode: the largest reply a host can ask for, whole and in one record.
    Record("\xF3" + Field(0x09, std::string("\x00\x01", 2)));
    Record("\xF2");
    sent = Sent();
    // Six bytes per attribute (29, count 02, C0 and code, 41 and highlight): 3 + 11520 + 2 bytes,
    // all in a single record.
    ASSERT_EQ(sent.size(), 3u + 6 * 1920 + 2);
    // With no highlighting bits stored, the 41 pair carries 00.
    EXPECT_EQ(sent.substr(3, 12), std::string("\x29\x02\xC0\xF0\x41\x00\x29\x02\xC0\xE8\x41\x00", 12));
    EXPECT_EQ(sent.substr(sent.size() - 2), EOR_BYTES);
}

TEST_F(Ibm3270Replies, ReadBufferShowsHighlightingInExtendedMode) {
    Record(std::string("\xF3\x00\x05\x09\x00\x01", 6));
    Record(EW + std::string("\x29\x02\xC0\x60\x41\xF2", 6) + E("A"));
    Record("\xF2");
    std::string sent = Sent();
    ASSERT_GE(sent.size(), 10u);
    // Reverse (41 F2) comes back exactly as sent, followed by the 'A' that Read Buffer translates
    // back to EBCDIC.
    EXPECT_EQ(sent.substr(3, 7), std::string("\x29\x02\xC0\x60\x41\xF2", 6) + E("A"));
}

TEST_F(Ibm3270Replies, DataBytesOf255GoOutDoubled) {
    BYTE saved[256];
    // The live tables are saved so the test can put them back.
    std::memcpy(saved, Asc2Ebc, sizeof saved);
    BYTE changed[256];
    std::memcpy(changed, Asc2Ebc, sizeof changed);
    // Makes ASCII 'A' (0x41) translate to 255, so the reply holds a data byte that telnet must
    // double.
    changed[0x41] = 0xFF;
    SetTranslateTables(Ebc2Asc, changed);
    Record(EW + E("A"));
    Record("\xF2");
    // The tables are restored before any expectation, so later tests in the process see the usual
    // translation.
    SetTranslateTables(Ebc2Asc, saved);
    EXPECT_EQ(Sent(), "\x60" + A(0) + "\xFF\xFF" + std::string(1919, '\0') + EOR_BYTES);
}

// Read Modified sends only fields whose attribute has the modified bit (C1 here). The protected
// field at 50 stays out, and the NULs between 'A' at 61 and 'B' at 65 are dropped.
TEST_F(Ibm3270Replies, HostReadModifiedCommands) {
    // Modified fields in screen order, NULs left out; the AID is none after a record that wrote.
    Record(EW + SBA(10) + SF(0xC1) + E("HI") + SBA(50) + SF(0x60) + E("PROT") + SBA(60) + SF(0xC1) + E("A") +
           SBA(65) + E("B"));
    // The field at 60 runs on past the end of the screen up to the attribute at 10.
    std::string expected = "\x60" + A(0) + SBA(11) + E("HI") + SBA(61) + E("AB") + EOR_BYTES;
    // All four command codes expected to answer with the same Read Modified reply.
    for (const char* command : {"\xF6", "\x06", "\x6E", "\x0E"}) {
        Record(command);
        EXPECT_EQ(Sent(), expected) << static_cast<int>(static_cast<BYTE>(command[0]));
    }
}

TEST_F(Ibm3270Replies, ModifiedFieldInTheLastPositionWraps) {
    // The modified attribute in the last position starts a field at 0, so XY lands at 0-1. The
    // field ends at the protected attribute at 50.
    Record(EW + SBA(50) + SF(0x60) + SBA(1919) + SF(0xC1) + E("XY"));
    Record("\xF6");
    // SBA(0) is the address after 1919, wrapped.
    EXPECT_EQ(Sent(), "\x60" + A(0) + SBA(0) + E("XY") + EOR_BYTES);
}

TEST_F(Ibm3270Replies, TypedTextInTextModeIsCutAt256) {
    // Plain text with no command puts the station in text mode. The cursor follows the 7
    // characters.
    Record(E("login: "));
    ASSERT_EQ(State().cmdMode, 0);
    EXPECT_EQ(Cursor(), 7);
    // The cursor is not cut at the screen's end here, 7 + 300 = 307.
    Type(std::string(300, 'u'));
    EXPECT_EQ(Cursor(), 307);
    Record("\xF6");
    // In text mode the reply has no AID or cursor address, only typed text. It starts after
    // "login: ", and of the 300 typed characters only 256 go out.
    EXPECT_EQ(Sent(), E(std::string(256, 'u')) + EOR_BYTES);
}

// A screen holding every kind of position: NULs, characters (the field mark 0x07 among them) and attribute
// bytes of every value, modified or not, runs of text between them, a field starting in the last position.
std::string VariedScreen() {
    // A fixed seed keeps this screen the same on every run.
    std::mt19937 random(3270);
    std::string screen(1920, '\0');
    for (int p = 0; p < 1920; ++p) {
        // One position in eight is an attribute with random low bits and one in eight is NUL. The
        // rest are characters 1-127.
        int kind = static_cast<int>(random() % 8);
        if (kind == 0)
            screen[p] = static_cast<char>(0x80 + random() % 128);
        else if (kind == 1)
            screen[p] = '\0';
        else
            screen[p] = static_cast<char>(1 + random() % 127);
    }
    // C1 is an attribute with the modified bit. It is placed at 1919 so a field wraps to 0 and
    // Read Modified must follow it round.
    screen[1919] = static_cast<char>(0xC1);
    screen[5] = '\x07';
    return screen;
}

// A screen byte as a reply carries it: through Asc2Ebc, the field mark as itself.
char OutChar(BYTE c) {
    // Replies translate screen bytes with the live Asc2Ebc. A byte that translates to 07, the
    // field mark as stored here, goes out as the field mark order 1E.
    BYTE ebcdic = Asc2Ebc[c];
    return static_cast<char>(ebcdic == 0x07 ? 0x1E : ebcdic);
}

// A reply record as it goes on the wire: 255 doubled, then IAC EOR.
std::string OnWire(const std::string& record) {
    // Every 255 is doubled, as the interpreter's replies must be on the telnet wire.
    std::string wire;
    for (char c : record) {
        wire += c;
        if (static_cast<BYTE>(c) == 0xFF) wire += c;
    }
    return wire + EOR_BYTES;
}

// The expected replies are built directly from the screen bytes, so every kind of position is
// checked against the protocol and not against another run of the engine.
TEST_F(Ibm3270Replies, RepliesOfAVariedScreenCarryEveryPositionAsTheProtocolSays) {
    const std::string screen = VariedScreen();
    // The screen and state are written directly, bypassing records, so attributes can hold bit
    // patterns an SF would never store.
    auto reset = [&] {
        std::memcpy(Page()->screen, screen.data(), screen.size());
        State().cmdMode = 1;
        State().formatted = 1;
        State().aid = AID_ENTER;
        Page()->cursor = 1234;
    };
    // Each command-mode reply starts with AID Enter and the cursor 1234 set in reset.
    const std::string head = std::string(1, static_cast<char>(AID_ENTER)) + A(1234);

    for (int replyMode : {0, 1}) {
        reset();
        State().replyMode = static_cast<BYTE>(replyMode);
        std::string expected = head;
        for (BYTE c : screen) {
            if (!(c & 0x80)) {
                expected += OutChar(c);
                continue;
            }
            // Masking with 3D drops the attribute marker 80 and the highlighting bits 40 and 02,
            // leaving the field attribute's bits to encode. For example, C2 gives index 00.
            char code = static_cast<char>(g_addrCodes[c & 0x3D]);
            if (replyMode) {
                const char highlight[] = {'\x00', '\xF1', '\xF2', '\xF4'};
                // Bits 02 and 40 together select the highlight: 02 alone gives F1, 40 alone F2,
                // both F4. So a stored C2 goes out as 41 F4.
                int h = (c & 0x02 ? 1 : 0) + (c & 0x40 ? 2 : 0);
                expected += std::string{'\x29', '\x02', '\xC0', code, '\x41', highlight[h]};
            } else {
                expected += std::string{'\x1D', code};
            }
        }
        Record("\xF2");
        EXPECT_EQ(Sent(), OnWire(expected)) << "Read Buffer, reply mode " << replyMode;
    }

    // Read Modified: every modified field in screen order from its first data position up to the next
    // attribute, wrapping at the end of the screen, NULs left out.
    reset();
    std::string expected = head;
    for (int a = 0; a < 1920; ++a) {
        BYTE attr = static_cast<BYTE>(screen[a]);
        // Only attributes carrying both the marker and the modified bit start a field in the
        // reply.
        if ((attr & 0x81) != 0x81) continue;
        // A field whose attribute is at 1919 starts at 0.
        int start = (a + 1) % 1920;
        expected += SBA(start);
        // The walk ends at the next attribute, or back at the field's own attribute when it is the
        // only one.
        for (int p = start; p != a && !(static_cast<BYTE>(screen[p]) & 0x80); p = (p + 1) % 1920)
            if (screen[p]) expected += OutChar(static_cast<BYTE>(screen[p]));
    }
    Record("\xF6");
    EXPECT_EQ(Sent(), OnWire(expected)) << "Read Modified of a formatted screen";

    // Unformatted in command mode: every byte that is not NUL.
    reset();
    // An unformatted screen in command mode sends every non-NUL byte, attribute bytes included,
    // through OutChar.
    State().formatted = 0;
    expected = head;
    for (BYTE c : screen)
        if (c) expected += OutChar(c);
    Record("\xF6");
    EXPECT_EQ(Sent(), OnWire(expected)) << "Read Modified of an unformatted screen";

    // Text mode: what lies from the write address up to the cursor, wrapping, NULs left out, cut at 256.
    for (int from : {1000, 1900}) {
        reset();
        State().cmdMode = 0;
        State().writeAddr = static_cast<short>(from);
        Page()->cursor = static_cast<short>((from + 300) % 1920);
        expected.clear();
        // The range runs from the write address up to the cursor, NULs skipped, and stops at 256
        // bytes. No AID or cursor address comes first in text mode.
        for (int p = from; p != Page()->cursor && expected.size() < 256; p = (p + 1) % 1920)
            if (screen[p]) expected += OutChar(static_cast<BYTE>(screen[p]));
        Record("\xF6");
        EXPECT_EQ(Sent(), OnWire(expected)) << "typed text from " << from;
    }
}

TEST_F(Ibm3270Replies, EraseAllUnprotectedClearsInputAndRestoresTheKeyboard) {
    Record(LOGIN_SCREEN);
    Type("USER1");
    // Enter leaves AID_ENTER pending, which the Erase All Unprotected commands below must clear.
    SendIBMKey(m_conn->slot, IBM_KEY_ENTER);
    // Throws away Enter's reply so that the checks inside the loop see only what the commands
    // send.
    Sent();
    EXPECT_EQ(State().aid, AID_ENTER);
    for (const char* command : {"\x6F", "\x0F"}) {
        // Input typed before each command gives it something to clear.
        Type("X");
        Record(command);
        EXPECT_EQ(Screen().substr(1, 8), "USER ID:");
        EXPECT_EQ(Screen().substr(10, 9), std::string(9, '\0'));
        EXPECT_EQ(Cell(9), 0x80) << "modified bit cleared";
        EXPECT_EQ(Cell(90), 0x8C);
        // The cursor goes back to 10, the first position of the first input field.
        EXPECT_EQ(Cursor(), 10);
        EXPECT_EQ(State().aid, AID_NONE);
        EXPECT_EQ(Sent(), "");
    }
    SendIBMKey(m_conn->slot, IBM_KEY_ENTER);
    // No field is modified any more, so Enter sends only the AID and the cursor address.
    EXPECT_EQ(Sent(), "\x7D" + A(10) + EOR_BYTES);
}

class Ibm3270Keys : public Ibm3270Test {};

TEST_F(Ibm3270Keys, LoginWithEnterPfPaAndClear) {
    Record(LOGIN_SCREEN);
    Type("USER1");
    Type("\t");
    // Tab from 15, inside the user field, goes to 91, the first position of the password field.
    EXPECT_EQ(Cursor(), 91);
    Type("SECRET");
    // Typing sets the modified bit: 80 becomes 81, and the non-display password attribute 8C
    // becomes 8D.
    EXPECT_EQ(Cell(9), 0x81);
    EXPECT_EQ(Cell(90), 0x8D);
    // The cursor after SECRET is 91 + 6 = 97, which is the address each reply below carries.
    std::string fields = SBA(10) + E("USER1") + SBA(91) + E("SECRET");
    struct Case {
        int key;
        std::string sent;
    };
    // PF keys send their AID, the cursor address and the modified fields. The PA keys (25-27) send
    // their AID alone.
    const std::vector<Case> cases = {
        {IBM_KEY_ENTER, "\x7D" + A(97) + fields},
        {3, "\xF3" + A(97) + fields},
        {12, "\x7C" + A(97) + fields},
        {13, "\xC1" + A(97) + fields},
        {24, "\x4C" + A(97) + fields},
        {IBM_KEY_PA1, "\x6C"},
        {26, "\x6E"},
        {IBM_KEY_PA3, "\x6B"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SendIBMKey(m_conn->slot, c.key), 1);
        EXPECT_EQ(Sent(), c.sent + EOR_BYTES) << "key " << c.key;
    }
    // Clear sends only its AID, then blanks the screen, homes the cursor and leaves the screen
    // unformatted.
    EXPECT_EQ(SendIBMKey(m_conn->slot, IBM_KEY_CLEAR), 1);
    EXPECT_EQ(Sent(), "\x6D" + EOR_BYTES);
    EXPECT_EQ(Screen(), std::string(1920, '\0'));
    EXPECT_EQ(Cursor(), 0);
    EXPECT_EQ(State().formatted, 0);
}

TEST_F(Ibm3270Keys, EnterOnAnUnformattedScreenSendsItsText) {
    // No attributes: AB at 5-6 and C at 85, then IC at 86.
    Record(EW + SBA(5) + E("AB") + SBA(85) + E("C") + IC);
    SendIBMKey(m_conn->slot, IBM_KEY_ENTER);
    // Enter on an unformatted screen sends every non-NUL character in screen order after the AID
    // and cursor.
    EXPECT_EQ(Sent(), "\x7D" + A(86) + E("ABC") + EOR_BYTES);
}

TEST_F(Ibm3270Keys, AttnSysReqAndTextMode) {
    Record(LOGIN_SCREEN);
    // Attn returns 0 and sends nothing.
    EXPECT_EQ(SendIBMKey(m_conn->slot, IBM_KEY_ATTN), 0);
    EXPECT_EQ(Sent(), "");
    // SysReq sends 01 81, switches to text mode and blanks the screen.
    EXPECT_EQ(SendIBMKey(m_conn->slot, IBM_KEY_SYSREQ), 1);
    EXPECT_EQ(Sent(), "\x01\x81" + EOR_BYTES);
    EXPECT_EQ(State().cmdMode, 0);
    EXPECT_EQ(Screen(), std::string(1920, '\0'));
    // In text mode the AID keys only set the AID.
    EXPECT_EQ(SendIBMKey(m_conn->slot, 5), 0);
    EXPECT_EQ(State().aid, 0xF5);
    EXPECT_EQ(Sent(), "");
    // A second SysReq goes back to command mode. Its reply is discarded.
    SendIBMKey(m_conn->slot, IBM_KEY_SYSREQ);
    EXPECT_EQ(State().cmdMode, 1);
    Sent();
    // Keys the 3270 has not: nothing.
    for (int key : {IBM_KEY_HELP, IBM_KEY_ROLL_UP, IBM_KEY_ROLL_DOWN, IBM_KEY_SYSREQ_5250, 0, 29, 126}) {
        EXPECT_EQ(SendIBMKey(m_conn->slot, key), 0);
        EXPECT_EQ(Sent(), "") << key;
    }
}

TEST_F(Ibm3270Keys, T27StationSendsNothingForIbmKeys) {
    int host;
    // A second slot with another emulation. Its own host end is collected in m_peers and closed in
    // TearDown.
    struct_conn* t27 = LiveSlot(TT_TD830, TT_TD830, &host);
    std::string before(LoadIBMScreen(t27->slot)->screen, 1920);
    for (int key : {1, 24, IBM_KEY_PA1, IBM_KEY_CLEAR, IBM_KEY_ATTN, IBM_KEY_SYSREQ, IBM_KEY_SYSREQ_5250,
                    IBM_KEY_ENTER})
        EXPECT_EQ(SendIBMKey(t27->slot, key), 0);
    EXPECT_EQ(Drain(host), "");
    // The IBM keys must leave that station's page unchanged as well as send nothing.
    EXPECT_EQ(std::string(LoadIBMScreen(t27->slot)->screen, 1920), before);
}

TEST_F(Ibm3270Keys, AidTable) {
    struct_screen_buf* page = Page();
    const std::vector<std::pair<int, int>> cases = {
        {1, 0xF1},  {9, 0xF9},  {10, 0x7A}, {11, 0x7B}, {12, 0x7C}, {13, 0xC1},  {21, 0xC9}, {22, 0x4A},
        {24, 0x4C}, {25, 0x6C}, {26, 0x6E}, {27, 0x6B}, {28, 0x6D}, {125, 0x7D}, {30, 0x7D}, {0, 0x7D},
    };
    for (auto [key, aid] : cases) {
        ibm_key_to_aid(page, key);
        EXPECT_EQ(page->ibm.aid, aid) << key;
    }
}

class Ibm3270Typing : public Ibm3270Test {
  protected:
    void SetUp() override {
        Ibm3270Test::SetUp();
        // Every typing test starts on the login screen. A test that needs another screen sends its
        // own Erase/Write over it.
        Record(LOGIN_SCREEN);
    }
    // Sets the cursor directly, without a key, so a case can start anywhere.
    void At(int position) { Page()->cursor = static_cast<short>(position); }
};

TEST_F(Ibm3270Typing, CharactersGoOnlyIntoInputFields) {
    struct Case {
        const char* name;
        int cursor;
        int character;
        int cursorAfter;
        std::vector<std::pair<int, int>> cells;
    };
    const std::vector<Case> cases = {
        {"into the user field", 12, 'a', 13, {{12, 'a'}, {9, 0x81}}},
        {"on a protected label nothing", 3, 'a', 3, {{3, 'E'}, {0, 0xA0}}},
        {"on a protected attribute: to the next input field", 19, 'a', 91, {{19, 0xA0}}},
        {"on an input attribute: never overwritten", 9, 'a', 10, {{9, 0x80}, {10, 0}}},
        {"at the field's end: past a protected attribute", 18, 'z', 20, {{18, 'z'}, {19, 0xA0}}},
        {"a character the screen cannot hold", 12, 0xE9, 12, {{12, 0}, {9, 0x80}}},
        {"a negative char value the same", 12, -23, 12, {{12, 0}}},
        {"Tab from the last field wraps to the first", 95, '\t', 10, {}},
        {"Backspace", 12, '\b', 11, {{11, 0}}},
        {"Backspace from 0", 0, '\b', 1919, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The login screen is sent again so that each case sees it unchanged by the typing of
        // earlier cases.
        Record(LOGIN_SCREEN);
        At(c.cursor);
        // The return packs the cursor before the key into the high 16 bits and the cursor after
        // into the low 16. Cursor 12 to 13 gives (12 << 16) | 13 = 786445.
        int range = ibm_enter_char(m_conn, c.character);
        EXPECT_EQ(Cursor(), c.cursorAfter);
        EXPECT_EQ(range, (c.cursor << 16) | c.cursorAfter);
        for (auto [position, value] : c.cells)
            EXPECT_EQ(Cell(position), value) << "position " << position;
    }
}

TEST_F(Ibm3270Typing, FillingAFieldSkipsOnlyAnAutoSkipAttribute) {
    // A four-position field at 11..14, the attribute under test at 15 with a label, then input fields at
    // 21 and 31.
    struct Case {
        const char* name;
        int attribute;
        int cursorAfter;
    };
    const std::vector<Case> cases = {
        {"protected and numeric: auto-skip to the next input field", 0xF0, 21},
        {"auto-skip, intensified", 0xF8, 21},
        {"protected only: just past the attribute", 0x60, 16},
        {"numeric only (an input field): its first position", 0x50, 16},
        {"unprotected: its first position", 0x40, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Input field 11-14 with the cursor at 11, the attribute under test at 15 followed by QTY,
        // and input fields at 20 and 30.
        Record(EW + SBA(10) + SF(0x40) + SBA(15) + SF(c.attribute) + E("QTY") + SBA(20) + SF(0x40) + SBA(30) +
               SF(0x40) + SBA(11) + IC);
        // Four characters fill 11-14 exactly, so the last one moves the cursor onto the attribute
        // under test.
        Type("0120");
        EXPECT_EQ(Cell(14), '0');
        // Only protected plus numeric (F0, F8) jumps to 21. The others stop at 16, just past the
        // attribute.
        EXPECT_EQ(Cursor(), c.cursorAfter);
    }
}

TEST_F(Ibm3270Typing, ValueAfterAFullFieldAndTabGoesToTheFollowingField) {
    // Fill the quantity field, step over its protected label with Tab, and type the price: the host must get
    // the price in the field right after the label, not in the one after that.
    Record(EW + SBA(10) + SF(0x40) + SBA(15) + SF(0x60) + E("PRICE") + SBA(21) + SF(0x40) + SBA(30) +
           SF(0x60) + SBA(40) + SF(0x40) + SBA(11) + IC);
    Type("0120");
    // The attribute at 15 is protected but not numeric, so the cursor stops at 16 on the label.
    EXPECT_EQ(Cursor(), 16);
    Type("X");
    EXPECT_EQ(Cell(16), 'P') << "a protected position keeps its character";
    // Tab from 16 goes to 22, past the label, and 995 fills 22-24.
    Type("\t995");
    EXPECT_EQ(SendIBMKey(m_conn->slot, IBM_KEY_ENTER), 1);
    // The cursor after 995 is 25. The price goes out at 22 and not at 41.
    EXPECT_EQ(Sent(), "\x7D" + A(25) + SBA(11) + E("0120") + SBA(22) + E("995") + EOR_BYTES);
}

TEST_F(Ibm3270Typing, UnformattedScreenWrapsAndTouchesNothingOutsideIt) {
    Record(EW);
    Page()->insertMode = 0;
    At(1919);
    // On an unformatted screen the character at 1919 is written, and the cursor wraps to 0.
    ibm_enter_char(m_conn, 'Q');
    EXPECT_EQ(Cell(1919), 'Q');
    EXPECT_EQ(Cursor(), 0);
    EXPECT_EQ(Page()->insertMode, 0) << "no field: no modified bit set before the screen";
    // The key marks the screen as changed by the keyboard.
    EXPECT_EQ(m_conn->keyChangedScreen, 1);
}

TEST_F(Ibm3270Typing, BackTab) {
    struct Case {
        const char* name;
        std::string screen;
        int from;
        int to;
    };
    const std::vector<Case> cases = {
        {"from the second field to the first", LOGIN_SCREEN, 95, 10},
        {"from inside the first field to the last", LOGIN_SCREEN, 12, 91},
        {"to a field whose attribute is at cell 0", EW + SF(0x40) + SBA(100) + SF(0x40), 150, 1},
        {"no input field stays", EW + SF(0x60), 150, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Record(c.screen);
        // ibm_prev_input_field returns a field's first position and not its attribute's, for
        // example 10 for the user field.
        EXPECT_EQ(ibm_prev_input_field(m_conn, Page(), c.from), c.to);
    }
}

TEST_F(Ibm3270Typing, FieldSearchesAndErase) {
    // The find functions return attribute positions (9 and 90), and -1 when no input field
    // follows. ibm_next_input_field wraps to the first one.
    EXPECT_EQ(ibm_find_first_input_field(m_conn, Page()), 9);
    EXPECT_EQ(ibm_find_next_input_field(m_conn, Page(), 10), 90);
    EXPECT_EQ(ibm_find_next_input_field(m_conn, Page(), 91), -1);
    EXPECT_EQ(ibm_next_input_field(m_conn, Page(), 91), 9);
    EXPECT_EQ(ibm_find_field_attr(m_conn, Page(), 15), 9);
    // GetIBMFieldStart returns the first position after the field attribute, here 10 for the
    // attribute at 9.
    EXPECT_EQ(GetIBMFieldStart(m_conn->slot, 15), 10);
    // The field end is the closing attribute, 19.
    EXPECT_EQ(ibm_find_field_end(m_conn, Page(), 12), 19);
    At(10);
    Type("USER1");
    At(12);
    ibm_erase_to_end_of_field(m_conn, Page());
    // From the cursor at 12 to 18 is nulled. US stays, and the closing attribute at 19 is
    // untouched.
    EXPECT_EQ(Screen().substr(10, 10), std::string("US\0\0\0\0\0\0\0\xA0", 10));
    EXPECT_EQ(Cell(9), 0x81) << "the field stays modified";
    Record(EW);
    // On an unformatted screen the first-field search reports 1919 and the field start -1.
    EXPECT_EQ(ibm_find_first_input_field(m_conn, Page()), 1919) << "unformatted";
    EXPECT_EQ(GetIBMFieldStart(m_conn->slot, 15), -1);
}

// Bytes written as hex digits, blanks between bytes.
std::string Hex(const std::string& digits) {
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // Blanks only separate bytes. Each other position starts a two-digit byte, and the extra
        // increment steps over its second digit.
        if (digits[i] == ' ') continue;
        // "F5 C3" gives two bytes, F5 and C3.
        out += static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16));
        ++i;
    }
    return out;
}

// Keys in a case's key string besides typed characters, pressed as the session view does.
const std::string TAB = "\t";
// Each key is one control byte, so the loop in FieldRulesOnHostScreens can tell it from typed
// characters and send it as a DoKey function.
const std::string BACK_TAB = "\x02";
const std::string HOME = "\x01";
// Carriage return stands for transmit (TF_XMIT), which sends the AID Enter record.
const std::string ENTER = "\r";
const std::string ERASE_EOF = "\x05";
const std::string END = "\x06";

// A field runs from its attribute to the next one, wrapping from the last position to 0, and only a field
// with a position of its own can take the cursor. Host records, a cursor put somewhere, keys; then the
// cursor, what the host got and the screen. The replies are those of an independent 3270 client.
TEST_F(Ibm3270Typing, FieldRulesOnHostScreens) {
    struct Case {
        const char* name;
        std::vector<std::string> records;
        int cursorAt; // -1: where the records left it
        std::string keys;
        int cursor; // -1: not checked
        std::string sent;
        std::vector<std::pair<int, int>> cells = {};
    };
    const std::string wrappingInput = Hex("F5 C3 11 5D 7B 1D 40 11 40 4A 1D 60");
    // Two attributes side by side (1D 40, 1D 60) make an input field with no position of its own.
    // Tab and Home must pass it and reach 31.
    const std::string emptyField = Hex("F5 C3 11 40 4A 1D 40 1D 60 11 40 5E 1D 40 11 40 E8 1D 60");
    // An input field at 10 holding ABCDEF at 11-16, closed by a protected attribute at 30.
    const std::string filledField = Hex("F5 C3 11 40 4A 1D 40 C1 C2 C3 C4 C5 C6 11 40 5E 1D 60");
    // An input field from the attribute at 1910 over position 0 to the protected one at 20, full of text.
    const std::string filledWrappingField =
        Hex("F5 C3 11 5D F6 1D 40") + E("ABCDEFGHIJKLMNOPQRSTUVWXYZ012") + Hex("1D 60");
    // An input field at 10 holding ABCDE at 11-15, full up to the protected attribute at 16.
    const std::string fullField = Hex("F5 C3 11 40 4A 1D 40 C1 C2 C3 C4 C5 11 40 50 1D 60");
    const std::vector<Case> cases = {
        {"before the first attribute is the last field, which the host gets",
         {wrappingInput},
         3,
         "X" + ENTER,
         4,
         Hex("7D 40 C4 11 5D 7C E7") + EOR_BYTES,
         {{3, 'X'}, {1915, 0x81}}},
        {"before the first attribute in a protected last field nothing is typed",
         {Hex("F5 C3 11 5D 7F 1D 60 11 40 4A 1D 40")},
         3,
         "X",
         3,
         "",
         {{3, 0}, {1919, 0xA0}}},
        {"RA over every attribute leaves an unformatted screen",
         {Hex("F5 C3 1D 60 11 40 40 3C 40 40 C1")},
         -1,
         ENTER,
         0,
         Hex("7D 40 40") + std::string(1920, '\xC1') + EOR_BYTES},
        {"text over the only attribute leaves an unformatted screen",
         {Hex("F5 C3 11 40 4A 1D 40 11 40 4A E7")},
         -1,
         TAB,
         0,
         "",
         {{10, 'X'}}},
        {"Tab passes a field without positions", {emptyField}, -1, TAB, 31, ""},
        {"Home passes it too", {emptyField}, 500, HOME, 31, ""},
        {"a full field steps over every attribute after it",
         {Hex("F5 C3 11 40 4A 1D 40 11 40 4E 1D 40 1D 40 11 40 5E 1D 60 11 40 4B 13")},
         -1,
         "ABCD" + ENTER,
         17,
         Hex("7D 40 D1 11 40 4B C1 C2 C3 11 40 50 C4") + EOR_BYTES,
         {{14, 0x80}, {15, 0x81}, {16, 'D'}}},
        {"and an auto-skip attribute among them sends it to the next input field",
         {Hex("F5 C3 11 40 4A 1D 40 11 40 4E 1D 60 1D F0 11 40 5E 1D 40 11 40 4B 13")},
         -1,
         "ABC",
         31,
         ""},
        {"Program Tab finds no field with a position and goes to 0",
         {Hex("F5 C2 11 50 E9 1D 4C 1D E8"), Hex("01 C2 05 1D C4")},
         -1,
         "",
         -1,
         "",
         {{0, 0x84}, {1065, 0x8C}, {1066, 0xA8}}},
        {"Back-Tab from a protected field goes to the input field before it",
         {Hex("F5 C3 11 40 4A 1D 40 11 40 D4 1D 60 11 40 5E 1D 40 11 40 E8 1D 60")},
         45,
         BACK_TAB,
         31,
         ""},
        {"Back-Tab passes a field without positions and comes round to its own",
         {emptyField},
         31,
         BACK_TAB,
         31,
         ""},
        {"Erase EOF on a protected label changes nothing",
         {LOGIN_SCREEN},
         3,
         ERASE_EOF + ENTER,
         3,
         Hex("7D 40 C3") + EOR_BYTES,
         {{1, 'U'}, {2, 'S'}, {3, 'E'}, {8, ':'}, {0, 0xA0}}},
        {"Erase EOF on an input field's attribute changes nothing",
         {filledField},
         10,
         ERASE_EOF + ENTER,
         10,
         Hex("7D 40 4A") + EOR_BYTES,
         {{10, 0x80}, {11, 'A'}}},
        {"Erase EOF in a filled field sends what is left of it",
         {filledField},
         13,
         ERASE_EOF + ENTER,
         13,
         Hex("7D 40 4D 11 40 4B C1 C2") + EOR_BYTES,
         {{12, 'B'}, {13, 0}, {16, 0}, {30, 0xA0}}},
        {"Erase EOF from the field's first position sends the field empty",
         {filledField},
         11,
         ERASE_EOF + ENTER,
         11,
         Hex("7D 40 4B 11 40 4B") + EOR_BYTES,
         {{11, 0}, {10, 0x81}}},
        {"Erase EOF in a field that wraps runs over position 0 to the field's end",
         {filledWrappingField},
         1915,
         ERASE_EOF + ENTER,
         1915,
         Hex("7D 5D 7B 11 5D F7") + E("ABCD") + EOR_BYTES,
         {{1914, 'D'}, {1919, 0}, {0, 0}, {19, 0}, {20, 0xA0}}},
        {"Erase EOF on an unformatted screen clears to the end of the screen",
         {Hex("F5 C3 11 40 C5") + E("ABCDEF") + Hex("11 5D 7F") + E("Z")},
         7,
         ERASE_EOF + ENTER,
         7,
         Hex("7D 40 C7") + E("AB") + EOR_BYTES,
         {{6, 'B'}, {7, 0}, {1919, 0}}},
        {"End on a full field rests on its last character", {fullField}, 11, END, 15, ""},
        {"and what is typed there replaces it and reaches the host",
         {fullField},
         11,
         END + "Z" + ENTER,
         17,
         Hex("7D 40 D1 11 40 4B C1 C2 C3 C4 E9") + EOR_BYTES,
         {{15, 'Z'}, {16, 0xA0}}},
        {"End in a field that wraps over position 0, cursor on the last row, stays on that row",
         {filledWrappingField},
         1912,
         END,
         1919,
         ""},
        {"Back-Tab in the wrap-round search passes a field without positions",
         {Hex("F5 C3 11 41 E3 1D 40 C1 C2 11 41 6E 1D 60 11 5D 6C 1D 40 1D 60")},
         101,
         BACK_TAB,
         100,
         ""},
    };
    // Each case starts from InitIBMScreen, so its records alone decide the screen, the cursor and
    // the modes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InitIBMScreen(m_conn->slot);
        for (const std::string& r : c.records)
            Record(r);
        // -1 leaves the cursor where the records' IC or write put it.
        if (c.cursorAt >= 0) At(c.cursorAt);
        // Special bytes go through DoKey as the session view presses them. Anything else is typed
        // with EnterChar.
        for (char k : c.keys) {
            if (std::string(1, k) == TAB)
                DoKey(m_conn->slot, TF_TAB);
            else if (std::string(1, k) == BACK_TAB)
                DoKey(m_conn->slot, TF_BACK_TAB);
            else if (std::string(1, k) == HOME)
                DoKey(m_conn->slot, TF_HOME);
            else if (std::string(1, k) == ENTER)
                DoKey(m_conn->slot, TF_XMIT);
            else if (std::string(1, k) == ERASE_EOF)
                DoKey(m_conn->slot, TF_ERASE_END_LINE);
            else if (std::string(1, k) == END)
                DoKey(m_conn->slot, TF_END_OF_LINE);
            else
                EnterChar(m_conn, static_cast<unsigned char>(k));
        }
        if (c.cursor >= 0) {
            EXPECT_EQ(Cursor(), c.cursor);
        }
        // Sent is always checked, so an empty expected string proves the keys sent nothing.
        EXPECT_EQ(Sent(), c.sent);
        for (auto [position, value] : c.cells)
            EXPECT_EQ(Cell(position), value) << "position " << position;
    }
}

TEST_F(Ibm3270Typing, PositionsBeforeTheFirstAttributeBelongToTheLastField) {
    // Protected field at 10, input fields at 100 and 1915. The last one wraps over 0 up to the
    // attribute at 10.
    Record(EW + SBA(10) + SF(0x60) + SBA(100) + SF(0x40) + SBA(1915) + SF(0x40));
    // Position 3 lies before the first attribute, so it belongs to the field at 1915, whose first
    // position is 1916.
    EXPECT_EQ(GetIBMFieldStart(m_conn->slot, 3), 1916);
    EXPECT_EQ(GetIBMFieldStart(m_conn->slot, 1917), 1916);
    EXPECT_EQ(GetIBMFieldStart(m_conn->slot, 50), 11);
    // Back-Tab inside the wrapped field goes to the field before it, as inside any other.
    At(3);
    DoKey(m_conn->slot, TF_BACK_TAB);
    // Back-Tab from the wrapped field goes to 101, the first position of the field at 100.
    EXPECT_EQ(Cursor(), 101);
}

TEST_F(Ibm3270Typing, BlankScreenClearsTheScreen) {
    // Clearing the page directly must leave all NULs and mark the screen unformatted, as Clear
    // does.
    ibm_clear_screen_buf(m_conn, Page());
    EXPECT_EQ(Screen(), std::string(1920, '\0'));
    EXPECT_EQ(State().formatted, 0);
}

} // namespace
