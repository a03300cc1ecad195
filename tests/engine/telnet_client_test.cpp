/*
 * Drives the engine's telnet client, ProcessFromHost, with hand-built host byte streams and checks
 * three things: the records it hands on, the replies it writes back to the host socket, and the
 * connection state it leaves. Each test takes a live slot from the EngineTest fixture through
 * LiveSlot, which also yields the host end of the socket that Drain reads. RecordTrace collects
 * the records passed on from the connection. Feed copies input into the connection's receive
 * buffer first, because ProcessFromHost moves unread bytes to the front of the buffer it is given.
 * Tests that loop over cases release each slot with CleanupConn before the next.
 */
#include "engine_fixture.h"

namespace {
using enginetest::Bytes;
using enginetest::EngineTest;
using enginetest::RecordTrace;

// Telnet command bytes used to build host input and the replies expected back.
constexpr int IAC = 255, SB = 250, SE = 240, WILL = 251, WONT = 252, DO = 253, DONT = 254, EOR = 239;

class TelnetClient : public EngineTest {
  protected:
    // Returns what ProcessFromHost returns, which these tests expect to be 1 once a whole record
    // ended in the call and 0 otherwise. remaining receives the count of unread bytes left at the
    // front of rxBuf. The input must fit rxBuf; the ETX test calls ProcessFromHost directly for
    // longer reads.
    int Feed(struct_conn* conn, const std::string& bytes, int* remaining) {
        std::memcpy(conn->rxBuf, bytes.data(), bytes.size());
        return ProcessFromHost(conn, conn->rxBuf, static_cast<int>(bytes.size()), remaining);
    }
    // The host asks for the terminal type: option 24 with sub-command 1, while the reply below
    // carries sub-command 0 and then the name.
    std::string TerminalTypeRequest() { return Bytes({IAC, SB, 24, 1, IAC, SE}); }
    std::string TerminalTypeReply(const std::string& name) {
        return Bytes({IAC, SB, 24, 0}) + name + Bytes({IAC, SE});
    }
};

TEST_F(TelnetClient, DoubledIacIsOneDataByteAndEorEndsTheRecordMidRead) {
    int host;
    struct_conn* conn = LiveSlot(TT_IBM3270, TT_IBM3270, &host);
    RecordTrace trace(conn);
    int remaining = -1;
    // 0xF5, then a doubled 255 that stands for one data byte 0xFF, then 0x40, with IAC EOR closing
    // the record; the last two bytes belong to the next record.
    std::string input = Bytes({0xF5, IAC, IAC, 0x40, IAC, EOR, 0xF1, 0xC1});
    // The call stops at the end of the record and returns 1 even though bytes remain.
    EXPECT_EQ(Feed(conn, input, &remaining), 1);
    EXPECT_EQ(remaining, 2);
    // The bytes after EOR wait at the front of the buffer for the next call.
    EXPECT_EQ(std::string(conn->rxBuf, 2), Bytes({0xF1, 0xC1}));
    ASSERT_EQ(trace.Records().size(), 1u);
    // The record as handed on starts with the IBM marker byte and holds the three data bytes, with
    // 0xFF only once.
    EXPECT_EQ(trace.Records()[0], Bytes({RECORD_MARK_IBM, 0xF5, 0xFF, 0x40}));
}

TEST_F(TelnetClient, LongRecordsArriveInPiecesWithMarkers) {
    // pieceSizes and markers describe each record handed on, in order; a marker of -1 means that
    // record carries no marker byte and is all data.
    struct Case {
        int termType;
        std::string body;
        std::vector<size_t> pieceSizes; // data bytes of each record handed on, marker excluded
        std::vector<int> markers;
    };
    // One byte over the 7452-byte cut, so the pieces are 7452 and 1: the first is marked as a
    // piece, the last as a whole IBM record.
    std::string plain3270(7453, 'A');
    // T27 cuts differently: with the 0x27 at index 7455 the pieces are 7455 and 5, while t27NoEsc,
    // with no 0x27, is cut after 7500 bytes, leaving 100; the last T27 piece has no marker.
    std::string t27(7460, 'B');
    t27[7455] = 0x27; // an EBCDIC ESC after the cut length starts the next piece
    std::string t27NoEsc(7600, 'C');
    // A data byte 255 (doubled on the wire) just below the cut length is kept; at the cut length it starts
    // the next piece like any other byte.
    std::string iacBelowCut = std::string(7451, 'D') + "\xFF" + "E";
    // 7452 'D' bytes, then two 255 data bytes and 'E': the 255 pair falls at the cut, so the
    // second piece is the three bytes 0xFF, 0xFF, 'E'.
    std::string iacAtCut = std::string(7452, 'D') + "\xFF\xFF" + "E";
    // For 5250 the first piece is expected to hold 7453 bytes, the 7450 'F' bytes and all three
    // 255 bytes, leaving 0x11 and 'G' for the second.
    std::string iac5250 = std::string(7450, 'F') + "\xFF\xFF\xFF\x11G";
    // Twenty 255 bytes from index 7440, then a 0x27 at 7460: the T27 piece ends before that ESC at
    // 7460 bytes, and the 0x27 with three 255 bytes make the last 4.
    std::string iacT27 = std::string(7440, 'H') + std::string(20, '\xFF') + "\x27" + std::string(3, '\xFF');
    std::vector<Case> cases = {
        {TT_IBM3270, plain3270, {7452, 1}, {RECORD_MARK_IBM_PIECE, RECORD_MARK_IBM}},
        {TT_TD830, t27, {7455, 5}, {RECORD_MARK_T27_PIECE, -1}},
        {TT_TD830, t27NoEsc, {7500, 100}, {RECORD_MARK_T27_PIECE, -1}},
        {TT_IBM3270, iacBelowCut, {7452, 1}, {RECORD_MARK_IBM_PIECE, RECORD_MARK_IBM}},
        {TT_IBM3270, iacAtCut, {7452, 3}, {RECORD_MARK_IBM_PIECE, RECORD_MARK_IBM}},
        {TT_IBM5250, iac5250, {7453, 2}, {RECORD_MARK_IBM_PIECE, RECORD_MARK_IBM}},
        {TT_TD830, iacT27, {7460, 4}, {RECORD_MARK_T27_PIECE, -1}},
    };
    // Each case is replayed with reads of 2048, 7 and 1 bytes, so IAC pairs and the closing IAC
    // EOR can be split across calls and the framing state must carry over between them.
    for (const Case& c : cases)
        for (size_t readSize : {2048, 7, 1}) {
            SCOPED_TRACE("read size " + std::to_string(readSize));
            int host;
            struct_conn* conn = LiveSlot(c.termType, c.termType, &host);
            RecordTrace trace(conn);
            std::string stream;
            for (char b : c.body)
                stream += static_cast<BYTE>(b) == IAC ? std::string(2, b) : std::string(1, b);
            stream += Bytes({IAC, EOR});
            int remaining = 0;
            for (size_t at = 0; at < stream.size(); at += readSize) {
                std::string chunk = stream.substr(at, readSize);
                Feed(conn, chunk, &remaining);
                // Cutting a piece does not stop a call, and the IAC EOR is the last thing in the
                // stream, so no call leaves bytes over.
                EXPECT_EQ(remaining, 0);
            }
            auto records = trace.Records();
            ASSERT_EQ(records.size(), c.pieceSizes.size()) << c.termType;
            std::string joined;
            for (size_t i = 0; i < records.size(); ++i) {
                bool marked = c.markers[i] >= 0;
                if (marked) {
                    EXPECT_EQ(static_cast<BYTE>(records[i][0]), c.markers[i]);
                }
                // The marker byte is stripped only where the case expects one.
                std::string data = marked ? records[i].substr(1) : records[i];
                EXPECT_EQ(data.size(), c.pieceSizes[i]);
                joined += data;
            }
            EXPECT_EQ(joined, c.body) << "no byte lost or repeated across the cut";
            // Frees the slot so the next read size starts on a fresh connection.
            CleanupConn(conn, 1, 0);
        }
}

// ETX ends what a T27 record shows: the rest of a long record after it stays unshown, whether the read that
// brings the rest starts right after the cut into pieces or the record came in one read.
TEST_F(TelnetClient, LongT27RecordAfterItsEtxStaysDroppedAcrossReads) {
    // The body is "BEFORE" in EBCDIC, an ETX (0x03), 0x40 padding up to 7500 bytes, then "AFTER":
    // 7505 data bytes, so the record is cut after 7500 and "AFTER" comes in the second piece.
    std::string body;
    for (char c : std::string("BEFORE"))
        body += static_cast<char>(Asc2Ebc[static_cast<BYTE>(c)]);
    body += '\x03';
    body += std::string(7500 - body.size(), '\x40');
    for (char c : std::string("AFTER"))
        body += static_cast<char>(Asc2Ebc[static_cast<BYTE>(c)]);
    std::string stream = body + Bytes({IAC, EOR});
    // The byte after 7500 data bytes cuts the first piece off.
    for (size_t firstRead : {stream.size(), size_t{7501}}) {
        SCOPED_TRACE("first read " + std::to_string(firstRead));
        int host;
        struct_conn* conn = LiveSlot(TT_TD830, TT_TD830, &host);
        int remaining = 0;
        // Reads longer than the receive buffer, so a whole record can come in one.
        for (std::string read : {stream.substr(0, firstRead), stream.substr(firstRead)}) {
            while (!read.empty()) {
                // Works on the string's own storage, which can be longer than rxBuf. Unread bytes
                // are moved to its front, so the next line keeps just those and the loop calls
                // again until the read is used up.
                ProcessFromHost(conn, read.data(), static_cast<int>(read.size()), &remaining);
                read = read.substr(0, static_cast<size_t>(remaining));
            }
        }
        // Page 0 of the T27 screen, 1920 cells, is searched for the text in ASCII.
        std::string page(PageBuffer(conn->slot, 0)->screen, 1920);
        EXPECT_NE(page.find("BEFORE"), std::string::npos);
        EXPECT_EQ(page.find("AFTER"), std::string::npos);
        // The next record shows again.
        Feed(conn, Bytes({0xC1, 0xC2, 0xC3, 0x03, IAC, EOR}), &remaining);
        EXPECT_NE(std::string(PageBuffer(conn->slot, 0)->screen, 1920).find("ABC"), std::string::npos);
        CleanupConn(conn, 1, 0);
    }
}

TEST_F(TelnetClient, TerminalTypeTryListAndRepeatOnceExhausted) {
    int host;
    // Any emulation is allowed and the station name is empty, so the client offers the types on
    // its list in turn.
    struct_conn* conn = LiveSlot(TT_ANY, TT_NONE, &host, SOCK_STREAM, "");
    int remaining;
    std::string expected;
    // Five requests are answered with the three list names in order, then the last name again for
    // each further request.
    for (const char* name : {"UNISYS-TD830", "IBM-3179-2", "IBM-3278-2", "IBM-3278-2", "IBM-3278-2"}) {
        Feed(conn, TerminalTypeRequest(), &remaining);
        expected += TerminalTypeReply(name);
    }
    EXPECT_EQ(Drain(host), expected);
    // The station keeps the type it offered last.
    EXPECT_EQ(StationFor(conn->slot)->termType, TT_IBM3270);
}

TEST_F(TelnetClient, TerminalTypeCarriesStationNameOn3270Only) {
    // Only 3270 replies append '@' and the station name, and only when the name is not empty; the
    // last case shows the name cut to its first 20 characters.
    struct Case {
        int emulation;
        const char* station;
        std::string reply;
    } cases[] = {
        {TT_IBM3270, "STN01", "IBM-3278-2@STN01"},
        {TT_IBM3270, "", "IBM-3278-2"},
        {TT_IBM5250, "STN01", "IBM-3179-2"},
        {TT_TD830, "STN01", "UNISYS-TD830"},
        {TT_IBM3270, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "IBM-3278-2@ABCDEFGHIJKLMNOPQRST"},
    };
    for (const Case& c : cases) {
        int host;
        struct_conn* conn = LiveSlot(c.emulation, TT_NONE, &host, SOCK_STREAM, c.station);
        int remaining;
        Feed(conn, TerminalTypeRequest(), &remaining);
        EXPECT_EQ(Drain(host), TerminalTypeReply(c.reply)) << c.station;
        CleanupConn(conn, 1, 0);
    }
}

TEST_F(TelnetClient, OptionRepliesAndRefusals) {
    // Option 200 is refused in both directions, and a DONT or WONT for it gets no answer. Option 0
    // is agreed both ways and answered once. For option 24 the cases show WILL refused and DO
    // accepted. DO then DONT for option 3 gets WILL then WONT. Command 245 is answered with IAC
    // 242, and 246 with a line of text.
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {Bytes({IAC, WILL, 200}), Bytes({IAC, DONT, 200})},
        {Bytes({IAC, DO, 200}), Bytes({IAC, WONT, 200})},
        {Bytes({IAC, DONT, 200}), ""},
        {Bytes({IAC, WONT, 200}), ""},
        {Bytes({IAC, DO, 0}), Bytes({IAC, WILL, 0})},
        {Bytes({IAC, WILL, 0}), Bytes({IAC, DO, 0})},
        {Bytes({IAC, WILL, 0, IAC, WILL, 0}), Bytes({IAC, DO, 0})}, // already on: no second answer
        {Bytes({IAC, DO, 5}), Bytes({IAC, WONT, 5})},
        {Bytes({IAC, WILL, 24}), Bytes({IAC, DONT, 24})}, // the client only does TERMINAL-TYPE itself
        {Bytes({IAC, DO, 24}), Bytes({IAC, WILL, 24})},
        {Bytes({IAC, DO, 3, IAC, DONT, 3}), Bytes({IAC, WILL, 3, IAC, WONT, 3})},
        {Bytes({IAC, 245}), Bytes({IAC, 242})},
        {Bytes({IAC, 246}), "\n\aHELLO\a\n"},
    };
    for (const Case& c : cases) {
        int host;
        // A fresh slot per case, so an option agreed in one case does not silence the answer in
        // the next.
        struct_conn* conn = LiveSlot(TT_IBM3270, TT_IBM3270, &host);
        int remaining;
        Feed(conn, c.in, &remaining);
        EXPECT_EQ(Drain(host), c.out);
        CleanupConn(conn, 1, 0);
    }
}

