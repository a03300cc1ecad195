#include "winsock.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <thread>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

namespace {

TEST(Winsock, ErrnoMapsToWindowsCodes) {
    struct Case {
        int err;
        int code;
    } cases[] = {
        {ECONNREFUSED, WSAECONNREFUSED}, {ETIMEDOUT, WSAETIMEDOUT},       {ECONNRESET, WSAECONNRESET},
        {EPIPE, WSAECONNRESET},          {EHOSTUNREACH, WSAEHOSTUNREACH}, {ENETUNREACH, WSAENETUNREACH},
        {EWOULDBLOCK, WSAEWOULDBLOCK},   {EADDRINUSE, WSAEADDRINUSE},     {0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WSAErrorFromErrno(c.err), c.code) << c.err;
    EXPECT_GT(WSAErrorFromErrno(EIO), 10000);
}

TEST(Winsock, DottedAddressesOnly) {
    EXPECT_EQ(wsa_inet_addr("127.0.0.1"), htonl(INADDR_LOOPBACK));
    EXPECT_EQ(wsa_inet_addr("localhost"), INADDR_NONE_VALUE);
    EXPECT_EQ(wsa_inet_addr("300.1.1.1"), INADDR_NONE_VALUE);
    uint32_t address = 0;
    EXPECT_EQ(wsa_gethostbyname("localhost", &address), 0);
    EXPECT_EQ(address, htonl(INADDR_LOOPBACK));
    EXPECT_EQ(wsa_gethostbyname("nosuchhost.invalid", &address), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAHOST_NOT_FOUND);
}

TEST(Winsock, ConnectResults) {
    SOCKET listener = wsa_socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    socklen_t len = sizeof sa;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&sa), &len);
    int port = ntohs(sa.sin_port);

    SOCKET s = wsa_socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_EQ(wsa_connect(s, htonl(INADDR_LOOPBACK), port, 2000), SOCKET_ERROR) << "bound but not listening";
    EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);
    closesocket(s);

    ASSERT_EQ(::listen(listener, 4), 0);
    s = wsa_socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_EQ(wsa_connect(s, htonl(INADDR_LOOPBACK), port, 2000), 0);
    int peer = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(peer, 0);

    // A send to a peer that has gone reports an error code and raises no SIGPIPE.
    ::close(peer);
    char buf[4096] = {};
    int rc = 0;
    for (int i = 0; i < 100 && rc != SOCKET_ERROR; ++i)
        rc = wsa_send(s, buf, sizeof buf);
    EXPECT_EQ(rc, SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAECONNRESET);
    closesocket(s);

    for (int badPort : {0, 65536, -1}) {
        s = wsa_socket(AF_INET, SOCK_STREAM, 0);
        EXPECT_EQ(wsa_connect(s, htonl(INADDR_LOOPBACK), badPort, 2000), SOCKET_ERROR);
        EXPECT_EQ(WSAGetLastError(), WSAEADDRNOTAVAIL);
        closesocket(s);
    }
    closesocket(listener);
}

TEST(Winsock, SendToAPeerThatReadsNothingGivesUpAtItsTimeout) {
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    std::vector<char> big(16 * 1024 * 1024, 'x');
    auto start = std::chrono::steady_clock::now();
    int rc = wsa_send(fds[0], big.data(), static_cast<int>(big.size()), 300);
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(rc, static_cast<int>(big.size())) << "the peer cannot have taken it all";
    EXPECT_EQ(WSAGetLastError(), WSAETIMEDOUT);
    EXPECT_GE(took, std::chrono::milliseconds(250));
    EXPECT_LT(took, std::chrono::seconds(5));
    // Once the peer reads, a send goes through at once.
    char drain[65536];
    while (::recv(fds[1], drain, sizeof drain, MSG_DONTWAIT) > 0) {
    }
    EXPECT_EQ(wsa_send(fds[0], "ab", 2, 300), 2);
    ::close(fds[0]);
    ::close(fds[1]);
}

// A peer that reads a little now and then: a small send goes out once it fits, long before the buffer is
// empty enough for poll to call the socket writable.
TEST(Winsock, SendGoesOutOnceItFitsWhileThePeerReadsALittle) {
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    char chunk[1024];
    std::memset(chunk, 'x', sizeof chunk);
    ASSERT_EQ(::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK), 0);
    while (::send(fds[0], chunk, sizeof chunk, MSG_DONTWAIT | MSG_NOSIGNAL) > 0) {
    }
    std::thread reader([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        char some[8192];
        size_t taken = 0;
        while (taken < sizeof some) {
            ssize_t n = ::recv(fds[1], some + taken, sizeof some - taken, 0);
            if (n <= 0) break;
            taken += static_cast<size_t>(n);
        }
    });
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(wsa_send(fds[0], "ab", 2, 5000), 2) << "error " << WSAGetLastError();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    reader.join();
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST(Winsock, SelectWatchesTheHighestDescriptor) {
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    int high = ::dup2(fds[0], 200);
    ASSERT_EQ(high, 200);
    fd_set r;
    FD_ZERO(&r);
    FD_SET(high, &r);
    timeval tv = {0, 0};
    EXPECT_EQ(wsa_select(&r, nullptr, nullptr, &tv), 0);
    ASSERT_EQ(::write(fds[1], "x", 1), 1);
    FD_ZERO(&r);
    FD_SET(high, &r);
    tv = {1, 0};
    EXPECT_EQ(wsa_select(&r, nullptr, nullptr, &tv), 1);
    EXPECT_TRUE(FD_ISSET(high, &r));
    char c;
    EXPECT_EQ(wsa_recv(high, &c, 1), 1);
    ::close(high);
    ::close(fds[0]);
    ::close(fds[1]);
}

} // namespace
