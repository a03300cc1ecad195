// Whole sessions against the scripted test host: connect, negotiate as real hosts do, receive records.
#include "engine_fixture.h"

#include "test_host.h"

namespace {
using enginetest::EngineTest;
using enginetest::RecordTrace;
using testhost::Bytes;
using testhost::Millis;
using testhost::NegotiationOptions;
using testhost::TestHost;

class Session : public EngineTest {
  protected:
    // Polls as the session view does (zero time-out) until a step delivers something or the wait ends.
    int PollUntilRecord(struct_conn* conn, RecordTrace& trace, size_t count) {
        int rc = RD_TIMEOUT;
        // Up to 200 polls of 20 ms each, stopping once the trace holds count records; a result
        // other than OK or time-out ends the wait early and is returned.
        for (int i = 0; i < 200 && trace.Records().size() < count; ++i) {
            int consumed;
            rc = ReceiveScreen(conn, 20, &consumed);
            if (rc != RD_OK && rc != RD_TIMEOUT) break;
        }
        return rc;
    }
};

TEST_F(Session, NegotiatesTerminalTypeIdentityAndNewStationName) {
    TestHost host;
    NegotiationOptions options;
    options.terminalTypes = {"IBM-3278-2"};
    options.askIdentity = true;
    options.newStation = "NEWNAME";
    options.askSendLocation = true;
    host.negotiate(options).start();
    struct_conn* conn = nullptr;
    // TT_ANY lets the engine offer each type of its try list in turn; STN%d becomes STN1 for the
    // first slot, and DEPT=7 is added to the identity answer.
    ASSERT_EQ(StartNewConnection(nullptr, "127.0.0.1", TT_ANY, "STN%d", host.port(), &conn, 0, 0, "DEPT=7"),
              0)
        << host.scriptError();
    // Options after the host's WILL END-OF-RECORD are answered by the first polls.
    for (int i = 0; i < 250 && !host.waitDone(Millis(1)); ++i) {
        int consumed;
        ReceiveScreen(conn, 20, &consumed);
    }
    ASSERT_TRUE(host.waitDone(Millis(1))) << host.scriptError();
    EXPECT_EQ(host.scriptError(), "");
    // The host accepts only IBM-3278-2, so the engine offers TD830, then 5250, then 3270, the last
    // with @ and the station name appended.
    EXPECT_EQ(host.terminalTypesOffered(),
              (std::vector<std::string>{"UNISYS-TD830", "IBM-3179-2", "IBM-3278-2@STN1"}));
    EXPECT_EQ(host.identityText(), "STN=STN1&DEPT=7");
    EXPECT_EQ(StationFor(conn->slot)->termType, TT_IBM3270);
    EXPECT_EQ(conn->negotiationDone, 1);
    // The host's new station name replaces STN1 and is what the send-location answer carries.
    EXPECT_STREQ(conn->stationName, "NEWNAME");
    EXPECT_EQ(host.sendLocationText(), "NEWNAME");
    CleanupConn(conn, 0, 0);
}

TEST_F(Session, BytesAfterWillEndOfRecordAreTheFirstRecord) {
    TestHost host;
    NegotiationOptions options;
    options.terminalTypes = {"IBM-3278-2"};
    // The record follows WILL END-OF-RECORD in the same script step, so the engine may read it
    // while still negotiating.
    options.afterWillEor = TestHost::encodeRecord({0xF5, 0xC3, 0xC1, 0xFF});
    host.negotiate(options).start();
    struct_conn* conn = nullptr;
    ASSERT_EQ(StartNewConnection(nullptr, "127.0.0.1", TT_IBM3270, "S%d", host.port(), &conn, 0, 0, ""), 0);
    RecordTrace trace(conn);
    // Bytes read past the negotiation are kept in leftover for the first poll instead of being
    // dropped.
    EXPECT_GT(conn->leftover, 0);
    PollUntilRecord(conn, trace, 1);
    ASSERT_EQ(trace.Records().size(), 1u);
    // The trace shows a 0x02 byte ahead of the record's own bytes, and its doubled 0xFF back to
    // one.
    EXPECT_EQ(trace.Records()[0], std::string("\x02\xF5\xC3\xC1\xFF"));
    // Delivered once: further polls find nothing new.
    for (int i = 0; i < 5; ++i) {
        int consumed;
        EXPECT_NE(ReceiveScreen(conn, 10, &consumed), RD_OK);
    }
    EXPECT_EQ(trace.Records().size(), 1u);
    CleanupConn(conn, 0, 0);
}

TEST_F(Session, RecordAheadOfWillEndOfRecordIsNotLost) {
    TestHost host;
    // A T27 host that starts talking before it enables END-OF-RECORD, all in one segment.
    Bytes burst = {255, 253, 24};
    host.send(burst).waitFor({255, 251, 24});
    host.send({255, 250, 24, 1, 255, 240}).waitFor({255, 240});
    // HI ends with IAC EOR before END-OF-RECORD is agreed, then comes the exchange that enables it
    // and one more record, A.
    Bytes tail = {0xC8, 0xC9, 255, 239, 255, 253, 25, 255, 251, 25, 0xC1, 255, 239};
    host.send(tail).start();
    struct_conn* conn = nullptr;
    int level = 5;
    ASSERT_EQ(StartNewConnection(&level, "127.0.0.1", TT_TD830, "S%d", host.port(), &conn, 0, 0, ""), 0)
        << host.scriptError();
    RecordTrace trace(conn);
    // The first record went to the interpreter during negotiation; the one after WILL EOR waits.
    EXPECT_EQ(conn->hostRecord.length, 2);
    EXPECT_EQ(std::string(PageBuffer(conn->slot, 0)->screen, 3), "HI ");
    PollUntilRecord(conn, trace, 1);
    ASSERT_EQ(trace.Records().size(), 1u);
    EXPECT_EQ(trace.Records()[0], std::string("\xC1"));
    EXPECT_EQ(std::string(PageBuffer(conn->slot, 0)->screen, 3), "HIA");
    CleanupConn(conn, 0, 0);
}

TEST_F(Session, HostClosingEndsTheSession) {
    TestHost host;
    host.negotiate().sendRecord({0xC1}).pause(Millis(50)).close().start();
    struct_conn* conn = nullptr;
    ASSERT_EQ(StartNewConnection(nullptr, "127.0.0.1", TT_TD830, "S%d", host.port(), &conn, 0, 0, ""), 0);
    int rc = RD_TIMEOUT;
    for (int i = 0; i < 200 && (rc == RD_OK || rc == RD_TIMEOUT); ++i) {
        int consumed;
        rc = ReceiveScreen(conn, 20, &consumed);
    }
    EXPECT_EQ(rc, RD_CLOSED);
    EXPECT_EQ(conn->inUse, 2) << "the slot stays in use until the window closes it";
    CleanupConn(conn, 0, 0);
    // Only CleanupConn finally frees the slot.
    EXPECT_EQ(conn->inUse, 0);
}

TEST_F(Session, SilentHostFailsTheNegotiationAndFreesTheSlot) {
    TestHost host;
    // The host stays silent for 9.5 seconds, longer than StartNewConnection waits for the
    // negotiation.
    host.pause(Millis(9500)).start();
    struct_conn* conn = nullptr;
    EXPECT_EQ(StartNewConnection(nullptr, "127.0.0.1", TT_TD830, "S%d", host.port(), &conn, 0, 0, ""),
              CONN_ERR_NEGOTIATION);
    // On failure conn still points at the slot it tried, and that slot is freed again.
    ASSERT_NE(conn, nullptr);
    EXPECT_EQ(conn->inUse, 0);
    EXPECT_EQ(CountConnsInUse(), 0);
    host.stop();
}

} // namespace