TEST_F(TelnetClient, WillEndOfRecordStopsTheCallAndKeepsTheRest) {
    int host;
    struct_conn* conn = LiveSlot(TT_IBM3270, TT_IBM3270, &host);
    int remaining;
    // Once option 25 is agreed both ways the call returns 0 and leaves IAC DO 0 0xF5, four bytes,
    // unread; as Drain shows, they get no answer in this call.
    EXPECT_EQ(Feed(conn, Bytes({IAC, DO, 25, IAC, WILL, 25, IAC, DO, 0, 0xF5}), &remaining), 0);
    EXPECT_TRUE(conn->negotiationDone);
    EXPECT_EQ(remaining, 4);
    EXPECT_EQ(Drain(host), Bytes({IAC, WILL, 25, IAC, DO, 25}));
}

TEST_F(TelnetClient, SendLocationAndStationIdentity) {
    // Trailing blanks of the station name are dropped before it goes out under option 23. Option
    // 124 sends "STN=" and the name after a 0 byte, with '&' and the identity added when one is
    // set.
    struct Case {
        const char* station;
        const char* identity;
        std::string in;
        std::string out;
    } cases[] = {
        {"STN01  ", "", Bytes({IAC, DO, 23}),
         Bytes({IAC, WILL, 23, IAC, SB, 23}) + "STN01" + Bytes({IAC, SE})},
        {"STN01", "", Bytes({IAC, DO, 124}),
         Bytes({IAC, WILL, 124, IAC, SB, 124, 0}) + "STN=STN01" + Bytes({IAC, SE})},
        {"STN01", "DEPT=7", Bytes({IAC, DO, 124}),
         Bytes({IAC, WILL, 124, IAC, SB, 124, 0}) + "STN=STN01&DEPT=7" + Bytes({IAC, SE})},
    };
    for (const Case& c : cases) {
        int host;
        struct_conn* conn = LiveSlot(TT_TD830, TT_TD830, &host, SOCK_STREAM, c.station, c.identity);
        int remaining;
        Feed(conn, c.in, &remaining);
        EXPECT_EQ(Drain(host), c.out) << c.station << " " << c.identity;
        CleanupConn(conn, 1, 0);
    }
}

