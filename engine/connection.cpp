// The connection table and the socket layer: connect, initial negotiation, polling and close.
#include "engine.h"

#include "messages.h"

#include <chrono>
#include <cstring>

struct_conn* g_connTable;
int g_maxConns = 10;
CRITICAL_SECTION g_connLock;
int g_connsGranted;
int g_peakConnsInUse;
int g_connRefusals;
int g_guiMode;

namespace {

void post_screen_updated(struct_conn* conn) {
    if (g_guiMode) PostMessage(conn->hWnd, WM_SCREEN_UPDATED, 0, 0);
}

void copy_text(char* dst, size_t size, const char* src) {
    std::snprintf(dst, size, "%s", src ? src : "");
}
} // namespace

long long SteadyMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int StepReplyShareSpent(const struct_conn* conn) {
    if (!conn || !conn->stepActive) return 0;
    if (!conn->connected || conn->stepReplyBytes >= REPLY_BYTES_PER_STEP_MAX) return 1;
    // The clock only once something was sent: a step without replies pays nothing for the check.
    return conn->stepFirstSendMs &&
           SteadyMilliseconds() - conn->stepFirstSendMs >= REPLY_SENDING_PER_STEP_MAX_MS;
}

struct_conn* ConnForStation(int station) {
    if (!g_connTable || station < 0 || station > g_maxConns) return nullptr;
    return &g_connTable[station];
}

int CountConnsInUse() {
    int n = 0;
    if (!g_connTable) return 0;
    for (int i = 1; i <= g_maxConns; ++i)
        if (g_connTable[i].inUse) ++n;
    return n;
}

time_t StampConnActivity(struct_conn* conn) {
    conn->lastActivity = time(nullptr);
    return conn->lastActivity;
}

void ClearConnSlot(struct_conn* conn) {
    conn->connected = 0;
    conn->negotiationDone = 0;
    conn->sessionTraceOn = 0;
    conn->sessionTrace = nullptr;
    conn->sessionTracePath[0] = 0;
    conn->sessionTraceSize = 0;
    conn->stationName[0] = 0;
    conn->identity[0] = 0;
    // A record left pending by the previous connection must not reach the next one.
    conn->hostRecord.bytesLeft = 0;
    conn->hostRecord.length = 0;
    conn->leftover = 0;
    conn->negotiationDeadlineMs = 0;
    conn->stepActive = 0;
    conn->stepReplyBytes = 0;
    conn->stepFirstSendMs = 0;
}

int GetConnSlot(int* slotOut) {
    if (!g_connTable) return CONN_ERR_NO_SLOT;
    for (int i = 1; i <= g_maxConns; ++i) {
        struct_conn* conn = &g_connTable[i];
        if (conn->inUse) continue;
        *slotOut = i;
        ClearConnSlot(conn);
        conn->slot = i;
        conn->inUse = 2;
        int inUse = CountConnsInUse();
        if (inUse > g_peakConnsInUse) g_peakConnsInUse = inUse;
        return 0;
    }
    ++g_connRefusals;
    return CONN_ERR_NO_SLOT;
}

void FormatStationName(const char* stationFormat, int slot, char out[32]) {
    size_t n = 0;
    const size_t cap = 31;
    for (const char* p = stationFormat ? stationFormat : ""; *p && n < cap; ++p) {
        if (p[0] == '%' && p[1] == 'd') {
            char digits[16];
            int len = std::snprintf(digits, sizeof digits, "%d", slot);
            for (int i = 0; i < len && n < cap; ++i)
                out[n++] = digits[i];
            ++p;
        } else if (p[0] == '%' && p[1] == '%') {
            out[n++] = '%';
            ++p;
        } else {
            out[n++] = *p;
        }
    }
    out[n] = 0;
}

