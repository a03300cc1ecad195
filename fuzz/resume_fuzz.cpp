// Host bytes of any value through the telnet client, run twice from the same station: once whole, and once
// with every receive step's reply share used up, so each step stops after one command or structured field
// (and the telnet client after each byte that sent a reply) and the next step takes the record up again.
// Both runs must leave the same screens, cursor, station state and reply bytes. The first byte picks the
// terminal type as in telnet_fuzz (bit 2: the largest 3270 screen); the rest is the host's byte stream.
#include "fuzz_station.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <sys/ioctl.h>
#include <vector>

#include <linux/sockios.h>

namespace {

// Everything the station sends, in order, taken from the host's end on a thread of its own so that no
// send waits for room however much one record answers.
struct Replies {
    std::mutex lock;
    std::string bytes;
};

Replies& CaptureReplies(int peer) {
    static Replies replies;
    static bool started = false;
    if (!started) {
        started = true;
        std::thread([peer] {
            static char buf[1 << 16];
            for (;;) {
                pollfd ready{peer, POLLIN, 0};
                if (::poll(&ready, 1, -1) < 0 && errno != EINTR) return;
                // Held across the read, so once the station's end has nothing unread every byte is here.
                std::lock_guard<std::mutex> hold(replies.lock);
                ssize_t n;
                while ((n = ::recv(peer, buf, sizeof buf, MSG_DONTWAIT)) > 0)
                    replies.bytes.append(buf, static_cast<size_t>(n));
            }
        }).detach();
    }
    return replies;
}

// The replies sent since the last call, once the host's end has read all of them.
std::string TakeReplies(struct_conn* conn, Replies& replies) {
    for (;;) {
        int unread = 0;
        if (::ioctl(conn->sock, SIOCOUTQ, &unread) != 0 || unread == 0) break;
        std::this_thread::yield();
    }
    std::lock_guard<std::mutex> hold(replies.lock);
    std::string out;
    out.swap(replies.bytes);
    return out;
}

// The station as one input starts it and as a run leaves it.
struct Station {
    struct_conn conn;
    struct_station station;
    struct_telclt_buf telnet;
    std::vector<struct_screen_buf> pages;
};

void Save(struct_conn* conn, Station& out) {
    int slot = conn->slot;
    out.conn = *conn;
    out.station = *StationFor(slot);
    out.telnet = *TelnetBuffer(slot);
    out.pages.clear();
    for (int page = 0; page < MAX_PAGES; ++page)
        if (struct_screen_buf* buf = PageBuffer(slot, page)) out.pages.push_back(*buf);
}

void Restore(struct_conn* conn, const Station& from) {
    int slot = conn->slot;
    *conn = from.conn;
    *StationFor(slot) = from.station;
    *TelnetBuffer(slot) = from.telnet;
    size_t k = 0;
    for (int page = 0; page < MAX_PAGES; ++page)
        if (struct_screen_buf* buf = PageBuffer(slot, page)) *buf = from.pages[k++];
}

// Where two byte ranges first differ, -1 when they do not.
long FirstDifference(const void* a, const void* b, size_t n) {
    if (std::memcmp(a, b, n) == 0) return -1;
    const BYTE* x = static_cast<const BYTE*>(a);
    const BYTE* y = static_cast<const BYTE*>(b);
    for (size_t i = 0; i < n; ++i)
        if (x[i] != y[i]) return static_cast<long>(i);
    return -1;
}

// Says where the first difference lies, in `why`; false then.
bool Differs(const char* what, long at, const void* one, const void* other, std::string* why) {
    char text[160];
    int n = std::snprintf(text, sizeof text, "%s, byte %ld", what, at);
    if (one && other && n > 0)
        std::snprintf(text + n, sizeof text - static_cast<size_t>(n), " (%02x, %02x)",
                      static_cast<const BYTE*>(one)[at], static_cast<const BYTE*>(other)[at]);
    *why = text;
    return false;
}

// What two runs must agree on: the replies, every page (screen, field words, cursor, IBM and 5250 state),
// the station, the telnet state and the connection's session fields. The step bookkeeping, clock stamps
// and the receive buffer's stale bytes are left out.
bool Same(const Station& one, const Station& other, const std::string& oneReplies,
          const std::string& otherReplies, std::string* why) {
    if (oneReplies != otherReplies) {
        size_t n = std::min(oneReplies.size(), otherReplies.size());
        long at = FirstDifference(oneReplies.data(), otherReplies.data(), n);
        if (at < 0) return Differs("reply bytes (length)", static_cast<long>(n), nullptr, nullptr, why);
        return Differs("reply bytes", at, oneReplies.data(), otherReplies.data(), why);
    }
    for (size_t k = 0; k < one.pages.size(); ++k) {
        long at = FirstDifference(&one.pages[k], &other.pages[k], sizeof one.pages[k]);
        if (at >= 0) return Differs("a page", at, &one.pages[k], &other.pages[k], why);
    }
    long at = FirstDifference(&one.station, &other.station, sizeof one.station);
    if (at >= 0) return Differs("the station", at, &one.station, &other.station, why);
    at = FirstDifference(&one.telnet, &other.telnet, sizeof one.telnet);
    if (at >= 0) return Differs("the telnet state", at, &one.telnet, &other.telnet, why);
    const struct_conn& a = one.conn;
    const struct_conn& b = other.conn;
    bool same = a.leftover == b.leftover && a.hostRecord.bytesLeft == b.hostRecord.bytesLeft &&
                a.connected == b.connected && a.negotiationDone == b.negotiationDone &&
                a.screenSize == b.screenSize && a.rows == b.rows && a.cols == b.cols &&
                a.candeMode == b.candeMode && a.scrollMode == b.scrollMode &&
                a.invisibleMode == b.invisibleMode && a.keyChangedScreen == b.keyChangedScreen &&
                std::strcmp(a.stationName, b.stationName) == 0 && std::strcmp(a.identity, b.identity) == 0;
    if (!same) return Differs("the connection's session fields", 0, nullptr, nullptr, why);
    return true;
}

// Hands a pending record back to its interpreter, as the next receive step does.
void TakeUpRecord(struct_conn* conn) {
    struct_host_record* record = &conn->hostRecord;
    switch (StationFor(conn->slot)->termType) {
    case TT_TD830:
    case TT_VT100:
        if (!em_from_host(conn->slot, record)) record->bytesLeft = 0;
        break;
    case TT_IBM3270: IBM3270FromHost(conn->slot, record); break;
    case TT_IBM5250: IBM5250FromHost(conn->slot, record); break;
    default: record->bytesLeft = 0; break;
    }
}

// The receive steps over the input: a pending record first, then bytes left from the last read, then the
// next read of at most RX_BUF_SIZE bytes. With `stopEachTime` every step's reply share is spent from its
// start. A step that leaves a record or bytes pending without taking anything of them would be repeated
// by every later step: that is a fault.
void Run(struct_conn* conn, const uint8_t* data, size_t size, bool stopEachTime) {
    size_t pos = 0;
    for (;;) {
        if (stopEachTime) {
            conn->stepActive = 1;
            conn->stepReplyBytes = REPLY_BYTES_PER_STEP_MAX;
        }
        struct_host_record* record = &conn->hostRecord;
        if (record->bytesLeft) {
            short before = record->bytesLeft;
            TakeUpRecord(conn);
            if (record->bytesLeft >= before) std::abort();
        } else if (conn->leftover > 0) {
            int before = conn->leftover;
            ProcessFromHost(conn, conn->rxBuf, before, &conn->leftover);
            if (conn->leftover >= before && !record->bytesLeft) std::abort();
        } else if (pos < size) {
            size_t n = size - pos < RX_BUF_SIZE ? size - pos : RX_BUF_SIZE;
            std::memcpy(conn->rxBuf, data + pos, n);
            pos += n;
            ProcessFromHost(conn, conn->rxBuf, static_cast<int>(n), &conn->leftover);
        } else {
            break;
        }
    }
    conn->stepActive = 0;
    conn->stepReplyBytes = 0;
    conn->stepFirstSendMs = 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!size) return 0;
    int peer;
    struct_conn* conn = fuzzstation::LiveStation(&peer);
    Replies& replies = CaptureReplies(peer);
    static const int types[] = {TT_NONE, TT_TD830, TT_IBM3270, TT_IBM5250};
    int type = types[data[0] % 4];
    // Every page as new, then the station as a new connection sets it up.
    for (int page = 0; page < MAX_PAGES; ++page)
        if (struct_screen_buf* buf = PageBuffer(conn->slot, page)) init_screen_buf(buf);
    fuzzstation::ResetStation(conn, TT_ANY, type);
    if (type == TT_IBM3270 && (data[0] & 4)) SetScreenSize(conn, 80, 44);
    if (type == TT_IBM3270 || type == TT_IBM5250) ibm_clear_screen_buf(conn, LoadIBMScreen(conn->slot));
    TakeReplies(conn, replies);

    static Station start, whole, resumed;
    Save(conn, start);
    Run(conn, data + 1, size - 1, false);
    std::string wholeReplies = TakeReplies(conn, replies);
    Save(conn, whole);

    Restore(conn, start);
    Run(conn, data + 1, size - 1, true);
    std::string resumedReplies = TakeReplies(conn, replies);
    Save(conn, resumed);

    std::string why;
    if (!Same(whole, resumed, wholeReplies, resumedReplies, &why)) {
        // A second whole run tells a fault of resumption from a run that does not repeat itself.
        std::string first = why;
        Restore(conn, start);
        Run(conn, data + 1, size - 1, false);
        std::string replayReplies = TakeReplies(conn, replies);
        Save(conn, resumed);
        bool repeats = Same(whole, resumed, wholeReplies, replayReplies, &why);
        std::fprintf(stderr, "resume_fuzz: %s: %s\n",
                     repeats ? "the resumed run differs from the whole run"
                             : "two whole runs of the input differ",
                     repeats ? first.c_str() : why.c_str());
        std::abort();
    }
    return 0;
}
