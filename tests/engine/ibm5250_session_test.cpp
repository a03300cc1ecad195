// A 5250 session both ways against the scripted test host: a sign-on screen with input fields, typing,
// Field Exit, Enter, then a menu answered with a function key.
#include "ibm5250_fixture.h"

#include "test_host.h"

namespace {
using namespace ibm5250test;
using testhost::Bytes;
using testhost::Millis;
using testhost::NegotiationOptions;
using testhost::TestHost;

Bytes ToBytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

class Ibm5250Session : public enginetest::EngineTest {
  protected:
    // Polls as the session view does until the screen holds the text at the position.
    bool PollUntilScreenShows(struct_conn* conn, int position, const std::string& text) {
        for (int i = 0; i < 250; ++i) {
            struct_screen_buf* page = LoadIBMScreen(conn->slot);
            if (page && std::string(page->screen + position, text.size()) == text) return true;
            int consumed;
            int rc = ReceiveScreen(conn, 20, &consumed);
            if (rc != RD_OK && rc != RD_TIMEOUT) return false;
        }
        return false;
    }

    // As the session view types: the flag is cleared before each character.
    static void Type(struct_conn* conn, const std::string& text) {
        for (char c : text) {
            conn->keyChangedScreen = 0;
            EnterChar(conn, static_cast<BYTE>(c));
        }
    }
};

TEST_F(Ibm5250Session, SignOnAndMenu) {
    const std::string signOn = HostHeader() + ESC(0x40) + WTD(0x00, 0x18) +
                               B({0x01, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}) + SBA(1, 35) +
                               E("Sign On") + SBA(6, 17) + E("User") + SBA(6, 52) +
                               SF(FFW(0x40, 0x00), 0x24, 10) + SBA(7, 17) + E("Password") + SBA(7, 52) +
                               SF(FFW(0x40, 0x00), 0x27, 10) + SBA(8, 17) + E("Program") + SBA(8, 52) +
                               SF(FFW(0x40, 0x05), 0x24, 6) + IC(6, 53) + ESC(0x52) + B({0x00, 0x00});
    const std::string menu = HostHeader() + ESC(0x40) + WTD(0x00, 0x18) + SBA(1, 36) + E("Main Menu") +
                             SBA(20, 2) + E("===>") + SBA(20, 6) + SF(FFW(0x40, 0x00), 0x24, 20) + ESC(0x42) +
                             B({0x00, 0x00});
    TestHost host;
    NegotiationOptions options;
    options.terminalTypes = {"IBM-3179-2"};
    host.negotiate(options)
        .sendRecord(ToBytes(signOn))
        .expectRecord()
        .sendRecord(ToBytes(menu))
        .expectRecord()
        .start();
    struct_conn* conn = nullptr;
    ASSERT_EQ(StartNewConnection(nullptr, "127.0.0.1", TT_IBM5250, "S%d", host.port(), &conn, 0, 0, ""), 0)
        << host.scriptError();
    EXPECT_EQ(StationFor(conn->slot)->termType, TT_IBM5250);

    ASSERT_TRUE(PollUntilScreenShows(conn, P(1, 35), "Sign On")) << host.scriptError();
    struct_screen_buf* page = LoadIBMScreen(conn->slot);
    EXPECT_EQ(page->cursor, P(6, 53));
    Type(conn, "QSECOFR");
    DoKey(conn->slot, TF_FIELD_EXIT);
    EXPECT_EQ(page->cursor, P(7, 53));
    Type(conn, "SECRET");
    DoKey(conn->slot, TF_FIELD_EXIT);
    Type(conn, "42");
    DoKey(conn->slot, TF_FIELD_EXIT);
    EXPECT_EQ(std::string(page->screen + P(8, 53), 6), "000042");
    EXPECT_EQ(page->cursor, P(6, 53));
    TransmitScreen(conn);

    ASSERT_TRUE(PollUntilScreenShows(conn, P(1, 36), "Main Menu")) << host.scriptError();
    EXPECT_EQ(page->cursor, P(20, 7));
    Type(conn, "1");
    DoKey(conn->slot, TF_PF03);
    ASSERT_TRUE(host.waitDone(Millis(5000))) << host.scriptError();

    std::vector<Bytes> records = host.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], ToBytes(Rec(0, 0x03,
                                      B({6, 53, 0xF1}) + B({0x11, 6, 53}) + E("QSECOFR") + B({0x11, 7, 53}) +
                                          E("SECRET") + B({0x11, 8, 53}) + E("000042"))));
    EXPECT_EQ(records[1], ToBytes(Rec(0, 0x03, B({20, 8, 0x33}) + E("1") + std::string(19, '\x40'))));
    CleanupConn(conn, 0, 0);
}

} // namespace
