// A station in local mode on a system whose poll has no read hang-up flag (POLLRDHUP is Linux's own): a
// TCP connection the host has closed polls as readable only, so the peek is what must see the end of the
// stream. This program's poll stands in for the C library's and takes the flag away for the one socket a
// test names; it is a program of its own so that no other test runs with it.
#include "engine_fixture.h"

#include <arpa/inet.h>
#include <atomic>
#include <dlfcn.h>
#include <netinet/in.h>

namespace {
std::atomic<int> g_withoutHangUpFlag{-1};
}

extern "C" int poll(struct pollfd* fds, nfds_t count, int timeout) {
    using Poll = int (*)(struct pollfd*, nfds_t, int);
    static const Poll real = reinterpret_cast<Poll>(dlsym(RTLD_NEXT, "poll"));
    int n = real(fds, count, timeout);
    const int fd = g_withoutHangUpFlag.load();
    for (nfds_t i = 0; n > 0 && i < count; ++i) {
        if (fds[i].fd != fd || !(fds[i].revents & POLLRDHUP)) continue;
        fds[i].revents = static_cast<short>(fds[i].revents & ~POLLRDHUP);
        if (!fds[i].revents) --n;
    }
    return n;
}

namespace {
using namespace enginetest;

class LocalModePeek : public EngineTest {
  protected:
    void TearDown() override {
        g_withoutHangUpFlag = -1;
        EngineTest::TearDown();
    }

    // A slot in local mode whose socket is the engine's end of a loopback TCP connection; the host's end is
    // returned.
    struct_conn* LocalSlotOverTcp(int* hostOut) {
        int unused = -1;
        struct_conn* conn = LiveSlot(TT_TD830, TT_TD830, &unused);
        int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(listener, 1), 0);
        EXPECT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
        int engineEnd = ::socket(AF_INET, SOCK_STREAM, 0);
        EXPECT_EQ(::connect(engineEnd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        *hostOut = ::accept(listener, nullptr, nullptr);
        EXPECT_GE(*hostOut, 0);
        ::close(listener);
        ::close(conn->sock);
        conn->sock = engineEnd;
        g_withoutHangUpFlag = engineEnd;
        StationFor(conn->slot)->determinedPage = 0;
        return conn;
    }
};

TEST_F(LocalModePeek, AHostThatClosedIsSeenWithoutTheHangUpFlag) {
    int host = -1;
    struct_conn* conn = LocalSlotOverTcp(&host);
    int consumed = -1;
    EXPECT_EQ(ReceiveScreen(conn, 0, &consumed), RD_LOCAL) << "the host is still there";
    ::close(host);
    // The host's end of the stream has arrived, and poll tells it by readability alone.
    pollfd p{conn->sock, static_cast<short>(POLLIN | POLLRDHUP), 0};
    ASSERT_EQ(::poll(&p, 1, 5000), 1);
    ASSERT_EQ(p.revents, POLLIN) << "a poll without the read hang-up flag";
    EXPECT_EQ(ReceiveScreen(conn, 0, &consumed), RD_CLOSED);
    EXPECT_EQ(consumed, 0);
    CleanupConn(conn, 1, 0);
}

TEST_F(LocalModePeek, DataWaitingIsNoEndOfTheStream) {
    int host = -1;
    struct_conn* conn = LocalSlotOverTcp(&host);
    HostSends(host, "\x0C"
                    "AB");
    pollfd p{conn->sock, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 5000), 1);
    int consumed = -1;
    EXPECT_EQ(ReceiveScreen(conn, 0, &consumed), RD_LOCAL);
    EXPECT_EQ(consumed, 0);
    char probe[8];
    EXPECT_EQ(::recv(conn->sock, probe, sizeof probe, MSG_PEEK | MSG_DONTWAIT), 3) << "data still waiting";
    ::close(host);
    CleanupConn(conn, 1, 0);
}

} // namespace
