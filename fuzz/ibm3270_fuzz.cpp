// Host bytes of any value through the telnet client into the 3270 interpreter, then keys and typing on the
// screen they left. The first byte picks the screen size and the keys.
#include "fuzz_station.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int peer;
    struct_conn* conn = fuzzstation::LiveStation(&peer);
    fuzzstation::DrainInBackground(peer);
    fuzzstation::ResetStation(conn, TT_IBM3270, TT_IBM3270);
    if (!size) return 0;
    uint8_t control = data[0];
    // The largest screen a setting allows, so the longest replies are built too.
    if (control & 1) SetScreenSize(conn, 80, 44);
    fuzzstation::FeedHostBytes(conn, data + 1, size - 1, peer);
    struct_screen_buf* screen = LoadIBMScreen(conn->slot);
    if (control & 2) {
        // Replay the first input bytes as typing and keys on whatever screen the host left.
        for (size_t i = 1; i < size && i < 17; ++i) {
            ibm_enter_char(conn, data[i]);
            if (screen)
                screen->cursor = static_cast<short>(ibm_prev_input_field(conn, screen, screen->cursor));
            SendIBMKey(conn->slot, data[i] % 130);
        }
    }
    return 0;
}
