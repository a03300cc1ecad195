// A started engine with one live slot whose socket is one end of a non-blocking socket pair, for feeding
// host bytes of any value through the telnet client. Replies are drained so sends never block: by the
// caller with DrainPeer, or by a thread of their own once DrainInBackground has started it.
#pragma once

#include "engine.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace fuzzstation {

inline std::atomic<bool>& DrainingInBackground() {
    static std::atomic<bool> on{false};
    return on;
}

inline struct_conn* LiveStation(int* peerOut) {
    static struct_conn* conn = nullptr;
    static int peer = -1;
    if (!conn) {
        g_debugLevel = 0;
        setenv("QVAUTH_REGISTRY_FILE", "/nonexistent/qvauth-fuzz-registry", 1);
        InitHostEngine(nullptr);
        int slot = 0;
        GetConnSlot(&slot);
        conn = &g_connTable[slot];
        conn->traceLevel = 0;
        SetScreenSize(conn, 80, 24);
        SetStationName(slot, "STN01");
        int fds[2];
        socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
        fcntl(fds[0], F_SETFL, O_NONBLOCK);
        fcntl(fds[1], F_SETFL, O_NONBLOCK);
        conn->sock = fds[0];
        conn->connected = 1;
        FD_ZERO(&conn->readSet);
        FD_SET(conn->sock, &conn->readSet);
        FD_ZERO(&conn->exceptSet);
        FD_SET(conn->sock, &conn->exceptSet);
        peer = fds[1];
    }
    *peerOut = peer;
    return conn;
}

inline void DrainPeer(int peer) {
    if (DrainingInBackground()) return;
    static char buf[65536];
    while (::recv(peer, buf, sizeof buf, MSG_DONTWAIT) > 0) {
    }
}

// Empties the host's end on a thread of its own, so feeding host bytes makes no calls on the socket beyond
// the station's own sends. After an emptying that found little the thread waits a little: replies gather
// meanwhile and are taken with one wake-up. After one that found much it goes on at once, so a station whose
// sends fill the socket does not wait for room longer than the emptying takes.
inline void DrainInBackground(int peer) {
    if (DrainingInBackground().exchange(true)) return;
    std::thread([peer] {
        static char buf[1 << 16];
        for (;;) {
            pollfd ready{peer, POLLIN, 0};
            if (::poll(&ready, 1, -1) < 0 && errno != EINTR) return;
            size_t taken = 0;
            for (ssize_t n; (n = ::recv(peer, buf, sizeof buf, MSG_DONTWAIT)) > 0;)
                taken += static_cast<size_t>(n);
            if (taken < sizeof buf) std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }).detach();
}

// Feeds bytes the way ReceiveScreen does: reads of at most 2048 bytes, leftovers handed on first.
inline void FeedHostBytes(struct_conn* conn, const uint8_t* data, size_t size, int peer) {
    size_t pos = 0;
    while (pos < size || conn->leftover > 0) {
        if (conn->hostRecord.bytesLeft) conn->hostRecord.bytesLeft = 0;
        if (conn->leftover > 0) {
            ProcessFromHost(conn, conn->rxBuf, conn->leftover, &conn->leftover);
        } else {
            size_t n = size - pos < RX_BUF_SIZE ? size - pos : RX_BUF_SIZE;
            std::memcpy(conn->rxBuf, data + pos, n);
            pos += n;
            ProcessFromHost(conn, conn->rxBuf, static_cast<int>(n), &conn->leftover);
        }
        DrainPeer(peer);
    }
}

// Resets the station for a new input as a new connection would, with the given terminal type.
inline void ResetStation(struct_conn* conn, int emulation, int termType) {
    VLInitConnection(conn->slot, emulation);
    StationFor(conn->slot)->termType = static_cast<BYTE>(termType);
    conn->leftover = 0;
    conn->hostRecord.bytesLeft = 0;
    conn->negotiationDone = 0;
    SetScreenSize(conn, 80, 24);
    SetStationName(conn->slot, "STN01");
    SetConnScreenPointers(conn);
}

} // namespace fuzzstation
