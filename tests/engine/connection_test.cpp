/*
 * Tests for connection slots and the receive loop of the engine. A Listener gives connects a local
 * port without any telnet negotiation, and the fixture's LiveSlot and HostSends give a connected
 * slot with a scripted peer. The tests cover slot allocation and refusal, station-name formatting,
 * connect failures, screen sizing, local mode, how records are split over ReceiveScreen steps, and
 * cleanup of slots. They also check that screen updates are posted to a window only in GUI mode.
 * Several tests change globals (g_screenRows, g_guiMode, the post hook) and set them back
 * themselves.
 */
#include "engine_fixture.h"

#include "messages.h"

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>

namespace {
using enginetest::Bytes;
using enginetest::EngineTest;
using enginetest::RecordTrace;

// Telnet IAC and EOR; each host record in these tests ends with the pair IAC EOR.
constexpr int IAC = 255, EOR = 239;

// A listening TCP socket on 127.0.0.1; the kernel completes connects without accept, which is all a
// connect without negotiation needs.
class Listener {
  public:
    // sin_port is left at zero, so the kernel picks a free loopback port, and getsockname reads it
    // back. A backlog of 32 lets the ten connects of the slot test complete without accept.
    Listener() {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        ::listen(m_fd, 32);
        socklen_t len = sizeof sa;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&sa), &len);
        m_port = ntohs(sa.sin_port);
    }
    // Once the socket is closed, connects to its port are refused, which
    // ConnectFailuresFreeTheSlot relies on.
    ~Listener() { ::close(m_fd); }
    int port() const { return m_port; }

  private:
    int m_fd;
    int m_port;
};

class Connection : public EngineTest {};

// Slots 1 to 10 are handed out in order, and an eleventh connect is refused and counted. Freeing
// conns[4] (slot 5) makes slot 5 the only free slot, so the next connect gets it.
TEST_F(Connection, TenSlotsThenRefusalSlotZeroNeverUsed) {
    Listener listener;
    struct_conn* conns[11] = {};
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(
            StartNewConnection(nullptr, "127.0.0.1", TT_VT100, "S%d", listener.port(), &conns[i], 0, 0, ""),
            0);
        EXPECT_EQ(conns[i]->slot, i + 1);
        EXPECT_EQ(conns[i]->negotiationDone, 0);
        EXPECT_EQ(conns[i]->connected, 1);
    }
    struct_conn* refused = nullptr;
    EXPECT_EQ(StartNewConnection(nullptr, "127.0.0.1", TT_VT100, "S%d", listener.port(), &refused, 0, 0, ""),
              CONN_ERR_NO_SLOT);
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(g_connRefusals, 1);
    EXPECT_EQ(g_peakConnsInUse, 10);
    EXPECT_EQ(g_connTable[0].inUse, 0);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(conns[i]->inUse, 2);
    CleanupConn(conns[4], 0, 0);
    EXPECT_EQ(StartNewConnection(nullptr, "127.0.0.1", TT_VT100, "S%d", listener.port(), &refused, 0, 0, ""),
              0);
    EXPECT_EQ(refused->slot, 5);
}

TEST_F(Connection, StationFormatIsNeverAFormatString) {
    struct Case {
        const char* format;
        int slot;
        const char* name;
    } cases[] = {
        {"STN%d", 3, "STN3"},
        {"%s%n%x", 1, "%s%n%x"},
        {"100%%", 2, "100%"},
        {"A%dB%d", 12, "A12B12"},
        {"%", 1, "%"},
        {"", 1, ""},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 1, "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234"},
    };
    // Only %d is replaced by the slot number, and %% becomes a single %. Other % sequences stay as
    // literal text, and the name is cut to 31 characters so it fits out[32] with its terminator.
    for (const Case& c : cases) {
        char out[32];
        FormatStationName(c.format, c.slot, out);
        EXPECT_STREQ(out, c.name) << c.format;
    }
}

