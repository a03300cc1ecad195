// The 3270 outbound data stream: host records, commands, the write control character and structured
// fields. Reads that the host asks for are answered at once.
#include "engine.h"
#include "ibm_out.h"

#include <cstring>

// Color, Highlighting, Usable Area, Reply Modes, Character Sets and Implicit Partition query replies.
const BYTE g_query3270[98] = {
    0x00, 0x16, 0x81, 0x86, 0x00, 0x08, 0x00, 0xF4, 0xF1, 0x00, 0xF2, 0x00, 0xF3, 0x00, 0xF4, 0x00, 0xF5,
    0x00, 0xF6, 0x00, 0xF7, 0x00, 0x00, 0x0D, 0x81, 0x87, 0x04, 0x00, 0xF0, 0xF1, 0xF1, 0xF2, 0xF2, 0xF4,
    0xF4, 0x00, 0x17, 0x81, 0x81, 0x00, 0x00, 0x00, 0x50, 0x00, 0x18, 0x00, 0x00, 0x02, 0x00, 0x89, 0x00,
    0x02, 0x00, 0x85, 0x09, 0x10, 0x07, 0x80, 0x00, 0x07, 0x81, 0x88, 0x00, 0x01, 0x02, 0x00, 0x10, 0x81,
    0x85, 0x00, 0x00, 0x0A, 0x08, 0x40, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x11, 0x81, 0xA6,
    0x00, 0x00, 0x0B, 0x01, 0x00, 0x00, 0x50, 0x00, 0x18, 0x00, 0x50, 0x00, 0x18,
};

namespace {
enum : BYTE {
    CMD_WRITE = 0x01,
    CMD_WRITE_SNA = 0xF1,
    CMD_ERASE_WRITE = 0x05,
    CMD_ERASE_WRITE_SNA = 0xF5,
    CMD_ERASE_WRITE_ALT = 0x0D,
    CMD_ERASE_WRITE_ALT_SNA = 0x7E,
    CMD_READ_BUFFER = 0x02,
    CMD_READ_BUFFER_SNA = 0xF2,
    CMD_READ_MODIFIED = 0x06,
    CMD_READ_MODIFIED_SNA = 0xF6,
    CMD_READ_MODIFIED_ALL = 0x0E,
    CMD_READ_MODIFIED_ALL_SNA = 0x6E,
    CMD_ERASE_ALL_UNPROTECTED = 0x0F,
    CMD_ERASE_ALL_UNPROTECTED_SNA = 0x6F,
    CMD_NO_OPERATION = 0x03,
    CMD_WRITE_STRUCTURED_FIELD = 0x11,
    CMD_WRITE_STRUCTURED_FIELD_SNA = 0xF3,
    WCC_RESET_MDT = 0x01,
    WCC_KEYBOARD_RESTORE = 0x02,
    WCC_ALARM = 0x04,
    SF_READ_PARTITION = 0x01,
    SF_ERASE_RESET = 0x03,
    SF_SET_REPLY_MODE = 0x09,
    SF_OUTBOUND_3270DS = 0x40,
};

// Header bytes a structured field's handler reads: length, id and partition, then the reply mode of Set
// Reply Mode, or the command and WCC of Outbound 3270DS. Never more than the field holds.
int sf_header_size(int id, int fieldLength) {
    int need = id == SF_OUTBOUND_3270DS ? 6 : id == SF_SET_REPLY_MODE ? 5 : 4;
    return fieldLength && fieldLength < need ? fieldLength : need;
}

void keep_sf_header(struct_ibm_state& s, const BYTE* p, int available, int more) {
    s.carryState = 0;
    s.carryCount = 0;
    if (!more || available < 1) return;
    int n = available < static_cast<int>(sizeof s.carryBuf) ? available : static_cast<int>(sizeof s.carryBuf);
    std::memcpy(s.carryBuf, p, static_cast<size_t>(n));
    s.carryCount = static_cast<short>(n);
    s.carryState = 2;
}

// One structured field (or its first `present` bytes); 1 when its rest is orders and text.
int structured_field(struct_conn* conn, struct_screen_buf* screen, const BYTE* field, int present, int more) {
    switch (field[2]) {
    case SF_READ_PARTITION:
        ibm3270_query_reply(conn, screen);
        ibm_flush_output(conn, screen, 1);
        return 0;
    case SF_ERASE_RESET: ibm3270_erase_write(conn, screen, nullptr, 0, 0); return 0;
    case SF_SET_REPLY_MODE:
        if (present >= 5) screen->ibm.replyMode = field[4];
        return 0;
    case SF_OUTBOUND_3270DS:
        return present > 4 ? ibm3270_command(conn, screen, field + 4, present - 4, more) : 0;
    default: return 0;
    }
}

// Returns where it stopped: n, or the start of the next field when the step's replies have had their share.
int walk_structured_fields(struct_conn* conn, struct_screen_buf* screen, const BYTE* p, int n, int more) {
    struct_ibm_state& s = screen->ibm;
    int j = 0;
    while (j < n) {
        if (j > 0 && StepReplyShareSpent(conn)) return j;
        int available = n - j;
        if (available < 3) {
            keep_sf_header(s, p + j, available, more);
            return n;
        }
        int fieldLength = (p[j] << 8) | p[j + 1];
        if (fieldLength == 1 || fieldLength == 2) {
            // Too short to hold its own header: nothing after it can be found, so the rest of the record
            // is passed over.
            s.sfRemaining = more ? IBM_SF_TO_END : 0;
            s.sfId = 0;
            return n;
        }
        if (available < sf_header_size(p[j + 2], fieldLength)) {
            keep_sf_header(s, p + j, available, more);
            return n;
        }
        // A length of 0 means the field runs to the end of the record.
        bool goesOn = fieldLength == 0 || fieldLength > available;
        int present = goesOn ? available : fieldLength;
        int orders = structured_field(conn, screen, p + j, present, more && goesOn);
        if (goesOn) {
            if (more) {
                s.sfRemaining =
                    fieldLength == 0 ? IBM_SF_TO_END : static_cast<unsigned short>(fieldLength - available);
                s.sfId = orders ? SF_OUTBOUND_3270DS : 0;
            }
            return n;
        }
        j += fieldLength;
    }
    return n;
}
} // namespace

