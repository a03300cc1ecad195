// A T27 session both ways against the scripted test host: the host writes a form, the user types into it
// and transmits, and the host receives exactly the T27 messages.
#include "t27_fixture.h"

#include "test_host.h"

using namespace t27test;

namespace {

using testhost::Bytes;
using testhost::Millis;
using testhost::TestHost;

class T27Session : public enginetest::EngineTest {};

Bytes bytes_of(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

TEST_F(T27Session, HostWritesAFormUserTypesAndTransmits) {
    TestHost host;
    host.negotiate()
        .sendRecord(bytes_of(ebcdic("\x14"
                                    "Name:" +
                                    US + std::string(10, ' ') + RS + ESC + "W")))
        .expectRecord()
        .expectRecord()
        .start();
    struct_conn* conn = nullptr;
    ASSERT_EQ(StartNewConnection(nullptr, "127.0.0.1", TT_TD830, "S%d", host.port(), &conn, 0, 0, ""), 0)
        << host.scriptError();
    SetFormXmitToCursor(conn, 1);
    struct_screen_buf* page = PageBuffer(conn->slot, 0);
    for (int i = 0; i < 200 && std::string(page->screen, 5) != "Name:"; ++i) {
        int consumed;
        ReceiveScreen(conn, 20, &consumed);
    }
    ASSERT_EQ(std::string(page->screen, 5), "Name:");
    EXPECT_EQ(page->mode, PAGE_FORMS_US);
    EXPECT_EQ(page->cursor, 6);

    for (char c : std::string("Smith"))
        EnterChar(conn, c);
    EXPECT_EQ(TransmitScreen(conn), 0);
    SendSpecify(conn);
    ASSERT_TRUE(host.waitDone(Millis(5000))) << host.scriptError();

    auto records = host.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], bytes_of(ebcdic("Smith")));
    EXPECT_EQ(records[1], (Bytes{0x27, 0x7F, Asc2Ebc[32 + 11], Asc2Ebc[32 + 0]}));
    // One go-ahead, after the transmit; the cursor report has none.
    int goAheads = 0;
    for (const auto& command : host.commands())
        goAheads += command.command == testhost::telnet::GA;
    EXPECT_EQ(goAheads, 1);
    CleanupConn(conn, 0, 0);
}

// A form record too long for one piece of the telnet client, split across TCP segments: the user types into
// its second field and the host gets the fields the form was written with.
TEST_F(T27Session, LongFormRecordKeepsItsFields) {
    std::string form =
        ebcdic("\x0c"
               "Name" +
               US + std::string(5, ' ') + RS + "  " + US + std::string(5, ' ') + RS + ESC + "W");
    std::string record = form + std::string(7500, '\0') + ebcdic(ESC + "\"%\x20" + "ABCDEFGH");
    TestHost host;
    host.negotiate().sendRecord(bytes_of(record), {3000, 7510}).expectRecord().start();
    struct_conn* conn = nullptr;
    ASSERT_EQ(StartNewConnection(nullptr, "127.0.0.1", TT_TD830, "S%d", host.port(), &conn, 0, 0, ""), 0)
        << host.scriptError();
    struct_screen_buf* page = PageBuffer(conn->slot, 0);
    for (int i = 0; i < 200 && std::string(page->screen + 14, 3) != "FGH"; ++i) {
        int consumed;
        ReceiveScreen(conn, 20, &consumed);
    }
    ASSERT_EQ(std::string(page->screen, 20), "Name" + US + "ABCDE" + RS + "  " + US + "FGH  " + RS);
    EXPECT_EQ(page->mode, PAGE_FORMS_US);
    EXPECT_EQ(page->cursor, 17);
    EnterChar(conn, 'I');
    EXPECT_EQ(TransmitScreen(conn), 0);
    ASSERT_TRUE(host.waitDone(Millis(5000))) << host.scriptError();
    ASSERT_EQ(host.records().size(), 1u);
    EXPECT_EQ(host.records()[0], bytes_of(ebcdic("ABCDEFGHI ")));
    CleanupConn(conn, 0, 0);
}

} // namespace
