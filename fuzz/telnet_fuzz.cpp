// Host bytes of any value through the telnet client on a live slot. The first byte picks the station's
// terminal type, so framing, cutting and negotiation run for each family.
#include "fuzz_station.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int peer;
    struct_conn* conn = fuzzstation::LiveStation(&peer);
    fuzzstation::DrainInBackground(peer);
    static const int types[] = {TT_NONE, TT_TD830, TT_IBM3270, TT_IBM5250};
    int type = size ? types[data[0] % 4] : TT_NONE;
    fuzzstation::ResetStation(conn, TT_ANY, type);
    if (size) fuzzstation::FeedHostBytes(conn, data + 1, size - 1, peer);
    return 0;
}
