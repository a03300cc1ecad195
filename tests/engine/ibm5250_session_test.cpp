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
    // Polls as the session view does until the station's screen meets the condition.
    template <typename Condition> bool PollUntil(struct_conn* conn, Condition condition) {
        for (int i = 0; i < 250; ++i) {
            struct_screen_buf* page = LoadIBMScreen(conn->slot);
            if (page && condition(page)) return true;
            int consumed;
            int rc = ReceiveScreen(conn, 20, &consumed);
            if (rc != RD_OK && rc != RD_TIMEOUT) return false;
        }
        return false;
    }

    // Polls until the screen holds the text at the position.
    bool PollUntilScreenShows(struct_conn* conn, int position, const std::string& text) {
        return PollUntil(conn, [&](const struct_screen_buf* page) {
            return std::string(page->screen + position, text.size()) == text;
        });
    }

    // A 5250 session with the test host, which sends each group of records and then waits for the station's
    // answer; null when the station could not connect.
    static struct_conn* Connect(TestHost& host, const std::vector<std::vector<std::string>>& exchanges) {
        NegotiationOptions options;
        options.terminalTypes = {"IBM-3179-2"};
        host.negotiate(options);
        for (const std::vector<std::string>& records : exchanges) {
            for (const std::string& record : records)
                host.sendRecord(ToBytes(record));
            host.expectRecord();
        }
        host.start();
        struct_conn* conn = nullptr;
        if (StartNewConnection(nullptr, "127.0.0.1", TT_IBM5250, "S%d", host.port(), &conn, 0, 0, "") != 0)
            return nullptr;
        return conn;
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
    struct_conn* conn = Connect(host, {{signOn}, {menu}});
    ASSERT_NE(conn, nullptr) << host.scriptError();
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

// Screens whose fields meet at their edges, from the host over telnet, typed into as a user does.
TEST_F(Ibm5250Session, FieldsMeetingAtTheirEdges) {
    // An input field at row 1 column 5, and one whose data ends on the last position.
    const std::string lastPosition = HostHeader() + ESC(0x40) + WTD(0x00, 0x08) + B({0x01, 0x03, 0, 0, 0}) +
                                     SBA(1, 5) + SF(FFW(0x40, 0x00), 0x20, 3) + SBA(24, 75) +
                                     SF(FFW(0x40, 0x00), 0x20, 5) + ESC(0x42) + B({0x00, 0x00});
    // A field at row 1 column 10 just before a non-display field at column 20, then the first stated again.
    const std::string password = HostHeader() + ESC(0x40) + WTD(0x00, 0x08) + B({0x01, 0x03, 0, 0, 0}) +
                                 SBA(1, 10) + SF(FFW(0x40, 0x00), 0x20, 9) + SBA(1, 20) +
                                 SF(FFW(0x40, 0x00), 0x27, 8) + ESC(0x42) + B({0x00, 0x00});
    const std::string passwordAgain =
        HostHeader() + WTD(0x00, 0x08) + SBA(1, 10) + SF(FFW(0x40, 0x00), 0x21, 9);
    // A bypass field at row 3 column 3 before an input field at row 5 column 3.
    const std::string bypass = HostHeader() + ESC(0x40) + WTD(0x00, 0x08) + B({0x01, 0x03, 0, 0, 0}) +
                               SBA(3, 3) + SF(FFW(0x60, 0x00), 0x20, 4) + SBA(5, 3) +
                               SF(FFW(0x40, 0x00), 0x20, 4) + ESC(0x42) + B({0x00, 0x00});
    TestHost host;
    struct_conn* conn = Connect(host, {{lastPosition}, {password, passwordAgain}, {bypass}});
    ASSERT_NE(conn, nullptr) << host.scriptError();
    auto cell = [](const struct_screen_buf* page, int position) {
        return static_cast<BYTE>(page->screen[position]);
    };

    ASSERT_TRUE(PollUntil(conn, [](struct_screen_buf* p) { return p->ibmAttrs[P(24, 75)] == 5; }))
        << host.scriptError();
    DoKey(conn->slot, TF_TAB);
    Type(conn, "12345");
    Type(conn, "6");
    TransmitScreen(conn);

    ASSERT_TRUE(PollUntil(conn, [&](struct_screen_buf* p) { return cell(p, P(1, 10)) == 0xC0; }))
        << host.scriptError();
    struct_screen_buf* page = LoadIBMScreen(conn->slot);
    EXPECT_EQ(cell(page, P(1, 20)), IBM_ATTR | IBM_ATTR_NON_DISPLAY);
    DoKey(conn->slot, TF_TAB);
    Type(conn, "PW");
    char shown[1920];
    ASSERT_EQ(ShownScreenText(TT_IBM5250, page->screen, 24, 80, shown), 1920);
    EXPECT_EQ(std::string(shown + P(1, 21), 2), "  ");
    TransmitScreen(conn);

    ASSERT_TRUE(PollUntil(conn, [](struct_screen_buf* p) { return p->ibmAttrs[P(5, 3)] == 4; }))
        << host.scriptError();
    EXPECT_EQ(page->cursor, P(5, 4));
    Type(conn, "1");
    TransmitScreen(conn);
    ASSERT_TRUE(host.waitDone(Millis(5000))) << host.scriptError();

    std::vector<Bytes> records = host.records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0], ToBytes(Rec(0, 0x03, B({1, 7, 0xF1, 0xF6, 0x40, 0x40}) + E("12345"))));
    EXPECT_EQ(
        records[1],
        ToBytes(Rec(0, 0x03, B({1, 23, 0xF1}) + std::string(9, '\x40') + E("PW") + std::string(6, '\x40'))));
    EXPECT_EQ(
        records[2],
        ToBytes(Rec(0, 0x03, B({5, 5, 0xF1}) + std::string(4, '\x40') + E("1") + std::string(3, '\x40'))));
    CleanupConn(conn, 0, 0);
}

} // namespace