void ibm3270_wcc(struct_conn* conn, struct_screen_buf* screen, BYTE wcc) {
    struct_ibm_state& s = screen->ibm;
    if (wcc & WCC_RESET_MDT) {
        int size = ibm_screen_size(conn);
        BYTE* cells = reinterpret_cast<BYTE*>(screen->screen);
        // Without a branch, so the compiler can do many positions at once: an attribute (bit 7) loses its
        // modified bit (bit 0), a character keeps all of its bits.
        for (int p = 0; p < size; ++p)
            cells[p] = static_cast<BYTE>(cells[p] & ~(cells[p] >> 7));
    }
    if (wcc & WCC_KEYBOARD_RESTORE) s.aid = AID_NONE;
    if (wcc & WCC_ALARM) s.alarm = 1;
}

void ibm3270_write(struct_conn* conn, struct_screen_buf* screen, const BYTE* data, int length, int more) {
    struct_ibm_state& s = screen->ibm;
    // A Write goes on from the cursor, as on a 3270; only Erase/Write starts at 0.
    s.writeAddr = static_cast<short>(ibm_cursor(screen, ibm_screen_size(conn)));
    s.cmdMode = 1;
    s.afterData = 0;
    if (length < 1) return;
    ibm3270_wcc(conn, screen, data[0]);
    ibm3270_orders(conn, screen, data + 1, length - 1, more);
}

