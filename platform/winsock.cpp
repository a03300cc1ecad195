/*
 * Maps the Windows Sockets calls onto POSIX sockets. Each failure stores a WSA code in a
 * per-thread last error, which WSAGetLastError returns. Sockets are plain descriptors, and startup
 * and cleanup do nothing. Connect, send and the peer check use poll with bounded or zero waits, so
 * a stalled peer does not hold the caller. wsa_socket refuses descriptors at or above FD_SETSIZE,
 * which keeps the fd_set scans in wsa_select within bounds.
 */
#include "winsock.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <unistd.h>

namespace {
// Set only on failure paths; a successful call does not clear it.
thread_local int t_lastError = 0;

// Returns SOCKET_ERROR, so a caller can return its result directly.
int fail_with_errno() {
    t_lastError = WSAErrorFromErrno(errno);
    return SOCKET_ERROR;
}

// Scans down from top and gives -1 for a null or empty set. With all sets empty, select gets 0
// descriptors.
int highest_descriptor(const fd_set* set, int top) {
    if (!set) return -1;
    for (int fd = top; fd >= 0; --fd)
        if (FD_ISSET(fd, set)) return fd;
    return -1;
}
} // namespace

int WSAErrorFromErrno(int err) {
    switch (err) {
    case 0: return 0;
    case EINTR: return WSAEINTR;
    case EBADF: return WSAENOTSOCK;
    case EACCES: return WSAEACCES;
    case EPERM: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case EMFILE: return WSAEMFILE;
    case ENFILE: return WSAEMFILE;
    case EWOULDBLOCK: return WSAEWOULDBLOCK;
    case EINPROGRESS: return WSAEINPROGRESS;
    case EALREADY: return WSAEALREADY;
    case ENOTSOCK: return WSAENOTSOCK;
    case EDESTADDRREQ: return WSAEDESTADDRREQ;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EPROTOTYPE: return WSAEPROTOTYPE;
    case ENOPROTOOPT: return WSAENOPROTOOPT;
    case EPROTONOSUPPORT: return WSAEPROTONOSUPPORT;
    case ESOCKTNOSUPPORT: return WSAESOCKTNOSUPPORT;
    case EOPNOTSUPP: return WSAEOPNOTSUPP;
    case EPFNOSUPPORT: return WSAEPFNOSUPPORT;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ENETRESET: return WSAENETRESET;
    case ECONNABORTED: return WSAECONNABORTED;
    case ECONNRESET: return WSAECONNRESET;
    case EPIPE: return WSAECONNRESET;
    case ENOBUFS: return WSAENOBUFS;
    case ENOMEM: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case ESHUTDOWN: return WSAESHUTDOWN;
    case ETOOMANYREFS: return WSAETOOMANYREFS;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case ELOOP: return WSAELOOP;
    case ENAMETOOLONG: return WSAENAMETOOLONG;
    case EHOSTDOWN: return WSAEHOSTDOWN;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    // Unlisted codes keep their number above WSABASEERR. For example, ENOENT (2) gives WSABASEERR
    // + 2, and codes outside 1 to 999 give WSABASEERR + 999.
    default: return WSABASEERR + (err > 0 && err < 1000 ? err : 999);
    }
}

int WSAGetLastError() {
    return t_lastError;
}
void WSASetLastError(int code) {
    t_lastError = code;
}

int WSAStartup(unsigned short) {
    return 0;
}
int WSACleanup() {
    return 0;
}

SOCKET wsa_socket(int af, int type, int protocol) {
    // SOCK_CLOEXEC keeps the socket out of programs started by exec.
    SOCKET s = ::socket(af, type | SOCK_CLOEXEC, protocol);
    if (s < 0) {
        fail_with_errno();
        return INVALID_SOCKET;
    }
    if (s >= FD_SETSIZE) {
        // select cannot watch such a descriptor; refuse it rather than overrun an fd_set.
        ::close(s);
        t_lastError = WSAEMFILE;
        return INVALID_SOCKET;
    }
    return s;
}

int closesocket(SOCKET s) {
    // A negative descriptor, INVALID_SOCKET included, is refused before close.
    if (s < 0) {
        t_lastError = WSAENOTSOCK;
        return SOCKET_ERROR;
    }
    // close is not retried on EINTR: the descriptor is released either way on Linux.
    if (::close(s) != 0 && errno != EINTR) return fail_with_errno();
    return 0;
}

