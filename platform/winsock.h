// Windows Sockets names and result codes over POSIX sockets.
// Failures report the Windows Sockets code (above 10000) through WSAGetLastError; sends never raise SIGPIPE;
// calls interrupted by a signal are retried; -1 stands for "no socket".
#pragma once

#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <cstdint>

typedef int SOCKET;
constexpr SOCKET INVALID_SOCKET = -1;
constexpr int SOCKET_ERROR = -1;

enum : int {
    WSABASEERR = 10000,
    WSAEINTR = 10004,
    WSAEBADF = 10009,
    WSAEACCES = 10013,
    WSAEFAULT = 10014,
    WSAEINVAL = 10022,
    WSAEMFILE = 10024,
    WSAEWOULDBLOCK = 10035,
    WSAEINPROGRESS = 10036,
    WSAEALREADY = 10037,
    WSAENOTSOCK = 10038,
    WSAEDESTADDRREQ = 10039,
    WSAEMSGSIZE = 10040,
    WSAEPROTOTYPE = 10041,
    WSAENOPROTOOPT = 10042,
    WSAEPROTONOSUPPORT = 10043,
    WSAESOCKTNOSUPPORT = 10044,
    WSAEOPNOTSUPP = 10045,
    WSAEPFNOSUPPORT = 10046,
    WSAEAFNOSUPPORT = 10047,
    WSAEADDRINUSE = 10048,
    WSAEADDRNOTAVAIL = 10049,
    WSAENETDOWN = 10050,
    WSAENETUNREACH = 10051,
    WSAENETRESET = 10052,
    WSAECONNABORTED = 10053,
    WSAECONNRESET = 10054,
    WSAENOBUFS = 10055,
    WSAEISCONN = 10056,
    WSAENOTCONN = 10057,
    WSAESHUTDOWN = 10058,
    WSAETOOMANYREFS = 10059,
    WSAETIMEDOUT = 10060,
    WSAECONNREFUSED = 10061,
    WSAELOOP = 10062,
    WSAENAMETOOLONG = 10063,
    WSAEHOSTDOWN = 10064,
    WSAEHOSTUNREACH = 10065,
    WSASYSNOTREADY = 10091,
    WSAVERNOTSUPPORTED = 10092,
    WSANOTINITIALISED = 10093,
    WSAHOST_NOT_FOUND = 11001,
    WSATRY_AGAIN = 11002,
    WSANO_RECOVERY = 11003,
    WSANO_DATA = 11004,
};

constexpr uint32_t INADDR_NONE_VALUE = 0xFFFFFFFFu;

// The Windows Sockets code for a POSIX errno value (WSABASEERR + errno for codes without a counterpart).
int WSAErrorFromErrno(int err);
int WSAGetLastError();
void WSASetLastError(int code);

int WSAStartup(unsigned short version);
int WSACleanup();

SOCKET wsa_socket(int af, int type, int protocol);
int closesocket(SOCKET s);

// Dotted IPv4 text to an address in network order, or INADDR_NONE_VALUE when the text is no dotted address.
uint32_t wsa_inet_addr(const char* text);
// The first IPv4 address of a host name, in network order; 0 when the name cannot be resolved.
int wsa_gethostbyname(const char* name, uint32_t* addressOut);

// Connects with a bound wait: after timeoutMs without an answer the call fails with WSAETIMEDOUT.
int wsa_connect(SOCKET s, uint32_t addressNetworkOrder, int port, int timeoutMs);
// Default bound on a TCP connect, about what Windows Sockets gives up after.
constexpr int WSA_CONNECT_TIMEOUT_MS = 21000;
// Default bound on one send: a peer that reads nothing for this long is as good as gone.
constexpr int WSA_SEND_TIMEOUT_MS = 8000;

// Sends all the bytes, waiting at most timeoutMs for room in all; when that runs out the call fails with
// WSAETIMEDOUT (returning the count sent so far when some went).
int wsa_send(SOCKET s, const void* data, int length, int timeoutMs = WSA_SEND_TIMEOUT_MS);
int wsa_recv(SOCKET s, void* buffer, int length);
// Without waiting and without taking any byte from the socket: 1 when the peer has ended its sending (data it
// sent before may still wait unread), 0 while it may still send, SOCKET_ERROR when the connection failed
// (reset, for one; WSAGetLastError tells).
int wsa_peer_closed(SOCKET s);

// Urgent data (a telnet Synch) stays in the byte stream instead of waiting out of band.
int wsa_set_oob_inline(SOCKET s);
// Ends both directions at once: later sends fail at once and reads see the end of the stream.
int wsa_shutdown(SOCKET s);

// select with nfds derived from the sets; timeout null waits without limit.
int wsa_select(fd_set* readSet, fd_set* writeSet, fd_set* exceptSet, const struct timeval* timeout);