void ibm3270_erase_write(struct_conn* conn, struct_screen_buf* screen, const BYTE* data, int length,
                         int more) {
    struct_ibm_state& s = screen->ibm;
    std::memset(screen->screen, 0, static_cast<size_t>(ibm_screen_size(conn)));
    screen->cursor = 0;
    s.writeAddr = 0;
    s.formatted = 0;
    s.cmdMode = 1;
    s.screenChanged = 1;
    s.afterData = 0;
    if (length < 1) return;
    // The screen was just cleared: no attribute holds a modified bit to reset.
    ibm3270_wcc(conn, screen, static_cast<BYTE>(data[0] & ~WCC_RESET_MDT));
    ibm3270_orders(conn, screen, data + 1, length - 1, more);
}

void ibm3270_erase_all_unprotected(struct_conn* conn, struct_screen_buf* screen) {
    struct_ibm_state& s = screen->ibm;
    int size = ibm_screen_size(conn);
    BYTE* cells = reinterpret_cast<BYTE*>(screen->screen);
    // Positions before the first attribute belong to the field of the last one.
    int last = ibm_prev_attr(screen, size - 1);
    bool isProtected = last >= 0 && (cells[last] & IBM_ATTR_PROTECTED);
    // Field by field: the stretch up to the next attribute is cleared at once when unprotected.
    for (int p = 0; p < size; ++p) {
        int attr = ibm_next_attr(screen, p, size);
        if (!isProtected && attr > p) std::memset(cells + p, 0, static_cast<size_t>(attr - p));
        if (attr >= size) break;
        p = attr;
        isProtected = (cells[p] & IBM_ATTR_PROTECTED) != 0;
        if (!isProtected) cells[p] = static_cast<BYTE>(cells[p] & ~IBM_ATTR_MODIFIED);
    }
    int first = ibm_find_first_input_field(conn, screen);
    screen->cursor = static_cast<short>(first < 0 || first + 1 >= size ? 0 : first + 1);
    s.aid = AID_NONE;
    s.cmdMode = 1;
    s.screenChanged = 1;
}

int ibm3270_command(struct_conn* conn, struct_screen_buf* screen, const BYTE* data, int length, int more) {
    struct_ibm_state& s = screen->ibm;
    if (length < 1) return 0;
    switch (data[0]) {
    case CMD_WRITE:
    case CMD_WRITE_SNA: ibm3270_write(conn, screen, data + 1, length - 1, more); return 1;
    case CMD_ERASE_WRITE:
    case CMD_ERASE_WRITE_SNA:
    case CMD_ERASE_WRITE_ALT:
    case CMD_ERASE_WRITE_ALT_SNA: ibm3270_erase_write(conn, screen, data + 1, length - 1, more); return 1;
    case CMD_READ_BUFFER:
    case CMD_READ_BUFFER_SNA:
        ibm3270_read_buffer(conn, screen);
        ibm_flush_output(conn, screen, 1);
        return 0;
    case CMD_READ_MODIFIED:
    case CMD_READ_MODIFIED_SNA:
    case CMD_READ_MODIFIED_ALL:
    case CMD_READ_MODIFIED_ALL_SNA:
        ibm3270_read_modified(conn, screen);
        ibm_flush_output(conn, screen, 1);
        return 0;
    case CMD_ERASE_ALL_UNPROTECTED:
    case CMD_ERASE_ALL_UNPROTECTED_SNA: ibm3270_erase_all_unprotected(conn, screen); return 0;
    case CMD_NO_OPERATION: return 0;
    default:
        // No command: the host writes plain text at the cursor; the screen stays formatted while it holds an
        // attribute.
        s.cmdMode = 0;
        s.writeAddr = static_cast<short>(ibm_cursor(screen, ibm_screen_size(conn)));
        s.afterData = 0;
        s.screenChanged = 1;
        ibm3270_orders(conn, screen, data, length, more);
        return 1;
    }
}