uint32_t wsa_inet_addr(const char* text) {
    if (!text) return INADDR_NONE_VALUE;
    struct in_addr addr;
    // Only full dotted-quad text is accepted, and the result is in network order. Anything else
    // gives INADDR_NONE_VALUE.
    if (inet_pton(AF_INET, text, &addr) != 1) return INADDR_NONE_VALUE;
    return addr.s_addr;
}

int wsa_gethostbyname(const char* name, uint32_t* addressOut) {
    struct addrinfo hints;
    std::memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    struct addrinfo* result = nullptr;
    int rc = getaddrinfo(name, nullptr, &hints, &result);
    if (rc != 0 || !result) {
        // A temporary resolver failure is told apart from an unknown name, so the caller can
        // retry.
        t_lastError = rc == EAI_AGAIN ? WSATRY_AGAIN : WSAHOST_NOT_FOUND;
        if (result) freeaddrinfo(result);
        return SOCKET_ERROR;
    }
    *addressOut = reinterpret_cast<struct sockaddr_in*>(result->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(result);
    return 0;
}

int wsa_connect(SOCKET s, uint32_t addressNetworkOrder, int port, int timeoutMs) {
    if (port < 1 || port > 65535) {
        t_lastError = WSAEADDRNOTAVAIL;
        return SOCKET_ERROR;
    }
    struct sockaddr_in sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    sa.sin_addr.s_addr = addressNetworkOrder;

    int flags = fcntl(s, F_GETFL, 0);
    if (flags < 0) return fail_with_errno();
    if (fcntl(s, F_SETFL, flags | O_NONBLOCK) < 0) return fail_with_errno();
    int rc = ::connect(s, reinterpret_cast<struct sockaddr*>(&sa), sizeof sa);
    int err = rc == 0 ? 0 : errno;
    // An interrupted connect continues in the background and is waited for like one in progress. A
    // negative timeoutMs makes poll wait without limit.
    if (rc != 0 && (err == EINPROGRESS || err == EINTR)) {
        struct pollfd pfd = {s, POLLOUT, 0};
        int left = timeoutMs;
        for (;;) {
            int n = ::poll(&pfd, 1, left);
            if (n > 0) {
                socklen_t len = sizeof err;
                // Once the socket is writable, SO_ERROR holds the outcome of the connect, and 0
                // means connected.
                if (getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
                break;
            }
            if (n == 0) {
                err = ETIMEDOUT;
                break;
            }
            if (errno != EINTR) {
                err = errno;
                break;
            }
        }
    }
    fcntl(s, F_SETFL, flags);
    if (err != 0) {
        t_lastError = WSAErrorFromErrno(err);
        return SOCKET_ERROR;
    }
    return 0;
}

namespace {
constexpr int SEND_RETRY_MS = 5;
}

// Returns the count of bytes sent. A failure or the deadline after some data returns that partial
// count with the last error set. With timeoutMs 0, one pass sends what fits, and the first EAGAIN
// ends it.
int wsa_send(SOCKET s, const void* data, int length, int timeoutMs) {
    if (length < 0) {
        t_lastError = WSAEINVAL;
        return SOCKET_ERROR;
    }
    const char* p = static_cast<const char*>(data);
    int sent = 0;
    // Without room the send waits for it, but never longer than timeoutMs in all: a peer that stops reading
    // must not hold the caller.
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    while (sent < length) {
        // MSG_NOSIGNAL turns a closed peer into EPIPE instead of SIGPIPE. MSG_DONTWAIT makes each
        // call non-blocking without changing the socket flags.
        ssize_t n = ::send(s, p + sent, static_cast<size_t>(length - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0) {
            sent += static_cast<int>(n);
            continue;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            if (sent > 0) {
                t_lastError = WSAErrorFromErrno(errno);
                return sent;
            }
            return fail_with_errno();
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            t_lastError = WSAETIMEDOUT;
            return sent > 0 ? sent : SOCKET_ERROR;
        }
        // Room comes back as the peer reads, but poll reports it only once a good part of the buffer is free
        // (a third or more): from a slow reader that can take seconds while a few bytes would fit long
        // before. So the send is tried again every few milliseconds as well.
        struct pollfd pfd = {s, POLLOUT, 0};
        int ready =
            ::poll(&pfd, 1, static_cast<int>(left.count() < SEND_RETRY_MS ? left.count() : SEND_RETRY_MS));
        if (ready < 0 && errno != EINTR) {
            t_lastError = WSAErrorFromErrno(errno);
            return sent > 0 ? sent : SOCKET_ERROR;
        }
    }
    return sent;
}

int wsa_recv(SOCKET s, void* buffer, int length) {
    if (length < 0) {
        t_lastError = WSAEINVAL;
        return SOCKET_ERROR;
    }
    for (;;) {
        // Blocks until data arrives, and retries only after an interruption. A result of 0 means
        // the peer ended the stream.
        ssize_t n = ::recv(s, buffer, static_cast<size_t>(length), 0);
        if (n >= 0) return static_cast<int>(n);
        if (errno != EINTR) return fail_with_errno();
    }
}

// Returns 1 when the peer closed, 0 when it is open or has data pending, and SOCKET_ERROR on a
// failure. The zero poll timeout means the check never blocks.
int wsa_peer_closed(SOCKET s) {
    pollfd p{};
    p.fd = s;
    p.events = POLLIN | POLLRDHUP;
    int n;
    do
        n = ::poll(&p, 1, 0);
    while (n < 0 && errno == EINTR);
    if (n < 0) return fail_with_errno();
    if (n == 0) return 0;
    if (p.revents & POLLNVAL) {
        t_lastError = WSAENOTSOCK;
        return SOCKET_ERROR;
    }
    if (p.revents & POLLERR) {
        int err = 0;
        socklen_t len = sizeof err;
        if (::getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return fail_with_errno();
        if (err != 0) {
            t_lastError = WSAErrorFromErrno(err);
            return SOCKET_ERROR;
        }
    }
    // POLLRDHUP reports a peer that shut down its sending side while data may still be unread.
    if (p.revents & (POLLRDHUP | POLLHUP)) return 1;
    // Readable without a hang-up: a peek of one byte tells data from the end of the stream.
    char probe;
    ssize_t r;
    do
        r = ::recv(s, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
    while (r < 0 && errno == EINTR);
    // A zero-byte peek is the orderly end of the stream. EAGAIN means nothing is pending, so the
    // connection is still open.
    if (r == 0) return 1;
    if (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return fail_with_errno();
    return 0;
}

int wsa_set_oob_inline(SOCKET s) {
    int on = 1;
    // Urgent data then arrives within the normal byte stream.
    if (::setsockopt(s, SOL_SOCKET, SO_OOBINLINE, &on, sizeof on) != 0) return fail_with_errno();
    return 0;
}

int wsa_shutdown(SOCKET s) {
    // Shuts down both directions at once.
    if (::shutdown(s, SHUT_RDWR) != 0) return fail_with_errno();
    return 0;
}

int wsa_select(fd_set* readSet, fd_set* writeSet, fd_set* exceptSet, const struct timeval* timeout) {
    int top = FD_SETSIZE - 1;
    int nfds = highest_descriptor(readSet, top);
    int w = highest_descriptor(writeSet, top);
    int e = highest_descriptor(exceptSet, top);
    if (w > nfds) nfds = w;
    if (e > nfds) nfds = e;
    // The copies let the sets be restored after an interrupted select, which may have changed
    // them.
    fd_set r0, w0, e0;
    if (readSet) r0 = *readSet;
    if (writeSet) w0 = *writeSet;
    if (exceptSet) e0 = *exceptSet;
    struct timeval left = {0, 0};
    if (timeout) left = *timeout;
    for (;;) {
        int n = ::select(nfds + 1, readSet, writeSet, exceptSet, timeout ? &left : nullptr);
        if (n >= 0) return n;
        if (errno != EINTR) return fail_with_errno();
        // Linux leaves the time still to wait in left; the sets must be restored before waiting again.
        if (readSet) *readSet = r0;
        if (writeSet) *writeSet = w0;
        if (exceptSet) *exceptSet = e0;
        // A zero remaining time after an interruption counts as a timeout, so 0 is returned as
        // select would.
        if (timeout && left.tv_sec == 0 && left.tv_usec == 0) return 0;
    }
}
