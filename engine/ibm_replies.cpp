// Outbound IBM records: the room a reply is built in, reply framing with IAC EOR, and the 3270 Read
// Modified and Read Buffer replies.
#include "engine.h"
#include "ibm_out.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

// Points the station's output state at the record for one call: ibm_out_byte, ibm_out_bytes,
// ibm_out_mapped and IbmOutWriter append between outPos and outEnd until ibm_end_output clears the
// pointers, and ibm_flush_output sends what lies between outStart and outPos.
void ibm_begin_output(struct_screen_buf* screen, struct_ibm_out_record* record) {
    // Only the header before the data is zeroed; stale data bytes do no harm, since only the bytes
    // up to outPos become the record's length.
    std::memset(record, 0, offsetof(struct_ibm_out_record, data));
    record->recordClass = 9;
    record->recordKind = 1;
    record->stationNumber = screen->ibm.ibmStation;
    screen->ibm.outRecord = record;
    screen->ibm.outStart = record->data;
    screen->ibm.outPos = record->data;
    // The last two bytes stay free for IAC EOR.
    screen->ibm.outEnd = record->data + sizeof record->data - 2;
}

namespace {
// The records are held by unique_ptr, so a pointer handed out stays valid when the vector grows;
// inUse counts the records handed out at this moment.
struct out_rooms {
    std::vector<std::unique_ptr<struct_ibm_out_record>> records;
    size_t inUse = 0;
};
thread_local out_rooms t_outRooms;
} // namespace

// A nested room takes the next record and allocates only when every record is in use, so at depth
// two the rooms use records[0] and records[1], and those records stay allocated for the thread's
// life.
IbmOutRoom::IbmOutRoom() {
    out_rooms& rooms = t_outRooms;
    if (rooms.inUse == rooms.records.size())
        rooms.records.push_back(std::make_unique<struct_ibm_out_record>());
    m_record = rooms.records[rooms.inUse++].get();
}

// This release assumes rooms end in the reverse order they began, as scoped objects do.
IbmOutRoom::~IbmOutRoom() {
    --t_outRooms.inUse;
}

// Once these are null, the append functions return 0 and a new IbmOutWriter has no room, so late
// appends are dropped.
void ibm_end_output(struct_screen_buf* screen) {
    screen->ibm.outRecord = nullptr;
    screen->ibm.outStart = nullptr;
    screen->ibm.outPos = nullptr;
    screen->ibm.outEnd = nullptr;
}

int ibm_out_byte(struct_screen_buf* screen, int byte) {
    struct_ibm_state& s = screen->ibm;
    if (!s.outPos || s.outPos >= s.outEnd) return 0;
    *s.outPos++ = static_cast<char>(byte);
    return 1;
}

int ibm_out_bytes(struct_screen_buf* screen, const char* data, int count) {
    struct_ibm_state& s = screen->ibm;
    if (!s.outPos || s.outPos >= s.outEnd || count <= 0) return 0;
    // With 3 bytes of room and a count of 5, three bytes go in and two are dropped.
    int room = static_cast<int>(s.outEnd - s.outPos);
    int n = count < room ? count : room;
    std::memcpy(s.outPos, data, static_cast<size_t>(n));
    s.outPos += n;
    return n;
}

int ibm_out_mapped(struct_screen_buf* screen, const char* data, int count, const BYTE* table) {
    struct_ibm_state& s = screen->ibm;
    if (!s.outPos || s.outPos >= s.outEnd || count <= 0) return 0;
    int room = static_cast<int>(s.outEnd - s.outPos);
    int n = count < room ? count : room;
    const BYTE* in = reinterpret_cast<const BYTE*>(data);
    BYTE* out = reinterpret_cast<BYTE*>(s.outPos);
    for (int i = 0; i < n; ++i)
        out[i] = table[in[i]];
    s.outPos += n;
    return n;
}

// Returns 1 whatever send_to_host does.
int ibm_send_record(int station, struct_ibm_out_record* record) {
    send_to_host(record->data, record->length, station);
    return 1;
}

int ibm_send_record_eor(struct_screen_buf* screen, struct_ibm_out_record* record) {
    int station = screen->ibm.ibmStation;
    // A VT100 station gets the record bare; others get IAC EOR when two bytes remain, which a
    // record built through outEnd always has.
    if (GetTermType(station) != TT_VT100 && record->length <= IBM_OUT_DATA_SIZE - 2) {
        record->data[record->length] = static_cast<char>(TEL_IAC);
        record->data[record->length + 1] = static_cast<char>(TEL_EOR);
        record->length = static_cast<short>(record->length + 2);
    }
    return ibm_send_record(station, record);
}

int ibm_flush_output(struct_conn* conn, struct_screen_buf* screen, int send) {
    struct_ibm_state& s = screen->ibm;
    // Returns 0 when sending is off, no record was begun, or nothing was appended; after a send
    // outPos goes back to outStart, so the same record takes the next reply.
    if (!send || !s.outRecord || s.outPos <= s.outStart) return 0;
    s.outRecord->length = static_cast<short>(s.outPos - s.outStart);
    s.outRecord->stationNumber = s.ibmStation;
    ibm_send_record_eor(screen, s.outRecord);
    s.outPos = s.outStart;
    return 1;
}