int ibm3270_structured_fields(struct_conn* conn, struct_screen_buf* screen, const BYTE* data, int length,
                              int more) {
    struct_ibm_state& s = screen->ibm;
    if (length < 0) return 0;
    int i = 0;
    if (s.sfRemaining) {
        // The rest of a field begun in an earlier piece: orders for Outbound 3270DS, else passed over.
        bool toEnd = s.sfRemaining == IBM_SF_TO_END;
        int take = toEnd || s.sfRemaining > length ? length : s.sfRemaining;
        if (!toEnd) s.sfRemaining = static_cast<unsigned short>(s.sfRemaining - take);
        bool goesOn = toEnd || s.sfRemaining > 0;
        if (s.sfId == SF_OUTBOUND_3270DS) ibm3270_orders(conn, screen, data, take, more && goesOn);
        if (goesOn) return length;
        s.sfId = 0;
        i = take;
    }
    const BYTE* p = data + i;
    int n = length - i;
    int kept = 0;
    BYTE joined[sizeof s.carryBuf + HOST_RECORD_DATA_SIZE];
    if (s.carryState == 2 && s.carryCount > 0) {
        kept = s.carryCount < static_cast<int>(sizeof s.carryBuf) ? s.carryCount : sizeof s.carryBuf;
        if (n > HOST_RECORD_DATA_SIZE) n = HOST_RECORD_DATA_SIZE;
        std::memcpy(joined, s.carryBuf, static_cast<size_t>(kept));
        std::memcpy(joined + kept, p, static_cast<size_t>(n));
        p = joined;
        n += kept;
    }
    s.carryState = 0;
    s.carryCount = 0;
    int walked = walk_structured_fields(conn, screen, p, n, more);
    // A stop comes after a whole field, so never inside the bytes kept from the piece before.
    return walked < n ? i + walked - kept : length;
}

void ibm3270_query_reply(struct_conn*, struct_screen_buf* screen) {
    ibm_out_byte(screen, AID_STRUCTURED_FIELD);
    for (BYTE b : g_query3270)
        ibm_out_byte(screen, b);
}

int IBM3270FromHost(int slot, struct_host_record* record) {
    struct_ibm_record_view rec;
    if (!ibm_open_host_record(slot, record, &rec)) return 1;
    struct_conn* conn = rec.conn;
    struct_screen_buf* screen = rec.screen;
    struct_ibm_state& s = screen->ibm;
    const BYTE* data = rec.data;
    int length = rec.length;
    bool cut = rec.cut;

    IbmOutRoom out;
    ibm_begin_output(screen, out.record());
    int more = cut ? 1 : 0;

    // Only a structured-field walk stops early, so a record taken up again goes on with its next field.
    int taken = length;
    if (rec.resumed) {
        taken = rec.resumeAt +
                ibm3270_structured_fields(conn, screen, data + rec.resumeAt, length - rec.resumeAt, more);
    } else if (s.continuation) {
        if (s.inWsf)
            taken = ibm3270_structured_fields(conn, screen, data, length, more);
        else
            ibm3270_orders(conn, screen, data, length, more);
    } else if (length == 0) {
        s.inWsf = 0;
    } else if (data[0] == CMD_WRITE_STRUCTURED_FIELD_SNA || data[0] == CMD_WRITE_STRUCTURED_FIELD) {
        s.inWsf = 1;
        s.sfRemaining = 0;
        s.sfId = 0;
        taken = 1 + ibm3270_structured_fields(conn, screen, data + 1, length - 1, more);
    } else {
        s.inWsf = 0;
        ibm3270_command(conn, screen, data, length, more);
    }
    if (taken < length) {
        // The record goes on at the next step; what ends a record waits for its end.
        ibm_keep_rest(&rec, taken);
        ibm_end_output(screen);
        return 1;
    }

    if (cut) {
        s.continuation = 1;
    } else {
        // Nothing of this record carries into the next one.
        s.continuation = 0;
        s.carryState = 0;
        s.carryCount = 0;
        s.sfRemaining = 0;
        s.sfId = 0;
        s.afterData = 0;
        if (s.screenChanged || s.alarm) {
            s.screenChanged = 0;
            s.alarm = 0;
            s.aid = AID_NONE;
        }
    }
    ibm_end_output(screen);
    return 1;
}