TEST_F(Connection, ConnectFailuresFreeTheSlot) {
    Listener listener;
    // The port of a listener already closed by the end of the block, so a connect to it is
    // refused.
    int closedPort;
    {
        Listener gone;
        closedPort = gone.port();
    }
    struct Case {
        const char* host;
        int port;
        int result;
    } cases[] = {
        {"nosuchhost.invalid", 23, CONN_ERR_HOST_LOOKUP},
        {"127.0.0.1", closedPort, WSAECONNREFUSED},
        {"127.0.0.1", 0, WSAEADDRNOTAVAIL},
        {"127.0.0.1", 65536 + listener.port(), WSAEADDRNOTAVAIL}, // never wraps onto a live port
        {"127.0.0.1", -5, WSAEADDRNOTAVAIL},
    };
    // Every failure still hands back the conn record, freed, with no socket, and no slot left in
    // use.
    for (const Case& c : cases) {
        struct_conn* conn = nullptr;
        EXPECT_EQ(StartNewConnection(nullptr, c.host, TT_VT100, "S", c.port, &conn, 0, 0, ""), c.result)
            << c.host;
        ASSERT_NE(conn, nullptr);
        EXPECT_EQ(conn->inUse, 0);
        EXPECT_EQ(conn->sock, INVALID_SOCKET);
        EXPECT_EQ(CountConnsInUse(), 0);
    }
}

TEST_F(Connection, OutOfRangeScreenRowsFallBackTo24) {
    Listener listener;
    for (int rows : {0, -3, 19, 41, 200}) {
        // 19 and 41 lie outside the accepted row counts and fall back to 24; 40 is accepted below,
        // giving 40 × 80 = 3200 cells.
        g_screenRows = rows;
        struct_conn* conn = nullptr;
        ASSERT_EQ(
            StartNewConnection(nullptr, "127.0.0.1", TT_VT100, "S", listener.port(), &conn, 0, 1500, ""), 0);
        EXPECT_EQ(conn->rows, 24) << rows;
        EXPECT_EQ(conn->cols, 80);
        EXPECT_EQ(conn->screenSize, 1920);
        EXPECT_EQ(conn->defaultSec, 1);
        // The 1500 passed to StartNewConnection comes back split as 1 s and 500000 µs.
        EXPECT_EQ(conn->defaultUsec, 500000);
        CleanupConn(conn, 0, 0);
    }
    g_screenRows = 40;
    struct_conn* conn = nullptr;
    ASSERT_EQ(StartNewConnection(nullptr, "127.0.0.1", TT_VT100, "S", listener.port(), &conn, 0, 0, ""), 0);
    EXPECT_EQ(conn->screenSize, 3200);
}

TEST_F(Connection, SetScreenSizeRefusesEmptyOrOversizedScreens) {
    struct_conn conn{};
    conn.cols = 80;
    conn.rows = 24;
    conn.screenSize = 1920;
    struct Case {
        int cols, rows, result, wantCols, wantRows;
    } cases[] = {
        {80, 45, 0, 80, 24}, {80, 44, 1, 80, 44}, {0, 30, 1, 80, 30},
        {-1, 10, 0, 80, 30}, {40, -2, 0, 80, 30},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SetScreenSize(&conn, c.cols, c.rows), c.result) << c.cols << "x" << c.rows;
        EXPECT_EQ(conn.cols, c.wantCols);
        EXPECT_EQ(conn.rows, c.wantRows);
        EXPECT_EQ(conn.screenSize, conn.cols * conn.rows);
    }
}

TEST_F(Connection, LocalModeReturnsWithoutReading) {
    int host;
    struct_conn* conn = LiveSlot(TT_IBM3270, TT_IBM3270, &host);
    HostSends(host, Bytes({0xF5, IAC, EOR}));
    // A determined page of 0 puts the station in local mode, so ReceiveScreen must not read the
    // waiting record.
    StationFor(conn->slot)->determinedPage = 0;
    int consumed = -1;
    EXPECT_EQ(ReceiveScreen(conn, 0, &consumed), RD_LOCAL);
    EXPECT_EQ(consumed, 0);
    char probe[8];
    // MSG_PEEK shows that the host's three bytes are still queued.
    EXPECT_EQ(::recv(conn->sock, probe, sizeof probe, MSG_PEEK | MSG_DONTWAIT), 3) << "data still waiting";
}