int StartNewConnection(int* traceLevel, const char* host, int emulation, const char* stationFormat, int port,
                       struct_conn** connOut, int userValue, int defaultTimeoutMs, const char* identity) {
    int level = traceLevel ? *traceLevel : g_debugLevel;
    int slot = 0;

    EnterCriticalSection(&g_connLock);
    if (GetConnSlot(&slot) != 0) {
        LeaveCriticalSection(&g_connLock);
        if (level) LogText("StartNewConnection couldn't get conn slot");
        return CONN_ERR_NO_SLOT;
    }
    ++g_connsGranted;
    if (level) LogPrintf("StartNewConnection got conn slot %d", slot);

    struct_conn* conn = &g_connTable[slot];
    conn->traceLevel = level;
    if (connOut) *connOut = conn;
    conn->inUse = 2;
    conn->connected = 0;
    StampConnActivity(conn);
    conn->leftover = 0;
    conn->slot = slot;

    // An out-of-range row setting must never give an empty or oversized screen.
    int rows = g_screenRows >= 20 && g_screenRows <= 40 ? g_screenRows : 24;
    conn->rows = 0;
    conn->cols = 0;
    conn->screenSize = 0;
    SetScreenSize(conn, 80, rows);

    copy_text(conn->identity, sizeof conn->identity, identity);
    conn->hWnd = nullptr;
    conn->candeMode = g_doCandeEditing;
    conn->scrollMode = 0;
    conn->invisibleMode = 0;
    conn->appendStation = 1;
    SetAutoflipToLocal(slot, g_initialAutoflipToLocal);

    copy_text(conn->host, sizeof conn->host, host);
    // The requested emulation, so saving open sessions as default connections keeps "Any" as "Any".
    conn->termType = emulation;
    conn->port = port;
    conn->userValue = userValue;
    conn->receiveCount = 0;
    if (defaultTimeoutMs < 0) defaultTimeoutMs = 0;
    conn->defaultSec = defaultTimeoutMs / 1000;
    conn->defaultUsec = (defaultTimeoutMs % 1000) * 1000;

    char name[32];
    FormatStationName(stationFormat, slot, name);
    SetStationName(slot, name);
    VLInitConnection(slot, emulation);
    LeaveCriticalSection(&g_connLock);

    int result = MakeSocketConnection(conn);
    if (result == 0) {
        conn->connected = 1;
        SetConnScreenPointers(conn);
        if (emulation == TT_VT100) return 0;

        // Bytes the telnet client left over are handed to it again before the next read, so a record that
        // arrives ahead of the host's WILL END-OF-RECORD is not lost. The 8 seconds bound the negotiation as
        // a whole: a host that keeps trickling bytes must not hold the program longer.
        conn->negotiationDeadlineMs = SteadyMilliseconds() + NEGOTIATION_LIMIT_MS;
        for (;;) {
            int n = 0;
            if (conn->leftover > 0) {
                n = conn->leftover;
            } else {
                long long left = conn->negotiationDeadlineMs - SteadyMilliseconds();
                int rc = left > 0 ? ReadTCP(conn, static_cast<int>(left / 1000),
                                            static_cast<int>(left % 1000) * 1000, &n)
                                  : RD_TIMEOUT;
                if (rc == RD_TIMEOUT && SteadyMilliseconds() < conn->negotiationDeadlineMs) continue;
                if (rc != 0) {
                    result = CONN_ERR_NEGOTIATION;
                    break;
                }
            }
            int remaining = 0;
            telnet_client(static_cast<short>(slot), SG_DATA, conn->rxBuf, static_cast<short>(n),
                          &conn->hostRecord, &remaining);
            conn->leftover = remaining;
            if (remaining > 0)
                std::memmove(conn->rxBuf, conn->rxBuf + n - remaining, static_cast<size_t>(remaining));
            if (conn->negotiationDone) break;
        }
        conn->negotiationDeadlineMs = 0;
        if (result == 0) return 0;
    }

    if (level > 1) LogPrintf("StartNewConnection: cannot connect slot %d", slot);
    CleanupConn(conn, 1, 0);
    return result;
}

int MakeSocketConnection(struct_conn* conn) {
    int level = conn->traceLevel;
    if (level > 3) LogPrintf("In MakeSocketConnection, hostname=%s, port=%d", conn->host, conn->port);
    conn->sock = wsa_socket(AF_INET, SOCK_STREAM, 0);
    if (conn->sock == INVALID_SOCKET) return CONN_ERR_SOCKET;

    uint32_t address = wsa_inet_addr(conn->host);
    if (address == INADDR_NONE_VALUE && wsa_gethostbyname(conn->host, &address) != 0) {
        if (g_debugLevel) LogPrintf("Can't lookup address for %s", conn->host);
        return CONN_ERR_HOST_LOOKUP;
    }
    if (wsa_connect(conn->sock, address, conn->port, WSA_CONNECT_TIMEOUT_MS) != 0) {
        int err = WSAGetLastError();
        if (level) LogPrintf("Connect attempt returned error %d", err);
        return err;
    }
    // A host's Synch (IAC DM as urgent data) then arrives in order with the rest, for the telnet client.
    if (wsa_set_oob_inline(conn->sock) != 0 && level)
        LogPrintf("MakeSocketConnection: urgent data not inline, error %d", WSAGetLastError());
    if (level > 2) LogPrintf("MakeSocketConnection connected slot %d to socket %d", conn->slot, conn->sock);
    FD_ZERO(&conn->readSet);
    FD_SET(conn->sock, &conn->readSet);
    FD_ZERO(&conn->exceptSet);
    FD_SET(conn->sock, &conn->exceptSet);
    return 0;
}

