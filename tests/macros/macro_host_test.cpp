// A macro replayed into a live 3270 session against the scripted test host: what follows a transmit waits
// for the host's next screen and is typed into it.
#include "ibm3270_fixture.h"
#include "macro_fixture.h"

#include "test_host.h"

namespace {
using namespace ibm3270test;
using testhost::Millis;
using testhost::NegotiationOptions;
using testhost::TestHost;

testhost::Bytes ToBytes(const std::string& s) {
    return testhost::Bytes(s.begin(), s.end());
}

// The few functions this macro needs, carried out on the session the way the view's dispatcher does.
class SessionView : public CMacroTarget {
  public:
    explicit SessionView(struct_conn* conn) : m_conn(conn) {}
    void DoTermFunc(int function) override {
        if (function == TF_XMIT) SendIBMKey(m_conn->slot, IBM_KEY_ENTER);
    }
    void TypeChar(unsigned int character) override { ibm_enter_char(m_conn, static_cast<int>(character)); }
    // One tick of the poll timer.
    int Poll(CMacro& store) {
        int consumed;
        const int result = ReceiveScreen(m_conn, 20, &consumed);
        if (result == RD_OK && m_macroWaiting) store.ResumePlay(this);
        return result;
    }

  private:
    struct_conn* m_conn;
};

class MacroHost : public enginetest::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        SetAppProfileName(m_profile.Path());
    }
    void TearDown() override {
        SetAppProfileName("");
        EngineTest::TearDown();
    }
    TempProfile m_profile;
};

TEST_F(MacroHost, TypingAfterTransmitWaitsForTheNextScreen) {
    const std::string login = "\xF5\xC3" + SBA(0) + SF(0x60) + E("USER ID:") + SF(0x40) + "\x13" + SBA(19) +
                              SF(0x60) + SBA(80) + SF(0x60) + E("PASSWORD:") + SF(0x4C) + SBA(99) + SF(0x60);
    const std::string next =
        "\xF5\xC3" + SBA(0) + SF(0x60) + E("NEXT:") + SF(0x40) + "\x13" + SBA(20) + SF(0x60);
    TestHost host;
    NegotiationOptions options;
    options.terminalTypes = {"IBM-3278-2"};
    host.negotiate(options)
        .sendRecord(ToBytes(login))
        .expectRecord()
        .pause(Millis(300))
        .sendRecord(ToBytes(next))
        .expectRecord()
        .start();
    struct_conn* conn = nullptr;
    ASSERT_EQ(StartNewConnection(nullptr, "127.0.0.1", TT_IBM3270, "S%d", host.port(), &conn, 0, 0, ""), 0)
        << host.scriptError();
    SessionView view(conn);
    CMacro store;
    store.SetActiveTargetSource([&] { return &view; });
    struct_macro_record* record = store.CreateMacro(MacroName(1));
    ASSERT_TRUE(store.ParseMacroText("x;Logon;;;;USER1\tSECRET@Xmit@MORE@Xmit@", record));

    struct_screen_buf* page = LoadIBMScreen(conn->slot);
    for (int i = 0; i < 200 && !(page->ibm.formatted && page->cursor == 10); ++i)
        view.Poll(store);
    ASSERT_EQ(page->cursor, 10);

    store.PlayMacro(1);
    EXPECT_TRUE(view.m_macroWaiting);
    EXPECT_EQ(view.m_macroStep, 13);
    for (int i = 0; i < 200 && host.records().size() < 2; ++i)
        view.Poll(store);
    ASSERT_TRUE(host.waitDone(Millis(2000))) << host.scriptError();
    EXPECT_EQ(view.m_macroStep, 18); // waiting again after the last transmit, with nothing left to type

    const auto records = host.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], ToBytes("\x7D" + A(97) + SBA(10) + E("USER1") + SBA(91) + E("SECRET")));
    EXPECT_EQ(records[1], ToBytes("\x7D" + A(11) + SBA(7) + E("MORE")));
    CleanupConn(conn, 0, 0);
}

} // namespace
