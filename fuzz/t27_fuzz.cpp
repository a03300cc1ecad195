// Host bytes of any value through the telnet client into the T27 interpreter. The first byte picks the
// station's options (autoflip, alternate delimiters, whole-form transmit, CANDE editing and scroll mode,
// DontSendBackCANDE, the page shown), the second its screen rows; the rest is the host's byte stream.
#include "fuzz_station.h"

namespace {

// Every page starts blank for each input, so no input depends on the one before.
void reset_pages(int slot) {
    for (int page = 0; page < MAX_PAGES; ++page)
        if (struct_screen_buf* buf = PageBuffer(slot, page)) init_screen_buf(buf);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    int peer;
    struct_conn* conn = fuzzstation::LiveStation(&peer);
    fuzzstation::DrainInBackground(peer);
    fuzzstation::ResetStation(conn, TT_TD830, TT_TD830);
    reset_pages(conn->slot);
    uint8_t options = data[0];
    struct_station* st = StationFor(conn->slot);
    st->autoflipToLocal = options & 1;
    st->altDelimiters = options >> 1 & 1;
    st->xmitWholeForm = options >> 2 & 1;
    st->currentPage = static_cast<BYTE>((options >> 5) % MAX_PAGES);
    conn->candeMode = options >> 3 & 1;
    conn->scrollMode = options >> 4 & 1;
    conn->invisibleMode = 0;
    g_dontSendBackCande = options >> 7;
    SetScreenSize(conn, 80, 20 + data[1] % 21);
    SetConnScreenPointers(conn);
    fuzzstation::FeedHostBytes(conn, data + 2, size - 2, peer);
    return 0;
}