int ReadTCP(struct_conn* conn, int seconds, int microseconds, int* bytesRead) {
    int level = conn->traceLevel;
    *bytesRead = 0;
    if (level > 6) LogText("About to read from the socket");
    // A closed record keeps the descriptor sets of its old socket; never select on a number since reused.
    if (conn->sock == INVALID_SOCKET || !conn->connected) return RD_ERROR;
    fd_set readSet = conn->readSet;
    fd_set exceptSet = conn->exceptSet;
    struct timeval timeout;
    timeout.tv_sec = seconds;
    timeout.tv_usec = microseconds;
    int selected = wsa_select(&readSet, nullptr, &exceptSet, &timeout);
    if (level > 6 || (!g_guiMode && level > 3)) LogPrintf("select returned %d", selected);
    if (selected == 0) {
        if (level > 6 || (!g_guiMode && level > 2))
            LogPrintf("select timed out for slot %d, socket %d", conn->slot, conn->sock);
        return RD_TIMEOUT;
    }
    if (selected < 0) return RD_ERROR;
    if (!FD_ISSET(conn->sock, &readSet)) {
        // Urgent data is read inline, so the exception alone only says that it is on its way.
        if (FD_ISSET(conn->sock, &exceptSet)) return RD_TIMEOUT;
        if (level) LogPrintf("ReadTCP unknown error selcode=%d", selected);
        return RD_ERROR;
    }
    int n = wsa_recv(conn->sock, conn->rxBuf, RX_BUF_SIZE);
    if (n < 0) {
        int err = WSAGetLastError();
        if (level) LogPrintf("In ReadTCP, recv returned error; WSAGetLastError=%d", err);
        return err;
    }
    *bytesRead = n;
    if (level > 1) {
        if (level > 2 || n != 0) LogPrintf("In ReadTCP, read %d bytes", n);
        if (level > 3) LogHexDump("Hex bytes read by recv", conn->rxBuf, n);
    }
    return n == 0 ? RD_CLOSED : RD_OK;
}

int LocalModePoll(struct_conn* conn) {
    if (!conn || conn->sock == INVALID_SOCKET) return RD_LOCAL;
    // A send that found the host gone ended the connection: the session ends as it would in Receive mode,
    // not at the next transmit.
    if (!conn->connected) return RD_ERROR;
    int closed = wsa_peer_closed(conn->sock);
    if (closed == 0) return RD_LOCAL;
    if (closed > 0) {
        if (conn->traceLevel)
            LogPrintf("Host closed the connection of slot %d while in local mode", conn->slot);
        return RD_CLOSED;
    }
    int err = WSAGetLastError();
    if (conn->traceLevel)
        LogPrintf("Connection of slot %d failed while in local mode, error %d", conn->slot, err);
    return err;
}

namespace {
// A ReceiveScreen step from its start to whichever return ends it: only meanwhile do the replies' sends count
// against the step's share.
class StepUnderWay {
  public:
    explicit StepUnderWay(struct_conn* conn) : m_conn(conn) {
        conn->stepActive = 1;
        conn->stepReplyBytes = 0;
        conn->stepFirstSendMs = 0;
    }
    ~StepUnderWay() { m_conn->stepActive = 0; }
    StepUnderWay(const StepUnderWay&) = delete;
    StepUnderWay& operator=(const StepUnderWay&) = delete;

  private:
    struct_conn* m_conn;
};
} // namespace

