// Host records of any value into the 5250 interpreter, with keys pressed between them, so the reply
// builders, the field check and Field Exit run on every screen a host can make. Inputs whose first byte has
// bit 7 set go through the telnet client as a host would send them (long records arrive in pieces); the
// others are split at IAC EOR and handed to the interpreter directly, each piece's first byte choosing its
// marker and the key that follows it.
#include "fuzz_station.h"

namespace {

void press(struct_conn* conn, BYTE control) {
    struct_screen_buf* screen = LoadIBMScreen(conn->slot);
    if (!screen) return;
    conn->keyChangedScreen = 0;
    switch ((control >> 2) & 15) {
    case 0: SendIBMKey(conn->slot, IBM_KEY_ENTER); break;
    case 1: SendIBMKey(conn->slot, 3); break;
    case 2: SendIBMKey(conn->slot, 13 + control % 12); break;
    case 3: SendIBMKey(conn->slot, IBM_KEY_HELP); break;
    case 4: SendIBMKey(conn->slot, IBM_KEY_ATTN); break;
    case 5: SendIBMKey(conn->slot, IBM_KEY_SYSREQ_5250); break;
    case 6: SendIBMKey(conn->slot, IBM_KEY_CLEAR); break;
    case 7: SendIBMKey(conn->slot, control & 0x40 ? IBM_KEY_ROLL_UP : IBM_KEY_ROLL_DOWN); break;
    case 8: ibm5250_field_exit(conn, screen); break;
    case 9: ibm5250_reset(conn, screen); break;
    case 10: ibm_enter_char(conn, '0' + control % 10); break;
    case 11: ibm_enter_char(conn, control & 0x40 ? '\t' : '\b'); break;
    case 12:
        screen->insertMode = 1;
        ibm_enter_char(conn, '-');
        break;
    case 13: ibm_erase_to_end_of_field(conn, screen); break;
    case 14:
        // The last position of a field typed: Field Exit keeps it.
        ibm_enter_char(conn, 'A' + control % 26);
        ibm5250_field_exit(conn, screen);
        break;
    default: screen->cursor = static_cast<short>((control * 61) % 1920); break;
    }
}

void feed_records(struct_conn* conn, const uint8_t* data, size_t size) {
    static struct_host_record record;
    size_t start = 0;
    while (start < size) {
        size_t end = start;
        while (end < size && !(end + 1 < size && data[end] == 0xFF && data[end + 1] == 0xEF))
            ++end;
        if (end > start) {
            BYTE control = data[start];
            size_t n = end - start - 1;
            if (n > HOST_RECORD_DATA_SIZE - 1) n = HOST_RECORD_DATA_SIZE - 1;
            record.data[0] = static_cast<char>(control & 1 ? RECORD_MARK_IBM_PIECE : RECORD_MARK_IBM);
            std::memcpy(record.data + 1, data + start + 1, n);
            record.length = static_cast<short>(n + 1);
            record.bytesLeft = record.length;
            IBM5250FromHost(conn->slot, &record);
            if (control & 2) press(conn, control);
        }
        start = end + 2;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int peer;
    struct_conn* conn = fuzzstation::LiveStation(&peer);
    fuzzstation::DrainInBackground(peer);
    fuzzstation::ResetStation(conn, TT_IBM5250, TT_IBM5250);
    if (struct_screen_buf* screen = LoadIBMScreen(conn->slot)) {
        // Each input starts from the same screen.
        ibm_clear_screen_buf(conn, screen);
        screen->ibm.pendingRead = 0;
        screen->insertMode = 0;
    }
    if (size && (data[0] & 0x80))
        fuzzstation::FeedHostBytes(conn, data + 1, size - 1, peer);
    else if (size)
        feed_records(conn, data + 1, size - 1);
    return 0;
}