TEST_F(Connection, LocalModeNoticesAHostThatHasGoneWithoutReading) {
    struct Case {
        const char* what;
        std::string unread; // host data that waits for Receive mode
        bool reset;         // the host's end goes away with the engine's bytes unread
        int result;
    } const cases[] = {
        {"closed", "", false, RD_CLOSED},
        {"closed after sending", Bytes({0xF5, IAC, EOR}), false, RD_CLOSED},
        {"reset", "", true, WSAECONNRESET},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int host;
        struct_conn* conn = LiveSlot(TT_TD830, TT_TD830, &host);
        StationFor(conn->slot)->determinedPage = 0;
        int consumed = -1;
        EXPECT_EQ(ReceiveScreen(conn, 0, &consumed), RD_LOCAL) << "the host is still there";
        if (!c.unread.empty()) HostSends(host, c.unread);
        if (c.reset) {
            // The engine sends a byte that the host never reads. Closing a socket with unread data
            // makes TCP send a reset, not an orderly close.
            ASSERT_EQ(wsa_send(conn->sock, "x", 1), 1);
        }
        ::close(host);
        // The fixture closes the peers left in m_peers, so this closed descriptor is removed from
        // it.
        m_peers.erase(std::find(m_peers.begin(), m_peers.end(), host));
        EXPECT_EQ(ReceiveScreen(conn, 0, &consumed), c.result);
        EXPECT_EQ(consumed, 0);
        char probe[8];
        if (!c.unread.empty()) {
            EXPECT_EQ(::recv(conn->sock, probe, sizeof probe, MSG_PEEK | MSG_DONTWAIT),
                      static_cast<ssize_t>(c.unread.size()))
                << "what the host sent still waits unread";
        }
        CleanupConn(conn, 1, 0);
    }
}

TEST_F(Connection, LocalModeEndsAConnectionASendHasEnded) {
    int host;
    struct_conn* conn = LiveSlot(TT_TD830, TT_TD830, &host);
    StationFor(conn->slot)->determinedPage = 0;
    int consumed = -1;
    EXPECT_EQ(ReceiveScreen(conn, 0, &consumed), RD_LOCAL);
    // What a send does when the host takes nothing in for its whole bound.
    wsa_shutdown(conn->sock);
    conn->connected = 0;
    EXPECT_EQ(ReceiveScreen(conn, 0, &consumed), RD_ERROR);
    EXPECT_EQ(consumed, 0);
    CleanupConn(conn, 1, 0);
}

TEST_F(Connection, TwoRecordsInOneReadTakeTwoSteps) {
    int host;
    struct_conn* conn = LiveSlot(TT_IBM3270, TT_IBM3270, &host);
    RecordTrace trace(conn);
    // Two complete records arrive in one read. Each step handles one record, and the second
    // record's 4 bytes stay in leftover.
    HostSends(host, Bytes({0xF1, 0xC1, IAC, EOR, 0xF5, 0xC2, IAC, EOR}));
    int consumed = 0;
    EXPECT_EQ(ReceiveScreen(conn, 0, &consumed), RD_OK);
    EXPECT_EQ(consumed, 4);
    EXPECT_EQ(conn->leftover, 4);
    EXPECT_EQ(trace.Records().size(), 1u);
    ::close(host);
    // The peer is closed and dropped from m_peers, so the fixture does not close it again.
    m_peers.clear();
    // The second record comes from the leftover bytes; the socket's end-of-file is not seen yet.
    EXPECT_EQ(ReceiveScreen(conn, 0, &consumed), RD_OK);
    EXPECT_EQ(consumed, 4);
    ASSERT_EQ(trace.Records().size(), 2u);
    EXPECT_EQ(trace.Records()[1], Bytes({RECORD_MARK_IBM, 0xF5, 0xC2}));
    EXPECT_EQ(ReceiveScreen(conn, 0, &consumed), RD_CLOSED);
    // One count for each of the three ReceiveScreen calls.
    EXPECT_EQ(conn->receiveCount, 3);
}