TEST_F(TelnetClient, HostRenamesStationThroughIdentity) {
    // Host text under option 124 starts with 0x02 and holds name=value pairs joined by '&'. Only
    // NEWSTN renames the station; STN01 is the name this LiveSlot call gives. A 40-character name
    // is kept only up to the length the expected string shows.
    struct Case {
        std::string text;
        const char* name;
    } cases[] = {
        {"\x02NEWSTN=ABC&X=1", "ABC"},
        {"\x02STATUS=OK", "STN01"},
        {"\x02NEWSTN=" + std::string(40, 'Z'), "ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ"},
    };
    for (const Case& c : cases) {
        int host;
        struct_conn* conn = LiveSlot(TT_TD830, TT_TD830, &host);
        int remaining;
        Feed(conn, Bytes({IAC, SB, 124}) + c.text + Bytes({IAC, SE}), &remaining);
        EXPECT_STREQ(conn->stationName, c.name);
        CleanupConn(conn, 1, 0);
    }
}

TEST_F(TelnetClient, AreYouThereInsideARecordLeavesTheRecordWhole) {
    int host;
    struct_conn* conn = LiveSlot(TT_IBM3270, TT_IBM3270, &host);
    RecordTrace trace(conn);
    int remaining;
    // The 246 arrives inside a record: its text reply goes out at once, and the data bytes around
    // it stay in one record, which the next call completes.
    Feed(conn, Bytes({0xF5, 0xC1, IAC, 246, 0xC2}), &remaining);
    Feed(conn, Bytes({0xC3, IAC, EOR}), &remaining);
    EXPECT_EQ(Drain(host), "\n\aHELLO\a\n");
    ASSERT_EQ(trace.Records().size(), 1u);
    EXPECT_EQ(trace.Records()[0], Bytes({RECORD_MARK_IBM, 0xF5, 0xC1, 0xC2, 0xC3}));
}