namespace {
bool is_attr(BYTE b) {
    return (b & IBM_ATTR) != 0;
}

// Every byte a screen position can hold as it goes out: through Asc2Ebc, 0x07 as the field mark 0x1E.
void build_out_chars(BYTE* form) {
    for (int c = 0; c < 256; ++c) {
        BYTE ebcdic = Asc2Ebc[c];
        form[c] = ebcdic == 0x07 ? 0x1E : ebcdic;
    }
}
// Each thread keeps its own table, rebuilt when the translate tables change.
thread_local IbmReplyForm g_outChars{build_out_chars};

const BYTE* out_chars() {
    return g_outChars.get();
}

// The AID byte comes first, then the cursor address as two address codes.
void out_aid_and_cursor(IbmOutWriter& out, const struct_screen_buf* screen, int size) {
    out.put(screen->ibm.aid);
    out.address(ibm_cursor(screen, size));
}

// Only the three single highlight values have codes; any other combination goes out as 0x00.
BYTE highlight_code(BYTE attr) {
    switch (attr & IBM_ATTR_HIGHLIGHT) {
    case IBM_ATTR_BLINK: return 0xF1;
    case IBM_ATTR_REVERSE: return 0xF2;
    case IBM_ATTR_UNDERSCORE: return 0xF4;
    default: return 0x00;
    }
}
} // namespace

// Sends the characters from writeAddr up to the cursor, with no AID, skipping null cells and
// wrapping past the last position: with size 1920, writeAddr 1900 and cursor 10, cells 1900 to
// 1919 and then 0 to 9 are read.
void ibm3270_read_typed(struct_conn* conn, struct_screen_buf* screen) {
    int size = ibm_screen_size(conn);
    if (size < 1) return;
    int from = screen->ibm.writeAddr;
    if (from < 0 || from >= size) from = 0;
    int to = ibm_cursor(screen, size);
    const BYTE* chars = out_chars();
    const BYTE* cells = reinterpret_cast<const BYTE*>(screen->screen);
    IbmOutWriter out(screen);
    int kept = 0;
    // kept counts only characters put, so at most 256 characters go out however many nulls lie
    // between.
    for (int p = from; p != to && kept < 256; p = p + 1 < size ? p + 1 : 0) {
        BYTE c = cells[p];
        if (c == 0) continue;
        out.put(chars[c]);
        ++kept;
    }
}

void ibm3270_short_read(struct_conn*, struct_screen_buf* screen) {
    // A 3270 host expects the AID alone for PA keys and Clear.
    ibm_out_byte(screen, screen->ibm.aid);
}

// Each attribute with its modified bit set adds 0x11, the address of the position after it (0 when
// the attribute is the last cell), and that field's non-null characters up to the next attribute.
void ibm3270_read_mdt_fields(struct_conn* conn, struct_screen_buf* screen) {
    int size = ibm_screen_size(conn);
    if (size < 1) return;
    const BYTE* chars = out_chars();
    const BYTE* cells = reinterpret_cast<const BYTE*>(screen->screen);
    IbmOutWriter out(screen);
    out_aid_and_cursor(out, screen, size);
    // The full check runs only between fields; a field cut off by the end of the record loses its
    // tail.
    for (int a = 0; a < size && !out.full(); ++a) {
        if (!is_attr(cells[a]) || !(cells[a] & IBM_ATTR_MODIFIED)) continue;
        int start = a + 1 < size ? a + 1 : 0;
        out.put(0x11);
        out.address(start);
        for (int p = start; p != a && !is_attr(cells[p]); p = p + 1 < size ? p + 1 : 0)
            if (cells[p]) out.put(chars[cells[p]]);
    }
}

// Every non-null cell goes out after the AID and cursor, with no addresses between them.
void ibm3270_read_unformatted(struct_conn* conn, struct_screen_buf* screen) {
    int size = ibm_screen_size(conn);
    if (size < 1) return;
    const BYTE* chars = out_chars();
    const BYTE* cells = reinterpret_cast<const BYTE*>(screen->screen);
    IbmOutWriter out(screen);
    out_aid_and_cursor(out, screen, size);
    for (int p = 0; p < size; ++p)
        if (cells[p]) out.put(chars[cells[p]]);
}

// Outside command mode only the typed text goes out; PA keys and Clear send the AID alone;
// otherwise the formatted screen replies by fields and an unformatted one by cells.
void ibm3270_read_modified(struct_conn* conn, struct_screen_buf* screen) {
    struct_ibm_state& s = screen->ibm;
    if (!s.cmdMode) {
        ibm3270_read_typed(conn, screen);
        return;
    }
    switch (s.aid) {
    case AID_PA1:
    case AID_PA2:
    case AID_PA3:
    case AID_CLEAR: ibm3270_short_read(conn, screen); return;
    default: break;
    }
    if (s.formatted)
        ibm3270_read_mdt_fields(conn, screen);
    else
        ibm3270_read_unformatted(conn, screen);
}

// Unlike the modified reads, every position goes out, nulls included, and each attribute cell is
// replaced by a marker and its code.
void ibm3270_read_buffer(struct_conn* conn, struct_screen_buf* screen) {
    int size = ibm_screen_size(conn);
    if (size < 1) return;
    const BYTE* chars = out_chars();
    const BYTE* cells = reinterpret_cast<const BYTE*>(screen->screen);
    IbmOutWriter out(screen);
    out_aid_and_cursor(out, screen, size);
    bool extended = screen->ibm.replyMode == 1;
    for (int p = 0; p < size; ++p) {
        BYTE c = cells[p];
        if (!is_attr(c)) {
            out.put(chars[c]);
            continue;
        }
        // The basic attribute bits go out through the address code table, like a buffer address.
        BYTE code = g_addrCodes[c & IBM_ATTR_BASIC];
        // replyMode 1 adds the highlight code beside the attribute code, making six bytes per
        // attribute instead of two.
        if (extended) {
            out.put(0x29);
            out.put(0x02);
            out.put(0xC0);
            out.put(code);
            out.put(0x41);
            out.put(highlight_code(c));
        } else {
            out.put(0x1D);
            out.put(code);
        }
    }
}