int ReceiveScreen(struct_conn* conn, int timeoutMs, int* consumed) {
    int seconds, microseconds;
    if (timeoutMs < 0) {
        seconds = conn->defaultSec;
        microseconds = conn->defaultUsec;
    } else {
        seconds = timeoutMs / 1000;
        microseconds = (timeoutMs % 1000) * 1000;
    }
    int consumedCount = 0;
    int result = 0;
    struct_station* st = StationFor(conn->slot);
    // However fast the host sends, a step without a complete record ends after a bounded amount of work;
    // the telnet client keeps its state, so the next step goes on exactly where this one stopped.
    // The clock is read only on passes without a record, so the common step pays nothing for it.
    int waitMs = seconds * 1000 + microseconds / 1000;
    long long stepEnds = 0;
    StepUnderWay step(conn);
    for (;;) {
        if (!st || st->determinedPage == 0) {
            if (consumed) *consumed = consumedCount;
            // Host data waits for Receive mode; a host that has gone ends the session all the same.
            return LocalModePoll(conn);
        }
        // A send that found the host gone ended the connection: nothing pending is worth interpreting now.
        if (!conn->connected) {
            result = RD_ERROR;
            break;
        }
        bool progress = false;
        struct_host_record* record = &conn->hostRecord;
        if (record->bytesLeft) {
            switch (st->termType) {
            case TT_TD830:
            case TT_VT100: progress = em_from_host(conn->slot, record) != 0; break;
            case TT_IBM3270:
                IBM3270FromHost(conn->slot, record);
                progress = true;
                break;
            case TT_IBM5250:
                IBM5250FromHost(conn->slot, record);
                progress = true;
                break;
            default: record->bytesLeft = 0; break;
            }
            // An interpreter that made no progress and left the record pending would be called forever.
            if (!progress) record->bytesLeft = 0;
            post_screen_updated(conn);
        } else if (conn->leftover) {
            int before = conn->leftover;
            progress = ProcessFromHost(conn, conn->rxBuf, before, &conn->leftover) != 0;
            post_screen_updated(conn);
            consumedCount += before - conn->leftover;
        } else {
            int n = 0;
            int rc = ReadTCP(conn, seconds, microseconds, &n);
            if (rc != 0) {
                result = rc;
                break;
            }
            int processed = ProcessFromHost(conn, conn->rxBuf, n, &conn->leftover);
            progress = processed != 0;
            if (conn->traceLevel > 1) LogPrintf("In ReceiveScreen, ProcessFromHost ret %d", processed);
            post_screen_updated(conn);
            consumedCount += n - conn->leftover;
        }
        if (progress) break;
        // Replies had their share: the rest, left pending or in rxBuf, goes on at the next step in order.
        if (StepReplyShareSpent(conn)) {
            result = RD_TIMEOUT;
            break;
        }
        long long now = SteadyMilliseconds();
        if (!stepEnds)
            stepEnds = now + (waitMs > HOST_WAIT_PER_STEP_MAX_MS ? waitMs : HOST_WAIT_PER_STEP_MAX_MS);
        if (consumedCount >= HOST_BYTES_PER_STEP_MAX || now >= stepEnds) {
            result = RD_TIMEOUT;
            break;
        }
    }
    // A record still pending has not been applied in full: a macro waiting for the host waits on.
    if (result == RD_OK && conn->hostRecord.bytesLeft && conn->connected) result = RD_TIMEOUT;
    // A send in this step found the host gone: the session ends now, not a step later.
    if (!conn->connected && (result == RD_OK || result == RD_TIMEOUT)) result = RD_ERROR;
    ++conn->receiveCount;
    if (consumed) *consumed = consumedCount;
    return result;
}

void CleanupConn(struct_conn* conn, int force, int newInUse) {
    if (!conn) return;
    int level = conn->traceLevel;
    if (level)
        LogPrintf("CleanupConn for conn %d, pConn=%lxH, inuse was %d, new_inuse=%d", conn->slot,
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(conn)), conn->inUse, newInUse);
    if (conn->inUse != 2 && !force) return;
    if (g_debugLevel > 2) LogText("Entering critical section for closesocket");
    CriticalSectionLock lock(&g_connLock);
    if (conn->inUse == 0) {
        if (level) LogPrintf("** Warning: ignoring attempt to close conn %d; not in use", conn->slot);
        return;
    }
    if (level > 1) LogPrintf("About to closesocket %d for conn %d", conn->sock, conn->slot);
    if (conn->sock != INVALID_SOCKET && closesocket(conn->sock) != 0 && level)
        LogPrintf("closesocket returned WSAGetLastError %d", WSAGetLastError());
    conn->sock = INVALID_SOCKET;
    conn->connected = 0;
    conn->inUse = newInUse;
    free_screen_bufs(conn->slot);
}

int StampAndTransmitLine(struct_conn* conn) {
    StampConnActivity(conn);
    return TransmitLine(conn);
}