TEST_F(Connection, ZeroTimeoutWithNothingToReadTimesOut) {
    int host;
    struct_conn* conn = LiveSlot(TT_TD830, TT_TD830, &host);
    int consumed = -1;
    EXPECT_EQ(ReceiveScreen(conn, 0, &consumed), RD_TIMEOUT);
    EXPECT_EQ(consumed, 0);
    // A record split over two reads completes on the step that reads its end.
    RecordTrace trace(conn);
    HostSends(host, Bytes({0xC1, 0xC2}));
    // Two bytes without IAC EOR are consumed but do not complete a record, so the result is still
    // a time-out.
    EXPECT_EQ(ReceiveScreen(conn, 0, &consumed), RD_TIMEOUT);
    EXPECT_EQ(consumed, 2);
    HostSends(host, Bytes({0xC3, IAC, EOR}));
    EXPECT_EQ(ReceiveScreen(conn, 0, &consumed), RD_OK);
    ASSERT_EQ(trace.Records().size(), 1u);
    EXPECT_EQ(trace.Records()[0], Bytes({0xC1, 0xC2, 0xC3}));
}

TEST_F(Connection, ClosedRecordIsNeverPolledOnItsOldSocketNumber) {
    int host;
    struct_conn* conn = LiveSlot(TT_TD830, TT_TD830, &host);
    CleanupConn(conn, 0, 0);
    int consumed;
    // After cleanup the record no longer has a live socket, so ReceiveScreen must fail without
    // polling the number it used to hold.
    EXPECT_EQ(ReceiveScreen(conn, 0, &consumed), RD_ERROR);
}

TEST_F(Connection, CleanupOfAFreeSlotOnlyWarns) {
    int host;
    struct_conn* conn = LiveSlot(TT_TD830, TT_TD830, &host);
    int slot = conn->slot;
    CleanupConn(conn, 0, 0);
    // Cleanup marks the station's first page buffer as -1.
    EXPECT_EQ(StationFor(slot)->pageBuf[0], -1);
    // A second cleanup of the now free slot only logs a warning and leaves inUse at 0.
    CleanupConn(conn, 1, 0);
    EXPECT_NE(
        ReadLog().find("** Warning: ignoring attempt to close conn " + std::to_string(slot) + "; not in use"),
        std::string::npos);
    EXPECT_EQ(conn->inUse, 0);
}

TEST_F(Connection, PendingRecordIsClearedWithTheSlot) {
    int host;
    struct_conn* conn = LiveSlot(TT_TD830, TT_TD830, &host);
    conn->hostRecord.bytesLeft = 5;
    CleanupConn(conn, 0, 0);
    int slot = 0;
    // Whichever slot GetConnSlot hands out next must start with no pending host record.
    ASSERT_EQ(GetConnSlot(&slot), 0);
    EXPECT_EQ(g_connTable[slot].hostRecord.bytesLeft, 0);
}

} // namespace

namespace {
// Window and message of every post the engine makes while RecordPost is installed as the hook.
std::vector<std::pair<HWND, UINT>> g_posts;
// Records the post and reports success to the engine.
bool RecordPost(HWND window, UINT message, WPARAM, LPARAM) {
    g_posts.emplace_back(window, message);
    return true;
}

// Only one of three identical records leads to a post: the one received while g_guiMode is set and
// hWnd is set. The globals and the hook are reset at the end, so later tests are not affected.
TEST_F(Connection, ScreenUpdatesArePostedOnlyInWindowMode) {
    SetPostMessageHook(RecordPost);
    int host;
    struct_conn* conn = LiveSlot(TT_IBM3270, TT_IBM3270, &host);
    int window = 0;
    conn->hWnd = &window;
    int consumed;
    HostSends(host, Bytes({0xF5, IAC, EOR}));
    g_posts.clear();
    ReceiveScreen(conn, 0, &consumed);
    EXPECT_TRUE(g_posts.empty());
    g_guiMode = 1;
    HostSends(host, Bytes({0xF5, IAC, EOR}));
    ReceiveScreen(conn, 0, &consumed);
    ASSERT_EQ(g_posts.size(), 1u);
    EXPECT_EQ(g_posts[0].first, &window);
    EXPECT_EQ(g_posts[0].second, 0x558u);
    // No window yet: nothing is posted.
    conn->hWnd = nullptr;
    g_posts.clear();
    HostSends(host, Bytes({0xF5, IAC, EOR}));
    ReceiveScreen(conn, 0, &consumed);
    EXPECT_TRUE(g_posts.empty());
    g_guiMode = 0;
    SetPostMessageHook(nullptr);
}
} // namespace