TEST_F(TelnetClient, LongSubnegotiationKeepsFirstBytesAndTheLast) {
    int host;
    struct_conn* conn = LiveSlot(TT_TD830, TT_TD830, &host);
    // 200 bytes of option-99 text, with 'y' at index 125 and 'z' at index 199.
    std::string text(200, 'a');
    text[125] = 'y';
    text[199] = 'z';
    int remaining;
    Feed(conn, Bytes({IAC, SB, 99, 0}) + text + Bytes({IAC, SE}), &remaining);
    struct_telclt_buf* tb = TelnetBuffer(conn->slot);
    // Kept are the first 126 text bytes (125 'a' and the 'y') and the final 'z'; bytes 126 to 198
    // are dropped.
    EXPECT_EQ(std::string(tb->sbData), std::string(125, 'a') + "yz");
    // After IAC SE the parser is back in the data state, so framing goes on as usual.
    EXPECT_EQ(tb->state, TS_DATA);
    // A record after it is framed normally.
    RecordTrace trace(conn);
    Feed(conn, Bytes({0xC1, IAC, EOR}), &remaining);
    ASSERT_EQ(trace.Records().size(), 1u);
}

TEST_F(TelnetClient, RecordsBeforeNegotiationReachNoInterpreter) {
    int host;
    struct_conn* conn = LiveSlot(TT_ANY, TT_NONE, &host);
    RecordTrace trace(conn);
    int remaining;
    // The record completes and the call returns 1, but with no terminal type settled no
    // interpreter receives it and the host record stays empty.
    EXPECT_EQ(Feed(conn, Bytes({0xC1, 0xC2, IAC, EOR}), &remaining), 1);
    EXPECT_TRUE(trace.Records().empty());
    EXPECT_EQ(conn->hostRecord.bytesLeft, 0);
}

} // namespace
