// The engine's send path: records to the host with IAC EOR, and raw sends on a station's socket.
#include "engine.h"

#include <cstring>
#include <string>

namespace {
// Data bytes of 255 must go out doubled, or the host reads them as telnet commands.
void append_escaped(std::string* out, const char* data, int length) {
    const char* end = data + length;
    while (data < end) {
        // Up to and including the next 255, which then goes out once more.
        const void* iac = std::memchr(data, TEL_IAC, static_cast<size_t>(end - data));
        const char* stop = iac ? static_cast<const char*>(iac) + 1 : end;
        out->append(data, static_cast<size_t>(stop - data));
        if (iac) *out += static_cast<char>(TEL_IAC);
        data = stop;
    }
}

bool ends_with_eor(const char* data, int length) {
    return length >= 2 && static_cast<BYTE>(data[length - 2]) == TEL_IAC &&
           static_cast<BYTE>(data[length - 1]) == TEL_EOR;
}
} // namespace

int send_socket(int station, const char* data, int length) {
    struct_conn* conn = ConnForStation(station);
    if (!conn || conn->sock == INVALID_SOCKET) return 20000 + WSAENOTSOCK;
    int timeoutMs = WSA_SEND_TIMEOUT_MS;
    if (conn->negotiationDeadlineMs) {
        long long left = conn->negotiationDeadlineMs - SteadyMilliseconds();
        if (left < timeoutMs) timeoutMs = left > 0 ? static_cast<int>(left) : 0;
    }
    if (conn->stepActive) {
        // What a receive step's replies send counts against its share (see StepReplyShareSpent).
        if (!conn->stepFirstSendMs) conn->stepFirstSendMs = SteadyMilliseconds();
        conn->stepReplyBytes += length;
    }
    int sent = wsa_send(conn->sock, data, length, timeoutMs);
    if (sent != length) {
        int err = WSAGetLastError();
        if (err == WSAETIMEDOUT) {
            // A host that takes nothing in for so long is gone: the connection ends as a broken one would,
            // and no later send waits for it again.
            if (conn->traceLevel)
                LogPrintf("send_socket: host took no data for slot %d; connection ended", station);
            wsa_shutdown(conn->sock);
            conn->connected = 0;
        }
        return 20000 + err;
    }
    if (conn->traceLevel > 1) {
        LogPrintf("Sending %d bytes:", length);
        char title[32];
        std::snprintf(title, sizeof title, "Snd to id %d: ", station);
        LogDataTranslated(title, data, length);
    }
    return 0;
}

// A record's data followed by its closing IAC EOR; the data's 255 bytes are doubled on the way out.
int em2vl(int station, const char* data, int length) {
    if (length < 0) length = 0;
    struct_conn* conn = ConnForStation(station);
    bool eor = ends_with_eor(data, length);
    int dataLength = eor ? length - 2 : length;
    if (conn && conn->sessionTraceOn) TraceConnData(conn, data, length >= 2 ? length - 2 : 0, "[em2vl]");
    // One buffer per thread, kept from send to send: a reply's bytes are copied into it, not into a fresh
    // allocation each time.
    thread_local std::string wire;
    wire.clear();
    wire.reserve(static_cast<size_t>(length) + 16);
    append_escaped(&wire, data, dataLength);
    if (eor) wire.append(data + dataLength, 2);
    return send_socket(station, wire.data(), static_cast<int>(wire.size()));
}

int send_to_host(const char* data, int length, int station) {
    return em2vl(station, data, length);
}

int send_host_record(struct_host_record* record, int station) {
    send_to_host(record->data, record->length, station);
    return 1;
}

int send_string(const char* text, int station) {
    return send_to_host(text, static_cast<int>(std::strlen(text)), station);
}

int send_record_eor(struct_host_record* record) {
    int length = record->length;
    if (length < 0) length = 0;
    if (length > HOST_RECORD_DATA_SIZE - 2) length = HOST_RECORD_DATA_SIZE - 2;
    record->data[length] = static_cast<char>(TEL_IAC);
    record->data[length + 1] = static_cast<char>(TEL_EOR);
    return em2vl(record->stationNumber, record->data, length + 2);
}

void send_raw_eor(int station, const char* data, int length) {
    std::string wire;
    append_escaped(&wire, data, length < 0 ? 0 : length);
    const char* p = wire.data();
    int left = static_cast<int>(wire.size());
    char chunk[2002];
    for (;;) {
        int n = left < 2000 ? left : 2000;
        std::memcpy(chunk, p, static_cast<size_t>(n));
        p += n;
        left -= n;
        if (n < 1998) {
            chunk[n] = static_cast<char>(TEL_IAC);
            chunk[n + 1] = static_cast<char>(TEL_EOR);
            send_socket(station, chunk, n + 2);
            return;
        }
        send_socket(station, chunk, n);
        if (left == 0) {
            char eor[2] = {static_cast<char>(TEL_IAC), static_cast<char>(TEL_EOR)};
            send_socket(station, eor, 2);
            return;
        }
    }
}
