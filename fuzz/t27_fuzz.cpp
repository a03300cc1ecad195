// Host bytes of any value through the telnet client into the T27 interpreter. The first two input bytes
// pick the station's options and screen rows; the rest is the host's byte stream.
#include "engine.h"

#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

struct FuzzStation {
    int slot = 0;
    struct_conn* conn = nullptr;
    int peer = -1;
};

FuzzStation& station() {
    static FuzzStation s = [] {
        FuzzStation f;
        InitHostEngine(nullptr);
        g_debugLevel = 0;
        GetConnSlot(&f.slot);
        f.conn = &g_connTable[f.slot];
        f.conn->traceLevel = 0;
        SetScreenSize(f.conn, 80, 24);
        VLInitConnection(f.slot, TT_TD830);
        int fds[2];
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0) {
            // Replies never block: a full buffer is a send error, and the peer is drained after each input.
            fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
            fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
            f.conn->sock = fds[0];
            f.conn->connected = 1;
            f.peer = fds[1];
        }
        return f;
    }();
    return s;
}

void reset(FuzzStation& f, uint8_t options, uint8_t rows) {
    struct_station* st = StationFor(f.slot);
    for (int page = 0; page < MAX_PAGES; ++page) {
        if (!PageBuffer(f.slot, page)) {
            short slot = 0;
            if (alloc_screen_buf(&slot)) st->pageBuf[page] = slot;
        }
        if (struct_screen_buf* buf = PageBuffer(f.slot, page)) init_screen_buf(buf);
    }
    st->termType = TT_TD830;
    st->tryIndex = 0;
    st->currentPage = static_cast<BYTE>(options >> 5 & 7);
    st->determinedPage = 1;
    st->recordDone = 0;
    st->recordDelivered = 0;
    st->autoflipToLocal = options & 1;
    st->altDelimiters = options >> 1 & 1;
    st->xmitWholeForm = options >> 2 & 1;
    reset_telnet_state(TelnetBuffer(f.slot));
    f.conn->candeMode = options >> 3 & 1;
    f.conn->scrollMode = options >> 4 & 1;
    f.conn->invisibleMode = 0;
    f.conn->hostRecord.bytesLeft = 0;
    g_dontSendBackCande = options >> 7;
    SetScreenSize(f.conn, 80, 20 + rows % 21);
    SetConnScreenPointers(f.conn);
}

void drain(int peer) {
    char buf[4096];
    while (peer >= 0 && ::recv(peer, buf, sizeof buf, MSG_DONTWAIT) > 0) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    FuzzStation& f = station();
    if (!f.conn) return 0;
    reset(f, data[0], data[1]);
    std::vector<char> bytes(data + 2, data + size);
    int left = static_cast<int>(bytes.size());
    // The client stops after every record; what it leaves over goes in again, as ReceiveScreen does.
    while (left > 0) {
        int remaining = 0;
        ProcessFromHost(f.conn, bytes.data(), left, &remaining);
        if (f.conn->hostRecord.bytesLeft) em_from_host(f.slot, &f.conn->hostRecord);
        if (remaining >= left) break;
        left = remaining;
        drain(f.peer);
    }
    drain(f.peer);
    return 0;
}
