// A 3270 session both ways against the scripted test host: a login screen in, keys out, a host read.
#include "ibm3270_fixture.h"

#include "test_host.h"

namespace {
using namespace ibm3270test;
using testhost::Millis;
using testhost::NegotiationOptions;
using testhost::TestHost;

testhost::Bytes ToBytes(const std::string& s) {
    return testhost::Bytes(s.begin(), s.end());
}

class Ibm3270Session : public enginetest::EngineTest {
  protected:
    // Polls as the session view does until the condition holds or about four seconds have passed.
    template <typename Condition> bool PollUntil(struct_conn* conn, Condition done) {
        for (int i = 0; i < 200 && !done(); ++i) {
            int consumed;
            int rc = ReceiveScreen(conn, 20, &consumed);
            if (rc != RD_OK && rc != RD_TIMEOUT) break;
        }
        return done();
    }
};

TEST_F(Ibm3270Session, LoginScreenKeysAndHostRead) {
    const std::string login = "\xF5\xC3" + SBA(0) + SF(0x60) + E("USER ID:") + SF(0x40) + "\x13" + SBA(19) +
                              SF(0x60) + SBA(80) + SF(0x60) + E("PASSWORD:") + SF(0x4C) + SBA(99) + SF(0x60);
    const std::string message = "\xF1\xC2" + SBA(1840) + SF(0xE8) + E("LOGON DATA RECEIVED.");
    TestHost host;
    NegotiationOptions options;
    options.terminalTypes = {"IBM-3278-2"};
    host.negotiate(options)
        .sendRecord(ToBytes(login))
        .expectRecord()
        .sendRecord(ToBytes(message))
        .sendRecord({0xF6})
        .expectRecord()
        .start();
    struct_conn* conn = nullptr;
    ASSERT_EQ(StartNewConnection(nullptr, "127.0.0.1", TT_IBM3270, "S%d", host.port(), &conn, 0, 0, ""), 0)
        << host.scriptError();
    ASSERT_EQ(StationFor(conn->slot)->termType, TT_IBM3270);
    struct_screen_buf* page = LoadIBMScreen(conn->slot);
    ASSERT_TRUE(PollUntil(conn, [&] { return page->cursor == 10 && page->ibm.formatted; }));
    EXPECT_EQ(std::string(page->screen + 81, 9), "PASSWORD:");
    EXPECT_EQ(static_cast<BYTE>(page->screen[90]), 0x8C);

    for (unsigned char c : std::string("USER1\tSECRET"))
        ibm_enter_char(conn, c);
    EXPECT_EQ(SendIBMKey(conn->slot, IBM_KEY_ENTER), 1);
    EXPECT_TRUE(PollUntil(conn, [&] { return std::string(page->screen + 1841, 5) == "LOGON"; }));
    EXPECT_TRUE(PollUntil(conn, [&] { return host.records().size() >= 2; }));
    ASSERT_TRUE(host.waitDone(Millis(2000))) << host.scriptError();

    const std::string fields = SBA(10) + E("USER1") + SBA(91) + E("SECRET");
    auto records = host.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], ToBytes("\x7D" + A(97) + fields));
    // The host's write changed the screen, so its read finds no AID; the fields are still modified.
    EXPECT_EQ(records[1], ToBytes("\x60" + A(97) + fields));
    CleanupConn(conn, 0, 0);
}

} // namespace
