// Hosts that misbehave on purpose (the scripts in tests/fixtures/scripts): however they pace, flood or stop
// reading, the negotiation, each receive step and each send return within their bounds, no record is lost,
// and a telnet Synch leaves the session running.
#include "engine_fixture.h"

#include "test_host.h"

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

namespace {
using namespace testhost;
using Clock = std::chrono::steady_clock;

// Generous margins: the bounds themselves are 8 s and 20 ms; a loaded machine must not make these fail.
constexpr auto kNegotiationBound = std::chrono::milliseconds(NEGOTIATION_LIMIT_MS + 3000);
constexpr auto kStepBound = std::chrono::milliseconds(1500);
constexpr auto kSendBound = std::chrono::milliseconds(WSA_SEND_TIMEOUT_MS + 4000);

std::string ScriptText(const std::string& name) {
    std::ifstream in(std::string(FIXTURE_SCRIPTS) + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

long long MillisSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

bool SessionEnded(int rc) {
    return rc == RD_CLOSED || rc == RD_ERROR || rc > 10000;
}

class BoundedWaits : public enginetest::EngineTest {
  protected:
    // A host playing one of the scripts, started; its deadline outlasts everything a test waits for.
    std::unique_ptr<TestHost> Play(const std::string& script, std::chrono::seconds deadline) {
        HostOptions options;
        options.deadline = deadline;
        auto host = std::make_unique<TestHost>(options);
        std::string error;
        std::string text = ScriptText(script);
        EXPECT_FALSE(text.empty()) << script;
        EXPECT_TRUE(loadScript(*host, text, error)) << error;
        host->start();
        return host;
    }

    struct_conn* Connect(TestHost& host) {
        struct_conn* conn = nullptr;
        EXPECT_EQ(StartNewConnection(nullptr, "127.0.0.1", TT_IBM3270, "S%d", host.port(), &conn, 0, 0, ""),
                  0)
            << host.scriptError();
        return conn;
    }

    // A session on a host playing the script (kept in m_host).
    struct_conn* Start(const std::string& script, std::chrono::seconds deadline) {
        m_host = Play(script, deadline);
        return Connect(*m_host);
    }

    std::string ScreenText(struct_conn* conn, int from, int n) {
        return std::string(LoadIBMScreen(conn->slot)->screen + from, static_cast<size_t>(n));
    }

    // Polls as the session view does (zero time-out) until done() or the session ends; every step must stay
    // within kStepBound and hand the telnet client at most one bounded batch of bytes.
    template <typename Done> int PollUntil(struct_conn* conn, Done done, std::chrono::seconds overall) {
        auto start = Clock::now();
        int rc = RD_TIMEOUT;
        while (!done() && Clock::now() - start < overall) {
            auto stepStart = Clock::now();
            int consumed = 0;
            rc = ReceiveScreen(conn, 0, &consumed);
            EXPECT_LT(MillisSince(stepStart), kStepBound.count()) << "one receive step";
            EXPECT_LE(consumed, HOST_BYTES_PER_STEP_MAX + RX_BUF_SIZE) << "bytes taken in one receive step";
            if (SessionEnded(rc) || ::testing::Test::HasFailure()) break;
        }
        return rc;
    }

    std::unique_ptr<TestHost> m_host;
};

class NegotiationBound : public BoundedWaits, public ::testing::WithParamInterface<const char*> {};

TEST_P(NegotiationBound, FailsWithinEightSecondsOfItsStart) {
    m_host = Play(GetParam(), std::chrono::seconds(40));
    struct_conn* conn = nullptr;
    auto start = Clock::now();
    int rc = StartNewConnection(nullptr, "127.0.0.1", TT_IBM3270, "S%d", m_host->port(), &conn, 0, 0, "");
    long long took = MillisSince(start);
    EXPECT_EQ(rc, CONN_ERR_NEGOTIATION);
    EXPECT_LT(took, kNegotiationBound.count());
    EXPECT_GE(took, NEGOTIATION_LIMIT_MS - 1000) << "the host kept the line busy; nothing ended it early";
    ASSERT_NE(conn, nullptr);
    EXPECT_EQ(conn->inUse, 0) << "the slot is free again";
}

INSTANTIATE_TEST_SUITE_P(Hosts, NegotiationBound,
                         ::testing::Values("negotiation_nop_every_second.txt",
                                           "negotiation_terminal_type_loop.txt",
                                           "negotiation_sb_without_se.txt", "negotiation_byte_drip.txt"));

TEST_F(BoundedWaits, HugeRecordIsTakenInSmallStepsAndNothingIsLost) {
    struct_conn* conn = Start("ibm3270_record_flood.txt", std::chrono::seconds(60));
    ASSERT_NE(conn, nullptr);
    PollUntil(
        conn, [&] { return ScreenText(conn, 4, 4) == "DONE"; }, std::chrono::seconds(45));
    EXPECT_EQ(ScreenText(conn, 0, 8), "ENDADONE");
    EXPECT_EQ(ScreenText(conn, 8, 1912), std::string(1912, 'A'))
        << "the flood's bytes all reached the screen";
    CleanupConn(conn, 0, 0);
}

TEST_F(BoundedWaits, OptionFloodIsAnsweredInSmallStepsAndTheScreenStillArrives) {
    struct_conn* conn = Start("option_flood.txt", std::chrono::seconds(60));
    ASSERT_NE(conn, nullptr);
    int rc = PollUntil(
        conn, [&] { return ScreenText(conn, 0, 5) == "AFTER"; }, std::chrono::seconds(45));
    EXPECT_EQ(ScreenText(conn, 0, 5), "AFTER");
    EXPECT_FALSE(SessionEnded(rc)) << rc;
    // Every request was answered: 350000 times WILL ECHO and WONT ECHO (the host may still be reading them).
    auto wontEchoes = [&] {
        size_t n = 0;
        for (const TelnetCommand& c : m_host->commands())
            if (c == TelnetCommand{telnet::WONT, 1}) ++n;
        return n;
    };
    size_t wontEcho = wontEchoes();
    for (auto start = Clock::now(); wontEcho < 350000u && Clock::now() - start < std::chrono::seconds(10);
         wontEcho = wontEchoes())
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(wontEcho, 350000u);
    CleanupConn(conn, 0, 0);
}

TEST_F(BoundedWaits, HostThatStopsReadingEndsTheSessionWithoutAHang) {
    struct_conn* conn = Start("option_flood_not_reading.txt", std::chrono::seconds(60));
    ASSERT_NE(conn, nullptr);
    auto start = Clock::now();
    int rc = RD_TIMEOUT;
    while (!SessionEnded(rc) && Clock::now() - start < std::chrono::seconds(45)) {
        auto stepStart = Clock::now();
        int consumed = 0;
        rc = ReceiveScreen(conn, 0, &consumed);
        ASSERT_LT(MillisSince(stepStart), kSendBound.count()) << "a send waited on a host that reads nothing";
    }
    EXPECT_TRUE(SessionEnded(rc)) << "the session ends as on a broken connection, result " << rc;
    // Nothing waits on the dead connection any more.
    auto after = Clock::now();
    EXPECT_NE(send_socket(conn->slot, "\xFF\xF1", 2), 0);
    EXPECT_LT(MillisSince(after), 1000);
    CleanupConn(conn, 0, 0);
}

TEST_F(BoundedWaits, SendToAHostThatReadsNothingFailsAfterEightSeconds) {
    HostOptions options;
    options.deadline = std::chrono::seconds(40);
    TestHost host(options);
    NegotiationOptions negotiation;
    negotiation.terminalTypes = {"IBM-3278-2"};
    host.negotiate(negotiation).stopReading().start();
    struct_conn* conn = Connect(host);
    ASSERT_NE(conn, nullptr);
    std::string big(64 * 1024 * 1024, 'x');
    auto start = Clock::now();
    int rc = send_socket(conn->slot, big.data(), static_cast<int>(big.size()));
    long long took = MillisSince(start);
    EXPECT_EQ(rc, 20000 + WSAETIMEDOUT);
    EXPECT_LT(took, kSendBound.count());
    EXPECT_GE(took, WSA_SEND_TIMEOUT_MS - 1000);
    int consumed = 0;
    EXPECT_TRUE(SessionEnded(ReceiveScreen(conn, 0, &consumed))) << "the session sees a broken connection";
    CleanupConn(conn, 0, 0);
}

TEST_F(BoundedWaits, TelnetSynchAsUrgentDataLeavesTheSessionRunning) {
    struct_conn* conn = Start("telnet_synch.txt", std::chrono::seconds(20));
    ASSERT_NE(conn, nullptr);
    int rc = PollUntil(
        conn, [&] { return ScreenText(conn, 4, 3) == "TWO"; }, std::chrono::seconds(10));
    EXPECT_FALSE(SessionEnded(rc)) << rc;
    EXPECT_EQ(ScreenText(conn, 0, 7), std::string("ONE\0TWO", 7));
    EXPECT_EQ(SendIBMKey(conn->slot, IBM_KEY_ENTER), 1);
    EXPECT_TRUE(m_host->waitDone(std::chrono::seconds(5))) << m_host->scriptError();
    ASSERT_EQ(m_host->records().size(), 1u);
    EXPECT_EQ(m_host->records()[0].at(0), 0x7D);
    CleanupConn(conn, 0, 0);
}

} // namespace
